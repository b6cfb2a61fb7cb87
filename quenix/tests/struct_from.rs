//! `#[from]` on a struct field: the `From` conversion it generates and the
//! `?` operator through it. (A conversion that also captures a backtrace
//! needs `Error::provide`, so it is tested in `struct_provide.rs`.)

#![deny(warnings, unused_qualifications, clippy::all)]

use quenix::Error;
use std::error::Error as _;
use std::io;
use std::num::ParseIntError;

#[derive(Debug, Error)]
#[error("tuple")]
struct Tuple(#[from] ParseIntError);

#[derive(Debug, Error)]
#[error("named")]
struct Named {
    #[from]
    source: ParseIntError,
}

#[derive(Debug, Error)]
#[error("optional")]
struct Optional(#[from] Option<io::Error>);

#[derive(Debug, Error)]
#[error("optional named")]
struct OptionalNamed {
    #[from]
    cause: Option<io::Error>,
}

// `#[from(...)]` belongs to another attribute: it is no from field.
#[derive(Debug, Error)]
#[error("not from")]
struct NotFrom(#[from(other)] u8);

fn parse(text: &str) -> Result<u8, Tuple> {
    Ok(text.parse()?)
}

fn parse_named(text: &str) -> Result<u8, Named> {
    Ok(text.parse()?)
}

#[test]
fn from_builds_the_struct_and_question_mark_uses_it() {
    assert_eq!(parse("12").unwrap(), 12);
    let tuple = parse("x").unwrap_err();
    assert_eq!(tuple.0, "x".parse::<u8>().unwrap_err());
    assert_eq!(tuple.source().unwrap().to_string(), tuple.0.to_string());

    let named = parse_named("300").unwrap_err();
    assert_eq!(named.source, "300".parse::<u8>().unwrap_err());
    assert!(named.source().is_some());
}

#[test]
fn option_from_field_converts_from_the_inner_type() {
    let optional = Optional::from(io::Error::other("disk"));
    assert_eq!(optional.0.as_ref().unwrap().to_string(), "disk");
    assert_eq!(optional.source().unwrap().to_string(), "disk");
    assert!(Optional(None).source().is_none());

    let named: OptionalNamed = io::Error::other("net").into();
    assert_eq!(named.cause.unwrap().to_string(), "net");
}

/// Whether `$ty: From<$from>` holds, answered at compile time: the inherent
/// method exists only when the bound holds and then wins over the trait's.
macro_rules! converts_from {
    ($ty:ty, $from:ty) => {{
        struct Probe<T, F>(std::marker::PhantomData<(T, F)>);
        #[allow(dead_code)]
        trait Fallback {
            fn converts(&self) -> bool {
                false
            }
        }
        impl<T, F> Fallback for Probe<T, F> {}
        #[allow(dead_code)]
        impl<T: From<F>, F> Probe<T, F> {
            fn converts(&self) -> bool {
                true
            }
        }
        Probe::<$ty, $from>(std::marker::PhantomData).converts()
    }};
}

#[test]
fn from_with_arguments_is_not_a_conversion() {
    assert!(!converts_from!(NotFrom, u8));
    assert!(converts_from!(Tuple, ParseIntError));
    let error = NotFrom(1);
    assert!(error.source().is_none());
    assert_eq!(error.0, 1);
}
