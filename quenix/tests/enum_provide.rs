//! Enum `provide`, on compilers that accept `Error::provide`: which
//! backtrace `request_ref::<Backtrace>` finds for each kind of variant, and
//! From conversions that capture a backtrace. Elsewhere this file compiles
//! to nothing.

#![cfg(quenix_error_provide)]
#![feature(error_generic_member_access)]

use std::backtrace::{Backtrace, BacktraceStatus};
use std::error::{request_ref, Error as StdError};
use std::fmt;
use std::io;

/// The data address of a reference, for identity checks.
fn address<T: ?Sized>(value: &T) -> *const () {
    value as *const T as *const ()
}

/// Where the backtrace that `error` provides lives, if it provides one.
fn provided(error: &dyn StdError) -> Option<*const ()> {
    request_ref::<Backtrace>(error).map(address)
}

/// A source that provides its own backtrace when it has one.
#[derive(Debug)]
pub struct Inner {
    backtrace: Option<Backtrace>,
}

impl Inner {
    fn with_backtrace() -> Inner {
        Inner {
            backtrace: Some(Backtrace::disabled()),
        }
    }

    fn without_backtrace() -> Inner {
        Inner { backtrace: None }
    }

    fn backtrace(&self) -> *const () {
        address(self.backtrace.as_ref().expect("a backtrace"))
    }
}

impl fmt::Display for Inner {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("inner")
    }
}

impl StdError for Inner {
    fn provide<'a>(&'a self, request: &mut std::error::Request<'a>) {
        if let Some(backtrace) = &self.backtrace {
            request.provide_ref::<Backtrace>(backtrace);
        }
    }
}

#[derive(quenix::Error, Debug)]
pub enum Kinds {
    /// A source and an unmarked backtrace: the source is asked first.
    #[error("by type")]
    ByType {
        #[source]
        e: Inner,
        bt: Backtrace,
    },
    /// One field with both roles: only the source is asked.
    #[error("same")]
    Same(
        #[source]
        #[backtrace]
        Inner,
    ),
    /// A marked backtrace and a different source: the source is not asked.
    #[error("marked")]
    Marked {
        #[source]
        e: Inner,
        #[backtrace]
        bt: Backtrace,
    },
    /// A backtrace and no source.
    #[error("own")]
    Own(Backtrace),
    /// An optional backtrace, which must be marked.
    #[error("optional")]
    Optional {
        #[backtrace]
        bt: Option<Backtrace>,
    },
    /// A source but no backtrace: nothing is provided, the source is not asked.
    #[error("no backtrace")]
    NoBacktrace(#[source] Inner),
    /// Transparent variants are not asked either.
    #[error(transparent)]
    Transparent(#[from] Inner),
    /// An optional source beside an unmarked backtrace.
    #[error("optional source")]
    OptionalSource {
        source: Option<Inner>,
        backtrace: Backtrace,
    },
}

#[test]
fn source_is_asked_before_the_own_backtrace() {
    let error = Kinds::ByType {
        e: Inner::with_backtrace(),
        bt: Backtrace::disabled(),
    };
    let Kinds::ByType { e, bt } = &error else {
        unreachable!()
    };
    assert_eq!(provided(&error), Some(e.backtrace()));
    assert_ne!(provided(&error), Some(address(bt)));

    let error = Kinds::ByType {
        e: Inner::without_backtrace(),
        bt: Backtrace::disabled(),
    };
    let Kinds::ByType { bt, .. } = &error else {
        unreachable!()
    };
    assert_eq!(provided(&error), Some(address(bt)));
}

#[test]
fn one_field_with_both_roles_asks_the_source() {
    let error = Kinds::Same(Inner::with_backtrace());
    let Kinds::Same(inner) = &error else {
        unreachable!()
    };
    assert_eq!(provided(&error), Some(inner.backtrace()));
    assert_eq!(provided(&Kinds::Same(Inner::without_backtrace())), None);
}

#[test]
fn marked_backtrace_beside_a_source_does_not_ask_it() {
    let error = Kinds::Marked {
        e: Inner::with_backtrace(),
        bt: Backtrace::disabled(),
    };
    let Kinds::Marked { bt, .. } = &error else {
        unreachable!()
    };
    assert_eq!(provided(&error), Some(address(bt)));
}

#[test]
fn own_and_optional_backtraces() {
    let error = Kinds::Own(Backtrace::disabled());
    let Kinds::Own(bt) = &error else {
        unreachable!()
    };
    assert_eq!(provided(&error), Some(address(bt)));

    let error = Kinds::Optional {
        bt: Some(Backtrace::disabled()),
    };
    let Kinds::Optional { bt: Some(bt) } = &error else {
        unreachable!()
    };
    assert_eq!(provided(&error), Some(address(bt)));
    assert_eq!(provided(&Kinds::Optional { bt: None }), None);
}

#[test]
fn variants_without_a_backtrace_provide_nothing() {
    assert_eq!(provided(&Kinds::NoBacktrace(Inner::with_backtrace())), None);
    let transparent = Kinds::from(Inner::with_backtrace());
    assert!(matches!(transparent, Kinds::Transparent(_)));
    assert_eq!(provided(&transparent), None);
    // Its source arm still forwards (to the inner error's own source).
    assert!(transparent.source().is_none());
}

#[test]
fn optional_source_is_asked_when_present() {
    let error = Kinds::OptionalSource {
        source: Some(Inner::with_backtrace()),
        backtrace: Backtrace::disabled(),
    };
    let Kinds::OptionalSource {
        source: Some(inner),
        ..
    } = &error
    else {
        unreachable!()
    };
    assert_eq!(provided(&error), Some(inner.backtrace()));

    let error = Kinds::OptionalSource {
        source: None,
        backtrace: Backtrace::disabled(),
    };
    let Kinds::OptionalSource { backtrace, .. } = &error else {
        unreachable!()
    };
    assert_eq!(provided(&error), Some(address(backtrace)));
}

/// A generic source is asked through the inferred `T: Error + 'static`.
#[derive(quenix::Error, Debug)]
pub enum Generic<T> {
    #[error("wrapped")]
    Wrapped { source: T, backtrace: Backtrace },
    #[error(transparent)]
    Forward(T),
}

#[test]
fn generic_sources_are_asked() {
    let error = Generic::Wrapped {
        source: Inner::with_backtrace(),
        backtrace: Backtrace::disabled(),
    };
    let Generic::Wrapped { source, .. } = &error else {
        unreachable!()
    };
    assert_eq!(provided(&error), Some(source.backtrace()));
    assert_eq!(provided(&Generic::Forward(Inner::with_backtrace())), None);
}

/// From conversions into variants with a backtrace field.
#[derive(quenix::Error, Debug)]
pub enum Conversions {
    #[error("parse")]
    Parse {
        #[from]
        source: std::num::ParseIntError,
        backtrace: Backtrace,
    },
    #[error("float")]
    Float(
        #[from] std::num::ParseFloatError,
        #[backtrace] Option<Backtrace>,
    ),
    /// The from field is the backtrace field: nothing is captured.
    #[error("inner")]
    Inner {
        #[from]
        #[backtrace]
        source: Inner,
    },
    #[error("io")]
    Io(#[from] io::Error),
}

/// The only test of this file that captures: it turns capturing on before
/// the first capture of the process, which decides for all later ones.
#[test]
fn from_captures_the_backtrace() {
    std::env::set_var("RUST_LIB_BACKTRACE", "1");

    let error = Conversions::from("x".parse::<u8>().unwrap_err());
    let Conversions::Parse { source, backtrace } = &error else {
        panic!("{error:?}")
    };
    assert_eq!(source.to_string(), "invalid digit found in string");
    assert_eq!(backtrace.status(), BacktraceStatus::Captured);
    assert_eq!(provided(&error), Some(address(backtrace)));

    let error = Conversions::from("x".parse::<f32>().unwrap_err());
    let Conversions::Float(_, Some(backtrace)) = &error else {
        panic!("{error:?}")
    };
    assert_eq!(backtrace.status(), BacktraceStatus::Captured);
    assert_eq!(provided(&error), Some(address(backtrace)));

    let error = Conversions::from(Inner::with_backtrace());
    let Conversions::Inner { source } = &error else {
        panic!("{error:?}")
    };
    assert_eq!(provided(&error), Some(source.backtrace()));

    let error = Conversions::from(io::Error::other("x"));
    assert_eq!(provided(&error), None);
}
