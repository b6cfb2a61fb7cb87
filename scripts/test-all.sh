#!/usr/bin/env bash
# Runs every test layer of quenix from a fresh checkout:
#   0. the gates, first so that a slip fails fast: rustfmt, clippy (warnings
#      are errors) and clang-format 14 over the core's sources,
#   1. the C++ core's GoogleTest suite (CMake + ctest),
#   2. the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
#   3. `cargo test --workspace` on the stable toolchain (bridge unit tests,
#      compile-and-run tests, compile-fail UI tests), and rustdoc without
#      warnings,
#   3a. quenix-derive's build script run as cargo runs it, with a stand-in
#      compiler (and clang++ as a compiler for another target): jobserver
#      tokens, printed commands, the C++ library linked, RUSTC_WRAPPER,
#      rustc's answers passed on as links metadata, failure messages
#      (scripts/build-script-check.sh),
#   3b. the core built for Windows by that build script, with MinGW-w64's
#      g++ and with clang-cl in the MSVC dialect, where they are installed
#      (scripts/cross-check.sh says which it skipped),
#   3c. quenix built with the toolchains users bring: clang++ with
#      libstdc++ and with libc++, and a compiler cache (ccache, sccache)
#      through RUSTC_WRAPPER shared by two target directories and two
#      copies of the crate (scripts/toolchain-check.sh); the packages it
#      needs are installed from Debian's archive when missing, where this
#      runs as root,
#   3d. a program with two semver-incompatible quenix versions in its graph
#      (scripts/two-versions.sh),
#   3e. quenix without std: clippy over its feature sets, and a #![no_std]
#      crate deriving its errors with the core-error feature, alone and
#      beside a std crate in one graph, on stable and nightly
#      (scripts/no-std-check.sh),
#   3f. `cargo package --workspace` offline, and the unpacked crates' own
#      tests (scripts/package-check.sh),
#   3g. the benchmark's crates (bench/): every flavour generated at a small
#      size and its test run, nothing timed, and the benchmark's unit tests,
#   4. the quenix tests again on nightly, where the backtrace (`provide`)
#      tests run too, when a nightly toolchain is installed.
# Build output goes to build-test*/ and target/ in the repository.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)

jobs=$(nproc 2>/dev/null || echo 1)
if (( jobs > 4 )); then jobs=4; fi

step() { printf '\n==> %s\n' "$*"; }
die() {
  printf 'test-all: %s\n' "$*" >&2
  exit 1
}

# Prerequisites, before anything is built.
for tool in cmake ctest cargo python3; do
  command -v "$tool" >/dev/null 2>&1 ||
    die "$tool not found: install it (cmake: apt-get install cmake; cargo: a Rust toolchain via rustup; python3: apt-get install python3)"
done
cxx=${CXX:-}
if [[ -z "$cxx" ]]; then
  for candidate in c++ g++ clang++; do
    if command -v "$candidate" >/dev/null 2>&1; then cxx=$candidate; break; fi
  done
fi
[[ -n "$cxx" ]] && command -v "${cxx%% *}" >/dev/null 2>&1 ||
  die "no C++ compiler found: apt-get install g++ (or clang), or set CXX"
gtest_found=no
for dir in /usr/include /usr/local/include ${GTEST_ROOT:+"$GTEST_ROOT/include"}; do
  if [[ -f "$dir/gtest/gtest.h" ]]; then gtest_found=yes; break; fi
done
[[ $gtest_found == yes ]] || die "GoogleTest not found: apt-get install libgtest-dev (or set GTEST_ROOT)"

cargo_stable=(cargo)
have_rustup=no
if command -v rustup >/dev/null 2>&1; then
  have_rustup=yes
  cargo_stable=(cargo +stable)
fi

step "gates: rustfmt, clippy, clang-format"
"${cargo_stable[@]}" fmt --version >/dev/null 2>&1 ||
  die "rustfmt not found: rustup component add rustfmt"
"${cargo_stable[@]}" clippy --version >/dev/null 2>&1 ||
  die "clippy not found: rustup component add clippy"
"${cargo_stable[@]}" fmt --all --check
# In target/ like the tests, so that a second run finds its results; clippy
# builds the crates (the C++ core too) once more for itself.
"${cargo_stable[@]}" clippy --workspace --all-targets --jobs "$jobs" -- -D warnings
# The core's formatting is clang-format 14's; other versions format some
# constructs differently, so they are not used.
clang_format=
for candidate in clang-format-14 clang-format; do
  version=$("$candidate" --version 2>/dev/null || true)
  if [[ $version =~ version\ 14\. ]]; then
    clang_format=$candidate
    break
  fi
done
if [[ -n "$clang_format" ]]; then
  find "$root/quenix-derive/core" \( -name '*.cc' -o -name '*.h' \) -print0 |
    xargs -0 "$clang_format" --dry-run --Werror --style=file
else
  echo "note: clang-format 14 not found; skipped the C++ formatting check (apt-get install clang-format-14)"
fi

step "C++ core: configure, build, ctest ($jobs jobs)"
cmake -S "$root" -B "$root/build-test"
cmake --build "$root/build-test" -j "$jobs"
ctest --test-dir "$root/build-test" --output-on-failure -j "$jobs"

step "C++ core under ASan + UBSan"
cmake -S "$root" -B "$root/build-test-asan" -DQUENIX_SANITIZE=ON
cmake --build "$root/build-test-asan" -j "$jobs"
ctest --test-dir "$root/build-test-asan" --output-on-failure -j "$jobs"

step "cargo test --workspace (stable)"
"${cargo_stable[@]}" test --workspace --jobs "$jobs"

step "the documentation builds without rustdoc warnings (broken links)"
RUSTDOCFLAGS="-D warnings" "${cargo_stable[@]}" doc -p quenix --no-deps --jobs "$jobs"

# The scripts of these steps run cargo themselves, on stable.
stable_env=(env "JOBS=$jobs")
if [[ $have_rustup == yes ]]; then stable_env+=(RUSTUP_TOOLCHAIN=stable); fi

step "quenix-derive's build script towards cargo: jobserver, commands, failures"
bash "$root/scripts/build-script-check.sh"

step "the core built for Windows: MinGW g++, and clang-cl in the MSVC dialect"
bash "$root/scripts/cross-check.sh"

step "quenix built with clang++, libc++, and compiler caches through RUSTC_WRAPPER"
# The packages that layer uses, from Debian's archive when one is missing.
toolchain_packages=(clang libc++-14-dev libc++abi-14-dev ccache sccache)
missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  for package in "${toolchain_packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
  done
fi
if ((${#missing[@]} > 0)); then
  if [[ $(id -u) == 0 ]] && command -v apt-get >/dev/null 2>&1; then
    echo "installing ${missing[*]} from Debian's archive"
    apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -qq -o DPkg::Lock::Timeout=300)
    if ! { "${apt_get[@]}" update && "${apt_get[@]}" install -y --no-install-recommends \
      "${missing[@]}"; } >"$root/target/apt.log" 2>&1; then
      echo "note: could not install ${missing[*]} (target/apt.log says why): the parts that need them are skipped"
    fi
  else
    echo "note: ${missing[*]} not installed, and this is not root: the parts that need them are skipped"
  fi
fi
"${stable_env[@]}" bash "$root/scripts/toolchain-check.sh"

step "two quenix versions in one graph"
"${stable_env[@]}" bash "$root/scripts/two-versions.sh"

step "quenix without std: a #![no_std] crate and a std crate in one graph"
"${stable_env[@]}" bash "$root/scripts/no-std-check.sh"

step "the packaged crates, built and tested from their .crate files"
"${stable_env[@]}" bash "$root/scripts/package-check.sh"

step "the benchmark's crates, every flavour built and tested (N=100, no timing)"
python3 -m unittest discover -s "$root/bench" -p 'test_*.py'
# The peers from a directory of crates when there is one (Debian's
# librust-*-dev packages install theirs here), else from what cargo has
# cached; never from the network. The benchmark skips, with a note, the
# peers it cannot resolve and `expanded` without a nightly toolchain.
bench_args=(--verify-only -n 100 --offline --jobs "$jobs")
registry=${QUENIX_BENCH_REGISTRY:-/usr/share/cargo/registry}
if [[ -d "$registry" ]]; then bench_args+=(--registry-dir "$registry"); fi
"${stable_env[@]}" python3 "$root/bench/bench.py" "${bench_args[@]}"

step "quenix tests on nightly (backtraces through Error::provide)"
if [[ $have_rustup == yes ]] && rustup run nightly rustc -V >/dev/null 2>&1; then
  # A target directory of its own, so stable and nightly builds do not
  # invalidate each other. The compile-fail cases skip themselves here: their
  # expected output is the stable compiler's.
  CARGO_TARGET_DIR="$root/target/nightly" cargo +nightly test -p quenix --jobs "$jobs"
else
  echo "note: no nightly toolchain installed; skipped the backtrace tests (rustup toolchain install nightly)"
fi

step "all test layers passed"
