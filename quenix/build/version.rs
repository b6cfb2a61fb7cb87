//! Whether the compiler predates `core::error::Error` (Rust 1.81), which the
//! `core-error` feature and the crate without `std` need. The build script
//! compiles this only with those features; `tests/build_script.rs` includes
//! it too.

use crate::channel::begins_with;

/// Whether `version`, the output of `rustc -vV`, names a release before
/// Rust 1.81. False when it does not say, so that the compiler has the last
/// word.
pub fn before_1_81(version: Option<&str>) -> bool {
    let Some(version) = version else {
        return false;
    };
    let v = version.as_bytes();
    let mut at = 0;
    while at < v.len() && !begins_with(v, at, v.len(), b"\nrelease: 1.") {
        at += 1;
    }
    // `1.<minor>.<patch>…`, the minor read up to four digits.
    let start = at + 12;
    let mut end = start;
    let mut minor = 0;
    while end < v.len() && end < start + 4 && v[end].is_ascii_digit() {
        minor = minor * 10 + (v[end] - b'0') as u32;
        end += 1;
    }
    end > start && minor < 81
}
