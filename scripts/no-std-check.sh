#!/usr/bin/env bash
# quenix without std, and the derive's core-error mode, built as users build
# them:
#   1. clippy (warnings are errors) over quenix's library in each feature set
#      that the workspace's own run does not build: no std, alloc alone,
#      core-error with and without std; and the compile-fail cases with the
#      core-error feature, whose messages and spans are the default mode's,
#   2. the workspace quenix/tests/no_std: its #![no_std] library tested alone,
#      where quenix is built without std; built alone again with a panic
#      handler of its own, which rustc refuses if std is anywhere in its
#      graph; then both of its crates tested together, the library beside a
#      std crate with quenix's default features, so that one quenix serves
#      both (rustfmt and clippy over them first),
#   3. the same workspace on nightly, with the std crate's backtrace fields,
#      when a nightly toolchain is installed,
#   4. the library built for a target without std, when one is installed.
# Build output: target/ for the feature sets without core-error, whose derive
# the other cargo steps build; target/core-error for those with it (where
# the compile-fail harness, which takes the newest quenix library of its
# directory, finds the one it was built with); target/no-std and
# target/no-std-nightly for the workspace, whose quenix is a path dependency.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-2}
workspace=(--manifest-path "$root/quenix/tests/no_std/Cargo.toml")

for features in "" alloc; do
  CARGO_TARGET_DIR=$root/target cargo clippy -p quenix --lib --no-default-features \
    --features "$features" --jobs "$jobs" -- -D warnings
done
export CARGO_TARGET_DIR=$root/target/core-error
cargo clippy -p quenix --lib --no-default-features --features core-error,alloc --jobs "$jobs" \
  -- -D warnings
cargo clippy -p quenix --lib --features core-error --jobs "$jobs" -- -D warnings
cargo test -p quenix --features core-error --test ui --jobs "$jobs"

export CARGO_TARGET_DIR=$root/target/no-std

cargo fmt "${workspace[@]}" --all --check
cargo clippy "${workspace[@]}" --workspace --all-targets --jobs "$jobs" -- -D warnings
cargo clippy "${workspace[@]}" -p no-std-errors --features panic-handler --jobs "$jobs" \
  -- -D warnings
cargo test "${workspace[@]}" -p no-std-errors --jobs "$jobs"
cargo build "${workspace[@]}" -p no-std-errors --features panic-handler --jobs "$jobs"
cargo test "${workspace[@]}" --workspace --jobs "$jobs"

if command -v rustup >/dev/null 2>&1 && rustup run nightly rustc -V >/dev/null 2>&1; then
  CARGO_TARGET_DIR=$root/target/no-std-nightly cargo +nightly test "${workspace[@]}" --workspace \
    --features no-std-app/backtrace --jobs "$jobs"
else
  echo "note: no nightly toolchain installed; skipped the backtrace fields beside the no_std crate"
fi

# A target whose name says it has no operating system, and so no std.
bare=
if command -v rustup >/dev/null 2>&1; then
  bare=$(rustup target list --installed 2>/dev/null | grep -E -- '-none' | head -n 1 || true)
fi
if [[ -n "$bare" ]]; then
  cargo build "${workspace[@]}" -p no-std-errors --features panic-handler --target "$bare" \
    --jobs "$jobs"
else
  echo "note: no target without std installed (rustup target add thumbv7em-none-eabihf);" \
    "the no_std crate was built for the host only"
fi
