//! What the build script reads from the compiler's version (`build/channel.rs`):
//! whether it probes for `Error::provide`, and whether it predates Rust 1.81.

#[path = "../build/channel.rs"]
mod channel;
#[path = "../build/version.rs"]
mod version;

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

#[test]
fn compilers_before_1_81_are_told_apart() {
    let cases = [
        ("1.95.0", false),
        ("1.81.0", false),
        ("1.81.0-beta.1", false),
        ("1.100.2", false),
        ("2.0.0", false),
        ("1.80.1", true),
        ("1.78.0", true),
        ("1.80.0-nightly", true),
        ("1.9.0", true),
        // Nothing to read: the compiler says what it lacks itself.
        ("", false),
        ("1.", false),
        ("one.eighty", false),
    ];
    for (release, old) in cases {
        let version = STABLE.replace("release: 1.95.0", &format!("release: {release}"));
        assert_eq!(version::before_1_81(Some(&version)), old, "{release:?}");
    }
    assert!(!version::before_1_81(Some(
        "rustc 1.80.0 (051478957 2024-07-21)\n"
    )));
    assert!(!version::before_1_81(None));
}
