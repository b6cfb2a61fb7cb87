//! Enum Display: one arm per variant of every shape, the enum-level message
//! inherited by variants without their own, the empty enum, and enums that
//! leave Display to the user.

use std::error::Error as StdError;
use std::fmt;

#[derive(quenix::Error, Debug)]
pub enum Shapes {
    #[error("unit")]
    Unit,
    #[error("tuple {0} and {1:?}")]
    Tuple(u8, &'static str),
    #[error("named {x} of {y:>4}")]
    Named { x: u8, y: u16 },
    #[error("empty tuple")]
    EmptyTuple(),
    #[error("empty braces")]
    EmptyBraces {},
}

#[test]
fn every_variant_shape_prints_its_message() {
    let cases = [
        (Shapes::Unit, "unit"),
        (Shapes::Tuple(7, "x"), r#"tuple 7 and "x""#),
        (Shapes::Named { x: 1, y: 20 }, "named 1 of   20"),
        (Shapes::EmptyTuple(), "empty tuple"),
        (Shapes::EmptyBraces {}, "empty braces"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected);
        assert!(error.source().is_none(), "{expected}");
    }
}

/// The enum's message is copied into each variant, and `{0}` means each
/// variant's own first field, whatever its type.
#[derive(quenix::Error, Debug)]
#[error("failed: {0}")]
pub enum Inherited {
    Number(u32),
    Text(String, u8),
    #[error("own message, {0:?} kept quiet")]
    Own(char),
}

/// Named fields: `{code}` resolves in every variant that has a `code`.
#[derive(quenix::Error, Debug)]
#[error("code {code}")]
pub enum InheritedNamed {
    Http { code: u16 },
    Exit { code: i32, signal: bool },
}

#[test]
fn enum_message_is_inherited_per_variant() {
    assert_eq!(Inherited::Number(3).to_string(), "failed: 3");
    assert_eq!(
        Inherited::Text("disk".into(), 9).to_string(),
        "failed: disk"
    );
    assert_eq!(
        Inherited::Own('q').to_string(),
        "own message, 'q' kept quiet"
    );
    assert_eq!(InheritedNamed::Http { code: 404 }.to_string(), "code 404");
    let exit = InheritedNamed::Exit {
        code: -1,
        signal: true,
    };
    assert_eq!(exit.to_string(), "code -1");
}

/// Explicit arguments with the dot shorthand, per variant.
#[derive(quenix::Error, Debug)]
pub enum WithArguments {
    #[error("{} of {}", .0.len(), .1)]
    Count(Vec<u8>, u32),
    #[error("{name}: {}", .items.join(","))]
    Items {
        name: &'static str,
        items: Vec<&'static str>,
    },
    #[error("{:04}", .0 + 1)]
    Padded(u16),
}

#[test]
fn explicit_arguments_reach_the_variant_fields() {
    assert_eq!(WithArguments::Count(vec![1, 2], 5).to_string(), "2 of 5");
    let items = WithArguments::Items {
        name: "list",
        items: vec!["a", "b"],
    };
    assert_eq!(items.to_string(), "list: a,b");
    assert_eq!(WithArguments::Padded(41).to_string(), "0042");
}

/// No variants: Display is `match *self {}` and the type is still an error.
#[derive(quenix::Error, Debug)]
pub enum Never {}

fn takes_dyn_error(_: &dyn StdError) {}

#[test]
fn empty_enum_is_an_error_type() {
    fn assert_error<E: StdError + fmt::Display + Send + Sync + 'static>() {}
    assert_error::<Never>();
    let result: Result<u8, Never> = Ok(1);
    match result {
        Ok(value) => assert_eq!(value, 1),
        Err(never) => {
            takes_dyn_error(&never);
            let boxed: Box<dyn StdError> = Box::new(never);
            unreachable!("{boxed}");
        }
    }
}

/// No display attributes anywhere: the derive writes Error and From, and the
/// user writes Display.
#[derive(quenix::Error, Debug)]
pub enum UserDisplay {
    Io(#[from] std::io::Error),
    Fmt(#[from] fmt::Error),
    Plain,
}

impl fmt::Display for UserDisplay {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        match self {
            UserDisplay::Io(e) => write!(f, "user io: {e}"),
            UserDisplay::Fmt(_) => f.write_str("user fmt"),
            UserDisplay::Plain => f.write_str("user plain"),
        }
    }
}

#[test]
fn without_display_attributes_the_user_writes_display() {
    let io = UserDisplay::from(std::io::Error::other("gone"));
    assert_eq!(io.to_string(), "user io: gone");
    assert_eq!(io.source().unwrap().to_string(), "gone");
    let fmt = UserDisplay::from(fmt::Error);
    assert_eq!(fmt.to_string(), "user fmt");
    assert!(fmt.source().unwrap().is::<fmt::Error>());
    assert_eq!(UserDisplay::Plain.to_string(), "user plain");
    assert!(UserDisplay::Plain.source().is_none());
}

/// Discriminants and `repr` are the user's business; the derive leaves them
/// alone.
#[derive(quenix::Error, Debug, Clone, Copy, PartialEq)]
#[repr(u8)]
pub enum Coded {
    #[error("first")]
    First = 1,
    #[error("second")]
    Second = 2 + 3,
    #[error("third ({})", *self as u8)]
    Third = 1 << 4,
    #[error("next")]
    Next,
}

#[test]
fn discriminants_are_kept() {
    assert_eq!(Coded::First as u8, 1);
    assert_eq!(Coded::Second as u8, 5);
    assert_eq!(Coded::Next as u8, 17);
    assert_eq!(Coded::Second.to_string(), "second");
    assert_eq!(Coded::Third.to_string(), "third (16)");
}

/// Only the middle variant needs the display adapter; the import is once.
#[derive(quenix::Error, Debug)]
pub enum Adapter {
    #[error("plain {0:?}")]
    Debugged(u8),
    #[error("shown {path}")]
    Path { path: std::path::PathBuf },
    #[error("literal")]
    Literal,
}

#[test]
fn display_adapter_serves_the_variant_that_needs_it() {
    assert_eq!(Adapter::Debugged(1).to_string(), "plain 1");
    let path = Adapter::Path {
        path: "/tmp/x".into(),
    };
    assert_eq!(path.to_string(), "shown /tmp/x");
    assert_eq!(Adapter::Literal.to_string(), "literal");
}

/// Variant and field names that are keywords or shadow prelude names.
#[derive(quenix::Error, Debug)]
pub enum Awkward {
    #[error("raw {r#type}")]
    r#Match { r#type: u8 },
    #[error("some {0}")]
    Some(u8),
    #[error("none")]
    None,
    #[error("ok {formatter}")]
    Ok { formatter: u8 },
}

#[test]
fn awkward_names_do_not_clash_with_generated_code() {
    assert_eq!(Awkward::r#Match { r#type: 2 }.to_string(), "raw 2");
    assert_eq!(Awkward::Some(3).to_string(), "some 3");
    assert_eq!(Awkward::None.to_string(), "none");
    assert_eq!(Awkward::Ok { formatter: 4 }.to_string(), "ok 4");
}
