//! The derive is accepted on ordinary error types, and what it generates
//! compiles and runs: Display, Error with its source, From.

use std::error::Error as _;
use std::fmt;

#[derive(quenix::Error, Debug)]
#[error("unit")]
pub struct Unit;

#[derive(quenix::Error, Debug)]
pub enum Fetch<T: fmt::Debug> {
    #[error("lost")]
    Lost(#[from] std::io::Error),
    #[error("status {code}")]
    Status { code: u16, r#type: T },
}

// A field type from a `$t:ty` fragment reaches the derive as an invisible
// group.
macro_rules! wrapper {
    ($name:ident, $t:ty) => {
        #[derive(quenix::Error, Debug)]
        #[error("wrapped {0:?}")]
        pub struct $name(#[source] $t, Vec<$t>);
    };
}
wrapper!(Wrapped, Unit);

// The derive reads as deep as its limit: the parentheses and 255 levels of
// generic arguments inside them. (Debug by hand: deriving it would pass the
// compiler's own recursion limit.)
#[derive(quenix::Error)]
#[error("deep")]
#[allow(clippy::type_complexity)]
pub struct Deep(
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<Box<
    u8
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
    >>>>>>>>>>>>>>>
);

impl fmt::Debug for Deep {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("Deep")
    }
}

#[test]
fn derived_types_compile_and_run() {
    assert_eq!(Unit.to_string(), "unit");
    assert!(Unit.source().is_none());

    let status: Fetch<u8> = Fetch::Status {
        code: 404,
        r#type: 1,
    };
    assert_eq!(status.to_string(), "status 404");
    assert!(status.source().is_none());
    let lost = Fetch::<u8>::from(std::io::Error::from(std::io::ErrorKind::NotFound));
    assert_eq!(lost.to_string(), "lost");
    assert!(matches!(lost, Fetch::Lost(_)));
    assert!(lost.source().is_some());

    let wrapped = Wrapped(Unit, vec![Unit]);
    assert_eq!(wrapped.to_string(), "wrapped Unit");
    assert_eq!(
        wrapped.source().map(|s| s.to_string()).as_deref(),
        Some("unit")
    );
    assert_eq!(wrapped.1.len(), 1);

    // Too deep for the compiler to build a value of; that it is an error
    // type is the point.
    let _: fn(&Deep) -> Option<&(dyn std::error::Error + 'static)> = Deep::source;
}
