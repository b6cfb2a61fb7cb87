//! `report!`, `bail!` and `ensure!`.

/// Makes a plain [`Report`](crate::Report): from a format string and its
/// arguments, as `format!` takes them, or from a value.
///
/// ```
/// use quenix::report;
/// use std::io;
///
/// let port = 80;
/// let report = report!("port {port} is reserved");
/// assert_eq!(report.to_string(), "port 80 is reserved");
/// assert_eq!(report!("port {} of {}", port, "web").to_string(), "port 80 of web");
///
/// // An error keeps its type and its sources; another value is a message.
/// let report = report!(io::Error::other("disk full"));
/// assert!(report.is::<io::Error>());
/// let name = String::from("app.toml");
/// assert_eq!(report!(name).to_string(), "app.toml");
/// ```
///
/// A format string without arguments that names no variable makes a
/// report whose message downcasts to `&'static str`; one with arguments, to
/// `String`. A value that is an error (`Send + Sync`) or a report gives the
/// report of it ([`Report::from`](crate::Report::from)); any other value
/// that is `Display + Send + Sync` is the message, as with
/// [`Report::msg`](crate::Report::msg).
#[macro_export]
macro_rules! report {
    ($message:literal $(,)?) => {
        $crate::__macros::format_report(::core::format_args!($message))
    };
    ($value:expr $(,)?) => {
        ({
            use $crate::__macros::{MessageKind as _, ValueKind as _};
            match $value {
                value => $crate::Report::from((&value).quenix_kind().report(value)),
            }
        })
    };
    ($format:expr, $($arguments:tt)*) => {
        $crate::__macros::format_report(::core::format_args!($format, $($arguments)*))
    };
}

/// Returns early with an error: `return Err(report!(…))`.
///
/// With a format string, the error is a plain [`Report`](crate::Report) of
/// the message, so the function returns `Result<_, Report>`. With a value
/// that is an error, the error is what `?` would make of it: a plain
/// report, or a `Report<E>` when the function returns one and the value
/// converts into `E`.
///
/// ```
/// use quenix::{bail, Report};
///
/// #[derive(Debug, quenix::Error)]
/// #[error("port {0} is reserved")]
/// struct Reserved(u16);
///
/// fn check(port: u16) -> Result<u16, Report> {
///     if port == 0 {
///         bail!("port {port} is not a port");
///     }
///     Ok(port)
/// }
///
/// fn check_typed(port: u16) -> Result<u16, Report<Reserved>> {
///     if port < 1024 {
///         bail!(Reserved(port));
///     }
///     Ok(port)
/// }
///
/// assert_eq!(check(0).unwrap_err().to_string(), "port 0 is not a port");
/// assert_eq!(check_typed(80).unwrap_err().into_inner().0, 80);
/// ```
#[macro_export]
macro_rules! bail {
    ($message:literal $(,)?) => {
        return ::core::result::Result::Err($crate::report!($message))
    };
    ($value:expr $(,)?) => {
        return ::core::result::Result::Err({
            use $crate::__macros::{MessageKind as _, ValueKind as _};
            match $value {
                value => ::core::convert::From::from((&value).quenix_kind().report(value)),
            }
        })
    };
    ($format:expr, $($arguments:tt)*) => {
        return ::core::result::Result::Err($crate::report!($format, $($arguments)*))
    };
}

/// Returns early with an error unless a condition holds: `if !cond {
/// bail!(…) }`.
///
/// Without a message, the error is a plain [`Report`](crate::Report) whose
/// message names the condition: ``condition failed: `port > 0` ``. With
/// one, it is what [`bail!`](crate::bail!) makes of it.
///
/// ```
/// use quenix::{ensure, Report};
///
/// fn check(port: u16) -> Result<u16, Report> {
///     ensure!(port > 0);
///     ensure!(port >= 1024, "port {port} is reserved");
///     Ok(port)
/// }
///
/// assert_eq!(check(0).unwrap_err().to_string(), "condition failed: `port > 0`");
/// assert_eq!(check(80).unwrap_err().to_string(), "port 80 is reserved");
/// ```
#[macro_export]
macro_rules! ensure {
    ($condition:expr $(,)?) => {
        if !$condition {
            return ::core::result::Result::Err($crate::Report::msg(::core::concat!(
                "condition failed: `",
                ::core::stringify!($condition),
                "`"
            )));
        }
    };
    ($condition:expr, $($error:tt)+) => {
        if !$condition {
            $crate::bail!($($error)+);
        }
    };
}

/// Support for the macros above; not a public interface.
#[doc(hidden)]
pub mod support {
    use crate::error::Error;
    use crate::{Report, Reportable};
    use core::fmt::{Arguments, Display};
    /// `report!` with a format string: a message that needs no formatting
    /// stays a `&'static str`, and costs no allocation of its own.
    #[inline]
    pub fn format_report(arguments: Arguments<'_>) -> Report {
        match arguments.as_str() {
            Some(message) => Report::msg(message),
            None => Report::msg(alloc::fmt::format(arguments)),
        }
    }

    /// What `report!(value)` and `bail!(value)` do with an error or a report:
    /// hand it to a conversion (`Report::from`, or the `From` that `?` uses).
    pub struct ReportValue;

    /// What they do with any other `Display` value: make a message of it.
    pub struct ReportMessage;

    /// Picked for errors and reports: the method is found on `&value` without
    /// autoref, before `MessageKind`'s, which needs one more reference.
    pub trait ValueKind {
        #[inline]
        fn quenix_kind(&self) -> ReportValue {
            ReportValue
        }
    }

    impl<T: Error> ValueKind for T {}

    impl<E: ?Sized + Reportable> ValueKind for Report<E> {}

    /// Picked for every other value that is `Display + Send + Sync`.
    pub trait MessageKind {
        #[inline]
        fn quenix_kind(&self) -> ReportMessage {
            ReportMessage
        }
    }

    impl<T: Display + Send + Sync + ?Sized + 'static> MessageKind for &T {}

    impl ReportValue {
        #[inline]
        pub fn report<T>(self, value: T) -> T {
            value
        }
    }

    impl ReportMessage {
        #[inline]
        pub fn report<M: Display + Send + Sync + 'static>(self, message: M) -> Report {
            Report::msg(message)
        }
    }
}
