#!/usr/bin/env bash
# Checks the crates as they would be published: `cargo package --workspace`
# offline without a warning (cargo builds each package from its .crate,
# quenix against the packaged quenix-derive), each .crate holding its own
# README and the license files, and then the unpacked crates' own tests,
# run in a scratch workspace
# (target/package-test) where a [patch.crates-io] stands in for the registry
# that quenix's dependency on quenix-derive would come from.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
scratch=$root/target/package-test
jobs=${JOBS:-2}

die() {
  printf 'package-check: %s\n' "$*" >&2
  exit 1
}

version=$(awk '/^\[/ { on = ($0 == "[workspace.package]") } on && /^version = / { print }' Cargo.toml |
  sed -E 's/^version = "([^"]*)"$/\1/')
[[ -n "$version" ]] || die "no version in [workspace.package] of Cargo.toml"

# --allow-dirty: the working tree is what is checked, committed or not.
# A warning (a target whose file a package leaves out, say) fails the check.
mkdir -p "$root/target"
log=$root/target/package.log
cargo package --workspace --offline --allow-dirty --jobs "$jobs" 2>&1 | tee "$log"
if grep -q '^warning' "$log"; then
  die "cargo package warned: $(grep '^warning' "$log")"
fi

rm -rf "$scratch"
mkdir -p "$scratch"
for crate in quenix quenix-derive; do
  file=$root/target/package/$crate-$version.crate
  [[ -f "$file" ]] || die "cargo package made no $file"
  listing=$(tar -tzf "$file")
  for member in README.md LICENSE-MIT LICENSE-APACHE; do
    grep -qx "$crate-$version/$member" <<<"$listing" || die "$crate-$version.crate has no $member"
  done
  # Each package's README is its own, for the crate's users.
  tar -xOzf "$file" "$crate-$version/README.md" | cmp -s - "$root/$crate/README.md" ||
    die "the README.md of $crate-$version.crate is not $crate/README.md"
  tar -xzf "$file" -C "$scratch"
done

cat >"$scratch/Cargo.toml" <<EOF
[workspace]
resolver = "2"
members = ["quenix-$version", "quenix-derive-$version"]

[patch.crates-io]
quenix-derive = { path = "quenix-derive-$version" }
EOF

# A target directory of its own: the UI tests pick the newest quenix library
# in theirs, which must not be mistaken for the repository's.
cd "$scratch"
CARGO_TARGET_DIR=$scratch/target cargo test --offline --workspace --jobs "$jobs"
