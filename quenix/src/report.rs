//! Printing an error together with its whole source chain.

use std::backtrace::{Backtrace, BacktraceStatus};
use std::error::Error;
use std::fmt::{self, Debug, Display, Formatter};
use std::iter::FusedIterator;
use std::ops::Deref;
use std::{ptr, vec};

/// The error and then each of its sources, outermost first.
///
/// This is the order in which a [`Report`] prints them. The walk stops at an
/// error without a source, or at a source that was already yielded: an
/// error's `source()` pointing back up the chain ends the iteration instead of
/// looping forever. A source counts as yielded when it is at the address of
/// an error that was, and has that error's vtable or that error's source.
/// A wrapper and the error in its first field, which share an address, are
/// both yielded.
///
/// A box holding a `dyn Error` is walked through its contents:
/// `chain(&*boxed)`.
///
/// ```
/// use quenix::Error;
///
/// #[derive(Debug, Error)]
/// #[error("cannot load the configuration")]
/// struct ConfigError(#[source] std::io::Error);
///
/// let err = ConfigError(std::io::Error::other("disk full"));
/// let messages: Vec<String> = quenix::chain(&err).map(|e| e.to_string()).collect();
/// assert_eq!(messages, ["cannot load the configuration", "disk full"]);
/// assert_eq!(quenix::chain(&err).rev().next().unwrap().to_string(), "disk full");
/// ```
#[inline]
pub fn chain<'a>(error: &'a (dyn Error + 'static)) -> Chain<'a> {
    Chain {
        state: State::Linked {
            head: error,
            next: Some(error),
            yielded: 0,
        },
    }
}

/// Iterator over an error and its sources, returned by [`chain`] and
/// [`Report::chain`].
///
/// Walking it forwards allocates nothing. It is also a
/// [`DoubleEndedIterator`], for `rev()` and `next_back()`: the first step
/// from the back collects the errors still to come into a `Vec`, once.
#[derive(Clone)]
#[must_use = "iterators are lazy and do nothing unless consumed"]
pub struct Chain<'a> {
    state: State<'a>,
}

#[derive(Clone)]
enum State<'a> {
    /// Following `source()` from `next`. The walk from `head` repeats
    /// `source()` calls to tell whether a source was already yielded, rather
    /// than remembering the errors, so that it allocates nothing; chains are
    /// short.
    Linked {
        head: &'a (dyn Error + 'static),
        next: Option<&'a (dyn Error + 'static)>,
        yielded: usize,
    },
    /// The errors still to come, collected by the first `next_back`.
    Buffered(vec::IntoIter<&'a (dyn Error + 'static)>),
}

/// Whether `error` is one of the first `yielded` errors of the chain from
/// `head`.
fn already_yielded(
    head: &(dyn Error + 'static),
    yielded: usize,
    error: &(dyn Error + 'static),
) -> bool {
    std::iter::successors(Some(head), |&e| e.source())
        .take(yielded)
        .any(|seen| same_error(seen, error))
}

/// Whether two references are to one error.
///
/// The address alone is not enough: a wrapper and the source in its first
/// field often share it, as do zero-sized errors. The same address and the
/// same vtable are one error; but Rust may give a type several copies of its
/// vtable, and the head of a chain is often coerced elsewhere than the
/// references that `source()` returns, so the same address with the same
/// source (address and vtable) counts too: walking on from it would only
/// repeat errors already seen. A wrapper and the error in its first field
/// share an address but not a source, for the wrapper's source is that field
/// or lies elsewhere; a wrapper that forwards the field's own source leads
/// on to the same errors as the field anyway.
fn same_error(a: &(dyn Error + 'static), b: &(dyn Error + 'static)) -> bool {
    ptr::addr_eq(a, b)
        && (ptr::eq(a, b)
            || matches!((a.source(), b.source()), (Some(x), Some(y)) if ptr::eq(x, y)))
}

impl<'a> Iterator for Chain<'a> {
    type Item = &'a (dyn Error + 'static);

    fn next(&mut self) -> Option<Self::Item> {
        match &mut self.state {
            State::Linked {
                head,
                next,
                yielded,
            } => {
                let current = next.take()?;
                *yielded += 1;
                *next = current
                    .source()
                    .filter(|source| !already_yielded(*head, *yielded, *source));
                Some(current)
            }
            State::Buffered(rest) => rest.next(),
        }
    }

    fn size_hint(&self) -> (usize, Option<usize>) {
        let len = match &self.state {
            // `count` walks a copy by `next`, which never asks for a size.
            State::Linked { .. } => self.clone().count(),
            State::Buffered(rest) => rest.len(),
        };
        (len, Some(len))
    }
}

impl DoubleEndedIterator for Chain<'_> {
    fn next_back(&mut self) -> Option<Self::Item> {
        if let State::Linked { .. } = self.state {
            let rest: Vec<_> = self.by_ref().collect();
            self.state = State::Buffered(rest.into_iter());
        }
        match &mut self.state {
            State::Buffered(rest) => rest.next_back(),
            State::Linked { .. } => None,
        }
    }
}

impl ExactSizeIterator for Chain<'_> {}

impl FusedIterator for Chain<'_> {}

impl Debug for Chain<'_> {
    /// The errors still to come, by their `Debug` forms.
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.clone()).finish()
    }
}

/// An error with its whole source chain, for the end of a program: what
/// `main` returns, what a log line prints.
///
/// A plain `Report` holds any error (`dyn Error + Send + Sync`, the default
/// type parameter) and `?` turns every error that is `Send + Sync` into it;
/// a `Report<E>` holds an `E`, and `?` turns every error that converts into
/// `E` into it. When `main` returns one, Rust prints `Error: ` and its
/// `Debug` form to standard error and exits with status 1.
///
/// ```
/// use quenix::{Error, Report};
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
///     start()?;
///     Ok(())
/// }
///
/// let report = run().unwrap_err();
/// assert_eq!(format!("{report}"), "cannot start: port 80 in use");
/// assert_eq!(format!("{report:#}"), "cannot start: port 80 in use");
/// assert!(format!("{report:?}").starts_with("cannot start\n\nCaused by:\n    port 80 in use"));
/// assert!(report.is::<StartError>());
/// assert_eq!(report.root_cause().to_string(), "port 80 in use");
/// ```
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
/// (see [`chain`]).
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
/// down the chain is never removed.
///
/// # Backtraces
///
/// A report made from an error captures a [`Backtrace`] of where it was
/// made (where `?` turned the error into it), with
/// [`Backtrace::capture`]: as for a panic, `RUST_BACKTRACE=1` (or `full`)
/// asks for one, and `RUST_LIB_BACKTRACE`, when set, decides instead, so
/// that `RUST_BACKTRACE=1 RUST_LIB_BACKTRACE=0` gives panics a backtrace and
/// reports none. Without them nothing is captured, at the cost of reading
/// the environment once per process. `{:?}` ends with a blank line,
/// `Stack backtrace:` and the backtrace as the standard library prints one,
/// when one was captured; [`Report::backtrace`] returns it.
///
/// On a compiler that supports `Error::provide` (nightly, with the crate
/// built there), a backtrace that an error of the chain provides, captured,
/// is the report's instead, and none is captured then: the outermost error
/// is asked first, and derived errors ask their source before offering their
/// own, so this is normally the backtrace taken closest to the fault.
///
/// # Conversions
///
/// `?` converts an error `T` into a `Report<E>` whenever `T` converts into
/// `E` (`E` itself, and each type of a `#[from]` field of `E`), and into a
/// plain `Report` whenever `T` is an error that is `Send + Sync`:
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
///     Ok(text.parse::<u16>()?) // any error into a plain report
/// }
///
/// assert_eq!(load().unwrap_err().to_string(), "cannot load the configuration");
/// assert_eq!(port("80x").unwrap_err().to_string(), "invalid digit found in string");
/// ```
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
/// and that is what lets it convert from every error. It dereferences to the
/// error it holds, so `report.is::<T>()` and `report.downcast_ref::<T>()`
/// work on a plain report.
pub struct Report<E: ?Sized = dyn Error + Send + Sync> {
    error: Box<E>,
    // Views the error as a trait object. A sized error and `dyn Error + Send
    // + Sync` become one in different ways, and a generic `E: ?Sized` in
    // neither, so each constructor stores the view that fits its `E`, and
    // the impls need no bound.
    view: fn(&E) -> &(dyn Error + 'static),
    // The report's own backtrace, when one was asked for and no error of the
    // chain provides one. Boxed, to keep the `Result`s that carry a report
    // small.
    backtrace: Option<Box<Backtrace>>,
}

impl<E: Error + 'static> Report<E> {
    /// A report of `error` and its sources.
    #[must_use]
    pub fn new(error: E) -> Self {
        Report::from_box(Box::new(error), |error| error)
    }
}

impl Report {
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
    pub fn boxed(error: impl Into<Box<dyn Error + Send + Sync>>) -> Self {
        Report::from_box(error.into(), |error| error)
    }
}

impl<E: ?Sized> Report<E> {
    fn from_box(error: Box<E>, view: fn(&E) -> &(dyn Error + 'static)) -> Self {
        let backtrace = match provided_backtrace(chain(view(&error))) {
            Some(_) => None,
            None => capture_backtrace(),
        };
        Report {
            error,
            view,
            backtrace,
        }
    }

    /// The reported error.
    #[inline]
    #[must_use]
    pub fn get_ref(&self) -> &E {
        &self.error
    }

    /// The reported error, taken out of the report in its box.
    #[inline]
    #[must_use]
    pub fn into_boxed(self) -> Box<E> {
        self.error
    }

    /// The reported error and its sources, in the order they are printed.
    #[inline]
    pub fn chain(&self) -> Chain<'_> {
        chain(self.head())
    }

    /// The last error of the chain: the one without a source, or the last
    /// before the chain loops back. The reported error itself when it has no
    /// source.
    #[must_use]
    pub fn root_cause(&self) -> &(dyn Error + 'static) {
        self.chain().fold(self.head(), |_, error| error)
    }

    /// The backtrace that the report prints, whose status is `Captured`
    /// when there is one: the one an error of the chain provides (nightly),
    /// or else the one captured when the report was made. See
    /// [Backtraces](Report#backtraces).
    pub fn backtrace(&self) -> &Backtrace {
        static DISABLED: Backtrace = Backtrace::disabled();
        provided_backtrace(self.chain())
            .or(self.backtrace.as_deref())
            .unwrap_or(&DISABLED)
    }

    fn head(&self) -> &(dyn Error + 'static) {
        (self.view)(&self.error)
    }

    /// The multi-line form, `{:?}`.
    fn write_report(&self, f: &mut Formatter<'_>) -> fmt::Result {
        let lines = lines(self.chain());
        if let Some((head, causes)) = lines.split_first() {
            f.write_str(head)?;
            if let [cause] = causes {
                f.write_str("\n\nCaused by:\n    ")?;
                write_indented(f, cause, 4)?;
            } else if !causes.is_empty() {
                f.write_str("\n\nCaused by:")?;
                let width = (causes.len() - 1).to_string().len();
                for (index, cause) in causes.iter().enumerate() {
                    write!(f, "\n    {index:>width$}: ")?;
                    write_indented(f, cause, 4 + width + 2)?;
                }
            }
        }
        let backtrace = self.backtrace();
        if backtrace.status() == BacktraceStatus::Captured {
            if !lines.is_empty() {
                f.write_str("\n\n")?;
            }
            let backtrace = backtrace.to_string();
            write!(f, "Stack backtrace:\n{}", backtrace.trim_end())?;
        }
        Ok(())
    }

    /// The one-line form, `{:#}`.
    fn write_one_line(&self, f: &mut Formatter<'_>) -> fmt::Result {
        for (index, line) in lines(self.chain()).iter().enumerate() {
            if index > 0 {
                f.write_str(": ")?;
            }
            f.write_str(line)?;
        }
        Ok(())
    }
}

impl<E> Report<E> {
    /// The reported error, taken out of the report.
    #[inline]
    #[must_use]
    pub fn into_inner(self) -> E {
        *self.error
    }
}

impl<T, E> From<T> for Report<E>
where
    T: Error + Into<E>,
    E: Error + 'static,
{
    /// A report of `error` converted into `E`.
    fn from(error: T) -> Self {
        Report::new(error.into())
    }
}

// No overlap with the impl above: its `E` is sized, `dyn Error` is not.
impl<T: Error + Send + Sync + 'static> From<T> for Report {
    /// A plain report of `error`.
    fn from(error: T) -> Self {
        Report::boxed(error)
    }
}

impl<E: ?Sized> Deref for Report<E> {
    type Target = E;

    #[inline]
    fn deref(&self) -> &E {
        &self.error
    }
}

impl<E: ?Sized> Display for Report<E> {
    /// `{}`: the outermost message; `{:#}`: the chain on one line.
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        if f.alternate() {
            self.write_one_line(f)
        } else {
            Display::fmt(self.head(), f)
        }
    }
}

impl<E: ?Sized> Debug for Report<E> {
    /// `{:?}`: the multi-line report; `{:#?}`: the error's own `Debug`.
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        if f.alternate() {
            Debug::fmt(self.head(), f)
        } else {
            self.write_report(f)
        }
    }
}

/// The printed line of each error in `chain`: its message without the
/// repeat of its source's message. Errors with no text of their own get none.
fn lines(chain: Chain<'_>) -> Vec<String> {
    let mut messages = chain.map(ToString::to_string).peekable();
    let mut lines = Vec::new();
    while let Some(mut message) = messages.next() {
        if let Some(source) = messages.peek() {
            let own = without_source(&message, source).len();
            message.truncate(own);
        }
        if !message.is_empty() {
            lines.push(message);
        }
    }
    lines
}

/// `message` without a trailing copy of `source` and the colon before it;
/// empty when `message` is nothing but that. A prefix of `message`.
fn without_source<'m>(message: &'m str, source: &str) -> &'m str {
    if source.is_empty() {
        return message;
    }
    let Some(before) = message.strip_suffix(source) else {
        return message;
    };
    if before.is_empty() {
        return before;
    }
    match before.trim_end().strip_suffix(':') {
        Some(own) => own.trim_end(),
        None => message,
    }
}

/// Writes `text`, starting each line after the first with `indent` spaces
/// (none on an empty line).
fn write_indented(f: &mut Formatter<'_>, text: &str, indent: usize) -> fmt::Result {
    let mut lines = text.split('\n');
    f.write_str(lines.next().unwrap_or_default())?;
    for line in lines {
        if line.is_empty() {
            f.write_str("\n")?;
        } else {
            write!(f, "\n{:indent$}{line}", "")?;
        }
    }
    Ok(())
}

/// A backtrace of the current thread, when the environment asks for one.
fn capture_backtrace() -> Option<Box<Backtrace>> {
    let backtrace = Backtrace::capture();
    match backtrace.status() {
        BacktraceStatus::Disabled => None,
        _ => Some(Box::new(backtrace)),
    }
}

/// The first backtrace that an error of `chain` provides, if it was captured.
#[cfg(quenix_error_provide)]
fn provided_backtrace(chain: Chain<'_>) -> Option<&Backtrace> {
    chain
        .filter_map(std::error::request_ref::<Backtrace>)
        .find(|backtrace| backtrace.status() == BacktraceStatus::Captured)
}

/// Errors provide nothing without `Error::provide`.
#[cfg(not(quenix_error_provide))]
fn provided_backtrace(_: Chain<'_>) -> Option<&Backtrace> {
    None
}
