//! `Report`: an error with its whole source chain, for the end of a program.
//!
//! The generic code here is thin: it boxes, converts and downcasts, and
//! hands the chain's head as a trait object to the printing and backtrace
//! code, which is the same for every error type.

use crate::backtrace::{self, Backtrace};
use crate::chain::{self, Chain};
use crate::error::Error;
use crate::format;
use crate::payload::{self, Boxed, Message, Payload};
use alloc::boxed::Box;
use core::any::Any;
use core::fmt::{self, Debug, Display, Formatter};
use core::ops::{Deref, DerefMut};

/// An error with its whole source chain, for the end of a program: what
/// `main` returns, what a log line prints.
///
/// A plain `Report` holds any error that is `Send + Sync` (its type
/// parameter is `dyn Error + Send + Sync`), and `?` turns every such error
/// into it; a `Report<E>` holds an `E`, and `?` turns every error that
/// converts into `E` into it. When `main` returns one, Rust prints `Error: `
/// and its `Debug` form to standard error and exits with status 1.
///
/// ```
/// use quenix::{Context, Error, Report};
///
/// #[derive(Debug, Error)]
/// #[error("cannot start: {0}")]
/// struct StartError(#[source] std::io::Error);
///
/// fn start() -> Result<(), StartError> {
///     Err(StartError(std::io::Error::other("port 80 in use")))
/// }
///
/// fn run() -> Result<(), Report> {
///     start().context("the server did not come up")?;
///     Ok(())
/// }
///
/// let report = run().unwrap_err();
/// assert_eq!(format!("{report}"), "the server did not come up");
/// assert_eq!(format!("{report:#}"), "the server did not come up: cannot start: port 80 in use");
/// assert!(format!("{report:?}").starts_with(
///     "the server did not come up\n\nCaused by:\n    0: cannot start\n    1: port 80 in use"
/// ));
/// assert!(report.is::<StartError>());
/// assert_eq!(report.root_cause().to_string(), "port 80 in use");
/// ```
///
/// A report is one pointer wide, so a `Result<T, Report>` is no larger than
/// it needs to be on the path where nothing fails. Its error and backtrace
/// live behind that pointer.
///
/// # Forms
///
/// The forms follow the conventions of other error reporting crates:
///
/// | form | prints |
/// |---|---|
/// | `{}` | the outermost error's message, as its `Display` writes it |
/// | `{:#}` | the chain on one line: the messages joined by `": "` |
/// | `{:?}` | the report `main` prints: the first message on a line of its own, then a blank line and `Caused by:` with the sources, then the backtrace if one was captured |
/// | `{:#?}` | the outermost error's own `Debug` form, pretty-printed |
///
/// In the `{:?}` form the sources are indented by four spaces; with more
/// than one, each line is numbered from `0:`, the numbers aligned on the
/// right. Further lines of a multi-line message are indented to line up
/// with its first. For a chain of `"cannot start"`, `"cannot read
/// app.toml"` and `"No such file"`:
///
/// ```text
/// cannot start
///
/// Caused by:
///     0: cannot read app.toml
///     1: No such file
/// ```
///
/// The two forms that print the chain, `{:#}` and `{:?}`, leave out
/// repeated text as described below, and stop where the chain loops back
/// (see [`chain`](crate::chain())).
///
/// # Repeated text
///
/// A message often ends with its source's text, as in
/// `#[error("cannot read {path}: {source}")]`; the report prints that text
/// once, on the source's own line. For each error followed by a source in
/// the chain, the source's message `S` (as its `Display` prints it) is
/// compared with the end of the error's message `M`:
///
/// * `M` equal to `S`: the error has no text of its own.
/// * `M` ending with `S`, where the text before `S` ends with a colon, with
///   or without whitespace on either side of it: `S`, the colon and that
///   whitespace are removed. `"cannot read app.toml: No such file"` over
///   `"No such file"` gives `cannot read app.toml`; `": No such file"` leaves
///   nothing of its own.
/// * Anything else stays as it is: `S` elsewhere in `M` (`"No such file,
///   giving up"`), `M` ending with `S` with no colon before it (`"file not
///   found"` over `"not found"`), and every `M` when `S` is empty.
///
/// An error left with no text of its own, or whose message is empty, gets no
/// line: its source's line stands for it, and numbering counts printed lines
/// only. Only an error's own source is compared, so text of an error further
/// down the chain is never removed. The messages of [context](crate::Context)
/// are errors of the chain like any other.
///
/// # Backtraces
///
/// A report made from an error captures a [`Backtrace`] of where it was
/// made (where `?` turned the error into it, or where `context` was added
/// to an error), with [`Backtrace::capture`]: as for a panic,
/// `RUST_BACKTRACE=1` (or `full`) asks for one, and `RUST_LIB_BACKTRACE`,
/// when set, decides instead, so that `RUST_BACKTRACE=1
/// RUST_LIB_BACKTRACE=0` gives panics a backtrace and reports none. Without
/// them nothing is captured, at the cost of reading the environment once per
/// process. `{:?}` ends with a blank line, `Stack backtrace:` and the
/// backtrace as the standard library prints one, when one was captured;
/// [`Report::backtrace`] returns it. Context added to a report keeps the
/// report's backtrace.
///
/// On a compiler that supports `Error::provide` (nightly, with the crate
/// built there), a backtrace that an error of the chain provides, captured,
/// is the report's instead, and none is captured then: the outermost error
/// is asked first, and derived errors ask their source before offering their
/// own, so this is normally the backtrace taken closest to the fault.
///
/// Backtraces are the standard library's: without the `std` feature a
/// report captures and prints none, and has no `backtrace` method.
///
/// # Conversions
///
/// `?` converts an error `T` into a `Report<E>` whenever `T` converts into
/// `E` (`E` itself, and each type of a `#[from]` field of `E`), into a
/// plain `Report` whenever `T` is an error that is `Send + Sync`, and a
/// `Report<E>` into a plain `Report`:
///
/// ```
/// use quenix::{Error, Report};
/// use std::io;
///
/// #[derive(Debug, Error)]
/// #[error("cannot load the configuration")]
/// struct ConfigError(#[from] io::Error);
///
/// fn load() -> Result<String, Report<ConfigError>> {
///     Ok(std::fs::read_to_string("/nonexistent/app.toml")?) // io::Error into ConfigError
/// }
///
/// fn port(text: &str) -> Result<u16, Report> {
///     let _config = load()?; // Report<ConfigError> into a plain report
///     Ok(text.parse::<u16>()?) // any error into a plain report
/// }
///
/// assert_eq!(load().unwrap_err().to_string(), "cannot load the configuration");
/// assert!(port("80").unwrap_err().is::<ConfigError>());
/// ```
///
/// [`Report::new`], [`Report::from`], [`Report::msg`] and the
/// [`report!`](crate::report!) macro make a plain report; a `Report<E>` is
/// made by `?`, by `Report::<E>::from(error)` or by `error.into()`.
///
/// Two kinds of value need more than `?`:
///
/// * A boxed error, `Box<dyn Error + Send + Sync>`: `.map_err(Report::boxed)?`.
///   `?` alone cannot take it, since a conversion from the box would overlap
///   with the conversion from every error, the standard library keeping the
///   right to make the box an error. [`Report::boxed`] also takes a message,
///   a `String` or a `&str`.
/// * An error that is not `Send + Sync` has no way into a plain report:
///   return a `Report<ThatError>` instead, which `?` converts it into.
///
/// A report is not an `Error` itself: it is the end of a chain, not a link,
/// and that is what lets it convert from every error. It converts into a
/// `Box<dyn Error + Send + Sync>` (or `Box<dyn Error>`) that prints as the
/// report does, for an interface that wants one. It dereferences to the
/// error it holds, so `report.source()` is that error's source.
///
/// # Downcasting
///
/// [`is`](Report::is), [`downcast_ref`](Report::downcast_ref),
/// [`downcast_mut`](Report::downcast_mut) and [`downcast`](Report::downcast)
/// look for a value of the type asked for: the error the report was made
/// from, under any number of context layers, and the messages of those
/// layers, outermost first. Sources of the error itself are not searched:
/// `report.chain()` walks them.
///
/// ```
/// use quenix::{Context, Report};
/// use std::io;
///
/// fn load() -> Result<String, Report> {
///     let text = std::fs::read_to_string("/nonexistent/app.toml").context("cannot load")?;
///     Ok(text)
/// }
///
/// let report = load().unwrap_err();
/// assert_eq!(report.downcast_ref::<io::Error>().unwrap().kind(), io::ErrorKind::NotFound);
/// assert_eq!(report.downcast_ref::<&str>(), Some(&"cannot load"));
/// let error: io::Error = report.downcast().unwrap();
/// assert_eq!(error.kind(), io::ErrorKind::NotFound);
/// ```
///
/// An error given to [`Report::boxed`] has lost its type: it is reached
/// through the box, `report.get_ref().downcast_ref::<T>()`, and not through
/// the layers above it.
pub struct Report<E: ?Sized + Reportable = dyn Error + Send + Sync> {
    inner: Box<Inner<E>>,
}

struct Inner<E: ?Sized + Reportable> {
    // Disabled when none was captured; without std, nothing.
    backtrace: Backtrace,
    error: E::Slot,
}

mod sealed {
    pub trait Sealed {}
}

/// The types a [`Report`] can hold: every error type that is `'static`, in
/// a report that keeps the error's type, and `dyn Error + Send + Sync`, in
/// a plain report.
///
/// It says how the report stores the error; it cannot be implemented
/// outside this crate.
pub trait Reportable: sealed::Sealed {
    #[doc(hidden)]
    type Slot;

    #[doc(hidden)]
    fn get(slot: &Self::Slot) -> &Self;

    #[doc(hidden)]
    fn get_mut(slot: &mut Self::Slot) -> &mut Self;

    #[doc(hidden)]
    fn as_error(&self) -> &(dyn Error + 'static);

    #[doc(hidden)]
    fn into_box(slot: Self::Slot) -> Box<Self>;

    #[doc(hidden)]
    fn find<T: 'static>(slot: &Self::Slot) -> Option<&T>;

    #[doc(hidden)]
    fn find_mut<T: 'static>(slot: &mut Self::Slot) -> Option<&mut T>;

    #[doc(hidden)]
    fn take<T: 'static>(slot: Self::Slot) -> Result<T, Self::Slot>;
}

impl<E: Error + 'static> sealed::Sealed for E {}

impl<E: Error + 'static> Reportable for E {
    type Slot = E;

    #[inline]
    fn get(slot: &E) -> &E {
        slot
    }

    #[inline]
    fn get_mut(slot: &mut E) -> &mut E {
        slot
    }

    #[inline]
    fn as_error(&self) -> &(dyn Error + 'static) {
        self
    }

    #[inline]
    fn into_box(slot: E) -> Box<E> {
        Box::new(slot)
    }

    #[inline]
    fn find<T: 'static>(slot: &E) -> Option<&T> {
        (slot as &dyn Any).downcast_ref()
    }

    #[inline]
    fn find_mut<T: 'static>(slot: &mut E) -> Option<&mut T> {
        (slot as &mut dyn Any).downcast_mut()
    }

    #[inline]
    fn take<T: 'static>(slot: E) -> Result<T, E> {
        let mut slot = Some(slot);
        let mut out = None::<T>;
        if let Some(moved) = (&mut out as &mut dyn Any).downcast_mut::<Option<E>>() {
            *moved = slot.take();
        }
        match (out, slot) {
            (Some(value), _) => Ok(value),
            (None, Some(error)) => Err(error),
            // One of the two holds the error.
            (None, None) => unreachable!(),
        }
    }
}

impl sealed::Sealed for dyn Error + Send + Sync {}

impl Reportable for dyn Error + Send + Sync {
    type Slot = Box<dyn Payload>;

    #[inline]
    fn get(slot: &Self::Slot) -> &Self {
        slot.error()
    }

    #[inline]
    fn get_mut(slot: &mut Self::Slot) -> &mut Self {
        slot.error_mut()
    }

    #[inline]
    fn as_error(&self) -> &(dyn Error + 'static) {
        self
    }

    #[inline]
    fn into_box(slot: Self::Slot) -> Box<Self> {
        slot.into_error()
    }

    #[inline]
    fn find<T: 'static>(slot: &Self::Slot) -> Option<&T> {
        payload::find(&**slot)
    }

    #[inline]
    fn find_mut<T: 'static>(slot: &mut Self::Slot) -> Option<&mut T> {
        payload::find_mut(&mut **slot)
    }

    #[inline]
    fn take<T: 'static>(slot: Self::Slot) -> Result<T, Self::Slot> {
        payload::take(slot)
    }
}

/// The conversions into a report that `?` and `From` make: an error into a
/// plain report when it is `Send + Sync`, and an error that converts into
/// `E` into a `Report<E>`.
#[diagnostic::on_unimplemented(
    message = "`{Self}` cannot be made into a plain `Report`",
    label = "a plain `Report` takes an error that is `Send + Sync + 'static`: an error that is not \
             `Send` fits a `Report<{Self}>`, and a boxed error `.map_err(Report::boxed)`",
    note = "a plain `Report` holds errors that can cross threads; an error holding an `Rc`, a \
            `RefCell` or a raw pointer is not one",
    note = "return a `Report<{Self}>`, which keeps the error's type and asks neither, or convert \
            the error into one that is `Send + Sync` first"
)]
pub trait IntoReport<E: ?Sized + Reportable> {
    /// The report of this error.
    fn into_report(self) -> Report<E>;
}

impl<T: Error + Send + Sync + 'static> IntoReport<dyn Error + Send + Sync> for T {
    #[inline]
    fn into_report(self) -> Report {
        Report::from_payload(Box::new(self))
    }
}

impl<T, E> IntoReport<E> for T
where
    T: Error + Into<E>,
    E: Error + 'static,
{
    #[inline]
    fn into_report(self) -> Report<E> {
        Report::from_slot(self.into())
    }
}

impl<T, E> From<T> for Report<E>
where
    T: Error + IntoReport<E>,
    E: ?Sized + Reportable,
{
    /// The report of `error`: see [Conversions](Report#conversions).
    #[inline]
    fn from(error: T) -> Self {
        error.into_report()
    }
}

impl<E: Error + Send + Sync + 'static> From<Report<E>> for Report {
    /// A plain report of the error of `report`, with its backtrace.
    #[inline]
    fn from(report: Report<E>) -> Self {
        let Inner { backtrace, error } = *report.inner;
        Report {
            inner: Box::new(Inner {
                backtrace,
                error: Box::new(error),
            }),
        }
    }
}

impl Report {
    /// A plain report of `error`. Where a `Report<E>` is wanted instead,
    /// `Report::<E>::from(error)` makes one.
    ///
    /// ```
    /// use quenix::Report;
    ///
    /// #[derive(Debug, quenix::Error)]
    /// #[error("bad input")]
    /// struct BadInput;
    ///
    /// fn check(input: &str) -> Result<(), Report> {
    ///     if input.is_empty() {
    ///         return Err(Report::new(BadInput));
    ///     }
    ///     Ok(())
    /// }
    ///
    /// assert!(check("").unwrap_err().is::<BadInput>());
    /// ```
    #[must_use]
    #[inline]
    pub fn new<E: IntoReport<dyn Error + Send + Sync>>(error: E) -> Self {
        error.into_report()
    }

    /// A plain report of `value`: an error that is `Send + Sync`, a
    /// `Report<E>`, or a plain report, as `Report::from` gives it. Unlike
    /// the `From` trait, this function makes a plain report whatever the
    /// report around it, so `Report::from(error)` needs no annotation.
    #[allow(clippy::should_implement_trait)]
    #[must_use]
    #[inline]
    pub fn from<T>(value: T) -> Self
    where
        Report: From<T>,
    {
        From::from(value)
    }

    /// A plain report whose only error prints `message`: a `&str`, a
    /// `String`, or any value that is `Display + Send + Sync`. The message
    /// has no source, and downcasts to its own type.
    ///
    /// ```
    /// use quenix::Report;
    ///
    /// let report = Report::msg(format!("port {} is reserved", 80));
    /// assert_eq!(format!("{report:#}"), "port 80 is reserved");
    /// assert_eq!(report.downcast_ref::<String>().unwrap(), "port 80 is reserved");
    /// ```
    #[must_use]
    #[inline]
    pub fn msg<M: Display + Send + Sync + 'static>(message: M) -> Self {
        Report::from_payload(payload::layer(Box::new(message), None))
    }

    /// A plain report of a boxed error, or of anything that converts into
    /// one: an error that is `Send + Sync`, a `String` or a `&str`.
    ///
    /// ```
    /// use quenix::Report;
    /// use std::error::Error;
    ///
    /// fn port(text: &str) -> Result<u16, Box<dyn Error + Send + Sync>> {
    ///     Ok(text.parse()?)
    /// }
    ///
    /// fn run() -> Result<u16, Report> {
    ///     let port = port("80x").map_err(Report::boxed)?;
    ///     if port < 1024 {
    ///         return Err(Report::boxed(format!("port {port} is reserved")));
    ///     }
    ///     Ok(port)
    /// }
    ///
    /// assert_eq!(run().unwrap_err().to_string(), "invalid digit found in string");
    /// ```
    #[must_use]
    #[inline]
    pub fn boxed(error: impl Into<Box<dyn Error + Send + Sync>>) -> Self {
        Report::from_payload(Box::new(Boxed(error.into())))
    }

    /// This report under a layer that prints `message`: the same error,
    /// kept for downcasts, and the same backtrace.
    #[inline]
    pub(crate) fn wrap(self, message: Box<dyn Message>) -> Report {
        let Inner { backtrace, error } = *self.inner;
        Report {
            inner: Box::new(Inner {
                backtrace,
                error: payload::layer(message, Some(error)),
            }),
        }
    }

    /// A report of `error` under a layer that prints `message`.
    #[inline]
    pub(crate) fn layered(message: Box<dyn Message>, error: Box<dyn Payload>) -> Report {
        Report::from_payload(payload::layer(message, Some(error)))
    }

    #[inline]
    fn from_payload(payload: Box<dyn Payload>) -> Report {
        Report::from_slot(payload)
    }
}

impl<E: ?Sized + Reportable> Report<E> {
    #[inline]
    fn from_slot(error: E::Slot) -> Self {
        let backtrace = backtrace::capture(E::get(&error).as_error());
        Report {
            inner: Box::new(Inner { backtrace, error }),
        }
    }

    #[inline]
    fn head(&self) -> &(dyn Error + 'static) {
        self.get_ref().as_error()
    }

    /// The reported error.
    #[inline]
    #[must_use]
    pub fn get_ref(&self) -> &E {
        E::get(&self.inner.error)
    }

    /// The reported error, mutably.
    #[inline]
    #[must_use]
    pub fn get_mut(&mut self) -> &mut E {
        E::get_mut(&mut self.inner.error)
    }

    /// The reported error, taken out of the report in a box. The box of a
    /// plain report holds the outermost error: the context layer, when
    /// there is one.
    #[must_use]
    #[inline]
    pub fn into_boxed(self) -> Box<E> {
        E::into_box(self.inner.error)
    }

    /// The reported error and its sources, in the order they are printed.
    #[inline]
    pub fn chain(&self) -> Chain<'_> {
        chain::chain(self.head())
    }

    /// The last error of the chain: the one without a source, or the last
    /// before the chain loops back. The reported error itself when it has no
    /// source.
    #[must_use]
    #[inline]
    pub fn root_cause(&self) -> &(dyn Error + 'static) {
        chain::root_cause(self.head())
    }

    /// The backtrace that the report prints, whose status is `Captured`
    /// when there is one: the one an error of the chain provides (nightly),
    /// or else the one captured when the report was made. See
    /// [Backtraces](Report#backtraces).
    #[cfg(feature = "std")]
    #[inline]
    pub fn backtrace(&self) -> &Backtrace {
        backtrace::of(self.head(), &self.inner.backtrace)
    }

    /// A plain report of this one under `context`: `context` prints as the
    /// outermost message, and the report's error is its source. See
    /// [`Context`](crate::Context).
    #[must_use]
    #[inline]
    pub fn context<C>(self, context: C) -> Report
    where
        C: Display + Send + Sync + 'static,
        Report: From<Self>,
    {
        Report::from(self).wrap(Box::new(context))
    }

    /// Whether the report holds a value of type `T`: see
    /// [Downcasting](Report#downcasting).
    #[must_use]
    #[inline]
    pub fn is<T: 'static>(&self) -> bool {
        E::find::<T>(&self.inner.error).is_some()
    }

    /// The value of type `T` the report holds, if any: see
    /// [Downcasting](Report#downcasting).
    #[must_use]
    #[inline]
    pub fn downcast_ref<T: 'static>(&self) -> Option<&T> {
        E::find(&self.inner.error)
    }

    /// The value of type `T` the report holds, if any, mutably: see
    /// [Downcasting](Report#downcasting).
    #[must_use]
    #[inline]
    pub fn downcast_mut<T: 'static>(&mut self) -> Option<&mut T> {
        E::find_mut(&mut self.inner.error)
    }

    /// The value of type `T` the report holds, taken out of it; the report
    /// itself when it holds none. See [Downcasting](Report#downcasting).
    #[inline]
    pub fn downcast<T: 'static>(self) -> Result<T, Self> {
        let Inner { backtrace, error } = *self.inner;
        E::take(error).map_err(|error| Report {
            inner: Box::new(Inner { backtrace, error }),
        })
    }
}

impl<E: Error + 'static> Report<E> {
    /// The reported error, taken out of the report.
    #[inline]
    #[must_use]
    pub fn into_inner(self) -> E {
        self.inner.error
    }
}

impl<E: ?Sized + Reportable> Deref for Report<E> {
    type Target = E;

    #[inline]
    fn deref(&self) -> &E {
        self.get_ref()
    }
}

impl<E: ?Sized + Reportable> DerefMut for Report<E> {
    #[inline]
    fn deref_mut(&mut self) -> &mut E {
        self.get_mut()
    }
}

impl<E: ?Sized + Reportable> Display for Report<E> {
    /// `{}`: the outermost message; `{:#}`: the chain on one line.
    #[inline]
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        if f.alternate() {
            format::write_one_line(f, self.head())
        } else {
            Display::fmt(self.head(), f)
        }
    }
}

impl<E: ?Sized + Reportable> Debug for Report<E> {
    /// `{:?}`: the multi-line report; `{:#?}`: the error's own `Debug`.
    #[inline]
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        if f.alternate() {
            Debug::fmt(self.head(), f)
        } else {
            format::write_report(f, self.head(), &self.inner.backtrace)
        }
    }
}

/// A report as an error, in the box that [`From<Report>`] for
/// `Box<dyn Error>` gives: it prints as the report does, and its source is
/// the reported error's.
struct ReportError<E: ?Sized + Reportable>(Report<E>);

impl<E: ?Sized + Reportable> Display for ReportError<E> {
    #[inline]
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        Display::fmt(&self.0, f)
    }
}

impl<E: ?Sized + Reportable> Debug for ReportError<E> {
    #[inline]
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        Debug::fmt(&self.0, f)
    }
}

impl<E: ?Sized + Reportable> Error for ReportError<E> {
    #[inline]
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        self.0.head().source()
    }
}

impl<E> From<Report<E>> for Box<dyn Error + Send + Sync + 'static>
where
    E: ?Sized + Reportable + 'static,
    Report<E>: Send + Sync,
{
    /// The report as an error that prints as the report does: `{:?}` is
    /// the multi-line form, for a `main` that returns such a box.
    #[inline]
    fn from(report: Report<E>) -> Self {
        Box::new(ReportError(report))
    }
}

impl<E> From<Report<E>> for Box<dyn Error + 'static>
where
    E: ?Sized + Reportable + 'static,
{
    /// The report as an error that prints as the report does.
    #[inline]
    fn from(report: Report<E>) -> Self {
        Box::new(ReportError(report))
    }
}

impl<E: ?Sized + Reportable> AsRef<dyn Error + 'static> for Report<E> {
    #[inline]
    fn as_ref(&self) -> &(dyn Error + 'static) {
        self.head()
    }
}
