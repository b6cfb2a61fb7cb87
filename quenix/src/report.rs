//! Printing an error together with its whole source chain.

use std::error::Error;
use std::fmt::{self, Debug, Display, Formatter};
use std::iter::FusedIterator;
use std::ptr;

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
/// ```
#[inline]
pub fn chain<'a>(error: &'a (dyn Error + 'static)) -> Chain<'a> {
    Chain {
        head: error,
        next: Some(error),
        yielded: 0,
    }
}

/// Iterator over an error and its sources, returned by [`chain`].
#[derive(Clone)]
#[must_use = "iterators are lazy and do nothing unless consumed"]
pub struct Chain<'a> {
    head: &'a (dyn Error + 'static),
    next: Option<&'a (dyn Error + 'static)>,
    yielded: usize,
}

impl Chain<'_> {
    /// Whether `error` is one of the errors already yielded. The walk from
    /// the head repeats `source()` calls rather than remembering the errors,
    /// so that iterating allocates nothing; chains are short.
    fn yielded(&self, error: &(dyn Error + 'static)) -> bool {
        std::iter::successors(Some(self.head), |&e| e.source())
            .take(self.yielded)
            .any(|seen| same_error(seen, error))
    }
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
        let current = self.next.take()?;
        self.yielded += 1;
        self.next = current.source().filter(|source| !self.yielded(*source));
        Some(current)
    }
}

impl FusedIterator for Chain<'_> {}

impl Debug for Chain<'_> {
    /// The errors still to come, by their `Debug` forms.
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        f.debug_list().entries(self.clone()).finish()
    }
}

/// An error formatted with its whole source chain, for the end of a program.
///
/// Return it from `main`: `?` turns any error `E` into a `Report<E>`, and
/// when `main` fails Rust prints `Error: ` and the report's `Debug` form to
/// standard error, then exits with status 1.
///
/// ```
/// use quenix::{Error, Report};
///
/// #[derive(Debug, Error)]
/// #[error("cannot start: {0}")]
/// struct StartError(#[source] std::io::Error);
///
/// let report = Report::new(StartError(std::io::Error::other("port 80 in use")));
/// assert_eq!(format!("{report:?}"), "cannot start\n\nCaused by:\n    port 80 in use");
/// assert_eq!(report.to_string(), "cannot start: port 80 in use");
/// ```
///
/// # Forms
///
/// * `Debug` (what `main` prints) and `{:#}`: the first message on a line
///   of its own, then a blank line and `Caused by:` with the sources in
///   order, indented by four spaces. With more than one source each line is
///   numbered from `0:`, the numbers aligned on the right. Further lines of
///   a multi-line message are indented to line up with its first.
/// * `Display`: the messages joined by `": "` on one line (unless a message
///   has several).
///
/// Repeated text is left out in both, as described below. On a compiler
/// that supports `Error::provide` (nightly, with the crate built there),
/// `Debug` and `{:#}` end with a blank line, `Stack backtrace:` and a
/// captured `std::backtrace::Backtrace`: the first one that an error of the
/// chain provides with the status `Captured`, asking the outermost error
/// first. Derived errors ask their source before offering their own, so this
/// is normally the backtrace taken closest to the fault. Backtraces that were
/// not captured (`RUST_BACKTRACE` unset, for instance) print nothing.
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
/// # Boxed errors
///
/// A `Report<Box<dyn Error + Send + Sync>>` (the default type parameter)
/// suits applications whose functions return boxed errors; it is built with
/// [`Report::boxed`], which takes a boxed error or any error that converts
/// into one:
///
/// ```
/// use quenix::Report;
/// use std::error::Error;
///
/// fn port(text: &str) -> Result<u16, Box<dyn Error + Send + Sync>> {
///     Ok(text.parse()?)
/// }
///
/// fn main() -> Result<(), Report> {
///     let number = port("8080").map_err(Report::boxed)?;
///     assert_eq!(number, 8080);
///
///     let report = Report::boxed(port("80x").unwrap_err());
///     assert_eq!(report.to_string(), "invalid digit found in string");
///     Ok(())
/// }
/// ```
///
/// `?` alone cannot do that conversion: `From<Box<dyn Error + Send + Sync>>`
/// for this report would overlap with `From<E>` for every error `E`, since
/// the standard library keeps the right to make the box an `Error`.
///
/// A report is not an `Error` itself: it is the end of a chain, not a link.
pub struct Report<E = Box<dyn Error + Send + Sync>> {
    error: E,
    // Views the error as a trait object. Stored rather than bounded on the
    // impls, so that one `Report` type formats both every `E: Error` and the
    // boxes, which are not `Error` and cannot share a blanket impl with them.
    view: fn(&E) -> &(dyn Error + 'static),
}

impl<E: Error + 'static> Report<E> {
    /// A report of `error` and its sources.
    #[inline]
    #[must_use]
    pub fn new(error: E) -> Self {
        Report {
            error,
            view: |error| error,
        }
    }
}

impl Report<Box<dyn Error + Send + Sync>> {
    /// A report of a boxed error, or of anything that converts into one: an
    /// error that is `Send + Sync`, a `String` or a `&str`.
    #[inline]
    #[must_use]
    pub fn boxed(error: impl Into<Box<dyn Error + Send + Sync>>) -> Self {
        Report {
            error: error.into(),
            view: |error| &**error,
        }
    }
}

impl<E> Report<E> {
    /// The reported error.
    #[inline]
    #[must_use]
    pub fn get_ref(&self) -> &E {
        &self.error
    }

    /// The reported error, taken out of the report.
    #[inline]
    #[must_use]
    pub fn into_inner(self) -> E {
        self.error
    }

    /// The reported error and its sources, in the order they are printed.
    #[inline]
    pub fn chain(&self) -> Chain<'_> {
        chain((self.view)(&self.error))
    }

    /// The readable multi-line form: `Debug` and `{:#}`.
    fn write_multiline(&self, f: &mut Formatter<'_>) -> fmt::Result {
        let lines = lines(self.chain());
        let Some((head, causes)) = lines.split_first() else {
            return Ok(());
        };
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
        #[cfg(quenix_error_provide)]
        if let Some(backtrace) = captured_backtrace(self.chain()) {
            let backtrace = backtrace.to_string();
            write!(f, "\n\nStack backtrace:\n{}", backtrace.trim_end())?;
        }
        Ok(())
    }
}

impl<E: Error + 'static> From<E> for Report<E> {
    #[inline]
    fn from(error: E) -> Self {
        Report::new(error)
    }
}

impl<E> Debug for Report<E> {
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        self.write_multiline(f)
    }
}

impl<E> Display for Report<E> {
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        if f.alternate() {
            return self.write_multiline(f);
        }
        for (index, line) in lines(self.chain()).iter().enumerate() {
            if index > 0 {
                f.write_str(": ")?;
            }
            f.write_str(line)?;
        }
        Ok(())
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

/// The first backtrace that an error of `chain` provides, if it was captured.
#[cfg(quenix_error_provide)]
fn captured_backtrace(chain: Chain<'_>) -> Option<&std::backtrace::Backtrace> {
    use std::backtrace::{Backtrace, BacktraceStatus};
    chain
        .filter_map(std::error::request_ref::<Backtrace>)
        .find(|backtrace| backtrace.status() == BacktraceStatus::Captured)
}
