//! The build script's decisions (`build/plan.rs`), driven by tables: an
//! environment is a map here, never the process environment.

#[allow(dead_code)]
#[path = "../build/plan.rs"]
mod plan;

use plan::{Dropped, Setting, Tool};
use std::collections::BTreeMap;
use std::path::Path;

const HOST: &str = "x86_64-unknown-linux-gnu";

fn env_of<'a>(vars: Vars<'a>) -> impl Fn(&str) -> Option<String> + 'a {
    let map: BTreeMap<&str, &str> = vars.iter().copied().collect();
    move |name| map.get(name).map(|v| v.to_string())
}

/// Variables set, for a test case.
type Vars<'a> = &'a [(&'a str, &'a str)];

/// The variables set, the target, the variable asked for, and the setting
/// that wins (its name and value).
type LookupCase<'a> = (Vars<'a>, &'a str, &'a str, Option<(&'a str, &'a str)>);

fn strings(words: &[&str]) -> Vec<String> {
    words.iter().map(|w| w.to_string()).collect()
}

#[test]
fn tool_variables_are_looked_up_most_specific_first() {
    let cross = "aarch64-unknown-linux-gnu";
    let cases: &[LookupCase] = &[
        (&[], HOST, "CXX", None),
        (&[("CXX", "g++")], HOST, "CXX", Some(("CXX", "g++"))),
        // A cross build's CXX is the target's compiler; the host's wins.
        (
            &[("CXX", "g++ -m32"), ("HOST_CXX", "g++")],
            HOST,
            "CXX",
            Some(("HOST_CXX", "g++")),
        ),
        (
            &[
                ("CXX", "g++ -m32"),
                ("HOST_CXX", "clang++"),
                ("CXX_x86_64_unknown_linux_gnu", "g++"),
            ],
            HOST,
            "CXX",
            Some(("CXX_x86_64_unknown_linux_gnu", "g++")),
        ),
        (
            &[
                ("CXX_x86_64_unknown_linux_gnu", "g++"),
                ("CXX_x86_64-unknown-linux-gnu", "clang++"),
            ],
            HOST,
            "CXX",
            Some(("CXX_x86_64-unknown-linux-gnu", "clang++")),
        ),
        // Set to nothing still decides: no flags for the host.
        (
            &[("CXXFLAGS", "-m32"), ("HOST_CXXFLAGS", "")],
            HOST,
            "CXXFLAGS",
            Some(("HOST_CXXFLAGS", "")),
        ),
        // Building for another target: TARGET_, not HOST_.
        (
            &[("HOST_AR", "ar"), ("TARGET_AR", "aarch64-linux-gnu-ar")],
            cross,
            "AR",
            Some(("TARGET_AR", "aarch64-linux-gnu-ar")),
        ),
        (&[("HOST_AR", "ar")], cross, "AR", None),
        (
            &[("CXXSTDLIB", "stdc++"), ("HOST_CXXSTDLIB", "c++")],
            HOST,
            "CXXSTDLIB",
            Some(("HOST_CXXSTDLIB", "c++")),
        ),
        // Another variable's settings do not leak in.
        (&[("HOST_CXX", "g++")], HOST, "CXXFLAGS", None),
    ];
    for (vars, target, var, expected) in cases {
        let env = env_of(vars);
        let got = plan::lookup(&env, var, target, HOST);
        let expected = expected.map(|(name, value)| Setting {
            name: name.to_string(),
            value: value.to_string(),
        });
        assert_eq!(got, expected, "{var} for {target} with {vars:?}");
    }
    // Every name consulted is one the script reruns on.
    assert_eq!(
        plan::var_names("CXX", HOST, HOST),
        [
            "CXX_x86_64-unknown-linux-gnu",
            "CXX_x86_64_unknown_linux_gnu",
            "HOST_CXX",
            "CXX"
        ]
    );
}

#[test]
fn a_setting_names_one_tool_and_its_leading_arguments() {
    let defaults = ["c++", "g++"];
    let tool = |program: &str, args: &[&str]| Tool {
        program: program.to_string(),
        args: strings(args),
    };
    let set = |value: &str| Setting {
        name: "CXX".to_string(),
        value: value.to_string(),
    };
    let cases = [
        (Some(set("g++")), vec![tool("g++", &[])]),
        (Some(set("ccache g++")), vec![tool("ccache", &["g++"])]),
        (
            Some(set("  sccache  clang++ -stdlib=libc++ ")),
            vec![tool("sccache", &["clang++", "-stdlib=libc++"])],
        ),
        (Some(set(" ")), vec![tool("c++", &[]), tool("g++", &[])]),
        (None, vec![tool("c++", &[]), tool("g++", &[])]),
    ];
    for (setting, expected) in cases {
        assert_eq!(
            plan::candidates(setting.as_ref(), &defaults),
            expected,
            "{setting:?}"
        );
    }
    assert_eq!(tool("ccache", &["g++"]).display(), "ccache g++");
}

#[test]
fn cargo_opt_levels_only_raise_the_default() {
    let cases = [
        (None, plan::DEFAULT_OPT),
        (Some("0"), plan::DEFAULT_OPT),
        (Some("1"), "-O1"),
        (Some("2"), "-O2"),
        (Some("3"), "-O3"),
        (Some("s"), "-Os"),
        (Some("z"), "-Os"),
    ];
    for (level, flag) in cases {
        assert_eq!(plan::opt_flag(level), flag, "OPT_LEVEL={level:?}");
    }
    assert_ne!(plan::DEFAULT_OPT, "-O0");
}

#[test]
fn flags_that_cannot_work_in_a_proc_macro_are_dropped() {
    let dropped = [
        "-flto",
        "-flto=auto",
        "-flto=thin",
        "-fsanitize=address",
        "-fsanitize=address,undefined",
        "--coverage",
        "-fprofile-arcs",
        "-fprofile-generate",
        "-fprofile-generate=/tmp/prof",
        "-fprofile-instr-generate",
        "-fprofile-instr-generate=x.profraw",
        "-fPIE",
        "-fpie",
        "-fno-pic",
        "-fno-PIC",
        "-fno-pie",
        "-fno-PIE",
    ];
    let kept = [
        "-O3",
        "-g",
        "-fno-lto",
        "-flto-partition=none",
        "-ffat-lto-objects",
        "-fno-sanitize=all",
        "-fsanitize-trap=all",
        "-fprofile-use",
        "-fprofile-use=x.profdata",
        "-fprofile-update=atomic",
        "-fpic",
        "-fPIC",
        "-Wl,-flto",
        "-fstack-protector-strong",
    ];
    for flag in dropped {
        let (rest, what) = plan::drop_unusable(&strings(&[flag]));
        assert!(rest.is_empty(), "{flag} kept");
        assert_eq!(what.len(), 1, "{flag}");
        assert_eq!(what[0].flag, flag);
    }
    for flag in kept {
        let (rest, what) = plan::drop_unusable(&strings(&[flag]));
        assert_eq!(rest, strings(&[flag]), "{flag} dropped: {what:?}");
    }
}

#[test]
fn our_flags_come_first_so_that_the_users_win() {
    let src = Path::new("/c/src");
    let include = Path::new("/c/include");
    // A distribution's flags, as Fedora and Ubuntu set them, and more.
    let user = strings(&[
        "-O2",
        "-flto=auto",
        "-ffat-lto-objects",
        "-fstack-protector-strong",
        "-fsanitize=address",
        "-DNAME=1",
    ]);
    let (flags, dropped) = plan::compile_flags(None, Some("false"), src, include, &user);
    let flags: Vec<String> = flags
        .iter()
        .map(|f| f.to_string_lossy().into_owned())
        .collect();
    assert_eq!(
        flags,
        [
            "-std=c++17",
            "-fPIC",
            plan::DEFAULT_OPT,
            "-fvisibility=hidden",
            "-fvisibility-inlines-hidden",
            "-iquote",
            "/c/src",
            "-I",
            "/c/include",
            "-O2",
            "-ffat-lto-objects",
            "-fstack-protector-strong",
            "-DNAME=1",
        ]
    );
    let dropped: Vec<&str> = dropped.iter().map(|d: &Dropped| d.flag.as_str()).collect();
    assert_eq!(dropped, ["-flto=auto", "-fsanitize=address"]);

    // Debug information only when cargo says the profile has it.
    for (debug, with_g) in [(Some("true"), true), (Some("false"), false), (None, false)] {
        let (flags, _) = plan::compile_flags(Some("3"), debug, src, include, &[]);
        assert_eq!(flags.iter().any(|f| f == "-g"), with_g, "DEBUG={debug:?}");
        assert!(flags.iter().any(|f| f == "-O3"));
    }
}

#[test]
fn one_unity_file_per_job_within_what_helps() {
    let even = [100u64; 24];
    // (NUM_JOBS, sizes, unity files)
    let cases: &[(Option<&str>, &[u64], usize)] = &[
        (None, &even, 1),
        (Some("1"), &even, 1),
        (Some("4"), &even, 4),
        (Some("15"), &even, 15),
        (Some("64"), &even, 24),
        (Some("0"), &even, 1),
        (Some("many"), &even, 1),
        // Past the largest source's size a file more shortens nothing:
        // 400 bytes in all, 100 the largest, so 4 files at most.
        (Some("15"), &[100, 100, 50, 50, 50, 25, 25], 4),
        (Some("15"), &[1000, 1, 1], 2),
        (Some("8"), &[0, 0, 0], 1),
    ];
    for (jobs, sizes, count) in cases {
        assert_eq!(
            plan::unity_count(*jobs, sizes),
            *count,
            "NUM_JOBS={jobs:?} {sizes:?}"
        );
    }
}

fn sources(sizes: &[(&str, u64)]) -> Vec<(String, u64)> {
    sizes.iter().map(|(p, s)| (p.to_string(), *s)).collect()
}

fn totals(groups: &[Vec<String>], sizes: &[(&str, u64)]) -> Vec<u64> {
    let size: BTreeMap<&str, u64> = sizes.iter().copied().collect();
    groups
        .iter()
        .map(|g| g.iter().map(|m| size[m.as_str()]).sum())
        .collect()
}

#[test]
fn unity_files_are_balanced_by_size_and_independent_of_listing_order() {
    let sizes = [
        ("a.cc", 10),
        ("b/b.cc", 9),
        ("c.cc", 8),
        ("d.cc", 7),
        ("e.cc", 6),
        ("f.cc", 5),
        ("g.cc", 4),
    ];
    let groups = plan::unity_groups(&sources(&sizes), 3);
    assert_eq!(groups.len(), 3);
    let mut all: Vec<&String> = groups.iter().flatten().collect();
    all.sort();
    assert_eq!(
        all,
        ["a.cc", "b/b.cc", "c.cc", "d.cc", "e.cc", "f.cc", "g.cc"]
    );
    assert_eq!(totals(&groups, &sizes), [19, 15, 15]);
    for group in &groups {
        assert!(group.windows(2).all(|w| w[0] < w[1]), "{group:?} unsorted");
    }

    // Another listing order (another file system) gives the same files.
    let mut reversed = sources(&sizes);
    reversed.reverse();
    assert_eq!(plan::unity_groups(&reversed, 3), groups);

    // Equal sizes are ordered by path, not by listing order.
    let ties = [("x.cc", 5), ("y.cc", 5), ("z.cc", 5)];
    let mut shuffled = sources(&ties);
    shuffled.swap(0, 2);
    assert_eq!(
        plan::unity_groups(&shuffled, 2),
        plan::unity_groups(&sources(&ties), 2)
    );

    assert_eq!(plan::unity_groups(&sources(&sizes), 1).len(), 1);
}

#[test]
fn a_unity_file_names_its_sources_relative_to_src() {
    let text = plan::unity_source(&strings(&["expand.cc", "syntax/type.cc"]));
    assert_eq!(
        text,
        "// Generated by quenix-derive's build script: sources of the core.\n\
         #include \"expand.cc\"\n\
         #include \"syntax/type.cc\"\n"
    );
}

#[test]
fn default_cxx_standard_library_by_target() {
    let cases = [
        ("x86_64-unknown-linux-gnu", Some("stdc++")),
        ("aarch64-apple-darwin", Some("c++")),
        ("x86_64-unknown-freebsd", Some("c++")),
        ("aarch64-linux-android", Some("c++_shared")),
        ("x86_64-pc-windows-msvc", None),
        ("x86_64-pc-windows-gnu", Some("stdc++")),
    ];
    for (target, lib) in cases {
        assert_eq!(plan::default_cxx_stdlib(target), lib, "{target}");
    }
}

#[test]
fn a_headers_diagnostics_are_shown_once() {
    let header_error = "/c/include/quenix/token.h:3:1: error: expected ';'";
    let first = format!("In file included from quenix_unity_0.cc:2:\n{header_error}\n");
    let second = format!("In file included from quenix_unity_1.cc:4:\n{header_error}\n");
    let own = format!("{header_error}\n/c/src/expand.cc:9:2: error: 'x' was not declared");
    let plain = "c++: fatal signal 9 (killed)";
    let outputs = [first.as_str(), second.as_str(), own.as_str(), plain, plain];
    assert_eq!(plan::distinct_outputs(&outputs), [0, 2, 3, 4]);
}
