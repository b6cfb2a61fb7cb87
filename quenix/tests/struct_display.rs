//! Display of derived structs: every placeholder and argument form gives
//! exactly what the equivalent hand-written `format!` gives.

#![deny(warnings, unused_qualifications, clippy::all)]

use quenix::Error;
use std::path::PathBuf;

#[derive(Debug, Error)]
#[error("code {code}")]
struct Named {
    code: u16,
}

#[derive(Debug, Error)]
#[error("{0} and {1}")]
struct Tuple(u8, String);

#[derive(Debug, Error)]
#[error("{0:?} / {0:#?}")]
struct Debugged(String);

#[derive(Debug, Error)]
#[error("{x:#x} {x:X} {x:o} {x:b} {x:#010b}")]
struct Radix {
    x: u32,
}

#[derive(Debug, Error)]
#[error("{v:e} {v:E} {v:.2} {v:+}")]
struct Float {
    v: f64,
}

#[derive(Debug, Error)]
#[error("[{v:>8}] [{v:-<6}] [{v:^7.2}]")]
struct Padded {
    v: String,
}

// The first placeholder appends `v = v.as_display()`; the padded one after it
// reuses that argument and must still honour width and precision.
#[derive(Debug, Error)]
#[error("{v} [{v:>8}] [{v:.1}] {v:?}")]
struct Reused {
    v: String,
}

#[derive(Debug, Error)]
#[error("{v:?} {v}")]
struct DebugFirst {
    v: String,
}

#[derive(Debug, Error)]
#[error("kind {r#type}, again {r#type:?}")]
struct RawName {
    r#type: &'static str,
}

#[derive(Debug, Error)]
#[error("{{escaped}} {x} }}{{ {{{x}}}")]
struct Escaped {
    x: u8,
}

#[derive(Debug, Error)]
#[error("{{only}}")]
struct OnlyEscapes;

#[derive(Debug, Error)]
#[error("}}")]
struct OnlyClosingEscape;

// rustfmt would drop the trailing comma that this case is about.
#[rustfmt::skip]
#[derive(Debug, Error)]
#[error("plain text, no braces",)]
struct PlainTrailingComma;

// The value of the literal is what counts: escapes, a line continuation and
// an escaped brace that opens a placeholder.
#[derive(Debug, Error)]
#[error(
    "tab\t\"{x}\" \\ \u{7b}x\u{7d} h\u{e9}llo \
         continued"
)]
struct Escapes {
    x: u8,
}

#[derive(Debug, Error)]
#[error("{} of {} ({:?})", .a, .b, "q")]
struct Positional {
    a: u8,
    b: u8,
}

// On a struct with named fields `{0}` is positional: it takes the first
// explicit argument.
#[derive(Debug, Error)]
#[error("{0}-{0:?}-{}", .code)]
struct PositionalIndex {
    code: String,
}

// `.0.1` reaches the compiler as `.` and the float literal `0.1`.
#[derive(Debug, Error)]
#[error("{} at {}:{}", .0, .1.0, .1.1)]
struct Dotted(&'static str, (u32, u32));

#[derive(Debug, Error)]
#[error("{} {} {:?} {}", .items.len(), -.delta, [*.delta, .delta * 2], if *.flag { "on" } else { "off" })]
struct Expressions {
    items: Vec<u8>,
    delta: i32,
    flag: bool,
}

#[derive(Debug, Error)]
#[error("{} {} {}", .r#type, u8::max(*.r#type, *.b), (.b, [.b]).1[0])]
struct ShorthandInCalls {
    r#type: u8,
    b: u8,
}

#[derive(Debug, Error)]
#[error("{x} and {y}", x = .y * 10, y = "why")]
struct Shadowed {
    x: u8,
    y: u8,
}

// The shorthand name after the user's trailing comma gets no second comma.
#[derive(Debug, Error)]
#[error("{x} {}", .y,)]
struct TrailingCommaThenShorthand {
    x: u8,
    y: u8,
}

#[allow(non_upper_case_globals)]
const width: usize = 6;

// `{width}` is no field: it names whatever `width` is where the impl stands.
#[derive(Debug, Error)]
#[error("width {width}: [{x:width$}] [{x:>width$}]")]
struct NotAField {
    x: u8,
}

#[derive(Debug, Error)]
#[error("cannot open {path} ({path:?})")]
struct Path {
    path: PathBuf,
}

#[derive(Debug, Error)]
#[error("borrowed {0} {1}")]
struct Borrowed<'a>(&'a str, &'a &'a str);

#[derive(Debug, Error)]
#[error("unit")]
struct Unit;

#[derive(Debug, Error)]
#[error("unit with {}", 42)]
struct UnitWithArgument;

#[derive(Debug, Error)]
#[error("tuple unit")]
struct EmptyTuple();

#[derive(Debug, Error)]
#[error("brace unit")]
struct EmptyBraces {}

#[derive(Debug, Error)]
#[error["brackets {0}"]]
struct Brackets(u8);

#[derive(Debug, Error)]
#[error{"braces {0}"}]
struct Braces(u8);

#[derive(Debug, Error)]
#[error(r#"raw "{0}""#)]
struct RawLiteral(u8);

#[test]
fn placeholder_forms_format_like_format() {
    let cases: &[(String, String)] = &[
        (Named { code: 404 }.to_string(), format!("code {}", 404)),
        (
            Tuple(7, "x".into()).to_string(),
            format!("{} and {}", 7, "x"),
        ),
        (
            Debugged("a\"b".into()).to_string(),
            format!("{:?} / {:#?}", "a\"b", "a\"b"),
        ),
        (
            Radix { x: 255 }.to_string(),
            format!("{0:#x} {0:X} {0:o} {0:b} {0:#010b}", 255),
        ),
        (
            Float { v: 1234.5 }.to_string(),
            format!("{:e} {:E} {:.2} {:+}", 1234.5, 1234.5, 1234.5, 1234.5),
        ),
        (
            Padded { v: "abc".into() }.to_string(),
            format!("[{:>8}] [{:-<6}] [{:^7.2}]", "abc", "abc", "abc"),
        ),
        (
            Reused { v: "abc".into() }.to_string(),
            format!("{0} [{0:>8}] [{0:.1}] {0:?}", "abc"),
        ),
        (
            DebugFirst { v: "abc".into() }.to_string(),
            format!("{0:?} {0}", "abc"),
        ),
        (
            RawName { r#type: "k" }.to_string(),
            format!("kind {}, again {:?}", "k", "k"),
        ),
        (
            Escaped { x: 3 }.to_string(),
            format!("{{escaped}} {} }}{{ {{{}}}", 3, 3),
        ),
        (OnlyEscapes.to_string(), "{only}".to_string()),
        (OnlyClosingEscape.to_string(), "}".to_string()),
        (
            Escapes { x: 4 }.to_string(),
            format!("tab\t\"{x}\" \\ \u{7b}x\u{7d} h\u{e9}llo continued", x = 4),
        ),
        (
            PlainTrailingComma.to_string(),
            "plain text, no braces".to_string(),
        ),
        (
            Positional { a: 1, b: 2 }.to_string(),
            format!("{} of {} ({:?})", 1, 2, "q"),
        ),
        (
            PositionalIndex { code: "c".into() }.to_string(),
            format!("{0}-{0:?}-{}", "c"),
        ),
        (
            Dotted("f", (3, 14)).to_string(),
            format!("{} at {}:{}", "f", 3, 14),
        ),
        (
            Expressions {
                items: vec![1, 2],
                delta: 5,
                flag: true,
            }
            .to_string(),
            format!("{} {} {:?} {}", 2, -5, [5, 10], "on"),
        ),
        (
            ShorthandInCalls { r#type: 1, b: 2 }.to_string(),
            format!("{} {} {}", 1, 2, 2),
        ),
        (
            Shadowed { x: 1, y: 2 }.to_string(),
            format!("{x} and {y}", x = 2 * 10, y = "why"),
        ),
        (
            TrailingCommaThenShorthand { x: 1, y: 2 }.to_string(),
            format!("{} {}", 1, 2),
        ),
        (
            NotAField { x: 9 }.to_string(),
            format!("width {}: [{:6}] [{:>6}]", 6, 9, 9),
        ),
        (
            Path {
                path: PathBuf::from("/etc/a b"),
            }
            .to_string(),
            format!(
                "cannot open {} ({:?})",
                "/etc/a b",
                PathBuf::from("/etc/a b")
            ),
        ),
        (
            Borrowed("a", &"b").to_string(),
            format!("borrowed {} {}", "a", "b"),
        ),
        (Unit.to_string(), "unit".to_string()),
        (UnitWithArgument.to_string(), "unit with 42".to_string()),
        (EmptyTuple().to_string(), "tuple unit".to_string()),
        (EmptyBraces {}.to_string(), "brace unit".to_string()),
        (Brackets(1).to_string(), "brackets 1".to_string()),
        (Braces(2).to_string(), "braces 2".to_string()),
        (RawLiteral(3).to_string(), "raw \"3\"".to_string()),
    ];
    for (i, (actual, expected)) in cases.iter().enumerate() {
        assert_eq!(actual, expected, "case {i}");
    }
}

// The generated `fmt` honours the caller's formatter only through the
// placeholders: flags given to the error itself do not leak into fields.
#[test]
fn outer_format_flags_do_not_reach_fields() {
    assert_eq!(format!("{:>12}", Named { code: 1 }), "code 1");
    assert_eq!(format!("{:>12}", Unit), "unit");
}

// A field type that reaches the derive through a `$t:ty` fragment is an
// invisible group; the placeholder still finds the field.
macro_rules! with_type {
    ($name:ident, $t:ty) => {
        #[derive(Debug, Error)]
        #[error("value {value} / {0:?}", .value)]
        struct $name {
            value: $t,
        }
    };
}
with_type!(FromMacro, u8);

// The format string itself, as a `$lit:literal` fragment.
macro_rules! with_message {
    ($name:ident, $message:literal) => {
        #[derive(Debug, Error)]
        #[error($message)]
        struct $name(u8);
    };
}
with_message!(MessageFromMacro, "from a macro: {0}");

#[test]
fn macro_fragments() {
    assert_eq!(FromMacro { value: 3 }.to_string(), "value 3 / 3");
    assert_eq!(MessageFromMacro(5).to_string(), "from a macro: 5");
}

// A struct without `#[error(...)]` writes its own Display; the derive adds
// only the Error impl (a second Display impl would not compile).
#[derive(Debug, Error)]
struct HandWritten {
    code: i32,
}

impl std::fmt::Display for HandWritten {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        write!(f, "hand-written {}", self.code)
    }
}

#[test]
fn without_display_attribute_user_display_is_used() {
    let error = HandWritten { code: 3 };
    assert_eq!(error.to_string(), "hand-written 3");
    let dynamic: &dyn std::error::Error = &error;
    assert!(dynamic.source().is_none());
}

// Deprecated fields are read by the generated code without warnings (the
// file denies warnings).
#[derive(Debug, Error)]
#[error("old {old} {}", .older)]
struct Deprecated {
    #[deprecated]
    old: u8,
    #[deprecated = "gone"]
    older: u8,
}

#[test]
#[allow(deprecated)]
fn deprecated_fields_do_not_warn() {
    assert_eq!(Deprecated { old: 1, older: 2 }.to_string(), "old 1 2");
}
