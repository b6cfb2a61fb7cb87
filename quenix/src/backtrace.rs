//! The backtrace a report prints: one that an error of its chain provides
//! (nightly), or else the one captured when the report was made.

#[cfg(quenix_error_provide)]
use crate::chain::chain;
use crate::error::Error;
use alloc::string::String;
use core::fmt::{self, Formatter};
pub(crate) use std::backtrace::Backtrace;
use std::backtrace::BacktraceStatus;

/// What a report made from `head` keeps: a backtrace of the current thread
/// when the environment asks for one and no error of the chain provides
/// one, else a disabled one.
#[inline]
pub(crate) fn capture(head: &(dyn Error + 'static)) -> Backtrace {
    match provided(head) {
        Some(_) => Backtrace::disabled(),
        None => Backtrace::capture(),
    }
}

/// The backtrace a report prints: the provided one, else its own.
#[inline]
pub(crate) fn of<'a>(head: &'a (dyn Error + 'static), own: &'a Backtrace) -> &'a Backtrace {
    provided(head).unwrap_or(own)
}

/// Writes `Stack backtrace:` and `backtrace` when it was captured, after a
/// blank line when `after_text`.
#[inline]
pub(crate) fn write(f: &mut Formatter<'_>, backtrace: &Backtrace, after_text: bool) -> fmt::Result {
    if backtrace.status() != BacktraceStatus::Captured {
        return Ok(());
    }
    if after_text {
        f.write_str("\n\n")?;
    }
    let mut text = String::new();
    let _ = fmt::write(&mut text, format_args!("{backtrace}"));
    text.truncate(crate::format::trim_end(text.as_bytes()));
    f.write_str("Stack backtrace:\n")?;
    f.write_str(&text)
}

/// The first backtrace that an error of the chain from `head` provides, if
/// it was captured.
#[cfg(quenix_error_provide)]
#[inline]
fn provided<'a>(head: &'a (dyn Error + 'static)) -> Option<&'a Backtrace> {
    chain(head)
        .filter_map(std::error::request_ref::<Backtrace>)
        .find(|backtrace| backtrace.status() == BacktraceStatus::Captured)
}

/// Errors provide nothing without `Error::provide`.
#[cfg(not(quenix_error_provide))]
#[inline]
fn provided<'a>(_: &'a (dyn Error + 'static)) -> Option<&'a Backtrace> {
    None
}
