//! Support for the code that `#[derive(Error)]` generates.
//!
//! The generated implementations import these traits anonymously
//! (`use quenix::__private::AsDynError as _;`) and call their methods on
//! fields. Each trait is sealed: only the impls below exist, so method
//! resolution on a field always lands on one of them.

// The error module by the path this build may name, as in lib.rs: this file
// stands alone, for the benchmark compiles it by itself as the runtime of
// its `expanded` flavour.
#[cfg(not(feature = "std"))]
use core::error;
#[cfg(feature = "std")]
use std::error;

use core::fmt::Display;
use core::panic::UnwindSafe;
use error::Error;
#[cfg(feature = "std")]
use std::path::{self, Path, PathBuf};

mod sealed {
    /// Types that may call `as_dyn_error` and `quenix_provide`.
    pub trait ErrorSeal {}

    /// Types that may call `as_display`.
    pub trait DisplaySeal {}
}

use sealed::{DisplaySeal, ErrorSeal};

impl<T: Error + ?Sized> ErrorSeal for T {}

/// The types a source field, or the field of a transparent error, may have:
/// every sized error type and the `dyn Error` forms a source is commonly
/// stored as.
///
/// The runtime traits below reach their impls through this one, so that a
/// field that is not an error fails on this trait's bound, and rustc words
/// the failure with the message below instead of "the method exists, but
/// its trait bounds were not satisfied" (for fields used by value, which
/// struct fields are; for the references an enum's match binds, rustc keeps
/// its own wording). A trait object cannot coerce to another trait object,
/// so each `dyn Error` form gets its own impl; method resolution reaches them
/// through `Box`, `Arc` and any other `Deref` by auto-deref.
#[diagnostic::on_unimplemented(
    message = "the type of this field, `{Self}`, does not implement `std::error::Error`",
    label = "not an error",
    note = "a field named `source`, a field marked #[source] or #[from], and the field of an \
            #[error(transparent)] error must be an error",
    note = "a field named `source` that is not meant as the error's source needs another name"
)]
pub trait SourceError: Error + ErrorSeal {
    /// The field as a trait object that lives as long as the field's type.
    fn to_dyn_error<'a>(&self) -> &(dyn Error + 'a)
    where
        Self: 'a;
}

impl<T: Error> SourceError for T {
    #[inline]
    fn to_dyn_error<'a>(&self) -> &(dyn Error + 'a)
    where
        Self: 'a,
    {
        self
    }
}

macro_rules! dyn_source_error {
    ($($bounds:tt)*) => {
        impl<'b> SourceError for dyn Error $($bounds)* + 'b {
            #[inline]
            fn to_dyn_error<'a>(&self) -> &(dyn Error + 'a)
            where
                Self: 'a,
            {
                self
            }
        }
    };
}

dyn_source_error!();
dyn_source_error!(+ Send);
dyn_source_error!(+ Send + Sync);
dyn_source_error!(+ Send + Sync + UnwindSafe);

/// Views a source field as a `dyn Error` trait object, for `Error::source`.
///
/// The lifetime parameter lets a field of a generic type that is not
/// `'static` be viewed as `dyn Error + 'a`.
pub trait AsDynError<'a>: ErrorSeal {
    fn as_dyn_error(&self) -> &(dyn Error + 'a);
}

impl<'a, T: SourceError + ?Sized + 'a> AsDynError<'a> for T {
    #[inline]
    fn as_dyn_error(&self) -> &(dyn Error + 'a) {
        self.to_dyn_error()
    }
}

/// Adapts a field for a `{field}` placeholder in an error message.
///
/// The generated `fmt` binds fields by reference, so the receiver is a
/// `&Field`. A `Display` field is matched by the impl for `&T` (one autoref
/// away) and comes back as that same reference, so every later placeholder
/// that reuses the argument (`{field:?}`, `{field:>8}`) formats exactly as the
/// field itself would. `Path` and `PathBuf` (with the `std` feature), which
/// have no `Display`, are matched without autoref and give their `display()`
/// form. The impl is on `&T` rather than on `T` so that it does not overlap
/// with the path impls.
pub trait AsDisplay<'a>: DisplaySeal {
    type Target: Display;

    fn as_display(&'a self) -> Self::Target;
}

impl<T: Display + ?Sized> DisplaySeal for &T {}
#[cfg(feature = "std")]
impl DisplaySeal for Path {}
#[cfg(feature = "std")]
impl DisplaySeal for PathBuf {}

impl<'a, T: Display + ?Sized + 'a> AsDisplay<'a> for &T {
    type Target = &'a T;

    #[inline]
    fn as_display(&'a self) -> &'a T {
        self
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for Path {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}

#[cfg(feature = "std")]
impl<'a> AsDisplay<'a> for PathBuf {
    type Target = path::Display<'a>;

    #[inline]
    fn as_display(&'a self) -> path::Display<'a> {
        self.display()
    }
}

/// Forwards a `provide` request to a source field, sized or `dyn`.
///
/// `Error::provide` is a method of `dyn Error` as much as of any error type,
/// so one impl over `SourceError` serves fields of type `io::Error` and
/// `Box<dyn Error + Send + Sync>` alike (the latter by auto-deref).
#[cfg(quenix_error_provide)]
pub trait QuenixProvide: ErrorSeal {
    fn quenix_provide<'a>(&'a self, request: &mut error::Request<'a>);
}

#[cfg(quenix_error_provide)]
impl<T: SourceError + ?Sized> QuenixProvide for T {
    #[inline]
    fn quenix_provide<'a>(&'a self, request: &mut error::Request<'a>) {
        Error::provide(self, request);
    }
}

/// Stand-in where the compiler does not accept `Error::provide`.
///
/// A type with a backtrace field gets a generated `provide` method, which
/// names the unstable `std::error::Request`; without the feature that is a
/// compile error, and this stand-in keeps it the only one: the import
/// resolves and the call type-checks, so no "unresolved import" or "no
/// method" error is added. The argument is taken as `&mut R` so that the
/// caller's `request` is reborrowed, not moved, before its later use. No
/// program that compiles on such a compiler reaches this method from
/// generated code.
#[cfg(not(quenix_error_provide))]
pub trait QuenixProvide: ErrorSeal {
    #[inline]
    fn quenix_provide<R: ?Sized>(&self, request: &mut R) {
        let _ = request;
    }
}

#[cfg(not(quenix_error_provide))]
impl<T: SourceError + ?Sized> QuenixProvide for T {}
