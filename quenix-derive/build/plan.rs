//! The build script's decisions, free of I/O: which variables configure the
//! compiler, which compiler, flags, archiver and C++ runtime a target gets,
//! how many compiles may run at once, and how the sources are grouped into
//! unity groups. `build.rs` feeds them the real environment;
//! `tests/build_script.rs` includes this file too and feeds them tables.
//!
//! The build script is compiled unoptimised before any C++ starts, in every
//! cold build of every user, so this file keeps to plain loops over slices:
//! no closures handed to iterator adapters, no sorting or set types from std
//! (each would be instantiated and compiled here for its element type).

/// An environment: the value of a variable, `None` when it is not set.
pub type Env<'a> = &'a dyn Fn(&str) -> Option<String>;

/// The core's optimisation when cargo asks for none (its default for build
/// scripts and proc macros, in dev and release): the derive runs in every
/// build of every crate that uses it. With g++ 12, the whole core as one
/// unit compiles in 0.53 CPU-s at -O0, 0.75 at -Og and 1.06 at -O1 (`g++
/// -std=c++17 -fPIC -O… -I core/include -c` of a file that includes every
/// source, median of 3), and the core bench's derive of a small struct
/// through the C ABI takes 10.2, 3.0 and 2.5 µs (`quenix_core_bench
/// --benchmark_filter=DeriveThroughAbi --benchmark_repetitions=5`, built
/// as the README shows with `-DCMAKE_CXX_FLAGS=-O…`, the medians): most of
/// -O1's speed for less than half of what it adds to the compile. Clang
/// takes -Og as -O1.
pub const DEFAULT_OPT: &str = "-Og";

/// The same for the MSVC dialect, which has nothing between /Od and its two
/// optimising modes: /O1 (small code) compiles about as fast as /O2.
pub const DEFAULT_OPT_MSVC: &str = "/O1";

/// How a compiler is spoken to.
#[derive(Clone, Copy, PartialEq, Eq)]
#[cfg_attr(test, derive(Debug))]
pub enum Dialect {
    /// g++ and clang++, MinGW's g++ on windows-gnu included.
    Gnu,
    /// `cl.exe` and `clang-cl`.
    Msvc,
}

/// What building the core takes on one target.
#[derive(Clone, Copy)]
#[cfg_attr(test, derive(Debug, PartialEq, Eq))]
pub struct Platform {
    pub dialect: Dialect,
    /// The compilers tried, in order, when no variable names one.
    pub compilers: &'static [&'static str],
    /// The archivers tried, in order, when no variable names one.
    pub archivers: &'static [&'static str],
    /// The C++ runtime to link; `None` where the objects name their own
    /// (MSVC's compiler records the CRT and its C++ library in each object).
    pub cxx_stdlib: Option<&'static str>,
    /// The CRT is linked statically (`crt-static` among the target features):
    /// `/MT` rather than `/MD` with MSVC, `c++_static` on Android.
    pub crt_static: bool,
    /// What `rustc -l static=quenix_core` looks for.
    pub archive: &'static str,
    pub object_extension: &'static str,
    /// Position-independent code and ELF/Mach-O symbol visibility mean
    /// something here (not on Windows, where a DLL exports only what it
    /// lists).
    pub elf_like: bool,
}

const GNU_COMPILERS: &[&str] = &["c++", "g++", "clang++"];
/// Where the system compiler is clang: Apple, the BSDs that ship it, Android.
const CLANG_COMPILERS: &[&str] = &["c++", "clang++", "g++"];
const MSVC_COMPILERS: &[&str] = &["cl", "clang-cl"];
const GNU_ARCHIVERS: &[&str] = &["ar", "gcc-ar", "llvm-ar"];
const MSVC_ARCHIVERS: &[&str] = &["lib", "llvm-lib"];

/// The platform for a target triple and cargo's `CARGO_CFG_TARGET_FEATURE`
/// (a comma-separated list).
pub fn platform(target: &str, target_features: &str) -> Platform {
    let crt_static = has(&cat(&[",", target_features, ","]), ",crt-static,");
    let gnu = Platform {
        dialect: Dialect::Gnu,
        compilers: GNU_COMPILERS,
        archivers: GNU_ARCHIVERS,
        cxx_stdlib: Some("stdc++"),
        crt_static,
        archive: "libquenix_core.a",
        object_extension: "o",
        elf_like: true,
    };
    if target.ends_with("-msvc") {
        Platform {
            dialect: Dialect::Msvc,
            compilers: MSVC_COMPILERS,
            archivers: MSVC_ARCHIVERS,
            cxx_stdlib: None,
            archive: "quenix_core.lib",
            object_extension: "obj",
            elf_like: false,
            ..gnu
        }
    } else if has(target, "-windows-") {
        // windows-gnu and gnullvm: MinGW, its libstdc++ as a DLL beside g++.
        Platform {
            elf_like: false,
            ..gnu
        }
    } else if has(target, "-apple-") || target.ends_with("-freebsd") || target.ends_with("-openbsd")
    {
        Platform {
            compilers: CLANG_COMPILERS,
            cxx_stdlib: Some("c++"),
            ..gnu
        }
    } else if has(target, "-android") {
        // The NDK's (and Termux's) libc++, by the names the NDK gives it.
        let lib = if crt_static {
            "c++_static"
        } else {
            "c++_shared"
        };
        Platform {
            compilers: CLANG_COMPILERS,
            cxx_stdlib: Some(lib),
            ..gnu
        }
    } else {
        // Linux, NetBSD, DragonFly, illumos...: GCC's libstdc++.
        gnu
    }
}

/// The names that configure the tool variable `var` (`CXX`, `CXXFLAGS`,
/// `AR`, `CXXSTDLIB`) when building for `target` on `host`, in the order in
/// which the ecosystem's C/C++ build helper reads them: `CXX_<target>`, the
/// same with underscores, `HOST_CXX` (`TARGET_CXX` when cross-compiling),
/// then `CXX`. A proc macro is built for the host, so `HOST_CXX` and
/// `CXX_<host>` keep a cross build's `CXX` (the target's compiler) away from it.
pub fn var_names(var: &str, target: &str, host: &str) -> Vec<String> {
    let kind = if target == host { "HOST" } else { "TARGET" };
    let underscored = underscored(target);
    let names = [
        cat(&[var, "_", target]),
        cat(&[var, "_", &underscored]),
        cat(&[kind, "_", var]),
    ];
    // Copied by reference into a plain Vec: `vec![…]`, `Vec::from` or a
    // by-value loop would each compile one more std instantiation here.
    let mut all = Vec::new();
    for name in &names {
        all.push(name.clone());
    }
    all.push(cat(&[var]));
    all
}

/// A tool variable's setting: the name that gave it and its value.
#[cfg_attr(test, derive(Debug, PartialEq, Eq))]
pub struct Setting {
    pub name: String,
    pub value: String,
}

/// The first of [`var_names`] that is set. Set to the empty string counts:
/// `CXXFLAGS_<host>=` gives the host no flags whatever `CXXFLAGS` says.
pub fn lookup(env: Env, var: &str, target: &str, host: &str) -> Option<Setting> {
    let names = var_names(var, target, host);
    for name in &names {
        if let Some(value) = env(name) {
            return Some(Setting {
                name: name.clone(),
                value,
            });
        }
    }
    None
}

/// A program with the arguments written before ours: `ccache g++` runs
/// `ccache` with `g++` first.
#[cfg_attr(test, derive(Debug, PartialEq, Eq))]
pub struct Tool {
    pub program: String,
    pub args: Vec<String>,
}

impl Tool {
    pub fn display(&self) -> String {
        let mut text = self.program.clone();
        for arg in &self.args {
            text.push(' ');
            text.push_str(arg);
        }
        text
    }
}

/// The words of a setting, split on ASCII whitespace.
pub fn words(value: &str) -> Vec<String> {
    let mut words = Vec::new();
    let mut word = String::new();
    for ch in value.chars() {
        if ch.is_ascii_whitespace() {
            if !word.is_empty() {
                words.push(std::mem::take(&mut word));
            }
        } else {
            word.push(ch);
        }
    }
    if !word.is_empty() {
        words.push(word);
    }
    words
}

// Small string helpers, written out: std's pattern searchers would be
// instantiated and compiled unoptimised here for the few short texts this
// script looks at.

/// Whether `needle` occurs in `hay`.
pub fn has(hay: &str, needle: &str) -> bool {
    let (hay, needle) = (hay.as_bytes(), needle.as_bytes());
    let mut at = 0;
    while at + needle.len() <= hay.len() {
        if &hay[at..at + needle.len()] == needle {
            return true;
        }
        at += 1;
    }
    false
}

/// `text` without the ASCII whitespace around it.
pub fn trim(text: &str) -> &str {
    let bytes = text.as_bytes();
    let mut start = 0;
    let mut end = bytes.len();
    while start < end && bytes[start].is_ascii_whitespace() {
        start += 1;
    }
    while end > start && bytes[end - 1].is_ascii_whitespace() {
        end -= 1;
    }
    &text[start..end]
}

/// `text` with `-` written `_`.
fn underscored(text: &str) -> String {
    let mut out = String::new();
    for ch in text.chars() {
        out.push(if ch == '-' { '_' } else { ch });
    }
    out
}

/// The text before the first `sep` and the text after it.
fn split_at_byte(text: &str, sep: u8) -> Option<(&str, &str)> {
    let bytes = text.as_bytes();
    let mut at = 0;
    while at < bytes.len() {
        if bytes[at] == sep {
            return Some((&text[..at], &text[at + 1..]));
        }
        at += 1;
    }
    None
}

/// A decimal number of at most nine digits (enough for job counts and
/// descriptor numbers, and no overflow to check).
fn number(text: &str) -> Option<u32> {
    let text = text.as_bytes();
    if text.is_empty() || text.len() > 9 {
        return None;
    }
    let mut value = 0u32;
    for &digit in text {
        if !digit.is_ascii_digit() {
            return None;
        }
        value = value * 10 + u32::from(digit - b'0');
    }
    Some(value)
}

/// The lines of `text` (without their `\n`, and a `\r` before it).
pub fn lines(text: &str) -> Vec<&str> {
    let mut lines = Vec::new();
    let mut start = 0;
    let bytes = text.as_bytes();
    for at in 0..=bytes.len() {
        if at == bytes.len() || bytes[at] == b'\n' {
            let mut end = at;
            if end > start && bytes[end - 1] == b'\r' {
                end -= 1;
            }
            if at < bytes.len() || end > start {
                lines.push(&text[start..end]);
            }
            start = at + 1;
        }
    }
    lines
}

/// The tools to try, in order: the one a variable names (split on
/// whitespace, as `CXX="ccache g++"` is meant), or the defaults when none
/// does or it is empty.
pub fn candidates(setting: Option<&Setting>, defaults: &[&str]) -> Vec<Tool> {
    let mut named = match setting {
        Some(s) => words(&s.value),
        None => Vec::new(),
    };
    let mut tools = Vec::new();
    if !named.is_empty() {
        let program = named.remove(0);
        tools.push(Tool {
            program,
            args: named,
        });
        return tools;
    }
    for program in defaults {
        tools.push(Tool {
            program: cat(&[program]),
            args: Vec::new(),
        });
    }
    tools
}

/// Programs that a `CXX` setting may name before the compiler (`ccache
/// g++`), by file stem, as the C/C++ build helpers know them.
const WRAPPERS: &[&str] = &[
    "ccache",
    "distcc",
    "sccache",
    "icecc",
    "cachepot",
    "buildcache",
];

/// The compiler caches among them that also cache rustc's compiles, and so
/// may be named by `RUSTC_WRAPPER`.
const CACHES: &[&str] = &["sccache", "ccache", "cachepot", "buildcache"];

/// A path's file name without its extension (`C:\bin\sccache.exe`:
/// `sccache`).
pub fn file_stem(path: &str) -> &str {
    let bytes = path.as_bytes();
    let mut start = 0;
    let mut dot = None;
    for (at, &byte) in bytes.iter().enumerate() {
        if byte == b'/' || byte == b'\\' {
            start = at + 1;
            dot = None;
        } else if byte == b'.' && at > start {
            dot = Some(at);
        }
    }
    match dot {
        Some(dot) => &path[start..dot],
        None => &path[start..],
    }
}

/// The compiler cache to run the C++ compiler through, as the C/C++ build
/// helpers choose it: `RUSTC_WRAPPER` when it names a known cache and `CXX`
/// (the setting) names no wrapper of its own.
pub fn cache_wrapper(rustc_wrapper: Option<&str>, cxx: Option<&Setting>) -> Option<String> {
    let wrapper = trim(rustc_wrapper?);
    if !CACHES.contains(&file_stem(wrapper)) {
        return None;
    }
    if let Some(cxx) = cxx {
        let words = words(&cxx.value);
        if words.len() > 1 && WRAPPERS.contains(&file_stem(&words[0])) {
            return None;
        }
    }
    Some(cat(&[wrapper]))
}

/// `tool` run through `wrapper`.
pub fn wrapped(tool: &Tool, wrapper: &str) -> Tool {
    let mut args = Vec::new();
    args.push(tool.program.clone());
    for arg in &tool.args {
        args.push(arg.clone());
    }
    Tool {
        program: cat(&[wrapper]),
        args,
    }
}

/// The optimisation flag for cargo's `OPT_LEVEL`. A profile that raises it
/// (`[profile.dev.build-override] opt-level = 3`, or `"s"`) gets the matching
/// flag, `"z"` too gets -Os (GCC before 12 has no -Oz); `0` and no value get
/// [`DEFAULT_OPT`], since cargo's 0 is only its default for proc macros, not
/// a wish for a slow macro. (`CXXFLAGS=-O0` still gets one: the user's
/// flags come after this one.) MSVC: /O2 for speed, /O1 for size.
pub fn opt_flag(dialect: Dialect, opt_level: Option<&str>) -> &'static str {
    match (dialect, opt_level) {
        (Dialect::Gnu, Some("1")) => "-O1",
        (Dialect::Gnu, Some("2")) => "-O2",
        (Dialect::Gnu, Some("3")) => "-O3",
        (Dialect::Gnu, Some("s" | "z")) => "-Os",
        (Dialect::Gnu, _) => DEFAULT_OPT,
        (Dialect::Msvc, Some("2" | "3")) => "/O2",
        (Dialect::Msvc, Some("1" | "s" | "z")) => "/O1",
        (Dialect::Msvc, _) => DEFAULT_OPT_MSVC,
    }
}

/// A user flag that was dropped, and why it cannot work in the macro.
#[cfg_attr(test, derive(Debug, PartialEq, Eq))]
pub struct Dropped {
    pub flag: String,
    pub why: &'static str,
}

const WHY_LTO: &str = "LTO objects hold compiler bytecode that rustc's linker does not read, \
                       so the macro would lose its entry points";
const WHY_SANITIZER: &str = "sanitized code needs the sanitizer's runtime, which rustc, the \
                             process that loads the macro, does not have";
const WHY_PROFILE: &str =
    "instrumented code needs a profiling runtime that the macro is not linked with";
const WHY_PIC: &str =
    "the macro is a shared library, so its code must stay position-independent (-fPIC)";

/// Why a flag cannot work in a proc macro, if it cannot: rustc's linker
/// links the macro into a shared library that rustc itself loads, with
/// nothing but the C++ standard library beside it.
pub fn unusable(flag: &str) -> Option<&'static str> {
    let name = match split_at_byte(flag, b'=') {
        Some((name, _)) => name,
        None => flag,
    };
    match name {
        "-flto" | "/GL" | "-GL" => Some(WHY_LTO),
        "-fsanitize" | "/fsanitize" | "-fsanitize-coverage" => Some(WHY_SANITIZER),
        "--coverage" | "-fprofile-arcs" | "-fprofile-generate" | "-fprofile-instr-generate" => {
            Some(WHY_PROFILE)
        }
        "-fpie" | "-fPIE" | "-fno-pie" | "-fno-PIE" | "-fno-pic" | "-fno-PIC" => Some(WHY_PIC),
        _ => None,
    }
}

/// The user's flags without those that cannot work in a proc macro, and
/// what was dropped. Dropping rather than undoing works for every compiler
/// (no later flag undoes GCC's `--coverage`), and rather than stopping the
/// build: distributions set `-flto=auto` for everything, and in a native
/// build the host's and the target's variables are the same ones, so a
/// user could not keep such flags for their own C++ code.
pub fn drop_unusable(user: &[String]) -> (Vec<String>, Vec<Dropped>) {
    let mut kept = Vec::new();
    let mut dropped = Vec::new();
    for flag in user {
        match unusable(flag) {
            Some(why) => dropped.push(Dropped {
                flag: flag.clone(),
                why,
            }),
            None => kept.push(flag.clone()),
        }
    }
    (kept, dropped)
}

/// Where the core's sources and headers are, relative to the crate's root,
/// where every compiler runs (as the build script does). Relative names
/// keep every path of the checkout and of the target directory out of the
/// commands and out of what the compiler reads, so a compiler cache gives
/// two checkouts of one version, at any paths, the same objects.
pub const SRC_DIR: &str = "core/src";
pub const INCLUDE_DIR: &str = "core/include";

/// Every flag of a core compile, in order: ours, then the user's (usable)
/// flags, which therefore win. `debug` is cargo's `DEBUG`; `user` is the
/// `CXXFLAGS` setting split on whitespace.
pub fn compile_flags(
    platform: &Platform,
    opt_level: Option<&str>,
    debug: Option<&str>,
    user: &[String],
) -> (Vec<String>, Vec<Dropped>) {
    let debug = debug == Some("true");
    let opt = opt_flag(platform.dialect, opt_level);
    let mut flags: Vec<String> = Vec::new();
    match platform.dialect {
        Dialect::Gnu => {
            flags.push("-std=c++17".into());
            if platform.elf_like {
                flags.push("-fPIC".into());
            }
            flags.push(opt.into());
            if debug {
                flags.push("-g".into());
            }
            if platform.elf_like {
                // Only the two C entry points, marked in lib.h, stay visible.
                flags.push("-fvisibility=hidden".into());
                flags.push("-fvisibility-inlines-hidden".into());
            }
            flags.push("-I".into());
            flags.push(INCLUDE_DIR.into());
        }
        Dialect::Msvc => {
            flags.push("/nologo".into());
            flags.push("/std:c++17".into());
            // C++ exceptions (the core catches its own at the C boundary),
            // standard conformance, and sources read as UTF-8.
            flags.push("/EHsc".into());
            flags.push("/permissive-".into());
            flags.push("/utf-8".into());
            // The CRT that rustc links: the DLL one unless crt-static.
            flags.push(if platform.crt_static { "/MT" } else { "/MD" }.into());
            flags.push(opt.into());
            if debug {
                flags.push("/Z7".into());
            }
            // `/FI` looks for its file beside the source first, then along
            // `/I`: the crate's root, so that `core/src/attr.cc` is found
            // there and never as `core/src/syntax/attr.cc`.
            flags.push("/I".into());
            flags.push(".".into());
            flags.push("/I".into());
            flags.push(INCLUDE_DIR.into());
        }
    }
    let (mut kept, dropped) = drop_unusable(user);
    flags.append(&mut kept);
    (flags, dropped)
}

/// The arguments (after the flags) that compile a unity group, the sources
/// named relative to the crate's root, into `object`: every source but the
/// last is included before it (`-include`, `/FI`), which makes one unit of
/// them as a generated file of `#include`s would, with no file to write.
pub fn compile_args(dialect: Dialect, members: &[String], object: &str) -> Vec<String> {
    let mut args = Vec::new();
    let Some((last, first)) = members.split_last() else {
        return args;
    };
    for member in first {
        match dialect {
            Dialect::Gnu => {
                args.push("-include".to_string());
                args.push(member.clone());
            }
            Dialect::Msvc => args.push(cat(&["/FI", member])),
        }
    }
    match dialect {
        Dialect::Gnu => {
            args.push("-c".into());
            args.push(last.clone());
            args.push("-o".into());
            args.push(object.into());
        }
        Dialect::Msvc => {
            args.push("/c".into());
            args.push(last.clone());
            args.push(cat(&["/Fo", object]));
        }
    }
    args
}

/// What says that a compiler builds for an architecture (cargo's
/// `target_arch`): GCC's and clang's predefined macros, then MSVC's. An
/// architecture not listed is not checked.
const ARCH_MACROS: &[(&str, &str)] = &[
    ("x86_64", "defined(__x86_64__) || defined(_M_X64)"),
    ("x86", "defined(__i386__) || defined(_M_IX86)"),
    ("aarch64", "defined(__aarch64__) || defined(_M_ARM64)"),
    ("arm", "defined(__arm__) || defined(_M_ARM)"),
    ("riscv64", "defined(__riscv) && __riscv_xlen == 64"),
    ("powerpc64", "defined(__powerpc64__)"),
    ("s390x", "defined(__s390x__)"),
];

/// The same for an operating system (cargo's `target_os`).
const OS_MACROS: &[(&str, &str)] = &[
    ("linux", "defined(__linux__)"),
    ("android", "defined(__ANDROID__)"),
    ("windows", "defined(_WIN32)"),
    ("macos", "defined(__APPLE__)"),
    ("ios", "defined(__APPLE__)"),
    ("freebsd", "defined(__FreeBSD__)"),
    ("netbsd", "defined(__NetBSD__)"),
    ("openbsd", "defined(__OpenBSD__)"),
];

/// What the probe's error says when the compiler builds for another target:
/// the build script looks for it in the compiler's output.
pub const OTHER_TARGET: &str = "this compiler builds for another target than";

fn macros_of(table: &[(&str, &'static str)], key: &str) -> Option<&'static str> {
    for &(name, macros) in table {
        if name == key {
            return Some(macros);
        }
    }
    None
}

/// A source that only the preprocessor reads, far cheaper than a compile:
/// where cargo's `arch` and `os` for the host are known, a
/// compiler for the host (the macro runs inside rustc, whatever the build's
/// target); C++17 mode; a C++17 header. Then `<cstddef>`, whose macros tell
/// which standard library the headers are. MSVC reports its
/// language level in `_MSVC_LANG` (`__cplusplus` only with /Zc:__cplusplus).
pub fn probe_source(arch: &str, os: &str) -> String {
    // The target first: a compiler for another one may lack C++ headers.
    let mut text = String::from("#if 0\n");
    if let (Some(arch_macros), Some(os_macros)) =
        (macros_of(ARCH_MACROS, arch), macros_of(OS_MACROS, os))
    {
        text.push_str(&cat(&[
            "#elif !(",
            arch_macros,
            ") || !(",
            os_macros,
            ")\n#error \"",
            OTHER_TARGET,
            " ",
            arch,
            " ",
            os,
            "\"\n",
        ]));
    }
    text.push_str(
        "#elif (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L\n\
         #error \"this compiler does not accept C++17\"\n\
         #elif !__has_include(<string_view>)\n\
         #error \"the C++17 standard library headers are missing\"\n\
         #else\n\
         #include <cstddef>\n\
         #endif\n",
    );
    text
}

/// The arguments (after any flags) that make a GNU-style compiler write the
/// macros it defines for `probe` to `output`.
pub fn macro_args(probe: &str, output: &str) -> Vec<String> {
    owned(&["-dM", "-E", probe, "-o", output])
}

/// The arguments that check the [`probe_source`] written to `probe`: GNU
/// compilers write its macros to `output`, MSVC's only reads it.
pub fn probe_args(dialect: Dialect, probe: &str, output: &str) -> Vec<String> {
    match dialect {
        Dialect::Gnu => {
            let mut args = owned(&["-std=c++17"]);
            args.append(&mut macro_args(probe, output));
            args
        }
        Dialect::Msvc => owned(&["/nologo", "/std:c++17", "/Zs", probe]),
    }
}

/// The C++ standard libraries whose objects and names are told apart here.
#[derive(Clone, Copy, PartialEq, Eq)]
#[cfg_attr(test, derive(Debug))]
pub enum CxxLib {
    /// LLVM's libc++ (`-l c++`; the NDK's `c++_shared` and `c++_static`).
    LibCxx,
    /// GCC's libstdc++ (`-l stdc++`).
    LibStdCxx,
}

impl CxxLib {
    pub fn name(self) -> &'static str {
        match self {
            CxxLib::LibCxx => "libc++",
            CxxLib::LibStdCxx => "libstdc++",
        }
    }
}

/// Which library's headers the compiler read, from its `-dM -E` output of
/// the probe: each defines its own version macro.
pub fn headers_library(macros: &str) -> Option<CxxLib> {
    if has(macros, "#define _LIBCPP_VERSION ") {
        Some(CxxLib::LibCxx)
    } else if has(macros, "#define __GLIBCXX__ ") {
        Some(CxxLib::LibStdCxx)
    } else {
        None
    }
}

/// Which library a `-l` name links, where it is one of the two.
pub fn linked_library(name: &str) -> Option<CxxLib> {
    match name {
        "c++" | "c++_shared" | "c++_static" => Some(CxxLib::LibCxx),
        "stdc++" => Some(CxxLib::LibStdCxx),
        _ => None,
    }
}

/// The `-l` name of `lib` on this platform: its own name for libc++ where
/// it has one (Android's), else `c++` or `stdc++`.
pub fn library_name(platform: &Platform, lib: CxxLib) -> &'static str {
    match platform.cxx_stdlib {
        Some(name) if linked_library(name) == Some(lib) => name,
        _ if lib == CxxLib::LibCxx => "c++",
        _ => "stdc++",
    }
}

/// The value of the last `-stdlib=` (or `--stdlib=`) among `words`.
pub fn stdlib_flag(words: &[String]) -> Option<&str> {
    let mut found = None;
    for word in words {
        if let Some(value) = word.strip_prefix("-stdlib=") {
            found = Some(value);
        } else if let Some(value) = word.strip_prefix("--stdlib=") {
            found = Some(value);
        }
    }
    found
}

/// The C++ runtime to link (`-l` name; `None`: none): `CXXSTDLIB` (or a
/// more specific variable) when set, empty for none; else the library a
/// `-stdlib=` flag of the compile picks, as clang links it; else the
/// platform's. Where the objects name their own runtime (MSVC), a flag
/// changes nothing.
pub fn link_stdlib(
    platform: &Platform,
    setting: Option<&Setting>,
    stdlib_flag: Option<&str>,
) -> Option<String> {
    if let Some(s) = setting {
        let value = trim(&s.value);
        return if value.is_empty() {
            None
        } else {
            Some(value.to_string())
        };
    }
    let default = platform.cxx_stdlib?;
    let lib = match stdlib_flag {
        Some("libc++") => library_name(platform, CxxLib::LibCxx),
        Some("libstdc++") => library_name(platform, CxxLib::LibStdCxx),
        _ => default,
    };
    Some(lib.to_string())
}

/// The arguments that make a fresh archive of `objects`.
pub fn archive_args(dialect: Dialect, archive: &str, objects: &[String]) -> Vec<String> {
    let mut args = match dialect {
        Dialect::Gnu => owned(&["crs", archive]),
        Dialect::Msvc => owned(&["/nologo", &cat(&["/OUT:", archive])]),
    };
    for object in objects {
        args.push(object.clone());
    }
    args
}

/// A command as a shell would take it, for the log: words with spaces or
/// quotes are quoted. `args` come after the tool's own, part after part.
pub fn command_line(tool: &Tool, args: &[&[String]]) -> String {
    let mut line = tool.display();
    for part in args {
        for arg in *part {
            line.push(' ');
            push_quoted(&mut line, arg);
        }
    }
    line
}

/// Adds `arg` to `line`, quoted when it is empty or has spaces or quotes.
fn push_quoted(line: &mut String, arg: &str) {
    let mut quoted = arg.is_empty();
    for &byte in arg.as_bytes() {
        quoted |= matches!(byte, b' ' | b'\t' | b'"' | b'\'');
    }
    if !quoted {
        line.push_str(arg);
        return;
    }
    line.push('\'');
    for ch in arg.chars() {
        match ch {
            '\'' => line.push_str("'\\''"),
            ch => line.push(ch),
        }
    }
    line.push('\'');
}

/// The jobserver that cargo (or make) hands its children in `MAKEFLAGS`.
#[cfg_attr(test, derive(Debug, PartialEq, Eq))]
pub enum Jobserver {
    /// `--jobserver-auth=R,W`: a pipe inherited as file descriptors R and W.
    Pipe(u32, u32),
    /// `--jobserver-auth=fifo:PATH` (GNU make 4.4): a named pipe.
    Fifo(String),
    /// Anything else (Windows' named semaphore, closed descriptors).
    Other,
}

/// How many core compiles may run at once.
#[cfg_attr(test, derive(Debug, PartialEq, Eq))]
pub enum Slots {
    /// The one this script holds as it runs, and one more per token taken
    /// from the jobserver.
    Jobserver(Jobserver),
    /// A number of its own: cargo's `NUM_JOBS`, where no jobserver is named.
    Fixed(usize),
}

/// The jobserver named in a `MAKEFLAGS` value. As in make, the last
/// `--jobserver-auth=` wins; `--jobserver-fds=` is its older name.
pub fn jobserver(makeflags: &str) -> Option<Jobserver> {
    let mut auth = None;
    let words = words(makeflags);
    for word in &words {
        if let Some(value) = word.strip_prefix("--jobserver-auth=") {
            auth = Some(value.to_string());
        } else if let Some(value) = word.strip_prefix("--jobserver-fds=") {
            auth = Some(value.to_string());
        }
    }
    let auth = auth?;
    if let Some(path) = auth.strip_prefix("fifo:") {
        return Some(Jobserver::Fifo(path.to_string()));
    }
    if let Some((read, write)) = split_at_byte(&auth, b',') {
        if let (Some(read), Some(write)) = (number(read), number(write)) {
            return Some(Jobserver::Pipe(read, write));
        }
    }
    Some(Jobserver::Other)
}

/// Cargo's `CARGO_MAKEFLAGS` and `NUM_JOBS` to compile slots.
pub fn slots(makeflags: Option<&str>, num_jobs: Option<&str>) -> Slots {
    if let Some(jobserver) = makeflags.and_then(jobserver) {
        return Slots::Jobserver(jobserver);
    }
    Slots::Fixed(jobs(num_jobs))
}

/// Cargo's `NUM_JOBS`, 1 when unset or not a positive number.
pub fn jobs(num_jobs: Option<&str>) -> usize {
    match num_jobs.and_then(|n| number(trim(n))) {
        Some(n) if n > 0 => n as usize,
        _ => 1,
    }
}

/// At most this many unity groups. Each group parses the standard and the
/// core's headers again and starts a compiler. With g++ 12, the build
/// script (its compilers' and rustc's CPU included) takes 0.78 CPU-s with
/// one group, 0.85 with two and 0.94 with four, and 0.78, 0.44 and 0.26 s
/// of wall time (run by hand as scripts/build-script-check.sh runs it, with
/// `CXX=g++`, `NUM_JOBS=1`, 2 or 4 and no `CARGO_MAKEFLAGS`, under
/// `/usr/bin/time`, median of 3 on 15 cores); eight groups, measured before
/// the headers got lighter, bought 0.07 s of wall for 0.24 CPU-s. On the
/// benchmark's 400-type crate on 15 cores, four instead of seven took a
/// cold debug build's CPU from 2.35x to 2.11x the hand-written crate's, its
/// wall time from 1.73x to 1.70x (`python3 bench/bench.py --steps debug
/// --flavours quenix`, once with each value).
pub const MAX_UNITY_FILES: usize = 4;

/// How many unity groups: one per compile slot free when the compiles
/// start (`slots`, the script's own included), at most one per source and
/// [`MAX_UNITY_FILES`], and no more than it takes to reach the largest
/// source's size: further files would not shorten the longest compile, only
/// parse the headers once more each. A slot free at the start is the
/// jobserver's word on how busy the build is: beside another crate's
/// compile on two cores there is one, and one group saves the headers'
/// second parse without waiting for anything.
pub fn unity_count(slots: usize, sizes: &[u64]) -> usize {
    let mut total = 0u64;
    let mut largest = 1u64;
    for &size in sizes {
        total += size;
        largest = largest.max(size);
    }
    let enough = usize::try_from(total.div_ceil(largest)).unwrap_or(usize::MAX);
    slots.min(enough).min(sizes.len()).clamp(1, MAX_UNITY_FILES)
}

/// Splits the sources (path, size in bytes) into `count` unity groups of
/// balanced size: largest first, each into the lightest group so far. Each
/// group's sources are sorted, so the grouping depends only on the sources
/// and `count`. (Any two sources may share a group: the core's names of
/// internal linkage are unique, which the CMake build checks by compiling
/// all of them as one file.)
pub fn unity_groups(sources: &[(String, u64)], count: usize) -> Vec<Vec<String>> {
    // Insertion sorts of indices (there are a few dozen sources): by path,
    // then by size, largest first, ties staying in path order.
    let mut by_path: Vec<usize> = Vec::new();
    for (i, (path, _)) in sources.iter().enumerate() {
        let mut at = by_path.len();
        while at > 0 && *path < sources[by_path[at - 1]].0 {
            at -= 1;
        }
        by_path.insert(at, i);
    }
    let mut by_size: Vec<usize> = Vec::new();
    for &i in &by_path {
        let mut at = by_size.len();
        while at > 0 && sources[i].1 > sources[by_size[at - 1]].1 {
            at -= 1;
        }
        by_size.insert(at, i);
    }

    let count = count.max(1);
    let mut totals = vec![0u64; count];
    let mut group_of = vec![0; sources.len()];
    for &i in &by_size {
        let mut lightest = 0;
        for g in 1..count {
            if totals[g] < totals[lightest] {
                lightest = g;
            }
        }
        totals[lightest] += sources[i].1;
        group_of[i] = lightest;
    }
    let mut groups = Vec::new();
    for g in 0..count {
        let mut members = Vec::new();
        for &i in &by_path {
            if group_of[i] == g {
                members.push(sources[i].0.clone());
            }
        }
        if !members.is_empty() {
            groups.push(members);
        }
    }
    groups
}

/// Whether a compiler's output line is a diagnostic (`file:line:col: error:
/// …` with GNU compilers, `file(line): error C…` with MSVC).
fn is_diagnostic(line: &str) -> bool {
    has(line, ": error") || has(line, ": warning") || has(line, ": fatal error")
}

/// The words as `String`s (one function for every list of fixed words:
/// each `vec![…]` of another length would be compiled here anew).
pub fn owned(words: &[&str]) -> Vec<String> {
    let mut owned = Vec::new();
    for word in words {
        owned.push(cat(&[word]));
    }
    owned
}

/// The parts, one after the other.
pub fn cat(parts: &[&str]) -> String {
    let mut text = String::new();
    for part in parts {
        text.push_str(part);
    }
    text
}

/// The strings as `&str`s.
pub fn strs(strings: &[String]) -> Vec<&str> {
    let mut strs = Vec::new();
    for s in strings {
        strs.push(s.as_str());
    }
    strs
}

/// `items` joined by `sep`.
pub fn join(items: &[&str], sep: &str) -> String {
    let mut text = String::new();
    for (i, item) in items.iter().enumerate() {
        if i > 0 {
            text.push_str(sep);
        }
        text.push_str(item);
    }
    text
}

/// Which compiler outputs are worth showing (their indices): an output is
/// left out when each of its diagnostics came with an earlier one, as a
/// header's errors come once per unity group that includes it.
pub fn distinct_outputs(outputs: &[&str]) -> Vec<usize> {
    let mut seen: Vec<&str> = Vec::new();
    let mut shown = Vec::new();
    for (i, output) in outputs.iter().enumerate() {
        let mut new = false;
        let mut any = false;
        let lines = lines(output);
        for &line in &lines {
            if is_diagnostic(line) {
                any = true;
                if !seen.contains(&line) {
                    new = true;
                    seen.push(line);
                }
            }
        }
        if new || !any {
            shown.push(i);
        }
    }
    shown
}

/// The compiler as cargo runs it: `RUSTC` (else `rustc`), behind
/// `RUSTC_WRAPPER` when one is set, since a wrapper may pick the compiler.
pub fn rustc_tool(rustc: Option<&str>, wrapper: Option<&str>) -> Tool {
    let rustc = match rustc {
        Some(rustc) if !rustc.is_empty() => rustc,
        _ => "rustc",
    };
    match wrapper {
        Some(wrapper) if !wrapper.is_empty() => Tool {
            program: wrapper.to_string(),
            args: owned(&[rustc]),
        },
        _ => Tool {
            program: rustc.to_string(),
            args: Vec::new(),
        },
    }
}

/// The value of the `release:` line of `rustc -vV` (`1.95.0`,
/// `1.97.0-nightly`).
pub fn release(version: &str) -> Option<&str> {
    let lines = lines(version);
    for line in &lines {
        if let Some(release) = line.strip_prefix("release: ") {
            return Some(trim(release));
        }
    }
    None
}

/// Whether the `Error::provide` probe has to run. Stable and beta
/// compilers reject every `#![feature]`, unless `RUSTC_BOOTSTRAP` is set
/// (to `1`, or to a list of crate names, which the probe cannot tell apart:
/// it runs then). Where the release is not known, the probe runs.
pub fn needs_probe(release: Option<&str>, rustc_bootstrap_set: bool) -> bool {
    if rustc_bootstrap_set {
        return true;
    }
    let Some(release) = release else {
        return true;
    };
    // `1.95.0` is stable and `1.96.0-beta.3` beta; nightly and dev
    // compilers (`-nightly`, `-dev`) probe.
    match split_at_byte(release, b'-') {
        Some((_, channel)) => !channel.starts_with("beta"),
        None => false,
    }
}

/// A library crate that compiles where the generated code's `provide` and
/// the `quenix` crate's support for it do: the feature gate, an
/// `Error::provide` implementation and `Request::provide_ref`.
pub const PROVIDE_PROBE: &str = r#"#![feature(error_generic_member_access)]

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

/// The arguments that check [`PROVIDE_PROBE`], written to `probe`, into
/// `out_dir`, with the flags cargo gives this crate (`rustflags`,
/// `CARGO_ENCODED_RUSTFLAGS`: separated by 0x1f), so that for instance
/// `-Zallow-features=` in `RUSTFLAGS` turns the feature off here too.
pub fn provide_probe_args(rustflags: &str, probe: &str, out_dir: &str) -> Vec<String> {
    let mut args = owned(&[
        "--edition=2021",
        "--crate-name=quenix_probe_provide",
        "--crate-type=lib",
        "--emit=metadata",
        "--cap-lints=allow",
        "--out-dir",
        out_dir,
    ]);
    let mut rest = rustflags;
    while !rest.is_empty() {
        let (flag, after) = split_at_byte(rest, 0x1f).unwrap_or((rest, ""));
        if !flag.is_empty() {
            args.push(flag.to_string());
        }
        rest = after;
    }
    args.push(probe.to_string());
    args
}
