//! Whether a compiler may accept `#![feature]` at all, read from its version,
//! so that the build script runs its probe only where the answer can be yes.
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
    let Some(version) = version else {
        return true;
    };
    // Byte by byte: the build script is compiled unoptimised on every cold
    // build, and std's line and pattern iterators would be compiled with it.
    let v = version.as_bytes();
    let mut start = 0;
    while start < v.len() {
        let mut end = start;
        while end < v.len() && v[end] != b'\n' {
            end += 1;
        }
        if begins_with(v, start, end, b"release:") {
            // `1.95.0` is stable and `1.96.0-beta.3` beta; nightly and dev
            // compilers (`-nightly`, `-dev`) probe.
            let mut at = start + 8;
            while at < end && v[at] != b'-' {
                at += 1;
            }
            return at < end && !begins_with(v, at + 1, end, b"beta");
        }
        start = end + 1;
    }
    true
}

/// Whether `v[start..end]` begins with `prefix`.
pub fn begins_with(v: &[u8], start: usize, end: usize, prefix: &[u8]) -> bool {
    let mut i = 0;
    while i < prefix.len() {
        if start + i >= end || v[start + i] != prefix[i] {
            return false;
        }
        i += 1;
    }
    true
}
