//! The printed forms of a report's chain, shared by every report whatever
//! the type of its error: these functions take the chain's head as a trait
//! object, so that a crate that prints reports has one copy of them. Like
//! the rest of the report they are `#[inline]`, compiled in the crates that
//! print reports and not in this one; and they are plain loops over bytes,
//! so that they call few of the standard library's generic helpers, each of
//! which would be compiled again there.

use crate::backtrace::{self, Backtrace};
use crate::chain::{chain, Chain};
use crate::error::Error;
use alloc::string::String;
use core::fmt::{self, Formatter};

/// The one-line form, `{:#}`: the lines of the chain joined by `": "`.
#[inline]
pub(crate) fn write_one_line(f: &mut Formatter<'_>, head: &(dyn Error + 'static)) -> fmt::Result {
    let mut lines = Lines::new(head);
    let mut first = true;
    while let Some(line) = lines.next() {
        if !first {
            f.write_str(": ")?;
        }
        first = false;
        f.write_str(line)?;
    }
    Ok(())
}

/// The multi-line form, `{:?}`: the first line, then `Caused by:` and the
/// others, numbered when there are several, then the backtrace if one was
/// captured (`own`, the report's, or one provided by an error).
///
/// The lines are made twice, once to count them (the numbers' width depends
/// on how many there are) and once to write them, so that nothing is kept
/// between the two.
#[inline]
pub(crate) fn write_report(
    f: &mut Formatter<'_>,
    head: &(dyn Error + 'static),
    own: &Backtrace,
) -> fmt::Result {
    let mut count = 0;
    let mut lines = Lines::new(head);
    while lines.next().is_some() {
        count += 1;
    }
    let numbered = count > 2;
    let width = if numbered { digits(count - 2) } else { 0 };
    let mut index = 0;
    let mut lines = Lines::new(head);
    while let Some(line) = lines.next() {
        if index == 0 {
            f.write_str(line)?;
        } else {
            if index == 1 {
                f.write_str("\n\nCaused by:")?;
            }
            f.write_str("\n    ")?;
            let mut indent = 4;
            if numbered {
                write_number(f, index - 1, width)?;
                f.write_str(": ")?;
                indent += width + 2;
            }
            write_indented(f, line, indent)?;
        }
        index += 1;
    }
    backtrace::write(f, backtrace::of(head, own), count > 0)
}

/// The printed line of each error of a chain: its message without the
/// repeat of its source's message. Errors with no text of their own get
/// none.
struct Lines<'a> {
    errors: Chain<'a>,
    /// The messages of the error whose line is next and of its source, in
    /// turn: `messages[current]` is the error's.
    messages: [String; 2],
    current: usize,
    /// Whether `messages[current]` holds an error's message, and whether the
    /// other one holds its source's, once read.
    has_current: bool,
    has_source: bool,
    /// Whether the line of `messages[current]` was given out, so that the
    /// next call moves on to the source.
    given: bool,
}

impl<'a> Lines<'a> {
    #[inline]
    fn new(head: &'a (dyn Error + 'static)) -> Self {
        let mut errors = chain(head);
        let mut messages = [String::new(), String::new()];
        let has_current = match errors.next() {
            Some(error) => {
                render(&mut messages[0], error);
                true
            }
            None => false,
        };
        Lines {
            errors,
            messages,
            current: 0,
            has_current,
            has_source: false,
            given: false,
        }
    }

    #[inline]
    fn next(&mut self) -> Option<&str> {
        let own = loop {
            if self.given {
                self.current = 1 - self.current;
                self.has_current = self.has_source;
                self.given = false;
            }
            if !self.has_current {
                return None;
            }
            let source = &mut self.messages[1 - self.current];
            source.clear();
            self.has_source = match self.errors.next() {
                Some(error) => {
                    render(source, error);
                    true
                }
                None => false,
            };
            let message = &self.messages[self.current];
            let own = if self.has_source {
                own_text(message, &self.messages[1 - self.current])
            } else {
                message.len()
            };
            self.given = true;
            if own > 0 {
                break own;
            }
        };
        // The line is the error's own text; the rest of its message is not
        // needed again.
        let message = &mut self.messages[self.current];
        message.truncate(own);
        Some(message)
    }
}

/// Writes the message of `error` into `buffer`. A `Display` that fails
/// leaves what it wrote before failing.
#[inline]
fn render(buffer: &mut String, error: &(dyn Error + 'static)) {
    let _ = fmt::write(buffer, format_args!("{error}"));
}

/// The length of the text of `message` that is its own: without a trailing
/// copy of `source` and the colon before it; 0 when `message` is nothing but
/// that.
#[inline]
fn own_text(message: &str, source: &str) -> usize {
    let (message, source) = (message.as_bytes(), source.as_bytes());
    if source.is_empty() || message.len() < source.len() {
        return message.len();
    }
    let before = message.len() - source.len();
    if message[before..] != *source {
        return message.len();
    }
    if before == 0 {
        return 0;
    }
    let colon = trim_end(&message[..before]);
    match colon.checked_sub(1) {
        Some(at) if message[at] == b':' => trim_end(&message[..at]),
        _ => message.len(),
    }
}

/// The UTF-8 forms of the characters above U+007F that are whitespace
/// (`char::is_whitespace`, Unicode's `White_Space`).
const WIDE_SPACES: [&str; 19] = [
    "\u{85}", "\u{a0}", "\u{1680}", "\u{2000}", "\u{2001}", "\u{2002}", "\u{2003}", "\u{2004}",
    "\u{2005}", "\u{2006}", "\u{2007}", "\u{2008}", "\u{2009}", "\u{200a}", "\u{2028}", "\u{2029}",
    "\u{202f}", "\u{205f}", "\u{3000}",
];

/// The length of `text` (UTF-8) without its trailing whitespace.
#[inline]
pub(crate) fn trim_end(text: &[u8]) -> usize {
    let mut end = text.len();
    'trim: while end > 0 {
        let last = text[end - 1];
        if matches!(last, b'\t' | b'\n' | b'\x0b' | b'\x0c' | b'\r' | b' ') {
            end -= 1;
            continue;
        }
        if last >= 0x80 {
            let mut index = 0;
            while index < WIDE_SPACES.len() {
                let space = WIDE_SPACES[index].as_bytes();
                if end >= space.len() && text[end - space.len()..end] == *space {
                    end -= space.len();
                    continue 'trim;
                }
                index += 1;
            }
        }
        break;
    }
    end
}

/// Writes `text`, starting each line after the first with `indent` spaces
/// (none on an empty line).
#[inline]
fn write_indented(f: &mut Formatter<'_>, text: &str, indent: usize) -> fmt::Result {
    let mut rest = text;
    let mut first = true;
    loop {
        let bytes = rest.as_bytes();
        let mut end = 0;
        while end < bytes.len() && bytes[end] != b'\n' {
            end += 1;
        }
        // `end` is at a newline or at the end: both char boundaries.
        let (line, next) = rest.split_at(end);
        if !first {
            f.write_str("\n")?;
            if !line.is_empty() {
                write_spaces(f, indent)?;
            }
        }
        first = false;
        f.write_str(line)?;
        match next.get(1..) {
            Some(next) if end < bytes.len() => rest = next,
            _ => return Ok(()),
        }
    }
}

/// How many decimal digits `n` has.
#[inline]
fn digits(mut n: usize) -> usize {
    let mut digits = 1;
    while n >= 10 {
        n /= 10;
        digits += 1;
    }
    digits
}

/// Writes `n` right-aligned in `width` columns.
#[inline]
fn write_number(f: &mut Formatter<'_>, n: usize, width: usize) -> fmt::Result {
    let mut text = [0u8; 20];
    let mut at = text.len();
    let mut rest = n;
    loop {
        at -= 1;
        text[at] = b'0' + (rest % 10) as u8;
        rest /= 10;
        if rest == 0 {
            break;
        }
    }
    let digits = text.len() - at;
    if width > digits {
        write_spaces(f, width - digits)?;
    }
    // Only ASCII digits were written.
    match core::str::from_utf8(&text[at..]) {
        Ok(digits) => f.write_str(digits),
        Err(_) => Ok(()),
    }
}

#[inline]
fn write_spaces(f: &mut Formatter<'_>, mut count: usize) -> fmt::Result {
    const SPACES: &str = "                                ";
    while count > SPACES.len() {
        f.write_str(SPACES)?;
        count -= SPACES.len();
    }
    match SPACES.get(..count) {
        Some(spaces) => f.write_str(spaces),
        None => Ok(()),
    }
}

#[cfg(test)]
mod tests {
    use alloc::vec::Vec;

    #[test]
    fn wide_spaces_are_the_whitespace_above_ascii() {
        let wide: Vec<char> = (0x80..=char::MAX as u32)
            .filter_map(char::from_u32)
            .filter(|c| c.is_whitespace())
            .collect();
        let table: Vec<char> = super::WIDE_SPACES
            .iter()
            .map(|s| s.chars().next().unwrap())
            .collect();
        assert_eq!(table, wide);
        let ascii: Vec<u8> = (0..0x80u8)
            .filter(|b| char::from(*b).is_whitespace())
            .collect();
        assert_eq!(ascii, b"\t\n\x0b\x0c\r ");
    }

    #[test]
    fn trimming_matches_trim_end() {
        for text in [
            "",
            " ",
            "a \t",
            "a\u{3000}",
            "a\u{a0} \u{2029}",
            "\u{e9}",
            "a:\u{85}",
        ] {
            assert_eq!(
                super::trim_end(text.as_bytes()),
                text.trim_end().len(),
                "{text:?}"
            );
        }
    }
}
