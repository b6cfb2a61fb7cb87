//! Enum `source()` arm by arm, transparent variants (own and inherited from
//! the enum), and the From conversions that `#[from]` variants get.

use std::error::Error as StdError;
use std::fmt;
use std::io;

/// The data address of a reference, for identity checks.
fn address<T: ?Sized>(value: &T) -> *const () {
    value as *const T as *const ()
}

fn io_error(message: &str) -> io::Error {
    io::Error::other(message.to_string())
}

#[derive(Debug)]
pub struct Leaf(&'static str);

impl fmt::Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl StdError for Leaf {}

/// A leaf with a source of its own, to see what transparent forwards.
#[derive(Debug)]
pub struct Middle {
    inner: Leaf,
}

impl fmt::Display for Middle {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("middle")
    }
}

impl StdError for Middle {
    fn source(&self) -> Option<&(dyn StdError + 'static)> {
        Some(&self.inner)
    }
}

#[derive(quenix::Error, Debug)]
pub enum Sources {
    #[error("marked")]
    Marked(#[source] Leaf, u8),
    #[error("by name")]
    ByName { code: u8, source: Leaf },
    #[error("mark beats name")]
    MarkBeatsName {
        source: Leaf,
        #[source]
        cause: Middle,
    },
    #[error("optional")]
    Optional(#[source] Option<Leaf>),
    #[error("boxed")]
    Boxed(#[source] Box<dyn StdError + Send + Sync>),
    #[error("tuple field named by position is no source")]
    NoName(Leaf),
    #[error("unit")]
    Unit,
    #[error("no source")]
    Nothing { code: u8 },
}

fn source_text(error: &dyn StdError) -> Option<String> {
    error.source().map(|s| s.to_string())
}

#[test]
fn each_variant_has_its_own_source_arm() {
    let marked = Sources::Marked(Leaf("leaf"), 1);
    let Sources::Marked(leaf, _) = &marked else {
        unreachable!()
    };
    assert_eq!(marked.source().map(address), Some(address(leaf)));

    let by_name = Sources::ByName {
        code: 1,
        source: Leaf("named"),
    };
    assert_eq!(source_text(&by_name).as_deref(), Some("named"));

    let mark = Sources::MarkBeatsName {
        source: Leaf("ignored"),
        cause: Middle {
            inner: Leaf("deep"),
        },
    };
    assert_eq!(source_text(&mark).as_deref(), Some("middle"));
    assert_eq!(source_text(mark.source().unwrap()).as_deref(), Some("deep"));

    assert_eq!(
        source_text(&Sources::Optional(Some(Leaf("some")))).as_deref(),
        Some("some")
    );
    assert!(Sources::Optional(None).source().is_none());

    let boxed = Sources::Boxed(Box::new(io_error("boxed io")));
    assert_eq!(source_text(&boxed).as_deref(), Some("boxed io"));

    assert!(Sources::NoName(Leaf("x")).source().is_none());
    assert!(Sources::Unit.source().is_none());
    assert!(Sources::Nothing { code: 2 }.source().is_none());
}

/// Own transparent variants forward both Display and source to their field:
/// the source of a transparent variant is the source of its field, not the
/// field itself.
#[derive(quenix::Error, Debug)]
pub enum Forwarding {
    #[error(transparent)]
    Tuple(Middle),
    #[error(transparent)]
    Named { inner: Leaf },
    #[error(transparent)]
    Converted(#[from] io::Error),
    #[error(transparent)]
    Dynamic(Box<dyn StdError + Send + Sync>),
    #[error("own")]
    Own(#[source] Middle),
}

#[test]
fn transparent_variants_forward_display_and_source() {
    let tuple = Forwarding::Tuple(Middle {
        inner: Leaf("deep"),
    });
    assert_eq!(tuple.to_string(), "middle");
    let Forwarding::Tuple(middle) = &tuple else {
        unreachable!()
    };
    assert_eq!(tuple.source().map(address), Some(address(&middle.inner)));

    let named = Forwarding::Named {
        inner: Leaf("leaf"),
    };
    assert_eq!(named.to_string(), "leaf");
    assert!(named.source().is_none());

    let converted = Forwarding::from(io::Error::other(Middle {
        inner: Leaf("in io"),
    }));
    assert_eq!(converted.to_string(), "middle");
    assert_eq!(source_text(&converted).as_deref(), Some("in io"));

    let dynamic = Forwarding::Dynamic(Box::new(Middle { inner: Leaf("dyn") }));
    assert_eq!(dynamic.to_string(), "middle");
    assert_eq!(source_text(&dynamic).as_deref(), Some("dyn"));

    // Not transparent: the field itself is the source.
    let own = Forwarding::Own(Middle { inner: Leaf("x") });
    assert_eq!(own.to_string(), "own");
    assert_eq!(source_text(&own).as_deref(), Some("middle"));
}

/// `#[error(transparent)]` on the enum: every variant without a message of
/// its own forwards; a variant with a message keeps it and has no source.
#[derive(quenix::Error, Debug)]
#[error(transparent)]
pub enum InheritedTransparent {
    Io(#[from] io::Error),
    Middle {
        middle: Middle,
    },
    #[error("own message {code}")]
    Own {
        code: u8,
    },
}

#[test]
fn variants_inherit_the_enum_transparent_attribute() {
    let io = InheritedTransparent::from(io_error("disk full"));
    assert_eq!(io.to_string(), "disk full");
    assert!(io.source().is_none(), "a plain io::Error has no source");

    let middle = InheritedTransparent::Middle {
        middle: Middle {
            inner: Leaf("deep"),
        },
    };
    assert_eq!(middle.to_string(), "middle");
    assert_eq!(source_text(&middle).as_deref(), Some("deep"));

    let own = InheritedTransparent::Own { code: 3 };
    assert_eq!(own.to_string(), "own message 3");
    assert!(own.source().is_none());
}

/// Every variant transparent through the enum, none with a from field.
#[derive(quenix::Error, Debug)]
#[error(transparent)]
pub enum AllTransparent {
    A(Leaf),
    B(Middle),
}

#[test]
fn an_all_transparent_enum_gets_display() {
    assert_eq!(AllTransparent::A(Leaf("a")).to_string(), "a");
    assert_eq!(
        AllTransparent::B(Middle { inner: Leaf("b") }).to_string(),
        "middle"
    );
    assert_eq!(
        source_text(&AllTransparent::B(Middle { inner: Leaf("b") })).as_deref(),
        Some("b")
    );
}

/// From conversions: plain, and into an optional field. (Conversions that
/// capture a backtrace need `provide`, so they are tested on nightly.)
#[derive(quenix::Error, Debug)]
pub enum Conversions {
    #[error("io")]
    Io(#[from] io::Error),
    #[error("fmt")]
    Fmt {
        #[from]
        source: Option<fmt::Error>,
    },
    #[error("parse")]
    Parse(#[from] std::num::ParseIntError),
    #[error("no conversion")]
    NotFrom(Leaf),
}

#[test]
fn from_builds_the_variant() {
    let io = Conversions::from(io_error("io failed"));
    assert!(matches!(&io, Conversions::Io(e) if e.to_string() == "io failed"));
    assert_eq!(io.source().unwrap().to_string(), "io failed");

    let fmt = Conversions::from(fmt::Error);
    assert!(matches!(
        fmt,
        Conversions::Fmt {
            source: Some(fmt::Error)
        }
    ));
    assert!(fmt.source().unwrap().is::<fmt::Error>());
    assert!(Conversions::Fmt { source: None }.source().is_none());

    assert!(Conversions::NotFrom(Leaf("x")).source().is_none());
}

/// The conversion works through `?`, which is how it is used.
#[test]
fn question_mark_converts() {
    fn read() -> Result<u8, Conversions> {
        Err(io_error("via ?"))?;
        Ok(0)
    }
    fn number(text: &str) -> Result<u8, Conversions> {
        Ok(text.parse::<u8>()?)
    }
    assert_eq!(read().unwrap_err().to_string(), "io");
    assert_eq!(number("12").unwrap(), 12);
    assert!(matches!(number("x"), Err(Conversions::Parse { .. })));
}

/// One From impl per variant with a from field, each building its variant.
#[derive(quenix::Error, Debug)]
pub enum TwoFroms {
    #[error("a")]
    A(#[from] io::Error),
    #[error("b")]
    B(#[from] fmt::Error),
}

#[test]
fn one_from_impl_per_from_variant() {
    assert!(matches!(TwoFroms::from(io_error("x")), TwoFroms::A(_)));
    assert!(matches!(TwoFroms::from(fmt::Error), TwoFroms::B(_)));
}

/// Like `anyhow::Error`: no `Error` impl of its own, a `Deref` to a
/// `dyn Error`. The generated calls reach the error through the deref, so
/// such a type can be a source or be forwarded to.
#[derive(Debug)]
pub struct DerefsToError(Box<dyn StdError + Send + Sync>);

impl std::ops::Deref for DerefsToError {
    type Target = dyn StdError + Send + Sync + 'static;

    fn deref(&self) -> &Self::Target {
        &*self.0
    }
}

impl fmt::Display for DerefsToError {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        fmt::Display::fmt(&*self.0, f)
    }
}

#[derive(Debug, quenix::Error)]
pub enum ThroughDeref {
    #[error(transparent)]
    Other(#[from] DerefsToError),
    #[error("wrapped")]
    Wrapped {
        #[source]
        inner: DerefsToError,
    },
}

#[test]
fn sources_are_reached_through_deref() {
    let leaf = || {
        DerefsToError(Box::new(Middle {
            inner: Leaf("leaf"),
        }))
    };
    let other = ThroughDeref::from(leaf());
    assert_eq!(other.to_string(), "middle");
    assert_eq!(source_text(&other).as_deref(), Some("leaf"));
    let wrapped = ThroughDeref::Wrapped { inner: leaf() };
    assert_eq!(source_text(&wrapped).as_deref(), Some("middle"));
}
