//! Finds out whether the compiler accepts the unstable `Error::provide` API.
//!
//! A `#[backtrace]` field makes the derive generate `Error::provide`, which
//! compiles only where `#![feature(error_generic_member_access)]` is accepted
//! (a nightly compiler). This script compiles a small probe crate with the same
//! compiler, wrapper, target and flags that cargo uses for this crate; when the
//! probe compiles it sets the `quenix_error_provide` cfg, which switches on the
//! feature and the real `QuenixProvide` trait.
//!
//! The probe runs only where it can succeed: a stable or beta compiler (from
//! `rustc -vV`) without `RUSTC_BOOTSTRAP` rejects every feature, so there the
//! answer is no without compiling anything.
//!
//! With the features that need `core::error::Error` (`core-error`, or the
//! crate without `std`), the same `rustc -vV` tells a compiler older than
//! Rust 1.81: the `quenix_needs_rust_1_81` cfg, with which the crate stops at
//! a compile error that names the version (`build/version.rs`).
//!
//! Cargo compiles this script unoptimised before the crate, so it is kept to
//! one way of running a command (`output()`) and plain loops.

use std::env;
use std::fs;
use std::process::Command;

#[path = "build/channel.rs"]
mod channel;
#[cfg(any(feature = "core-error", not(feature = "std")))]
#[path = "build/version.rs"]
mod version;

/// The probe uses what the generated code and the support library use: the
/// feature gate, an `Error::provide` implementation and `Request::provide_ref`.
const PROBE: &str = r#"
#![feature(error_generic_member_access)]

use std::error::{Error, Request};
use std::fmt::{self, Debug, Display, Formatter};

pub struct Probe;

impl Debug for Probe {
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        f.write_str("Probe")
    }
}

impl Display for Probe {
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        f.write_str("probe")
    }
}

impl Error for Probe {
    fn provide<'a>(&'a self, request: &mut Request<'a>) {
        request.provide_ref::<Probe>(self);
    }
}
"#;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=build/channel.rs");
    #[cfg(any(feature = "core-error", not(feature = "std")))]
    println!("cargo:rerun-if-changed=build/version.rs");
    println!("cargo:rerun-if-env-changed=RUSTC");
    println!("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP");
    // The single-colon form works with every cargo (`cargo::` needs 1.77).
    println!("cargo:rustc-check-cfg=cfg(quenix_error_provide, quenix_needs_rust_1_81)");

    let mut version = rustc_command();
    version.arg("-vV");
    let version = succeeded(version);
    let bootstrap = env::var_os("RUSTC_BOOTSTRAP").is_some();
    if channel::needs_probe(version.as_deref(), bootstrap) && compiler_accepts_provide() {
        println!("cargo:rustc-cfg=quenix_error_provide");
    }
    // Cargo compiles this script with the crate's features: without those
    // that need Rust 1.81, it has no code for the check.
    #[cfg(any(feature = "core-error", not(feature = "std")))]
    if version::before_1_81(version.as_deref()) {
        println!("cargo:rustc-cfg=quenix_needs_rust_1_81");
    }
}

/// What `command` printed, if it ran and succeeded.
fn succeeded(mut command: Command) -> Option<String> {
    match command.output() {
        Ok(out) if out.status.success() => Some(String::from_utf8_lossy(&out.stdout).into_owned()),
        _ => None,
    }
}

/// The compiler as cargo runs it for this crate: `RUSTC`, behind
/// `RUSTC_WRAPPER` when one is set. The version is asked the same way (as
/// cargo asks it), since a wrapper may pick the compiler.
fn rustc_command() -> Command {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    match env::var_os("RUSTC_WRAPPER") {
        Some(wrapper) if !wrapper.is_empty() => {
            let mut command = Command::new(wrapper);
            command.arg(rustc);
            command
        }
        _ => Command::new(rustc),
    }
}

fn compiler_accepts_provide() -> bool {
    let Some(out_dir) = env::var_os("OUT_DIR") else {
        return false;
    };
    let mut probe_file = out_dir.clone();
    probe_file.push("/probe_provide.rs");
    if fs::write(&probe_file, PROBE).is_err() {
        return false;
    }

    let mut command = rustc_command();
    command.args([
        "--edition=2021",
        "--crate-name=quenix_probe_provide",
        "--crate-type=lib",
        "--emit=metadata",
        "--cap-lints=allow",
        "--out-dir",
    ]);
    command.arg(&out_dir);

    // Cargo gives a build script the target it builds for; naming it only
    // when it differs from the host keeps a plain native build plain.
    let target = env::var("TARGET").unwrap_or_default();
    if !target.is_empty() && env::var("HOST").unwrap_or_default() != target {
        command.arg("--target").arg(&target);
    }

    // The flags cargo passes to this crate, so that for instance
    // `-Zallow-features=` in RUSTFLAGS also turns the feature off here.
    // They are separated by 0x1f, which is ASCII: every cut is at a char
    // boundary.
    let flags = env::var("CARGO_ENCODED_RUSTFLAGS").unwrap_or_default();
    let bytes = flags.as_bytes();
    let mut start = 0;
    for end in 0..=bytes.len() {
        if end == bytes.len() || bytes[end] == 0x1f {
            if end > start {
                command.arg(&flags[start..end]);
            }
            start = end + 1;
        }
    }

    // The probe's diagnostics are captured and dropped: a failure only means
    // the feature is unavailable.
    command.arg(&probe_file);
    succeeded(command).is_some()
}
