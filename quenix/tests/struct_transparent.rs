//! `#[error(transparent)]` structs forward Display and `source` to their only
//! field.

#![deny(warnings, unused_qualifications, clippy::all)]

use quenix::Error;
use std::error::Error as _;
use std::fmt;
use std::io;

#[derive(Debug, Error)]
#[error("leaf")]
struct Leaf;

#[derive(Debug, Error)]
#[error("inner {code:>4}")]
struct Inner {
    code: u8,
    #[source]
    cause: Leaf,
}

fn inner() -> Inner {
    Inner {
        code: 7,
        cause: Leaf,
    }
}

fn address<T: ?Sized>(value: &T) -> *const () {
    value as *const T as *const ()
}

#[derive(Debug, Error)]
#[error(transparent)]
struct TupleForward(Inner);

#[derive(Debug, Error)]
#[error(transparent)]
struct NamedForward {
    wrapped: Inner,
}

#[derive(Debug, Error)]
#[error(transparent)]
struct FromForward(#[from] io::Error);

#[derive(Debug, Error)]
#[error(transparent)]
struct Opaque(Box<dyn std::error::Error + Send + Sync>);

#[test]
fn display_and_source_are_the_inner_errors() {
    let tuple = TupleForward(inner());
    assert_eq!(tuple.to_string(), "inner    7");
    // The inner error's own source, not the inner error.
    assert_eq!(address(tuple.source().unwrap()), address(&tuple.0.cause));

    let named = NamedForward { wrapped: inner() };
    assert_eq!(named.to_string(), inner().to_string());
    assert_eq!(
        address(named.source().unwrap()),
        address(&named.wrapped.cause)
    );

    let leafless = TupleForward(Inner {
        code: 1,
        cause: Leaf,
    });
    assert_eq!(leafless.source().unwrap().to_string(), "leaf");
}

#[test]
fn transparent_with_from_and_trait_objects() {
    let custom = io::Error::other(Inner {
        code: 3,
        cause: Leaf,
    });
    let forward = FromForward::from(custom);
    assert_eq!(forward.to_string(), "inner    3");
    // `io::Error` forwards `source` to the error inside it.
    assert_eq!(forward.source().unwrap().to_string(), "leaf");

    let opaque = Opaque(Box::new(inner()));
    assert_eq!(opaque.to_string(), "inner    7");
    assert_eq!(opaque.source().unwrap().to_string(), "leaf");
    assert!(Opaque("message".into()).source().is_none());
}

/// An error that borrows: it is not `'static`.
#[derive(Debug)]
struct BorrowedError<'a>(&'a str);

impl fmt::Display for BorrowedError<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "borrowed {}", self.0)
    }
}

impl std::error::Error for BorrowedError<'_> {}

// Forwarding needs `T: Error` only, without `'static`.
#[derive(Debug, Error)]
#[error(transparent)]
struct Generic<T>(T);

#[derive(Debug, Error)]
#[error(transparent)]
struct GenericNamed<T> {
    inner: T,
}

fn message_of<E: std::error::Error>(error: &E) -> (String, bool) {
    (error.to_string(), error.source().is_some())
}

#[test]
fn generic_transparent_accepts_non_static_errors() {
    let text = String::from("text");
    let generic = Generic(BorrowedError(&text));
    assert_eq!(message_of(&generic), ("borrowed text".to_string(), false));

    let named = GenericNamed {
        inner: BorrowedError(&text),
    };
    assert_eq!(message_of(&named), ("borrowed text".to_string(), false));

    let nested = Generic(Generic(inner()));
    assert_eq!(message_of(&nested), ("inner    7".to_string(), true));
}
