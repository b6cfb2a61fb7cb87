//! What the build script reads from quenix-derive's answers: this crate's
//! own `-Zallow-features` (`build/rustflags.rs`) and whether the compiler
//! predates Rust 1.81 (`build/version.rs`).

#[path = "../build/rustflags.rs"]
mod rustflags;
#[path = "../build/version.rs"]
mod version;

#[test]
fn allow_features_among_the_crates_own_flags_can_turn_provide_off() {
    let feature = "error_generic_member_access";
    // (CARGO_ENCODED_RUSTFLAGS, with `|` for 0x1f; the feature allowed)
    let cases = [
        ("", true),
        ("-Copt-level=1|--cfg|x", true),
        ("-Zallow-features=", false),
        ("-Zallow-features=let_chains", false),
        (
            "-Zallow-features=let_chains,error_generic_member_access",
            true,
        ),
        ("-Zallow-features=error_generic_member_access", true),
        ("-Z|allow-features=let_chains", false),
        ("-Z|allow-features=error_generic_member_access,x", true),
        // The last one decides, as in rustc.
        (
            "-Zallow-features=|-Zallow-features=error_generic_member_access",
            true,
        ),
        (
            "-Zallow-features=error_generic_member_access|-Zallow-features=x",
            false,
        ),
        // Not the flag: a value that only looks like it, a longer name.
        ("--cfg|allow-features=x", true),
        ("-Zallow-features=error_generic_member_access_more", false),
    ];
    for (flags, allowed) in cases {
        let encoded = flags.replace('|', "\u{1f}");
        assert_eq!(
            rustflags::allow_feature(encoded.as_bytes(), feature.as_bytes()),
            allowed,
            "{flags:?}"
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
        assert_eq!(version::before_1_81(Some(release)), old, "{release:?}");
    }
    assert!(!version::before_1_81(None));
}

#[test]
fn quenix_derive_is_required_at_this_crates_own_version() {
    // The build script names quenix-derive's answers after its own version.
    // The manifest as written, or as `cargo package` writes it.
    let manifest = include_str!("../Cargo.toml");
    let exact = format!("version = \"={}\"", env!("CARGO_PKG_VERSION"));
    let written = format!("quenix-derive = {{ {exact}, ");
    let packaged = format!("[dependencies.quenix-derive]\n{exact}\n");
    assert!(
        manifest.contains(&written) || manifest.contains(&packaged),
        "quenix/Cargo.toml does not require quenix-derive at `={}`",
        env!("CARGO_PKG_VERSION")
    );
}
