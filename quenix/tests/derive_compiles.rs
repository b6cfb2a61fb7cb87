//! The derive is accepted on ordinary error types and the program runs.
//! Display and Error are written by hand here until the derive emits them.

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
wrapper!(Wrapped, std::io::Error);

macro_rules! display_as_name {
    ($($t:ident),*) => {$(
        impl fmt::Display for $t {
            fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
                f.write_str(stringify!($t))
            }
        }
        impl std::error::Error for $t {}
    )*};
}
display_as_name!(Unit, Wrapped);

impl<T: fmt::Debug> fmt::Display for Fetch<T> {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str("Fetch")
    }
}
impl<T: fmt::Debug> std::error::Error for Fetch<T> {}

#[test]
fn derived_types_compile_and_run() {
    assert_eq!(Unit.to_string(), "Unit");
    let status: Fetch<u8> = Fetch::Status {
        code: 404,
        r#type: 1,
    };
    assert_eq!(status.to_string(), "Fetch");
    assert!(matches!(status, Fetch::Status { code: 404, .. }));
    let io = std::io::Error::new(std::io::ErrorKind::Other, "io");
    let wrapped = Wrapped(io, Vec::new());
    assert_eq!(wrapped.to_string(), "Wrapped");
    assert!(wrapped.source().is_none() && wrapped.1.is_empty());
    assert_eq!(wrapped.0.kind(), std::io::ErrorKind::Other);
    assert!(format!("{wrapped:?}").contains("io"));
    assert!(format!(
        "{:?}",
        Fetch::<()>::Lost(std::io::ErrorKind::NotFound.into())
    )
    .starts_with("Lost"));
}
