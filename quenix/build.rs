//! Sets the cfgs that depend on the compiler, from what quenix-derive's
//! build script found out about it: that script runs `rustc -vV` and, where
//! the answer can be yes, compiles a probe beside the C++ core, and passes
//! both answers on as `links` metadata. Cargo gives them to this script as
//! `DEP_<links name>_<key>`.
//!
//! - `quenix_error_provide` when the compiler accepts the unstable
//!   `Error::provide` API (`provide`): a `#[backtrace]` field makes the
//!   derive generate `Error::provide`, which compiles only where
//!   `#![feature(error_generic_member_access)]` is accepted (a nightly
//!   compiler); the cfg switches on the feature and the real
//!   `QuenixProvide` trait. quenix-derive is a proc macro, so its probe
//!   used the host's flags: a `-Zallow-features` among this crate's own
//!   flags (a `--target` build's `RUSTFLAGS`) that leaves the feature out
//!   still turns the cfg off (`build/rustflags.rs`).
//! - With the features that need `core::error::Error` (`core-error`, or the
//!   crate without `std`), `quenix_needs_rust_1_81` for a compiler older
//!   than Rust 1.81 (`release`), with which the crate stops at a compile
//!   error that names the version (`build/version.rs`).
//!
//! Cargo compiles this script unoptimised before the crate, so it runs no
//! command and reads only its environment.

use std::env;

#[path = "build/rustflags.rs"]
mod rustflags;
#[cfg(any(feature = "core-error", not(feature = "std")))]
#[path = "build/version.rs"]
mod version;

/// Whether the major version is 0, where the minor is the semver-incompatible
/// part of the version.
const ZERO_MAJOR: bool = matches!(env!("CARGO_PKG_VERSION_MAJOR").as_bytes(), b"0");

/// The variable that holds quenix-derive's answer `key`. Its `links` name
/// is `quenix_derive_` and the semver-incompatible part of its version,
/// which is this crate's (`=` in the manifest), so that two versions can
/// share a graph: `quenix_derive_0_1`, `quenix_derive_2`.
macro_rules! answer {
    ($key:literal) => {
        if ZERO_MAJOR {
            concat!(
                "DEP_QUENIX_DERIVE_0_",
                env!("CARGO_PKG_VERSION_MINOR"),
                "_",
                $key
            )
        } else {
            concat!(
                "DEP_QUENIX_DERIVE_",
                env!("CARGO_PKG_VERSION_MAJOR"),
                "_",
                $key
            )
        }
    };
}

const PROVIDE: &str = answer!("PROVIDE");
#[cfg(any(feature = "core-error", not(feature = "std")))]
const RELEASE: &str = answer!("RELEASE");

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=build/rustflags.rs");
    #[cfg(any(feature = "core-error", not(feature = "std")))]
    println!("cargo:rerun-if-changed=build/version.rs");
    // The single-colon form works with every cargo (`cargo::` needs 1.77).
    println!("cargo:rustc-check-cfg=cfg(quenix_error_provide, quenix_needs_rust_1_81)");

    let flags = env::var_os("CARGO_ENCODED_RUSTFLAGS").unwrap_or_default();
    if env::var_os(PROVIDE).is_some_and(|v| v == "1")
        && rustflags::allow_feature(flags.as_encoded_bytes(), b"error_generic_member_access")
    {
        println!("cargo:rustc-cfg=quenix_error_provide");
    }
    // Cargo compiles this script with the crate's features: without those
    // that need Rust 1.81, it has no code for the check.
    #[cfg(any(feature = "core-error", not(feature = "std")))]
    if version::before_1_81(env::var(RELEASE).ok().as_deref()) {
        println!("cargo:rustc-cfg=quenix_needs_rust_1_81");
    }
}
