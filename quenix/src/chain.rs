//! Walking an error's source chain.

use crate::error::Error;
use core::fmt::{self, Debug, Formatter};
use core::iter::FusedIterator;
use core::ptr;

/// The error and then each of its sources, outermost first.
///
/// This is the order in which a [`Report`](crate::Report) prints them. The walk stops at an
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
        head: error,
        next: Some(error),
        front: 0,
        back: 0,
        len: None,
    }
}

/// The last error of the chain from `head`.
#[cfg(feature = "alloc")]
#[inline]
pub(crate) fn root_cause<'a>(head: &'a (dyn Error + 'static)) -> &'a (dyn Error + 'static) {
    let mut last = head;
    for error in chain(head) {
        last = error;
    }
    last
}

/// Iterator over an error and its sources, returned by [`chain`] and
/// [`Report::chain`](crate::Report::chain).
///
/// Walking it allocates nothing. It is also a [`DoubleEndedIterator`], for
/// `rev()` and `next_back()`: the first step from the back counts the
/// errors of the chain, once.
#[derive(Clone)]
#[must_use = "iterators are lazy and do nothing unless consumed"]
pub struct Chain<'a> {
    /// The first error of the chain, whether yielded or not.
    head: &'a (dyn Error + 'static),
    /// The error the front yields next; `None` once the chain ends.
    next: Option<&'a (dyn Error + 'static)>,
    /// How many errors the front has yielded.
    front: usize,
    /// How many errors the back has yielded.
    back: usize,
    /// How many errors the chain has, once counted for the back.
    len: Option<usize>,
}

/// Whether `error` is one of the first `yielded` errors of the chain from
/// `head`.
///
/// The walk from `head` repeats `source()` calls rather than remembering
/// the errors, so that nothing is allocated; chains are short.
#[inline]
fn already_yielded(
    head: &(dyn Error + 'static),
    yielded: usize,
    error: &(dyn Error + 'static),
) -> bool {
    let mut seen = head;
    let mut left = yielded;
    while left > 0 {
        if same_error(seen, error) {
            return true;
        }
        match seen.source() {
            Some(source) => seen = source,
            None => return false,
        }
        left -= 1;
    }
    false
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
#[inline]
fn same_error(a: &(dyn Error + 'static), b: &(dyn Error + 'static)) -> bool {
    if !ptr::addr_eq(a, b) {
        return false;
    }
    if ptr::eq(a, b) {
        return true;
    }
    match (a.source(), b.source()) {
        (Some(x), Some(y)) => ptr::eq(x, y),
        _ => false,
    }
}

impl Chain<'_> {
    /// How many errors the chain has: the count kept for the back, or else
    /// a walk of a fresh chain from the head.
    #[inline]
    fn total(&self) -> usize {
        if let Some(len) = self.len {
            return len;
        }
        let mut count = 0;
        let mut walk = chain(self.head);
        while walk.next().is_some() {
            count += 1;
        }
        count
    }
}

impl<'a> Iterator for Chain<'a> {
    type Item = &'a (dyn Error + 'static);

    #[inline]
    fn next(&mut self) -> Option<Self::Item> {
        if let Some(len) = self.len {
            if self.front + self.back >= len {
                self.next = None;
            }
        }
        let current = self.next.take()?;
        self.front += 1;
        if let Some(source) = current.source() {
            if !already_yielded(self.head, self.front, source) {
                self.next = Some(source);
            }
        }
        Some(current)
    }

    #[inline]
    fn size_hint(&self) -> (usize, Option<usize>) {
        let len = match self.next {
            None => 0,
            Some(_) => self.total().saturating_sub(self.front + self.back),
        };
        (len, Some(len))
    }
}

impl DoubleEndedIterator for Chain<'_> {
    #[inline]
    fn next_back(&mut self) -> Option<Self::Item> {
        self.next?;
        let len = self.total();
        self.len = Some(len);
        if self.front + self.back >= len {
            self.next = None;
            return None;
        }
        self.back += 1;
        // The first `len` errors of the chain hold no repeat, so the one at
        // an index below `len` is that many sources away from the head.
        let mut error = self.head;
        let mut steps = len - self.back;
        while steps > 0 {
            match error.source() {
                Some(source) => error = source,
                None => break,
            }
            steps -= 1;
        }
        Some(error)
    }
}

impl ExactSizeIterator for Chain<'_> {}

impl FusedIterator for Chain<'_> {}

impl Debug for Chain<'_> {
    /// The errors still to come, by their `Debug` forms.
    #[inline]
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        let mut list = f.debug_list();
        for error in self.clone() {
            list.entry(&error);
        }
        list.finish()
    }
}
