#!/usr/bin/env bash
# Builds quenix for real with the toolchains users bring, beyond the default
# g++:
#   - clang: CXX=clang++ (and llvm-ar) with libstdc++, then with libc++
#     (CXX="clang++ -stdlib=libc++", Debian's libc++-14-dev and
#     libc++abi-14-dev): quenix built and two of its test binaries run, so
#     rustc loads the macro and it derives; libc++ is the library linked;
#   - a compiler cache through RUSTC_WRAPPER, ccache and then sccache: a
#     crate depending on quenix-derive by path, built cold in a new target
#     directory three times with one empty cache: the first compiles the
#     core through the cache, the second (same checkout) and the third (a
#     copy of the crate at another path) compile no C++: every compile is a
#     hit in the cache's own statistics.
# A tool that is missing is named and its part skipped (scripts/test-all.sh
# installs them from Debian's archive where it can).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-2}
work=$(mktemp -d "${TMPDIR:-/tmp}/quenix-toolchain.XXXXXX")
sccache_started=no
cleanup() {
  if [[ $sccache_started == yes ]]; then sccache --stop-server >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

die() {
  printf 'toolchain-check: %s\n' "$*" >&2
  exit 1
}
skip() { printf 'skipped: %s\n' "$*"; }
have() { command -v "$1" >/dev/null 2>&1; }

# Nothing of the caller's C++ setup leaks in.
unset CXX CXXFLAGS CXXSTDLIB AR HOST_CXX HOST_CXXFLAGS HOST_CXXSTDLIB HOST_AR RUSTC_WRAPPER \
  CARGO_BUILD_RUSTC_WRAPPER CARGO_TARGET_DIR
for name in $(compgen -e); do
  case $name in CCACHE_* | SCCACHE_*) unset "$name" ;; esac
done

# clang_build NAME [env...]: quenix and two test binaries built with the
# environment given, in target/toolchain/NAME, and the tests run.
clang_build() {
  local name=$1
  shift
  env "$@" CARGO_TARGET_DIR="$root/target/toolchain/$name" \
    cargo test -q --offline --jobs "$jobs" --manifest-path "$root/Cargo.toml" -p quenix \
    --test struct_display --test enum_generics >"$work/$name.log" 2>&1 || {
    cat "$work/$name.log" >&2
    die "$name: the build or its tests failed"
  }
}

# The library the build script told rustc to link, in target/toolchain/NAME.
linked() {
  cat "$root/target/toolchain/$1"/debug/build/quenix-derive-*/output |
    grep '^cargo:rustc-link-lib=' | grep -v '=static=' | sed 's/^[^=]*=//' | sort -u
}

if have clang++; then
  ar=ar
  if have llvm-ar; then ar=llvm-ar; fi
  clang_build clang CXX=clang++ AR="$ar"
  [[ $(linked clang) == stdc++ ]] || die "clang: links $(linked clang), not stdc++"
  echo "ok: clang++ and $ar with libstdc++: quenix built, its derives run"
  if clang++ -stdlib=libc++ -x c++ -E - <<<'#include <cstddef>' >/dev/null 2>&1; then
    clang_build libcxx CXX="clang++ -stdlib=libc++" AR="$ar"
    [[ $(linked libcxx) == c++ ]] || die "libc++: links $(linked libcxx), not c++"
    echo "ok: clang++ -stdlib=libc++: libc++ linked, quenix built, its derives run"
  else
    skip "libc++: its headers are not installed (apt-get install libc++-14-dev libc++abi-14-dev)"
  fi
else
  skip "clang and libc++: clang++ not found (apt-get install clang)"
fi

# The crate depending on quenix-derive by path, and copies of quenix-derive
# as two checkouts of one version would have it.
checkout() {
  local dir=$work/$1
  mkdir -p "$dir/quenix-derive"
  sed 's/^members = .*/members = ["quenix-derive"]/' "$root/Cargo.toml" >"$dir/Cargo.toml"
  (cd "$root/quenix-derive" && cp -r Cargo.toml build.rs build src README.md LICENSE-MIT \
    LICENSE-APACHE "$dir/quenix-derive/")
  mkdir -p "$dir/quenix-derive/core"
  cp -r "$root/quenix-derive/core/include" "$root/quenix-derive/core/src" "$dir/quenix-derive/core/"
}
checkout one
checkout two
mkdir -p "$work/user/src"
: >"$work/user/src/lib.rs"

# cached_build CACHE CHECKOUT TARGET: a cold build of the crate, its
# dependency in CHECKOUT, through RUSTC_WRAPPER=CACHE.
cached_build() {
  printf '[package]\nname = "user"\nversion = "0.0.0"\nedition = "2021"\npublish = false\n[dependencies]\nquenix-derive = { path = "%s" }\n[workspace]\n' \
    "$work/$2/quenix-derive" >"$work/user/Cargo.toml"
  rm -f "$work/user/Cargo.lock"
  (cd "$work/user" && RUSTC_WRAPPER=$1 CARGO_TARGET_DIR="$work/target-$3" \
    cargo build -q --offline --jobs "$jobs") >"$work/$3.log" 2>&1 || {
    cat "$work/$3.log" >&2
    die "$1: the build in $3 failed"
  }
  grep -q "^compiling the core through $1, the compiler cache that RUSTC_WRAPPER names$" \
    "$work/target-$3"/debug/build/quenix-derive-*/output || die "$1: the core was not compiled through it"
}

# three_builds CACHE: the three cold builds through CACHE, its statistics
# (CACHE_stats: C++ misses and hits) zeroed before each: the first misses,
# the second (a new target directory) and third (another checkout) hit.
three_builds() {
  local cache=$1 step what dir target misses hits
  for step in first:one:1 again:one:2 elsewhere:two:3; do
    IFS=: read -r what dir target <<<"$step"
    "$cache" --zero-stats >/dev/null
    cached_build "$cache" "$dir" "$cache-$target"
    read -r misses hits < <("${cache}_stats")
    if [[ $what == first ]]; then
      ((misses > 0)) || die "$cache, first build: no compile reached the cache ($hits hits)"
    else
      ((misses == 0 && hits > 0)) ||
        die "$cache, $what build: $misses C++ compiles missed the cache ($hits hit)"
    fi
  done
  echo "ok: RUSTC_WRAPPER=$cache: a new target directory, and a copy at another path, compile no C++"
}

if have ccache; then
  export CCACHE_DIR=$work/ccache CCACHE_CONFIGPATH=$work/ccache.conf
  : >"$CCACHE_CONFIGPATH"
  ccache_stats() { # misses hits
    ccache --print-stats | awk -F'\t' '$1 == "cache_miss" { m = $2 }
      $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h += $2 } END { print m + 0, h + 0 }'
  }
  three_builds ccache
  unset CCACHE_DIR CCACHE_CONFIGPATH
else
  skip "RUSTC_WRAPPER=ccache: ccache not found (apt-get install ccache)"
fi

if have sccache; then
  export SCCACHE_DIR=$work/sccache SCCACHE_IDLE_TIMEOUT=600
  # A server of its own, on a port no other is listening on.
  for port in $(shuf -i 20000-60000 -n 20); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  done
  export SCCACHE_SERVER_PORT=$port
  sccache --start-server >/dev/null
  sccache_started=yes
  sccache --show-stats | grep -q "Local disk: \"$SCCACHE_DIR\"" || die "sccache: another server answers"
  sccache_stats() { # misses hits, of C/C++
    sccache --show-stats --stats-format json | python3 -c '
import json, sys
s = json.load(sys.stdin)["stats"]
print(s["cache_misses"]["counts"].get("C/C++", 0), s["cache_hits"]["counts"].get("C/C++", 0))'
  }
  three_builds sccache
else
  skip "RUSTC_WRAPPER=sccache: sccache not found (apt-get install sccache)"
fi
