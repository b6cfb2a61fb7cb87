//! When the build script probes for `Error::provide` (`build/channel.rs`).

#[path = "../build/channel.rs"]
mod channel;

const STABLE: &str = "rustc 1.95.0 (59807616e 2026-04-14)\nbinary: rustc\n\
                      commit-hash: 59807616e1fa2540724bfbac14d7976d7e4a3860\n\
                      commit-date: 2026-04-14\nhost: x86_64-unknown-linux-gnu\n\
                      release: 1.95.0\nLLVM version: 22.1.2\n";

#[test]
fn only_a_compiler_that_may_accept_features_is_probed() {
    let beta = STABLE.replace("release: 1.95.0", "release: 1.96.0-beta.3");
    let nightly = STABLE.replace("release: 1.95.0", "release: 1.97.0-nightly");
    let dev = STABLE.replace("release: 1.95.0", "release: 1.97.0-dev");
    let no_release = "rustc 1.95.0 (59807616e 2026-04-14)\n";
    // (rustc -vV, RUSTC_BOOTSTRAP set, probe)
    let cases: &[(Option<&str>, bool, bool)] = &[
        (Some(STABLE), false, false),
        (Some(&beta), false, false),
        (Some(STABLE), true, true),
        (Some(&beta), true, true),
        (Some(&nightly), false, true),
        (Some(&dev), false, true),
        // No answer to read: probe, as before.
        (Some(no_release), false, true),
        (Some(""), false, true),
        (None, false, true),
    ];
    for (version, bootstrap, probe) in cases {
        assert_eq!(
            channel::needs_probe(*version, *bootstrap),
            *probe,
            "{version:?} with RUSTC_BOOTSTRAP set: {bootstrap}"
        );
    }
}
