//! `.context(…)` and `.with_context(|| …)` on results and options.

use crate::error::Error;
use crate::payload::Message;
use crate::report::{Report, Reportable};
use alloc::boxed::Box;
use core::convert::Infallible;
use core::fmt::Display;

mod sealed {
    use crate::payload::Message;
    use crate::Report;
    use alloc::boxed::Box;

    pub trait Sealed {}

    /// What context goes over: an error that is `Send + Sync`, or a report.
    /// rustc names it where a result's error is neither.
    pub trait SendSyncErrorOrReport {
        fn wrap(self, message: Box<dyn Message>) -> Report;
    }
}

/// Adds a message to the error of a `Result`, or makes one from a `None`:
/// `use quenix::Context;` once, then `.context(message)` or
/// `.with_context(|| message)`.
///
/// The message becomes the outermost message of a plain [`Report`], and the
/// error its source: `{:#}` prints `message: error: its cause`, and `{:?}`
/// lists the error under `Caused by:`. Downcasting the report still reaches
/// the error, under any number of layers, and each message. On a `None` the
/// message is the report's only error.
///
/// ```
/// use quenix::{Context, Report};
///
/// fn port(text: &str) -> Result<u16, Report> {
///     let port: u16 = text.parse().with_context(|| format!("{text:?} is not a port"))?;
///     Ok(port)
/// }
///
/// fn first_port(ports: &[&str]) -> Result<u16, Report> {
///     let first = ports.first().context("no port given")?;
///     port(first).context("cannot read the first port")
/// }
///
/// let report = first_port(&["80x"]).unwrap_err();
/// assert_eq!(
///     format!("{report:#}"),
///     r#"cannot read the first port: "80x" is not a port: invalid digit found in string"#
/// );
/// assert!(report.is::<std::num::ParseIntError>());
/// assert_eq!(first_port(&[]).unwrap_err().to_string(), "no port given");
/// ```
///
/// It is implemented for `Result<T, E>` where `E` is an error that is
/// `Send + Sync`, for `Result<T, Report<E>>` (the report keeps its
/// backtrace), and for `Option<T>`. Context is a `Display` value that is
/// `Send + Sync`: a `&str`, a `String` from `format!`, or a type of your
/// own, which downcasts find by its type.
pub trait Context<T, E>: sealed::Sealed {
    /// The error of `self` under `context`, or `context` alone for a `None`.
    fn context<C>(self, context: C) -> Result<T, Report>
    where
        C: Display + Send + Sync + 'static;

    /// [`context`](Context::context), with the message made only when
    /// there is an error.
    fn with_context<C, F>(self, context: F) -> Result<T, Report>
    where
        C: Display + Send + Sync + 'static,
        F: FnOnce() -> C;
}

impl<T, E: sealed::SendSyncErrorOrReport> sealed::Sealed for Result<T, E> {}

// One impl for errors and reports alike, so that the error type of the
// result need not be known to pick it: `text.parse().context(…)?` infers
// what `parse` returns from where the value goes.
impl<T, E: sealed::SendSyncErrorOrReport> Context<T, E> for Result<T, E> {
    #[inline]
    fn context<C>(self, context: C) -> Result<T, Report>
    where
        C: Display + Send + Sync + 'static,
    {
        self.map_err(|error| error.wrap(Box::new(context)))
    }

    #[inline]
    fn with_context<C, F>(self, context: F) -> Result<T, Report>
    where
        C: Display + Send + Sync + 'static,
        F: FnOnce() -> C,
    {
        self.map_err(|error| error.wrap(Box::new(context())))
    }
}

impl<E: Error + Send + Sync + 'static> sealed::SendSyncErrorOrReport for E {
    #[inline]
    fn wrap(self, message: Box<dyn Message>) -> Report {
        Report::layered(message, Box::new(self))
    }
}

impl<E: ?Sized + Reportable> sealed::SendSyncErrorOrReport for Report<E>
where
    Report: From<Report<E>>,
{
    #[inline]
    fn wrap(self, message: Box<dyn Message>) -> Report {
        Report::from(self).wrap(message)
    }
}

impl<T> sealed::Sealed for Option<T> {}

impl<T> Context<T, Infallible> for Option<T> {
    #[inline]
    fn context<C>(self, context: C) -> Result<T, Report>
    where
        C: Display + Send + Sync + 'static,
    {
        self.ok_or_else(|| Report::msg(context))
    }

    #[inline]
    fn with_context<C, F>(self, context: F) -> Result<T, Report>
    where
        C: Display + Send + Sync + 'static,
        F: FnOnce() -> C,
    {
        self.ok_or_else(|| Report::msg(context()))
    }
}
