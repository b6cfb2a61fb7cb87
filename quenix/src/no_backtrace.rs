//! Without std a report has no backtrace: it captures and prints none.

use crate::error::Error;
use core::fmt::{self, Formatter};

/// What a report keeps where it would keep a backtrace: nothing.
pub(crate) struct Backtrace;

#[inline]
pub(crate) fn capture(_: &(dyn Error + 'static)) -> Backtrace {
    Backtrace
}

#[inline]
pub(crate) fn of<'a>(_: &'a (dyn Error + 'static), own: &'a Backtrace) -> &'a Backtrace {
    own
}

#[inline]
pub(crate) fn write(_: &mut Formatter<'_>, _: &Backtrace, _: bool) -> fmt::Result {
    Ok(())
}
