#!/usr/bin/env bash
# Runs quenix-derive's build script the way cargo does, over a crate of eight
# equal sources and with a stand-in C++ compiler that only records when each
# compile starts and ends, and checks how it behaves towards cargo:
#   - it makes one unity group per jobserver token free when it starts plus
#     the one slot it holds (the pipe form, `--jobserver-auth=R,W`, and the
#     fifo form), at most four, runs them all at once, gives every token
#     back, and with no token to spare compiles one group without waiting;
#   - with no jobserver it makes and runs NUM_JOBS groups at once; with one
#     it cannot use, one;
#   - it prints every command it runs, and the rerun lines only at the end;
#   - with no C++ compiler its message is the first thing it prints;
#   - it links the C++ library a -stdlib= flag names, and when the headers
#     the compiler reads are another library's, says so before compiling,
#     naming CXXSTDLIB;
#   - RUSTC_WRAPPER naming a compiler cache runs the compiles through it,
#     unless CXX names a wrapper of its own;
#   - it passes rustc's release and whether the provide probe compiled on
#     as links metadata, and runs the probe only where it can succeed;
#   - given a compiler for another target (clang++ --target=..., where
#     clang is installed), it says so first, naming HOST_CXX, and for such
#     flags in CXXFLAGS, HOST_CXXFLAGS.
# Needs rustc, bash, coreutils and ar.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quenix-build-script.XXXXXX")
trap 'rm -rf "$work"' EXIT

die() {
  printf 'build-script-check: %s\n' "$*" >&2
  exit 1
}

host=$(rustc -vV | sed -n 's/^host: //p')
cfg=$(rustc --print cfg)
arch=$(sed -n 's/^target_arch="\(.*\)"$/\1/p' <<<"$cfg")
os=$(sed -n 's/^target_os="\(.*\)"$/\1/p' <<<"$cfg")
rustc --edition=2021 --crate-type bin --crate-name build_script_build \
  -o "$work/build-script" "$root/quenix-derive/build.rs"

# The crate: core/src with eight sources of one size, and core/include.
mkdir -p "$work/crate/core/src" "$work/crate/core/include"
for name in a b c d e f g h; do
  printf 'int %s_value = 1;\n' "$name" >"$work/crate/core/src/$name.cc"
done

# The stand-in compiler: the probe passes, its macros those of libstdc++'s
# headers (or $QUENIX_TEST_MACROS); a compile takes 0.3 s and writes an
# empty object; each compile's start and end go to a file of its own.
cat >"$work/fake-cxx" <<'EOF'
#!/usr/bin/env bash
out= macros=no
while (($#)); do
  case $1 in
    -o) out=$2 ;;
    -dM) macros=yes ;;
  esac
  shift
done
if [[ $macros == yes ]]; then
  printf '%s\n' "${QUENIX_TEST_MACROS:-#define __GLIBCXX__ 20230528}" >"$out"
  exit 0
fi
echo "start $(date +%s%N)" >"$QUENIX_TEST_LOG/$$"
sleep 0.3
: >"$out"
echo "end $(date +%s%N)" >>"$QUENIX_TEST_LOG/$$"
EOF
chmod +x "$work/fake-cxx"

# run NAME JOBS MAKEFLAGS [env...]: runs the build script; its stdout and
# stderr go to $work/NAME.out and $work/NAME.err.
run() {
  local name=$1 jobs=$2 makeflags=$3
  shift 3
  rm -rf "$work/out" "$work/log"
  mkdir -p "$work/out" "$work/log"
  local status=0
  env -u CXX -u CXXFLAGS -u AR -u CXXSTDLIB -u HOST_CXX -u "CXX_$host" -u HOST_CXXFLAGS \
    -u HOST_CXXSTDLIB -u RUSTC_WRAPPER -u RUSTC_BOOTSTRAP -u CARGO_ENCODED_RUSTFLAGS \
    CARGO_MANIFEST_DIR="$work/crate" OUT_DIR="$work/out" TARGET="$host" HOST="$host" \
    CARGO_CFG_TARGET_ARCH="$arch" CARGO_CFG_TARGET_OS="$os" \
    NUM_JOBS="$jobs" CARGO_MAKEFLAGS="$makeflags" CXX="$work/fake-cxx" \
    QUENIX_TEST_LOG="$work/log" OPT_LEVEL=0 DEBUG=false "$@" \
    "$work/build-script" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  return $status
}

# The most compiles that ran at once, from the start and end times logged.
most_at_once() {
  cat "$work"/log/* | sort -k2,2n -k1,1r |
    awk '$1 == "start" { n++; if (n > m) m = n } $1 == "end" { n-- } END { print m + 0 }'
}

compiled() {
  find "$work/log" -type f | wc -l
}

# expect NAME MOST: the run compiled MOST unity groups, all of them at once.
expect() {
  local name=$1 most=$2 units=$2 got count
  got=$(most_at_once)
  count=$(compiled)
  [[ $count == "$units" ]] || die "$name: $count units compiled, expected $units"
  [[ $got == "$most" ]] || die "$name: $got compiles ran at once, expected $most"
  echo "ok: $name: $units units, at most $got at once"
}

# The fifo form: two tokens, then five, of which three are taken.
mkfifo "$work/fifo"
exec 3<>"$work/fifo"
for free in 2 5; do
  printf '%*s' "$free" '' | tr ' ' + >&3
  run fifo 8 "-j --jobserver-auth=fifo:$work/fifo"
  expect "jobserver fifo, $free tokens" "$(( free < 3 ? free + 1 : 4 ))"
  tokens=$(timeout 1 dd bs=1 count=8 iflag=nonblock <&3 2>/dev/null | wc -c || true)
  [[ $tokens == "$free" ]] || die "fifo: $tokens tokens back, expected $free"
done
echo "ok: every token given back"

# The pipe form (an unlinked fifo is a pipe to the script): one token, then
# none, where only the implicit slot is there and nothing may wait forever.
rm "$work/fifo"
printf '+' >&3
run pipe 8 "-j --jobserver-fds=3,3 --jobserver-auth=3,3"
expect "jobserver pipe, 1 token" 2
tokens=$(timeout 1 dd bs=1 count=8 iflag=nonblock <&3 2>/dev/null | wc -c || true)
[[ $tokens == 1 ]] || die "pipe: $tokens tokens back, expected 1"
timeout 60 bash -c "$(declare -f run); work=$work host=$host; run empty 8 '-j --jobserver-auth=3,3'" ||
  die "with no token to spare the build script did not finish"
expect "jobserver pipe, no token" 1
exec 3>&-

run fixed 3 "-j3"
expect "no jobserver, NUM_JOBS=3" 3
run semaphore 8 "-j --jobserver-auth=__rust_jobserver_semaphore_1"
expect "a jobserver it cannot use" 1

# Every command shown, then the directives.
grep -q '^running: .*fake-cxx .*-include core/src/[a-h]\.cc -c core/src/[a-h]\.cc -o /.*/unity/quenix_unity_2\.o$' "$work/fixed.out" ||
  die "the compile commands are not shown: $(cat "$work/fixed.out")"
grep -q '^running: ar crs libquenix_core.a' "$work/fixed.out" || die "the archive command is not shown"
first_rerun=$(grep -n 'cargo:rerun-if' "$work/fixed.out" | head -1 | cut -d: -f1)
last_running=$(grep -n '^running:' "$work/fixed.out" | tail -1 | cut -d: -f1)
((first_rerun > last_running)) || die "rerun lines come before the commands"
echo "ok: every command is printed, the rerun lines after them"

# No compiler: the reason comes first, and stdout is empty.
if run nocxx 4 "" CXX="$work/no-such-c++"; then die "built without a compiler"; fi
[[ ! -s $work/nocxx.out ]] || die "printed before failing: $(head -3 "$work/nocxx.out")"
first=$(grep -m1 . "$work/nocxx.err")
[[ $first == "error: quenix-derive: no working C++17 compiler for the core (from CXX)." ]] ||
  die "the failure does not start with its reason: $first"
echo "ok: with no C++ compiler the reason is the first line"

# first_error NAME: the first line the run wrote to stderr.
first_error() { grep -m1 . "$work/$1.err"; }

# The library to link follows -stdlib=; headers of another library stop the
# build before any compile, with the fix first.
libcxx='#define _LIBCPP_VERSION 14000'
run stdlib 2 "" CXXFLAGS="-O2 -stdlib=libc++" QUENIX_TEST_MACROS="$libcxx" ||
  die "-stdlib=libc++: $(cat "$work/stdlib.err")"
grep -qx 'cargo:rustc-link-lib=c++' "$work/stdlib.out" || die "-stdlib=libc++ does not link libc++"
run nostdlib 2 "" CXXSTDLIB= || die "CXXSTDLIB empty: $(cat "$work/nostdlib.err")"
if grep '^cargo:rustc-link-lib=' "$work/nostdlib.out" | grep -qv '=static=quenix_core$'; then
  die "CXXSTDLIB empty still links a C++ library"
fi
if run mismatch 2 "" QUENIX_TEST_MACROS="$libcxx"; then die "built with libc++'s headers, linking libstdc++"; fi
[[ $(compiled) == 0 ]] || die "mismatch: compiled before saying the library is wrong"
[[ $(first_error mismatch) == *"against libc++"*"linked with libstdc++"* ]] ||
  die "mismatch: the reason is not first: $(first_error mismatch)"
grep -q '^To fix: set CXXSTDLIB=c++,' "$work/mismatch.err" || die "mismatch: no fix naming CXXSTDLIB"
if run mismatch2 2 "" HOST_CXXSTDLIB=stdc++ CXXFLAGS=-stdlib=libc++ QUENIX_TEST_MACROS="$libcxx"; then
  die "built with libc++'s headers, HOST_CXXSTDLIB=stdc++"
fi
grep -q '^To fix: set HOST_CXXSTDLIB=c++,' "$work/mismatch2.err" ||
  die "mismatch: the fix does not name the variable set: $(cat "$work/mismatch2.err")"
echo "ok: -stdlib= picks the library linked; another library's headers are named first"

# A compiler for another target, in CXX or through CXXFLAGS.
if command -v clang++ >/dev/null 2>&1; then
  other=aarch64-linux-gnu
  [[ $arch == aarch64 ]] && other=x86_64-linux-gnu
  if run cross 2 "" CXX="clang++ --target=$other"; then die "built with a compiler for $other"; fi
  [[ $(first_error cross) == "error: quenix-derive: \`clang++ --target=$other\` (from CXX) builds for another target than the host, $host"* ]] ||
    die "cross: the reason is not first: $(first_error cross)"
  grep -q '^To fix: set HOST_CXX to a C++17 compiler for the host' "$work/cross.err" ||
    die "cross: the fix does not name HOST_CXX: $(cat "$work/cross.err")"
  if run crossflags 2 "" CXX=clang++ CXXFLAGS="--target=$other"; then die "built for $other"; fi
  [[ $(compiled) == 0 ]] || die "crossflags: compiled before saying the target is wrong"
  grep -q '^To fix: set HOST_CXXFLAGS to the host' "$work/crossflags.err" ||
    die "crossflags: the fix does not name HOST_CXXFLAGS: $(cat "$work/crossflags.err")"
  # The host's own compiler passes the same probe.
  run hostclang 2 "" CXX=clang++ CXXFLAGS=-O1 || die "clang++ for the host: $(cat "$work/hostclang.err")"
  echo "ok: a compiler for another target is named first, with HOST_CXX or HOST_CXXFLAGS"
else
  echo "skipped: a compiler for another target: clang++ not found (apt-get install clang)"
fi

# A compiler cache in RUSTC_WRAPPER, by its file name; stand-ins that run
# what follows them.
mkdir -p "$work/bin"
for cache in sccache ccache; do
  printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/$cache"
  chmod +x "$work/bin/$cache"
done
run wrapper 2 "" RUSTC_WRAPPER="$work/bin/sccache" || die "RUSTC_WRAPPER: $(cat "$work/wrapper.err")"
[[ $(grep -c "^running: $work/bin/sccache $work/fake-cxx .* -c " "$work/wrapper.out") == 2 ]] ||
  die "RUSTC_WRAPPER: the compiles do not go through sccache: $(cat "$work/wrapper.out")"
grep -q "^compiling the core through $work/bin/sccache, the compiler cache that RUSTC_WRAPPER names$" \
  "$work/wrapper.out" || die "RUSTC_WRAPPER: the wrapper chosen is not said"
run ownwrapper 2 "" RUSTC_WRAPPER="$work/bin/sccache" CXX="$work/bin/ccache $work/fake-cxx" ||
  die "CXX with a wrapper: $(cat "$work/ownwrapper.err")"
if grep -q "sccache" "$work/ownwrapper.out"; then die "CXX names ccache, yet sccache is used"; fi
[[ $(grep -c "^running: $work/bin/ccache $work/fake-cxx .* -c " "$work/ownwrapper.out") == 2 ]] ||
  die "CXX with a wrapper: its wrapper is not used: $(cat "$work/ownwrapper.out")"
echo "ok: a compiler cache in RUSTC_WRAPPER runs the compiles, unless CXX names a wrapper"

# What rustc says, through a stand-in that logs each call: the probe runs on
# nightly with cargo's flags for this crate, and not on stable.
cat >"$work/fake-rustc" <<'EOF'
#!/usr/bin/env bash
printf '%s\n' "$*" >>"$QUENIX_TEST_RUSTC_LOG"
if [[ $1 == -vV ]]; then printf 'rustc x\nrelease: %s\n' "$QUENIX_TEST_RELEASE"; fi
EOF
chmod +x "$work/fake-rustc"
for release in 1.97.0-nightly 1.95.0; do
  rm -f "$work/rustc.log"
  run "rustc-$release" 2 "" RUSTC="$work/fake-rustc" QUENIX_TEST_RUSTC_LOG="$work/rustc.log" \
    QUENIX_TEST_RELEASE="$release" CARGO_ENCODED_RUSTFLAGS=$'-Zallow-features=x\x1f--cfg\x1fy' ||
    die "rustc $release: $(cat "$work/rustc-$release.err")"
  grep -qx "cargo:release=$release" "$work/rustc-$release.out" || die "rustc $release: no release line"
  probes=$(grep -c -- '--crate-name=quenix_probe_provide .*-Zallow-features=x --cfg y /' "$work/rustc.log" || true)
  if [[ $release == *nightly ]]; then
    [[ $probes == 1 ]] || die "nightly: the probe ran $probes times: $(cat "$work/rustc.log")"
    grep -qx 'cargo:provide=1' "$work/rustc-$release.out" || die "nightly: provide is not 1"
  else
    [[ $probes == 0 && $(wc -l <"$work/rustc.log") == 1 ]] || die "stable: rustc was asked more than -vV"
    grep -qx 'cargo:provide=0' "$work/rustc-$release.out" || die "stable: provide is not 0"
  fi
done
echo "ok: rustc's release and the provide probe's answer are passed on; the probe runs on nightly only"
