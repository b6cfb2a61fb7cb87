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

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::Path;
use std::process::Command;

#[path = "build/channel.rs"]
mod channel;

const CFG: &str = "quenix_error_provide";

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
    println!("cargo:rerun-if-env-changed=RUSTC");
    println!("cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP");
    // The single-colon form works with every cargo (`cargo::` needs 1.77).
    println!("cargo:rustc-check-cfg=cfg({CFG})");

    let version = rustc_command().arg("-vV").output().ok();
    let version = version
        .filter(|out| out.status.success())
        .map(|out| String::from_utf8_lossy(&out.stdout).into_owned());
    let bootstrap = env::var_os("RUSTC_BOOTSTRAP").is_some();
    if channel::needs_probe(version.as_deref(), bootstrap) && compiler_accepts_provide() {
        println!("cargo:rustc-cfg={CFG}");
    }
}

/// The compiler as cargo runs it for this crate: `RUSTC`, behind
/// `RUSTC_WRAPPER` when one is set. The version is asked the same way (as
/// cargo asks it), since a wrapper may pick the compiler.
fn rustc_command() -> Command {
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| OsString::from("rustc"));
    match env::var_os("RUSTC_WRAPPER").filter(|w| !w.is_empty()) {
        Some(wrapper) => {
            let mut command = Command::new(wrapper);
            command.arg(rustc);
            command
        }
        None => Command::new(rustc),
    }
}

fn compiler_accepts_provide() -> bool {
    let Some(out_dir) = env::var_os("OUT_DIR") else {
        return false;
    };
    let out_dir = Path::new(&out_dir);
    let probe_file = out_dir.join("probe_provide.rs");
    if fs::write(&probe_file, PROBE).is_err() {
        return false;
    }

    let mut command = rustc_command();
    command
        .args(["--edition=2021", "--crate-name=quenix_probe_provide"])
        .args(["--crate-type=lib", "--emit=metadata", "--cap-lints=allow"])
        .arg("--out-dir")
        .arg(out_dir);

    // Cargo gives a build script the target it builds for; naming it only
    // when it differs from the host keeps a plain native build plain.
    if let Ok(target) = env::var("TARGET") {
        if env::var("HOST").map_or(true, |host| host != target) {
            command.args(["--target", &target]);
        }
    }

    // The flags cargo passes to this crate, so that for instance
    // `-Zallow-features=` in RUSTFLAGS also turns the feature off here.
    if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
        command.args(flags.split('\x1f').filter(|flag| !flag.is_empty()));
    }

    // The probe's diagnostics are captured and dropped: a failure only means
    // the feature is unavailable.
    command
        .arg(&probe_file)
        .output()
        .is_ok_and(|output| output.status.success())
}
