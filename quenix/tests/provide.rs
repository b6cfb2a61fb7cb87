//! `provide` written the way `#[derive(Error)]` writes it, on compilers that
//! accept `Error::provide`. Elsewhere this file compiles to nothing.

#![cfg(quenix_error_provide)]
#![feature(error_generic_member_access)]

use std::backtrace::Backtrace;
use std::error::{request_ref, request_value, Error};
use std::fmt::{self, Display};
use std::io;

/// The data address of a reference, for identity checks.
fn address<T: ?Sized>(value: &T) -> *const () {
    value as *const T as *const ()
}

/// Where the backtrace that `error` provides lives, if it provides one.
fn provided_backtrace(error: &dyn Error) -> Option<*const ()> {
    request_ref::<Backtrace>(error).map(address)
}

/// A `Display` impl that writes the type's name.
macro_rules! display_as_name {
    ($($name:ident),*) => {$(
        impl Display for $name {
            fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str(stringify!($name))
            }
        }
    )*};
}

display_as_name!(Located, Wrapper, Dynamic, Optional, Kinds, Leaf, Coded);

#[derive(Debug)]
struct Leaf;

impl Error for Leaf {}

/// A source and a backtrace of its own: asks the source, then provides its own.
#[derive(Debug)]
struct Located {
    source: io::Error,
    backtrace: Backtrace,
}

impl std::error::Error for Located {
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use quenix::__private::AsDynError as _;
        ::core::option::Option::Some(self.source.as_dyn_error())
    }
    fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {
        use quenix::__private::QuenixProvide as _;
        self.source.quenix_provide(request);
        request.provide_ref::<std::backtrace::Backtrace>(&self.backtrace);
    }
}

fn located() -> Located {
    Located {
        source: io::Error::other("io"),
        backtrace: Backtrace::disabled(),
    }
}

/// One field that is both the source and the backtrace: only the source is asked.
#[derive(Debug)]
struct Wrapper {
    source: Located,
}

impl std::error::Error for Wrapper {
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use quenix::__private::AsDynError as _;
        ::core::option::Option::Some(self.source.as_dyn_error())
    }
    fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {
        use quenix::__private::QuenixProvide as _;
        self.source.quenix_provide(request);
    }
}

#[test]
fn own_backtrace_is_found() {
    let error = located();
    assert_eq!(provided_backtrace(&error), Some(address(&error.backtrace)));
}

#[test]
fn source_is_asked_first() {
    let wrapper = Wrapper { source: located() };
    assert_eq!(
        provided_backtrace(&wrapper),
        Some(address(&wrapper.source.backtrace))
    );
}

/// A boxed trait-object source beside a backtrace of its own.
#[derive(Debug)]
struct Dynamic {
    source: Box<dyn Error + Send + Sync>,
    backtrace: Backtrace,
}

impl std::error::Error for Dynamic {
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use quenix::__private::AsDynError as _;
        ::core::option::Option::Some(self.source.as_dyn_error())
    }
    fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {
        use quenix::__private::QuenixProvide as _;
        self.source.quenix_provide(request);
        request.provide_ref::<std::backtrace::Backtrace>(&self.backtrace);
    }
}

#[test]
fn boxed_dyn_source_is_asked_through_the_box() {
    let deep = Dynamic {
        source: Box::new(located()),
        backtrace: Backtrace::disabled(),
    };
    let inner = deep.source.downcast_ref::<Located>().unwrap();
    assert_eq!(provided_backtrace(&deep), Some(address(&inner.backtrace)));

    let shallow = Dynamic {
        source: Box::new(Leaf),
        backtrace: Backtrace::disabled(),
    };
    assert_eq!(
        provided_backtrace(&shallow),
        Some(address(&shallow.backtrace))
    );
}

/// Optional source and optional backtrace, each read with `if let`.
#[derive(Debug)]
struct Optional {
    source: Option<Box<dyn Error + Send + Sync>>,
    backtrace: Option<Backtrace>,
}

impl std::error::Error for Optional {
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use quenix::__private::AsDynError as _;
        ::core::option::Option::Some(self.source.as_ref()?.as_dyn_error())
    }
    fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {
        use quenix::__private::QuenixProvide as _;
        if let ::core::option::Option::Some(source) = &self.source {
            source.quenix_provide(request);
        }
        if let ::core::option::Option::Some(backtrace) = &self.backtrace {
            request.provide_ref::<std::backtrace::Backtrace>(backtrace);
        }
    }
}

#[test]
fn optional_source_and_backtrace() {
    let source: Box<dyn Error + Send + Sync> = Box::new(located());
    let inner = address(&source.downcast_ref::<Located>().unwrap().backtrace);
    let from_source = Optional {
        source: Some(source),
        backtrace: Some(Backtrace::disabled()),
    };
    assert_eq!(provided_backtrace(&from_source), Some(inner));

    let own = Optional {
        source: None,
        backtrace: Some(Backtrace::disabled()),
    };
    assert_eq!(
        provided_backtrace(&own),
        Some(address(own.backtrace.as_ref().unwrap()))
    );

    let neither = Optional {
        source: Some(Box::new(Leaf)),
        backtrace: None,
    };
    assert_eq!(provided_backtrace(&neither), None);
}

/// The four kinds of enum arm; arm bindings are references into `self`.
#[derive(Debug)]
enum Kinds {
    /// Unmarked backtrace beside a source: source first, then its own.
    Both {
        inner: Located,
        bt: Backtrace,
    },
    /// One field that is source and backtrace.
    Same(Box<dyn Error + Send + Sync>),
    /// A marked backtrace distinct from the source: the source is not asked.
    OwnOnly {
        e: Located,
        bt: Backtrace,
    },
    None,
}

impl std::error::Error for Kinds {
    fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {
        #[allow(deprecated)]
        match self {
            Kinds::Both {
                bt: backtrace,
                inner: source,
                ..
            } => {
                use quenix::__private::QuenixProvide as _;
                source.quenix_provide(request);
                request.provide_ref::<std::backtrace::Backtrace>(backtrace);
            }
            Kinds::Same { 0: source, .. } => {
                use quenix::__private::QuenixProvide as _;
                source.quenix_provide(request);
            }
            Kinds::OwnOnly { bt: backtrace, .. } => {
                request.provide_ref::<std::backtrace::Backtrace>(backtrace);
            }
            Kinds::None => {}
        }
    }
}

#[test]
fn enum_arms_delegate_through_references() {
    let both = Kinds::Both {
        inner: located(),
        bt: Backtrace::disabled(),
    };
    let same = Kinds::Same(Box::new(located()));
    let own_only = Kinds::OwnOnly {
        e: located(),
        bt: Backtrace::disabled(),
    };

    let Kinds::Both { inner, .. } = &both else {
        unreachable!()
    };
    assert_eq!(provided_backtrace(&both), Some(address(&inner.backtrace)));

    let Kinds::Same(source) = &same else {
        unreachable!()
    };
    let inner = source.downcast_ref::<Located>().unwrap();
    assert_eq!(provided_backtrace(&same), Some(address(&inner.backtrace)));

    let Kinds::OwnOnly { e, bt } = &own_only else {
        unreachable!()
    };
    assert_eq!(provided_backtrace(&own_only), Some(address(bt)));
    assert_ne!(provided_backtrace(&own_only), Some(address(&e.backtrace)));

    assert_eq!(provided_backtrace(&Kinds::None), None);
}

/// Provides a value that is not a backtrace.
#[derive(Debug)]
struct Coded;

#[derive(Debug)]
struct Code(u16);

impl Error for Coded {
    fn provide<'a>(&'a self, request: &mut std::error::Request<'a>) {
        request.provide_value(Code(404));
    }
}

/// Forwards every request to a borrowed trait object that need not be `'static`.
#[derive(Debug)]
struct Forward<'a>(&'a (dyn Error + 'a));

impl Display for Forward<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("Forward")
    }
}

impl Error for Forward<'_> {
    fn provide<'a>(&'a self, request: &mut std::error::Request<'a>) {
        use quenix::__private::QuenixProvide as _;
        self.0.quenix_provide(request);
    }
}

#[test]
fn delegation_forwards_any_requested_type() {
    let coded = Coded;
    let forward = Forward(&coded);
    assert_eq!(
        request_value::<Code>(&forward).map(|code| code.0),
        Some(404)
    );
    assert_eq!(provided_backtrace(&forward), None);
}
