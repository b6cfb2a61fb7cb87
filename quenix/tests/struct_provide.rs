//! `Error::provide` of derived structs: their own backtrace, the delegation to
//! the source, and the backtrace that a `From` conversion captures. Needs a
//! compiler that accepts `Error::provide` (nightly); elsewhere this file
//! compiles to nothing.

#![cfg(quenix_error_provide)]
#![cfg_attr(quenix_error_provide, feature(error_generic_member_access))]
#![deny(warnings, unused_qualifications, clippy::all)]

use quenix::Error;
use std::backtrace::Backtrace;
use std::error::{request_ref, request_value, Request};
use std::fmt;
use std::io;

fn address<T: ?Sized>(value: &T) -> *const () {
    value as *const T as *const ()
}

/// Where the backtrace that `error` provides lives, if it provides one.
fn provided(error: &dyn std::error::Error) -> Option<*const ()> {
    request_ref::<Backtrace>(error).map(address)
}

#[derive(Debug, Error)]
#[error("leaf")]
struct Leaf;

#[derive(Debug, Error)]
#[error("by type")]
struct ByType {
    code: u8,
    backtrace: Backtrace,
}

#[allow(unused_qualifications)]
#[derive(Debug, Error)]
#[error("qualified")]
struct Qualified(u8, std::backtrace::Backtrace);

#[derive(Debug, Error)]
#[error("by attribute")]
struct ByAttribute {
    #[backtrace]
    trace: Backtrace,
}

#[derive(Debug, Error)]
#[error("optional")]
struct Optional {
    #[backtrace]
    trace: Option<Backtrace>,
}

// Without `#[backtrace]` an `Option<Backtrace>` is an ordinary field.
#[derive(Debug, Error)]
#[error("unmarked optional")]
struct UnmarkedOptional {
    trace: Option<Backtrace>,
}

#[test]
fn own_backtrace_is_provided() {
    let by_type = ByType {
        code: 1,
        backtrace: Backtrace::disabled(),
    };
    assert_eq!(provided(&by_type), Some(address(&by_type.backtrace)));
    assert_eq!(by_type.code, 1);

    let qualified = Qualified(2, Backtrace::disabled());
    assert_eq!(provided(&qualified), Some(address(&qualified.1)));
    assert_eq!(qualified.0, 2);

    let by_attribute = ByAttribute {
        trace: Backtrace::disabled(),
    };
    assert_eq!(provided(&by_attribute), Some(address(&by_attribute.trace)));

    let some = Optional {
        trace: Some(Backtrace::disabled()),
    };
    assert_eq!(provided(&some), Some(address(some.trace.as_ref().unwrap())));
    assert_eq!(provided(&Optional { trace: None }), None);

    let unmarked = UnmarkedOptional {
        trace: Some(Backtrace::disabled()),
    };
    assert_eq!(provided(&unmarked), None);
    assert!(unmarked.trace.is_some());
}

/// A hand-written error that provides a `u32` besides its backtrace.
#[derive(Debug)]
struct Coded {
    backtrace: Backtrace,
}

impl fmt::Display for Coded {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("coded")
    }
}

impl std::error::Error for Coded {
    fn provide<'a>(&'a self, request: &mut Request<'a>) {
        request
            .provide_value::<u32>(7)
            .provide_ref::<Backtrace>(&self.backtrace);
    }
}

fn coded() -> Coded {
    Coded {
        backtrace: Backtrace::disabled(),
    }
}

#[derive(Debug, Error)]
#[error("outer")]
struct Outer {
    source: Coded,
    backtrace: Backtrace,
}

#[derive(Debug, Error)]
#[error("outer of leaf")]
struct OuterOfLeaf {
    #[source]
    cause: Leaf,
    backtrace: Backtrace,
}

#[derive(Debug, Error)]
#[error("optional source")]
struct OptionalSource {
    #[source]
    cause: Option<Coded>,
    #[backtrace]
    backtrace: Option<Backtrace>,
}

#[derive(Debug, Error)]
#[error("boxed source")]
struct BoxedSource(
    #[source] Box<dyn std::error::Error + Send + Sync>,
    Backtrace,
);

#[derive(Debug, Error)]
#[error("generic source")]
struct GenericSource<E> {
    #[source]
    cause: E,
    backtrace: Backtrace,
}

#[test]
fn the_source_is_asked_first() {
    let outer = Outer {
        source: coded(),
        backtrace: Backtrace::disabled(),
    };
    assert_eq!(provided(&outer), Some(address(&outer.source.backtrace)));
    // Everything the source provides is passed on, not only backtraces.
    assert_eq!(request_value::<u32>(&outer), Some(7));

    let of_leaf = OuterOfLeaf {
        cause: Leaf,
        backtrace: Backtrace::disabled(),
    };
    assert_eq!(provided(&of_leaf), Some(address(&of_leaf.backtrace)));
    assert_eq!(of_leaf.cause.to_string(), "leaf");

    let some = OptionalSource {
        cause: Some(coded()),
        backtrace: Some(Backtrace::disabled()),
    };
    assert_eq!(
        provided(&some),
        Some(address(&some.cause.as_ref().unwrap().backtrace))
    );
    let none = OptionalSource {
        cause: None,
        backtrace: Some(Backtrace::disabled()),
    };
    assert_eq!(
        provided(&none),
        Some(address(none.backtrace.as_ref().unwrap()))
    );
    assert_eq!(
        provided(&OptionalSource {
            cause: None,
            backtrace: None
        }),
        None
    );

    let boxed = BoxedSource(Box::new(coded()), Backtrace::disabled());
    assert_eq!(request_value::<u32>(&boxed), Some(7));
    let boxed_leaf = BoxedSource(Box::new(Leaf), Backtrace::disabled());
    assert_eq!(provided(&boxed_leaf), Some(address(&boxed_leaf.1)));

    let generic = GenericSource {
        cause: coded(),
        backtrace: Backtrace::disabled(),
    };
    assert_eq!(provided(&generic), Some(address(&generic.cause.backtrace)));
}

// A field that is both the source and the backtrace is only asked: there is
// no backtrace of the struct's own to fall back on.
#[derive(Debug, Error)]
#[error("source is backtrace")]
struct SourceIsBacktrace<E> {
    #[source]
    #[backtrace]
    inner: E,
}

#[derive(Debug, Error)]
#[error("from is backtrace")]
struct FromIsBacktrace(
    #[from]
    #[backtrace]
    Coded,
);

#[test]
fn a_field_that_is_source_and_backtrace() {
    let both = SourceIsBacktrace { inner: coded() };
    assert_eq!(provided(&both), Some(address(&both.inner.backtrace)));
    assert_eq!(request_value::<u32>(&both), Some(7));

    let leafless = SourceIsBacktrace { inner: Leaf };
    assert_eq!(provided(&leafless), None);
    assert!(std::error::Error::source(&leafless).is_some());

    let from = FromIsBacktrace::from(coded());
    assert_eq!(provided(&from), Some(address(&from.0.backtrace)));
}

#[derive(Debug, Error)]
#[error("captured")]
struct Captured {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}

#[derive(Debug, Error)]
#[error("captured optional")]
struct CapturedOptional(#[from] io::Error, #[backtrace] Option<Backtrace>);

#[test]
fn from_captures_a_backtrace() {
    let captured = Captured::from(io::Error::other("disk"));
    // What `Backtrace::capture` gives here, whatever RUST_BACKTRACE says.
    assert_eq!(captured.backtrace.status(), Backtrace::capture().status());
    assert_eq!(provided(&captured), Some(address(&captured.backtrace)));
    assert_eq!(captured.source.to_string(), "disk");

    let optional = CapturedOptional::from(io::Error::other("net"));
    let trace = optional.1.as_ref().expect("a captured backtrace");
    assert_eq!(trace.status(), Backtrace::capture().status());
    assert_eq!(provided(&optional), Some(address(trace)));
}
