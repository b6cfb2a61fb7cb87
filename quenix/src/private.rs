//! Support for the code that `#[derive(Error)]` generates.
//!
//! The generated implementations import these traits anonymously
//! (`use quenix::__private::AsDynError as _;`) and call their methods on
//! fields: `self.source.as_dyn_error()`, `field.as_display()`,
//! `source.quenix_provide(request)`.
//!
//! The traits are implemented for every sized type and the `dyn Error`
//! forms (`AsDisplay` for every reference), so the method call resolves on
//! the field's own type: a struct's field is auto-referenced, an enum arm's
//! binding is a reference already. What the field's type must be is a
//! where-clause of the method, on a route trait whose impls decide how the
//! field is used and whose `#[diagnostic::on_unimplemented]` message says,
//! in the terms of the attributes, what is wrong when none applies. A bound that fails while
//! rustc is still choosing the method would be reported in terms of these
//! traits instead ("the method `as_dyn_error` exists for `String`, but its
//! trait bounds were not satisfied"), and rustc would also look for the
//! method on what the field derefs to. So only the standard pointers
//! (`Box`, `Rc`, `Arc`, references) are looked through, by routes of their
//! own; another type that derefs to an error or to a `Display` value is not.
//!
//! The bound is put on a type parameter of the method that is the field's
//! type (`Self: Is<F>, F: SourceRoute<…>`) rather than on `Self`: rustc
//! points an unmet bound on `Self` at the receiver, which in an enum arm is a
//! binding made by the derive, and a bound on another parameter at the call,
//! which carries the span of the attribute or field at fault.
//!
//! A route trait's impls are told apart by a marker type parameter that the
//! call leaves to inference: exactly one impl applies to a type that can be
//! used, and none to one that cannot. The markers are in a private module and
//! every route requires `sealed::Marker`, so no other crate can add routes.

use std::borrow::Cow;
use std::error::Error;
use std::fmt::Display;
use std::panic::UnwindSafe;
use std::path::{self, Path, PathBuf};
use std::rc::Rc;
use std::sync::Arc;

mod sealed {
    /// The marker types of the routes.
    pub trait Marker {}

    /// The type is itself what is used: the error, the `Display` value, the
    /// path.
    pub struct Itself;
    /// The type is no sized error and reaches one through the route `M`.
    pub struct Unsized<M>(M);
    /// The type points to what is used, through the route `M`.
    pub struct Pointee<M>(M);
    /// A path, shown with `Path::display`, reached through the route `M`.
    pub struct ViaPath<M>(M);

    impl Marker for Itself {}
    impl<M: Marker> Marker for Unsized<M> {}
    impl<M: Marker> Marker for Pointee<M> {}
    impl<M: Marker> Marker for ViaPath<M> {}

    /// `T: Is<F>` holds for `F = T` only: it names `Self` as a parameter.
    pub trait Is<F: ?Sized> {
        fn itself(&self) -> &F;
    }

    impl<T: ?Sized> Is<T> for T {
        #[inline]
        fn itself(&self) -> &T {
            self
        }
    }
}

use sealed::{Is, Itself, Marker, Pointee, Unsized, ViaPath};

/// Views a source field as a `dyn Error` trait object, for `Error::source`.
///
/// The lifetime parameter lets a field of a generic type that is not
/// `'static` be viewed as `dyn Error + 'a`. Implemented for every sized type
/// and for the `dyn Error` forms: a struct's field of type `&dyn Error` is
/// the error it refers to, and a reference to any other unsized type is
/// taken as the field (method resolution passes over the unsized type).
pub trait AsDynError<'a> {
    fn as_dyn_error<'s, M: Marker, F>(&'s self) -> &'s (dyn Error + 'a)
    where
        Self: Is<F>,
        F: ?Sized + 's + SourceRoute<'a, M>;
}

impl<'a, T> AsDynError<'a> for T {
    #[inline]
    fn as_dyn_error<'s, M: Marker, F>(&'s self) -> &'s (dyn Error + 'a)
    where
        T: Is<F>,
        F: ?Sized + 's + SourceRoute<'a, M>,
    {
        Is::itself(self).as_source()
    }
}

/// How a source field's type reaches a `dyn Error`.
///
/// A sized error coerces directly. A `dyn Error` form is one already, and
/// `Box`, `Rc`, `Arc` and references that are no errors themselves
/// (`Box<dyn Error + Send + Sync>`, `Rc<io::Error>`) are looked through to
/// the error they hold; those that are errors (`Arc<dyn Error>`,
/// `Box<io::Error>`) are the source themselves, as method resolution would
/// have it. Both impls are blanket impls, so rustc lists no other types under
/// the message.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not an error, so it cannot be the source of one",
    label = "the source field must implement `std::error::Error`",
    note = "the source is the field marked `#[source]` or `#[from]`, else the field named \
            `source`; with `#[error(transparent)]` it is the only field",
    note = "if this field is not meant to be the source, rename it, or remove its `#[source]`"
)]
pub trait SourceRoute<'a, M: Marker> {
    fn as_source(&self) -> &(dyn Error + 'a);
}

impl<'a, T: Error + 'a> SourceRoute<'a, Itself> for T {
    #[inline]
    fn as_source(&self) -> &(dyn Error + 'a) {
        self
    }
}

impl<'a, M: Marker, T: ?Sized + UnsizedSource<'a, M>> SourceRoute<'a, Unsized<M>> for T {
    #[inline]
    fn as_source(&self) -> &(dyn Error + 'a) {
        self.as_unsized_source()
    }
}

/// A source that is no sized error: a `dyn Error` form (a trait object
/// cannot coerce to another, so each form a source is commonly stored as has
/// its own impl), or a pointer that is no error itself. No type is both this
/// and a sized error, so a source's route is never ambiguous.
pub trait UnsizedSource<'a, M: Marker> {
    fn as_unsized_source(&self) -> &(dyn Error + 'a);
}

macro_rules! dyn_error_forms {
    ($($form:ty),*) => {$(
        impl<'a> UnsizedSource<'a, Itself> for $form {
            #[inline]
            fn as_unsized_source(&self) -> &(dyn Error + 'a) {
                self
            }
        }

        impl<'a> AsDynError<'a> for $form {
            #[inline]
            fn as_dyn_error<'s, M: Marker, F>(&'s self) -> &'s (dyn Error + 'a)
            where
                Self: Is<F>,
                F: ?Sized + 's + SourceRoute<'a, M>,
            {
                Is::itself(self).as_source()
            }
        }

        impl<'a> QuenixProvide for $form {}
    )*};
}

dyn_error_forms! {
    dyn Error + 'a,
    dyn Error + Send + 'a,
    dyn Error + Send + Sync + 'a,
    dyn Error + Send + Sync + UnwindSafe + 'a
}

/// `Box<E>` is an error when `E` is a sized one; otherwise it is looked
/// through.
impl<'a, M: Marker, T: ?Sized + UnsizedSource<'a, M>> UnsizedSource<'a, Pointee<M>> for Box<T> {
    #[inline]
    fn as_unsized_source(&self) -> &(dyn Error + 'a) {
        (**self).as_unsized_source()
    }
}

/// `Rc` is never an error, so it is looked through to any source.
impl<'a, M: Marker, T: ?Sized + SourceRoute<'a, M>> UnsizedSource<'a, Pointee<M>> for Rc<T> {
    #[inline]
    fn as_unsized_source(&self) -> &(dyn Error + 'a) {
        (**self).as_source()
    }
}

/// `Arc<E>` and `&E` are errors when `E` is one, `dyn Error` included, so
/// they are looked through only to a pointer that is none.
macro_rules! error_when_the_pointee_is {
    ($($pointer:ty),*) => {$(
        impl<'a, M: Marker, T> UnsizedSource<'a, Pointee<Pointee<M>>> for $pointer
        where
            T: ?Sized + UnsizedSource<'a, Pointee<M>>,
        {
            #[inline]
            fn as_unsized_source(&self) -> &(dyn Error + 'a) {
                (**self).as_unsized_source()
            }
        }
    )*};
}

error_when_the_pointee_is!(Arc<T>, &T);

/// Adapts a field for a `{field}` placeholder in an error message.
///
/// The generated `fmt` binds fields by reference, so the receiver is a
/// `&Field` and the impl for `&T` is found with `T` the field's type (the
/// receiver and the call have the same span, the placeholder's). A
/// `Display` field comes back as that same reference, so every later
/// placeholder that reuses the argument (`{field:?}`, `{field:>8}`) formats
/// exactly as the field itself would; a path gives its `display()` form.
pub trait AsDisplay<'a> {
    /// The field's type.
    type Field: ?Sized + 'a;

    fn as_display<M: Marker>(&'a self) -> <Self::Field as DisplayRoute<'a, M>>::Target
    where
        Self::Field: DisplayRoute<'a, M>;
}

impl<'a, T: ?Sized + 'a> AsDisplay<'a> for &T {
    type Field = T;

    #[inline]
    fn as_display<M: Marker>(&'a self) -> <T as DisplayRoute<'a, M>>::Target
    where
        T: DisplayRoute<'a, M>,
    {
        (**self).display_route()
    }
}

/// How a field's type is shown: by its `Display`, or, for `Path` and
/// `PathBuf` (which have none) and the standard pointers to them, with
/// `Path::display`. No type of the standard library is both.
#[diagnostic::on_unimplemented(
    message = "`{Self}` cannot be shown in an error message: it does not implement \
               `std::fmt::Display`",
    label = "a placeholder in the message shows this field with `Display`",
    note = "show its `Debug` form with `{{field:?}}`, or give the message an argument of \
            your own: `#[error(\"{{}} items\", .field.len())]`"
)]
pub trait DisplayRoute<'a, M: Marker> {
    type Target: Display;

    fn display_route(&'a self) -> Self::Target;
}

impl<'a, T: Display + ?Sized + 'a> DisplayRoute<'a, Itself> for T {
    type Target = &'a T;

    #[inline]
    fn display_route(&'a self) -> &'a T {
        self
    }
}

impl<'a, M: Marker, T: ?Sized + PathRoute<M> + 'a> DisplayRoute<'a, ViaPath<M>> for T {
    type Target = path::Display<'a>;

    #[inline]
    fn display_route(&'a self) -> path::Display<'a> {
        self.as_path().display()
    }
}

/// `Path`, `PathBuf`, `Cow<Path>`, and `Box`, `Rc`, `Arc` and references
/// to one of these.
pub trait PathRoute<M: Marker> {
    fn as_path(&self) -> &Path;
}

macro_rules! paths {
    ($($path:ty),*) => {$(
        impl PathRoute<Itself> for $path {
            #[inline]
            fn as_path(&self) -> &Path {
                self
            }
        }
    )*};
}

paths!(Path, PathBuf, Cow<'_, Path>);

macro_rules! path_pointers {
    ($($pointer:ty),*) => {$(
        impl<M: Marker, T: ?Sized + PathRoute<M>> PathRoute<Pointee<M>> for $pointer {
            #[inline]
            fn as_path(&self) -> &Path {
                (**self).as_path()
            }
        }
    )*};
}

path_pointers!(Box<T>, Rc<T>, Arc<T>, &T);

/// Forwards a `provide` request to a source field, through the same route
/// as `Error::source`. Implemented for the same types as [`AsDynError`].
#[cfg(quenix_error_provide)]
pub trait QuenixProvide {
    #[inline]
    fn quenix_provide<'a, M: Marker, F>(&'a self, request: &mut std::error::Request<'a>)
    where
        Self: Is<F>,
        F: ?Sized + 'a + ProvideRoute<'a, M>,
    {
        Error::provide(Is::itself(self).as_source(), request);
    }
}

/// Stand-in where the compiler does not accept `Error::provide`.
///
/// A type with a backtrace field gets a generated `provide` method, which
/// names the unstable `std::error::Request`; without the feature that is a
/// compile error, and this stand-in keeps it the only one about a source that
/// is an error: the import resolves and the call type-checks, so no
/// "unresolved import" or "no method" error is added. The argument is taken
/// as `&mut R` so that the caller's `request` is reborrowed, not moved, before
/// its later use. No program that compiles on such a compiler reaches this
/// method from generated code.
#[cfg(not(quenix_error_provide))]
pub trait QuenixProvide {
    #[inline]
    fn quenix_provide<'a, M: Marker, F, R: ?Sized>(&'a self, request: &mut R)
    where
        Self: Is<F>,
        F: ?Sized + 'a + ProvideRoute<'a, M>,
    {
        let _ = request;
    }
}

impl<T> QuenixProvide for T {}

/// A source that `provide` asks before the error offers its own backtrace:
/// the types of [`SourceRoute`], with a message of its own.
#[diagnostic::on_unimplemented(
    message = "`{Self}` is not an error, so it cannot be asked for a backtrace",
    label = "the error's `provide` asks its source first, so the source must implement \
             `std::error::Error`",
    note = "the source is the field marked `#[source]` or `#[from]`, else the field named \
            `source`"
)]
pub trait ProvideRoute<'a, M: Marker>: SourceRoute<'a, M> {}

impl<'a, M: Marker, T: ?Sized + SourceRoute<'a, M>> ProvideRoute<'a, M> for T {}
