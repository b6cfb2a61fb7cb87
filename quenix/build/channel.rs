//! What the build script reads from `rustc -vV`: whether the compiler may
//! accept `#![feature]` at all, so that the probe runs only where the answer
//! can be yes, and whether it predates `core::error::Error`.
//! `tests/build_script.rs` includes this file too.

/// Whether the probe has to run. Stable and beta compilers reject every
/// `#![feature]`, unless `RUSTC_BOOTSTRAP` is set (to `1`, or to a list of
/// crate names, which the probe cannot tell apart: it runs then). `version`
/// is the output of `rustc -vV`; when it is missing or has no `release:`
/// line, the probe runs, as it always did.
pub fn needs_probe(version: Option<&str>, rustc_bootstrap_set: bool) -> bool {
    if rustc_bootstrap_set {
        return true;
    }
    let Some(release) = release(version) else {
        return true;
    };
    // `1.95.0` is stable and `1.96.0-beta.3` beta; nightly and dev
    // compilers (`-nightly`, `-dev`) probe.
    let mut at = 0;
    while at < release.len() && release[at] != b'-' {
        at += 1;
    }
    at < release.len() && !begins_with(release, at + 1, release.len(), b"beta")
}

/// Whether the compiler is a release before Rust 1.81, where
/// `core::error::Error` is not yet stable. False when `version` (the output
/// of `rustc -vV`) does not say, so that the compiler has the last word.
pub fn before_1_81(version: Option<&str>) -> bool {
    let Some(release) = release(version) else {
        return false;
    };
    // `1.<minor>.<patch>…`, the minor read up to four digits.
    if !begins_with(release, 0, release.len(), b"1.") {
        return false;
    }
    let mut minor = 0;
    let mut at = 2;
    while at < release.len() && at < 6 && release[at].is_ascii_digit() {
        minor = minor * 10 + u32::from(release[at] - b'0');
        at += 1;
    }
    at > 2 && minor < 81
}

/// The text of the `release:` line of `rustc -vV` (`1.95.0`), if there is
/// one. Byte by byte: the build script is compiled unoptimised on every cold
/// build, and std's line and pattern iterators would be compiled with it.
fn release(version: Option<&str>) -> Option<&[u8]> {
    let v = version?.as_bytes();
    let mut start = 0;
    while start < v.len() {
        let mut end = start;
        while end < v.len() && v[end] != b'\n' {
            end += 1;
        }
        if begins_with(v, start, end, b"release:") {
            let mut at = start + 8;
            while at < end && v[at] == b' ' {
                at += 1;
            }
            return Some(&v[at..end]);
        }
        start = end + 1;
    }
    None
}

/// Whether `v[start..end]` begins with `prefix`.
fn begins_with(v: &[u8], start: usize, end: usize, prefix: &[u8]) -> bool {
    let mut i = 0;
    while i < prefix.len() {
        if start + i >= end || v[start + i] != prefix[i] {
            return false;
        }
        i += 1;
    }
    true
}
