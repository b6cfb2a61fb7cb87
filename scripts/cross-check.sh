#!/usr/bin/env bash
# Builds the C++ core for Windows with quenix-derive's own build script, as
# cargo would run it for a Windows host, with the Windows compilers this
# machine can have, so that a flag, a header or a construct they refuse
# shows up here:
#   - windows-gnu: MinGW-w64's g++ and ar (apt-get install
#     g++-mingw-w64-x86-64): the whole core compiled and archived, and the
#     archive checked for the C entry points;
#   - MSVC: clang-cl and llvm-lib with the flags the plan gives the MSVC
#     dialect. MSVC's own headers cannot be had here, so clang-cl reads
#     MinGW's C and C++ headers (told it is GCC-compatible so that they
#     parse); the whole core is compiled and archived, and the archive
#     checked for the C entry points.
# A compiler that is missing is named, and its part skipped.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quenix-cross.XXXXXX")
trap 'rm -rf "$work"' EXIT

die() {
  printf 'cross-check: %s\n' "$*" >&2
  exit 1
}
skip() { printf 'skipped: %s\n' "$*"; }

rustc --edition=2021 --crate-type bin --crate-name build_script_build \
  -o "$work/build-script" "$root/quenix-derive/build.rs"

# build TARGET NAME [env...]: runs the build script for a TARGET host into
# $work/NAME (out/, stdout, stderr).
build() {
  local target=$1 name=$2
  shift 2
  mkdir -p "$work/$name/out"
  env -u CXX -u CXXFLAGS -u AR -u CXXSTDLIB -u HOST_CXX -u HOST_CXXFLAGS -u HOST_AR \
    CARGO_MANIFEST_DIR="$root/quenix-derive" OUT_DIR="$work/$name/out" \
    TARGET="$target" HOST="$target" NUM_JOBS=2 OPT_LEVEL=0 DEBUG=false \
    CARGO_CFG_TARGET_FEATURE=fxsr,sse,sse2 CARGO_CFG_TARGET_ARCH=x86_64 CARGO_CFG_TARGET_OS=windows "$@" \
    "$work/build-script" >"$work/$name/stdout" 2>"$work/$name/stderr" || {
    cat "$work/$name/stderr" >&2
    die "$name: the build script failed"
  }
}

mingw_cxx=x86_64-w64-mingw32-g++
mingw_ar=x86_64-w64-mingw32-ar
if command -v "$mingw_cxx" >/dev/null 2>&1 && command -v "$mingw_ar" >/dev/null 2>&1; then
  build x86_64-pc-windows-gnu mingw CXX="$mingw_cxx" AR="$mingw_ar"
  out=$work/mingw
  grep -q '^cargo:rustc-link-lib=stdc++$' "$out/stdout" || die "windows-gnu: libstdc++ is not linked"
  if grep -q -- '-fPIC\|-fvisibility' "$out/stdout"; then die "windows-gnu: ELF-only flags given"; fi
  if grep -q '^cargo:warning=' "$out/stdout"; then
    grep '^cargo:warning=' "$out/stdout" >&2
    die "windows-gnu: the compiler warned"
  fi
  # Read whole before grep -q looks: under pipefail, a grep that stops at
  # its first match would fail the pipeline when the writer gets SIGPIPE.
  formats=$(objdump -f "$out/out/libquenix_core.a")
  grep -q 'file format pe-x86-64' <<<"$formats" ||
    die "windows-gnu: the archive does not hold PE objects"
  symbols=$(x86_64-w64-mingw32-nm "$out/out/libquenix_core.a")
  grep -q ' T quenix_v2_derive_error$' <<<"$symbols" ||
    die "windows-gnu: quenix_v2_derive_error is not in the archive"
  echo "ok: windows-gnu: the core compiled with $mingw_cxx and archived with $mingw_ar"
else
  skip "windows-gnu: $mingw_cxx not found (apt-get install g++-mingw-w64-x86-64)"
fi

clang_cl=
for candidate in clang-cl clang-cl-14; do
  if command -v "$candidate" >/dev/null 2>&1; then clang_cl=$candidate; break; fi
done
llvm_lib=
for candidate in llvm-lib llvm-lib-14; do
  if command -v "$candidate" >/dev/null 2>&1; then llvm_lib=$candidate; break; fi
done
llvm_nm=
for candidate in llvm-nm llvm-nm-14; do
  if command -v "$candidate" >/dev/null 2>&1; then llvm_nm=$candidate; break; fi
done
mingw_include=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-win32/include/c++ 2>/dev/null | head -1 || true)
if [[ -z $clang_cl || -z $llvm_lib || -z $llvm_nm ]]; then
  skip "MSVC dialect: clang-cl, llvm-lib or llvm-nm not found (apt-get install clang-14 lld-14 llvm-14)"
elif [[ -z $mingw_include || ! -d /usr/x86_64-w64-mingw32/include ]]; then
  skip "MSVC dialect: no C++ headers for a Windows target (apt-get install g++-mingw-w64-x86-64)"
else
  # clang-cl for the MSVC target over MinGW's headers.
  cat >"$work/clang-cl" <<EOF
#!/usr/bin/env bash
exec $clang_cl --target=x86_64-pc-windows-msvc -Xclang -fgnuc-version=12.0 /D__STRICT_ANSI__ \\
  /imsvc $mingw_include /imsvc $mingw_include/x86_64-w64-mingw32 \\
  /imsvc /usr/x86_64-w64-mingw32/include "\$@"
EOF
  chmod +x "$work/clang-cl"
  build x86_64-pc-windows-msvc msvc CXX="$work/clang-cl" AR="$llvm_lib"
  out=$work/msvc
  for flag in /std:c++17 /EHsc /utf-8 /MD /O1; do
    grep -q "^running: .*clang-cl .* $flag .*/FIcore/src/[^ ]*\.cc .*/c core/src/[^ ]*\.cc /Fo[^ ]*/quenix_unity_0\.obj$" "$out/stdout" ||
      die "MSVC dialect: $flag is not in the compile command"
  done
  if grep '^cargo:rustc-link-lib=' "$out/stdout" | grep -qv '=static=quenix_core$'; then
    die "MSVC dialect: a C++ runtime is linked by name"
  fi
  if grep -q '^cargo:warning=' "$out/stdout"; then
    grep '^cargo:warning=' "$out/stdout" >&2
    die "MSVC dialect: clang-cl warned"
  fi
  [[ -f $out/out/quenix_core.lib ]] || die "MSVC dialect: no quenix_core.lib"
  symbols=$("$llvm_nm" "$out/out/quenix_core.lib")
  grep -q ' T quenix_v2_derive_error$' <<<"$symbols" ||
    die "MSVC dialect: quenix_v2_derive_error is not in the archive"
  echo "ok: MSVC dialect: the core compiled by $clang_cl with the plan's flags, archived by $llvm_lib"
fi
