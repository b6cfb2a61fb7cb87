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
    let release = version.and_then(|v| v.lines().find_map(|l| l.strip_prefix("release:")));
    match release.map(|r| r.trim().split_once('-')) {
        // `1.95.0`: stable.
        Some(None) => false,
        // `1.96.0-beta.3`; nightly and dev compilers (`-nightly`, `-dev`) probe.
        Some(Some((_, pre))) => !pre.starts_with("beta"),
        None => true,
    }
}
