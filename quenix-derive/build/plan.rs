//! The build script's decisions, free of I/O: which variables configure the
//! compiler, which flags it gets, and how the sources are grouped into unity
//! files. `build.rs` feeds them the real environment; `tests/build_script.rs`
//! includes this file too and feeds them tables.

use std::collections::BTreeSet;
use std::ffi::OsString;
use std::path::Path;

/// An environment: the value of a variable, `None` when it is not set.
pub type Env<'a> = &'a dyn Fn(&str) -> Option<String>;

/// The core's optimisation when cargo asks for none (its default for build
/// scripts and proc macros, in dev and release). Unoptimised, the derive runs
/// over ten times slower, in every build of every crate that uses it. With
/// GCC, -Og compiles the core's unity files in about the time of -O0, a third
/// faster than -O1 (nine files: 12.6 CPU-s against 18.4), and the derive
/// runs about 1.4 times as long as at -O1, a small share of what a
/// derive costs inside the compiler. Clang takes -Og as -O1.
pub const DEFAULT_OPT: &str = "-Og";

/// The names that configure the tool variable `var` (`CXX`, `CXXFLAGS`,
/// `AR`, `CXXSTDLIB`) when building for `target` on `host`, in the order in
/// which the ecosystem's C/C++ build helper reads them: `CXX_<target>`, the
/// same with underscores, `HOST_CXX` (`TARGET_CXX` when cross-compiling),
/// then `CXX`. A proc macro is built for the host, so `HOST_CXX` and
/// `CXX_<host>` keep a cross build's `CXX` (the target's compiler) away from it.
pub fn var_names(var: &str, target: &str, host: &str) -> [String; 4] {
    let kind = if target == host { "HOST" } else { "TARGET" };
    [
        format!("{var}_{target}"),
        format!("{var}_{}", target.replace('-', "_")),
        format!("{kind}_{var}"),
        var.to_string(),
    ]
}

/// A tool variable's setting: the name that gave it and its value.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Setting {
    pub name: String,
    pub value: String,
}

/// The first of [`var_names`] that is set. Set to the empty string counts:
/// `CXXFLAGS_<host>=` gives the host no flags whatever `CXXFLAGS` says.
pub fn lookup(env: Env, var: &str, target: &str, host: &str) -> Option<Setting> {
    var_names(var, target, host)
        .into_iter()
        .find_map(|name| env(&name).map(|value| Setting { name, value }))
}

/// A program with the arguments written before ours: `ccache g++` runs
/// `ccache` with `g++` first.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Tool {
    pub program: String,
    pub args: Vec<String>,
}

impl Tool {
    pub fn display(&self) -> String {
        std::iter::once(&self.program)
            .chain(&self.args)
            .cloned()
            .collect::<Vec<_>>()
            .join(" ")
    }
}

/// The tools to try, in order: the one a variable names (split on
/// whitespace, as `CXX="ccache g++"` is meant), or the defaults when none
/// does or it is empty.
pub fn candidates(setting: Option<&Setting>, defaults: &[&str]) -> Vec<Tool> {
    let words: Vec<String> = setting
        .map(|s| s.value.split_whitespace().map(String::from).collect())
        .unwrap_or_default();
    match words.split_first() {
        Some((program, args)) => vec![Tool {
            program: program.clone(),
            args: args.to_vec(),
        }],
        None => defaults
            .iter()
            .map(|p| Tool {
                program: p.to_string(),
                args: Vec::new(),
            })
            .collect(),
    }
}

/// The optimisation flag for cargo's `OPT_LEVEL`. A profile that raises it
/// (`[profile.dev.build-override] opt-level = 3`, or `"s"`) gets the matching
/// flag, `"z"` too gets -Os (GCC before 12 has no -Oz); `0` and no value get
/// [`DEFAULT_OPT`], since cargo's 0 is only its default for proc macros, not
/// a wish for a slow macro. (`CXXFLAGS=-O0` still gets one: the user's
/// flags come after this one.)
pub fn opt_flag(opt_level: Option<&str>) -> &'static str {
    match opt_level {
        Some("1") => "-O1",
        Some("2") => "-O2",
        Some("3") => "-O3",
        Some("s") | Some("z") => "-Os",
        _ => DEFAULT_OPT,
    }
}

/// A user flag that was dropped, and why it cannot work in the macro.
#[derive(Clone, Debug, PartialEq, Eq)]
pub struct Dropped {
    pub flag: String,
    pub why: &'static str,
}

/// A kind of flag that builds objects a proc macro cannot use: rustc's
/// linker links the macro into a shared library that rustc itself loads,
/// with nothing but the C++ standard library beside it.
struct Unusable {
    matches: fn(&str) -> bool,
    why: &'static str,
}

const UNUSABLE: &[Unusable] = &[
    Unusable {
        matches: |f| f == "-flto" || f.starts_with("-flto="),
        why: "LTO objects hold compiler bytecode that rustc's linker does not read, \
              so the macro would lose its entry points",
    },
    Unusable {
        matches: |f| f.starts_with("-fsanitize="),
        why: "sanitized code needs the sanitizer's runtime, which rustc, the process \
              that loads the macro, does not have",
    },
    Unusable {
        matches: |f| {
            let flag = f.split('=').next().unwrap_or(f);
            let instrument = ["-fprofile-generate", "-fprofile-instr-generate"];
            f == "--coverage" || f == "-fprofile-arcs" || instrument.contains(&flag)
        },
        why: "instrumented code needs a profiling runtime that the macro is not linked with",
    },
    Unusable {
        matches: |f| {
            [
                "-fpie", "-fPIE", "-fno-pie", "-fno-PIE", "-fno-pic", "-fno-PIC",
            ]
            .contains(&f)
        },
        why: "the macro is a shared library, so its code must stay position-independent (-fPIC)",
    },
];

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
        match UNUSABLE.iter().find(|u| (u.matches)(flag)) {
            Some(u) => dropped.push(Dropped {
                flag: flag.clone(),
                why: u.why,
            }),
            None => kept.push(flag.clone()),
        }
    }
    (kept, dropped)
}

/// Every flag of a core compile, in order: ours, then the user's (usable)
/// flags, which therefore win. `debug` is cargo's `DEBUG`; `user` is the
/// `CXXFLAGS` setting split on whitespace.
pub fn compile_flags(
    opt_level: Option<&str>,
    debug: Option<&str>,
    src_dir: &Path,
    include_dir: &Path,
    user: &[String],
) -> (Vec<OsString>, Vec<Dropped>) {
    let mut flags: Vec<OsString> = vec!["-std=c++17".into(), "-fPIC".into()];
    flags.push(opt_flag(opt_level).into());
    if debug == Some("true") {
        flags.push("-g".into());
    }
    // Only the two C entry points, marked in lib.h, keep default visibility.
    flags.push("-fvisibility=hidden".into());
    flags.push("-fvisibility-inlines-hidden".into());
    // The unity files include the sources by their path below src/.
    flags.push("-iquote".into());
    flags.push(src_dir.into());
    flags.push("-I".into());
    flags.push(include_dir.into());
    let (kept, dropped) = drop_unusable(user);
    flags.extend(kept.into_iter().map(OsString::from));
    (flags, dropped)
}

/// How many unity files: one per job (cargo's `NUM_JOBS`; 1 when unset or
/// not a number), at most one per source, and no more than it takes to
/// reach the largest source's size: further files would not shorten the
/// longest compile, only parse the standard headers once more each.
pub fn unity_count(num_jobs: Option<&str>, sizes: &[u64]) -> usize {
    let jobs = num_jobs
        .and_then(|n| n.trim().parse::<usize>().ok())
        .unwrap_or(1);
    let total: u64 = sizes.iter().sum();
    let largest = sizes.iter().copied().max().unwrap_or(0).max(1);
    let enough = usize::try_from(total.div_ceil(largest)).unwrap_or(usize::MAX);
    jobs.min(enough).min(sizes.len()).max(1)
}

/// Splits the sources (path below src/, size in bytes) into `count` unity
/// files of balanced size: largest first, each into the lightest file so
/// far. Each file's sources are sorted, so the grouping depends only on the
/// sources and `count`. (Any two sources may share a file: the core's names
/// of internal linkage are unique, which the CMake build checks by compiling
/// all of them as one file.)
pub fn unity_groups(sources: &[(String, u64)], count: usize) -> Vec<Vec<String>> {
    let mut order: Vec<&(String, u64)> = sources.iter().collect();
    order.sort_by(|a, b| b.1.cmp(&a.1).then_with(|| a.0.cmp(&b.0)));

    let mut groups: Vec<(u64, Vec<String>)> = vec![(0, Vec::new()); count.max(1)];
    for (path, size) in order {
        if let Some((total, members)) = groups.iter_mut().min_by_key(|(total, _)| *total) {
            *total += size;
            members.push(path.clone());
        }
    }
    groups
        .into_iter()
        .filter(|(_, members)| !members.is_empty())
        .map(|(_, mut members)| {
            members.sort();
            members
        })
        .collect()
}

/// The text of a unity file. It names its sources relative to src/ (found
/// through `-iquote`), so it is byte-identical wherever the target directory
/// and the checkout are, and a compiler cache keeps hitting.
pub fn unity_source(members: &[String]) -> String {
    let mut text =
        String::from("// Generated by quenix-derive's build script: sources of the core.\n");
    for member in members {
        text.push_str(&format!("#include \"{member}\"\n"));
    }
    text
}

/// The C++ standard library to link by default: libc++ on Apple and the
/// BSDs, libc++_shared on Android, none with MSVC, libstdc++ elsewhere.
pub fn default_cxx_stdlib(target: &str) -> Option<&'static str> {
    if target.contains("msvc") {
        None
    } else if target.contains("apple") || target.contains("freebsd") || target.contains("openbsd") {
        Some("c++")
    } else if target.contains("android") {
        Some("c++_shared")
    } else {
        Some("stdc++")
    }
}

/// Which compiler outputs are worth showing (their indices): an output is
/// left out when each of its diagnostics (`file:line:col: error: …`) came
/// with an earlier one, as a header's errors come once per unity file that
/// includes it.
pub fn distinct_outputs(outputs: &[&str]) -> Vec<usize> {
    let mut seen = BTreeSet::new();
    let mut shown = Vec::new();
    for (i, output) in outputs.iter().enumerate() {
        let diagnostics: Vec<&str> = output
            .lines()
            .filter(|l| {
                [": error:", ": warning:", ": fatal error:"]
                    .iter()
                    .any(|k| l.contains(k))
            })
            .collect();
        if diagnostics.is_empty() || diagnostics.iter().any(|d| !seen.contains(d)) {
            shown.push(i);
        }
        seen.extend(diagnostics);
    }
    shown
}
