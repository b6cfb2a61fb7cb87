#!/usr/bin/env bash
# Builds and runs a program that depends on two semver-incompatible versions
# of quenix, as a deep dependency tree routinely does with error crates: this
# repository's quenix 0.1 and a copy of it made version 2.0.0, renamed to
# `quenix2` in the program's manifest. Each version's derive expands a type,
# one the source of the other.
#
# The scratch workspace is target/two-versions, built in a target directory
# of its own, target/two-versions-build: in target/ the program's two quenix
# libraries would sit beside the workspace's, and the compile-fail harness
# takes the newest `libquenix-*.rlib` it finds there. The copy keeps the
# files' times, so a second run finds both versions built.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
scratch=$root/target/two-versions
jobs=${JOBS:-2}
copy_version=2.0.0

rm -rf "$scratch"
mkdir -p "$scratch/app/src"

# The copies: the files each package ships (so a file the build needs but
# the package leaves out fails here too), with the manifests as written,
# under a workspace whose [workspace.package] is this one's with the
# version bumped. Files that cargo generates for the package are skipped.
for crate in quenix quenix-derive; do
  cargo package --list --offline --allow-dirty -p "$crate" |
    while IFS= read -r file; do
      if [[ -f "$crate/$file" ]]; then
        mkdir -p "$scratch/$crate/$(dirname "$file")"
        cp -p "$crate/$file" "$scratch/$crate/$file"
      fi
    done
  # The build script watches directories too.
  (cd "$scratch/$crate" && find . -depth -type d) | while IFS= read -r dir; do
    touch -r "$crate/$dir" "$scratch/$crate/$dir"
  done
done
sed -i -E "s/^(quenix-derive = \\{ version = )\"=[^\"]*\"/\\1\"=$copy_version\"/" "$scratch/quenix/Cargo.toml"
grep -q "^quenix-derive = { version = \"=$copy_version\"" "$scratch/quenix/Cargo.toml" || {
  echo "two-versions: cannot find the quenix-derive dependency in quenix/Cargo.toml" >&2
  exit 1
}
# The links name carries the semver-incompatible part of the version, as a
# release changes it (quenix-derive's tests keep it in step).
sed -i -E 's/^links = "quenix_derive_[0-9_]+"$/links = "quenix_derive_2"/' "$scratch/quenix-derive/Cargo.toml"
grep -q '^links = "quenix_derive_2"$' "$scratch/quenix-derive/Cargo.toml" || {
  echo "two-versions: cannot find the links name in quenix-derive/Cargo.toml" >&2
  exit 1
}
{
  printf '[workspace]\nresolver = "2"\nmembers = ["app", "quenix", "quenix-derive"]\n\n'
  awk '/^\[/ { on = ($0 == "[workspace.package]") } on' Cargo.toml |
    sed "s/^version = .*/version = \"$copy_version\"/"
} >"$scratch/Cargo.toml"

cat >"$scratch/app/Cargo.toml" <<EOF
[package]
name = "app"
version = "0.0.0"
edition = "2021"
publish = false

[dependencies]
quenix = { path = "$root/quenix" }
quenix2 = { package = "quenix", path = "../quenix" }
EOF

cat >"$scratch/app/src/main.rs" <<'EOF'
use std::error::Error as _;
use std::io;

mod v2 {
    // The generated code names its support crate `quenix`.
    use quenix2 as quenix;

    #[derive(Debug, quenix::Error)]
    pub enum Inner {
        #[error("inner {0}")]
        Io(#[from] std::io::Error),
    }
}

#[derive(Debug, quenix::Error)]
#[error("outer {code}")]
struct Outer {
    code: u16,
    source: v2::Inner,
}

fn main() {
    let err = Outer {
        code: 7,
        source: v2::Inner::from(io::Error::other("gone")),
    };
    assert_eq!(err.to_string(), "outer 7");
    let inner = err.source().expect("the v2 error as the source");
    assert_eq!(inner.to_string(), "inner gone");
    assert_eq!(inner.source().expect("the io error").to_string(), "gone");
    println!("two quenix versions in one program: ok");
}
EOF

cd "$scratch"
export CARGO_TARGET_DIR=$root/target/two-versions-build
cargo tree --offline --duplicates --edges normal --prefix none --format '{p}' |
  grep '^quenix-derive ' | sort -u
cargo run --offline --quiet --jobs "$jobs" -p app
