//! The build script's decisions (`build/plan.rs`), driven by tables: an
//! environment is a map here, never the process environment.

#[allow(dead_code)]
#[path = "../build/plan.rs"]
mod plan;

use plan::{Dialect, Dropped, Jobserver, Setting, Slots, Tool};
use std::collections::BTreeMap;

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

fn tool(program: &str, args: &[&str]) -> Tool {
    Tool {
        program: program.to_string(),
        args: strings(args),
    }
}

/// A `CXX` setting of `value`.
fn cxx(value: &str) -> Setting {
    Setting {
        name: "CXX".to_string(),
        value: value.to_string(),
    }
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
    let cases = [
        (Some(cxx("g++")), vec![tool("g++", &[])]),
        (Some(cxx("ccache g++")), vec![tool("ccache", &["g++"])]),
        (
            Some(cxx("  sccache  clang++ -stdlib=libc++ ")),
            vec![tool("sccache", &["clang++", "-stdlib=libc++"])],
        ),
        (Some(cxx(" ")), vec![tool("c++", &[]), tool("g++", &[])]),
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
fn a_compiler_cache_in_rustc_wrapper_caches_the_core_unless_cxx_names_a_wrapper() {
    // (RUSTC_WRAPPER, CXX, the wrapper the compiles run through)
    let cases = [
        (None, None, None),
        (Some("sccache"), None, Some("sccache")),
        (
            Some("/usr/bin/ccache"),
            Some(cxx("g++")),
            Some("/usr/bin/ccache"),
        ),
        (
            Some(r"C:\tools\sccache.exe"),
            None,
            Some(r"C:\tools\sccache.exe"),
        ),
        (Some("cachepot"), None, Some("cachepot")),
        (Some(" buildcache "), None, Some("buildcache")),
        (
            Some("sccache"),
            Some(cxx("clang++ -stdlib=libc++")),
            Some("sccache"),
        ),
        // Not a compiler cache.
        (Some("/work/hooks/unit-cpu.py"), None, None),
        (Some("distcc"), None, None),
        (Some("sccache-dist"), None, None),
        (Some(""), None, None),
        // CXX names its own wrapper.
        (Some("sccache"), Some(cxx("ccache g++")), None),
        (Some("sccache"), Some(cxx(" /usr/bin/distcc  c++")), None),
    ];
    for (rustc_wrapper, cxx, expected) in cases {
        assert_eq!(
            plan::cache_wrapper(rustc_wrapper, cxx.as_ref()).as_deref(),
            expected,
            "RUSTC_WRAPPER={rustc_wrapper:?} {cxx:?}"
        );
    }
    assert_eq!(
        plan::wrapped(&tool("clang++", &["-stdlib=libc++"]), "sccache").display(),
        "sccache clang++ -stdlib=libc++"
    );
}

#[test]
fn cargo_opt_levels_only_raise_the_default() {
    // (OPT_LEVEL, GNU flag, MSVC flag)
    let cases = [
        (None, plan::DEFAULT_OPT, plan::DEFAULT_OPT_MSVC),
        (Some("0"), plan::DEFAULT_OPT, plan::DEFAULT_OPT_MSVC),
        (Some("1"), "-O1", "/O1"),
        (Some("2"), "-O2", "/O2"),
        (Some("3"), "-O3", "/O2"),
        (Some("s"), "-Os", "/O1"),
        (Some("z"), "-Os", "/O1"),
    ];
    for (level, gnu, msvc) in cases {
        assert_eq!(
            plan::opt_flag(Dialect::Gnu, level),
            gnu,
            "OPT_LEVEL={level:?}"
        );
        assert_eq!(
            plan::opt_flag(Dialect::Msvc, level),
            msvc,
            "OPT_LEVEL={level:?}"
        );
    }
    assert_ne!(plan::DEFAULT_OPT, "-O0");
    assert_ne!(plan::DEFAULT_OPT_MSVC, "/Od");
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
        "/GL",
        "-GL",
        "/fsanitize=address",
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
        "/GS",
        "/O2",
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

fn linux() -> plan::Platform {
    plan::platform(HOST, "fxsr,sse,sse2")
}

#[test]
fn our_flags_come_first_so_that_the_users_win() {
    // A distribution's flags, as Fedora and Ubuntu set them, and more.
    let user = strings(&[
        "-O2",
        "-flto=auto",
        "-ffat-lto-objects",
        "-fstack-protector-strong",
        "-fsanitize=address",
        "-DNAME=1",
    ]);
    let (flags, dropped) = plan::compile_flags(&linux(), None, Some("false"), &user);
    assert_eq!(
        flags,
        [
            "-std=c++17",
            "-fPIC",
            plan::DEFAULT_OPT,
            "-fvisibility=hidden",
            "-fvisibility-inlines-hidden",
            "-I",
            "core/include",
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
        let (flags, _) = plan::compile_flags(&linux(), Some("3"), debug, &[]);
        assert_eq!(flags.iter().any(|f| f == "-g"), with_g, "DEBUG={debug:?}");
        assert!(flags.iter().any(|f| f == "-O3"));
    }
}

/// What a target family gets: (target, target features, compilers,
/// archivers, C++ runtime, archive, flags of a compile with no user flags).
type Family<'a> = (
    &'a str,
    &'a str,
    &'a [&'a str],
    &'a [&'a str],
    Option<&'a str>,
    &'a str,
    &'a [&'a str],
);

#[test]
fn each_target_family_gets_its_compiler_flags_archiver_and_runtime() {
    let gnu_flags = &[
        "-std=c++17",
        "-fPIC",
        plan::DEFAULT_OPT,
        "-fvisibility=hidden",
        "-fvisibility-inlines-hidden",
        "-I",
        "core/include",
    ][..];
    // PE has no ELF visibility, and all its code is relocatable.
    let mingw_flags = &["-std=c++17", plan::DEFAULT_OPT, "-I", "core/include"][..];
    let msvc = |crt| {
        let opt = plan::DEFAULT_OPT_MSVC;
        [
            "/nologo",
            "/std:c++17",
            "/EHsc",
            "/permissive-",
            "/utf-8",
            crt,
            opt,
            "/I",
            ".",
            "/I",
            "core/include",
        ]
    };
    let (msvc_md, msvc_mt) = (msvc("/MD"), msvc("/MT"));
    let gnu = &["c++", "g++", "clang++"][..];
    let clang = &["c++", "clang++", "g++"][..];
    let cl = &["cl", "clang-cl"][..];
    let ar = &["ar", "gcc-ar", "llvm-ar"][..];
    let lib = &["lib", "llvm-lib"][..];
    let (a, dot_lib) = ("libquenix_core.a", "quenix_core.lib");
    #[rustfmt::skip]
    let families: &[Family] = &[
        (HOST, "fxsr,sse,sse2", gnu, ar, Some("stdc++"), a, gnu_flags),
        ("x86_64-pc-windows-msvc", "fxsr,sse,sse2", cl, lib, None, dot_lib, &msvc_md),
        ("aarch64-pc-windows-msvc", "crt-static,neon", cl, lib, None, dot_lib, &msvc_mt),
        ("x86_64-pc-windows-gnu", "fxsr,sse,sse2", gnu, ar, Some("stdc++"), a, mingw_flags),
        ("aarch64-pc-windows-gnullvm", "neon", gnu, ar, Some("stdc++"), a, mingw_flags),
        ("aarch64-apple-darwin", "neon", clang, ar, Some("c++"), a, gnu_flags),
        ("x86_64-apple-ios", "sse2", clang, ar, Some("c++"), a, gnu_flags),
        ("x86_64-unknown-freebsd", "sse2", clang, ar, Some("c++"), a, gnu_flags),
        ("x86_64-unknown-openbsd", "sse2", clang, ar, Some("c++"), a, gnu_flags),
        // NetBSD's system compiler is GCC, with libstdc++.
        ("x86_64-unknown-netbsd", "sse2", gnu, ar, Some("stdc++"), a, gnu_flags),
        ("aarch64-linux-android", "neon", clang, ar, Some("c++_shared"), a, gnu_flags),
        ("x86_64-linux-android", "crt-static,sse2", clang, ar, Some("c++_static"), a, gnu_flags),
        ("x86_64-unknown-linux-musl", "crt-static", gnu, ar, Some("stdc++"), a, gnu_flags),
    ];
    for &(target, features, compilers, archivers, stdlib, archive, expected) in families {
        let p = plan::platform(target, features);
        let what = format!("{target} ({features})");
        assert_eq!(p.compilers, compilers, "{what}");
        assert_eq!(p.archivers, archivers, "{what}");
        assert_eq!(p.cxx_stdlib, stdlib, "{what}");
        assert_eq!(p.archive, archive, "{what}");
        let dialect = if archive == dot_lib {
            Dialect::Msvc
        } else {
            Dialect::Gnu
        };
        assert_eq!(p.dialect, dialect, "{what}");
        let (flags, _) = plan::compile_flags(&p, Some("0"), Some("false"), &[]);
        assert_eq!(flags, expected, "{what}");
    }

    // The commands around the flags, in each dialect: a unity group's
    // sources are included before its last, all named from the crate's root.
    let objects = strings(&["a.obj", "b.obj"]);
    let group = strings(&["core/src/a.cc", "core/src/syntax/b.cc", "core/src/c.cc"]);
    assert_eq!(
        plan::compile_args(Dialect::Msvc, &group, "/out/u.obj"),
        [
            "/FIcore/src/a.cc",
            "/FIcore/src/syntax/b.cc",
            "/c",
            "core/src/c.cc",
            "/Fo/out/u.obj"
        ]
    );
    assert_eq!(
        plan::compile_args(Dialect::Gnu, &group, "/out/u.o"),
        [
            "-include",
            "core/src/a.cc",
            "-include",
            "core/src/syntax/b.cc",
            "-c",
            "core/src/c.cc",
            "-o",
            "/out/u.o"
        ]
    );
    assert_eq!(
        plan::compile_args(Dialect::Gnu, &group[2..], "u.o"),
        ["-c", "core/src/c.cc", "-o", "u.o"]
    );
    assert_eq!(
        plan::archive_args(Dialect::Msvc, dot_lib, &objects),
        ["/nologo", "/OUT:quenix_core.lib", "a.obj", "b.obj"]
    );
    assert_eq!(
        plan::archive_args(Dialect::Gnu, a, &objects),
        ["crs", a, "a.obj", "b.obj"]
    );
    assert_eq!(
        plan::probe_args(Dialect::Msvc, "p.cc", "p.txt"),
        ["/nologo", "/std:c++17", "/Zs", "p.cc"]
    );
    assert_eq!(
        plan::probe_args(Dialect::Gnu, "p.cc", "p.txt"),
        ["-std=c++17", "-dM", "-E", "p.cc", "-o", "p.txt"]
    );
    // Debug information inside the objects, where MSVC's linker finds it.
    let msvc = plan::platform("x86_64-pc-windows-msvc", "");
    let (flags, _) = plan::compile_flags(&msvc, Some("2"), Some("true"), &[]);
    assert!(flags.iter().any(|f| f == "/Z7") && flags.iter().any(|f| f == "/O2"));
}

/// A platform, `CXXSTDLIB`, the words of `CXX` then `CXXFLAGS`, and the
/// library linked.
type StdlibCase<'a> = (
    &'a plan::Platform,
    Option<&'a str>,
    &'a [&'a str],
    Option<&'a str>,
);

#[test]
fn the_library_linked_follows_cxxstdlib_then_a_stdlib_flag_then_the_platform() {
    let mac = plan::platform("aarch64-apple-darwin", "neon");
    let android = plan::platform("aarch64-linux-android", "neon");
    let msvc = plan::platform("x86_64-pc-windows-msvc", "");
    #[rustfmt::skip]
    let cases: &[StdlibCase] = &[
        (&linux(), None, &[], Some("stdc++")),
        (&linux(), None, &["-O2", "-stdlib=libc++"], Some("c++")),
        (&linux(), None, &["--stdlib=libc++"], Some("c++")),
        // The last one wins, as in the compiler.
        (&linux(), None, &["-stdlib=libc++", "-stdlib=libstdc++"], Some("stdc++")),
        (&linux(), None, &["-stdlib=platform"], Some("stdc++")),
        (&mac, None, &["-stdlib=libstdc++"], Some("stdc++")),
        (&mac, None, &[], Some("c++")),
        // The NDK's name for its libc++.
        (&android, None, &["-stdlib=libc++"], Some("c++_shared")),
        // MSVC's objects name their runtime themselves.
        (&msvc, None, &["-stdlib=libc++"], None),
        // CXXSTDLIB decides over any flag; empty links none.
        (&linux(), Some("stdc++"), &["-stdlib=libc++"], Some("stdc++")),
        (&linux(), Some(" c++ "), &[], Some("c++")),
        (&linux(), Some(""), &[], None),
        (&msvc, Some("c++"), &[], Some("c++")),
    ];
    for &(platform, cxxstdlib, words, expected) in cases {
        let setting = cxxstdlib.map(|value| Setting {
            name: "CXXSTDLIB".to_string(),
            value: value.to_string(),
        });
        let words = strings(words);
        let got = plan::link_stdlib(platform, setting.as_ref(), plan::stdlib_flag(&words));
        assert_eq!(
            got.as_deref(),
            expected,
            "{cxxstdlib:?} {words:?} on {platform:?}"
        );
    }

    // The headers' library, from the macros a compiler defines.
    use plan::CxxLib::{LibCxx, LibStdCxx};
    let cases = [
        (
            "#define __GNUC__ 12\n#define __GLIBCXX__ 20230528\n",
            Some(LibStdCxx),
        ),
        (
            "#define _LIBCPP_VERSION 14000\n#define __clang__ 1\n",
            Some(LibCxx),
        ),
        ("#define _LIBCPP_VERSION_H 1\n#define _MSC_VER 1930\n", None),
        ("", None),
    ];
    for (macros, expected) in cases {
        assert_eq!(plan::headers_library(macros), expected, "{macros:?}");
    }
    for (name, expected) in [
        ("stdc++", Some(LibStdCxx)),
        ("c++", Some(LibCxx)),
        ("c++_static", Some(LibCxx)),
        ("c++abi", None),
    ] {
        assert_eq!(plan::linked_library(name), expected, "{name}");
    }
}

#[test]
fn the_probe_checks_the_target_first() {
    // A compiler for another target may have no C++ headers at all: its
    // error must be the target's.
    let probe = plan::probe_source("x86_64", "linux");
    let target = probe.find(plan::OTHER_TARGET).expect("no target check");
    assert!(target < probe.find("__cplusplus").unwrap(), "{probe}");
    assert!(probe.contains("defined(__x86_64__)") && probe.contains("defined(__linux__)"));
    // Where the macros are not known, nothing is checked.
    for (arch, os) in [("m68k", "linux"), ("x86_64", "hermit"), ("", "")] {
        assert!(
            !plan::probe_source(arch, os).contains(plan::OTHER_TARGET),
            "{arch} {os}"
        );
    }
}

#[test]
fn one_unity_file_per_free_slot_within_what_helps() {
    let even = [100u64; 24];
    // (compile slots free, sizes, unity groups)
    let cases: &[(usize, &[u64], usize)] = &[
        (0, &even, 1),
        (1, &even, 1),
        (3, &even, 3),
        (4, &even, plan::MAX_UNITY_FILES),
        (15, &even, plan::MAX_UNITY_FILES),
        // Past the largest source's size a file more shortens nothing:
        // 300 bytes in all, 100 the largest, so 3 files at most.
        (15, &[100, 100, 50, 25, 25], 3),
        (15, &[1000, 1, 1], 2),
        (8, &[0, 0, 0], 1),
    ];
    for (slots, sizes, count) in cases {
        assert_eq!(
            plan::unity_count(*slots, sizes),
            *count,
            "{slots} slots, {sizes:?}"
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
fn jobserver_is_read_from_makeflags() {
    let fifo = |p: &str| Some(Jobserver::Fifo(p.to_string()));
    let cases = [
        (
            "-j --jobserver-fds=6,7 --jobserver-auth=6,7",
            Some(Jobserver::Pipe(6, 7)),
        ),
        (
            "-j4 --jobserver-auth=fifo:/tmp/GMfifo123",
            fifo("/tmp/GMfifo123"),
        ),
        // The last one wins, as in make; the older name alone still counts.
        ("--jobserver-auth=3,4 --jobserver-auth=fifo:/f", fifo("/f")),
        ("-j --jobserver-fds=3,4", Some(Jobserver::Pipe(3, 4))),
        // Windows' named semaphore; descriptors make closed for a sub-make.
        (
            "-j --jobserver-auth=__rust_jobserver_semaphore_42",
            Some(Jobserver::Other),
        ),
        ("-j --jobserver-auth=-2,-2", Some(Jobserver::Other)),
        ("--jobserver-auth=3,", Some(Jobserver::Other)),
        ("-j8", None),
        ("", None),
    ];
    for (makeflags, expected) in cases {
        assert_eq!(plan::jobserver(makeflags), expected, "{makeflags:?}");
    }
    // No jobserver named: NUM_JOBS at once.
    let pipe = Slots::Jobserver(Jobserver::Pipe(6, 7));
    let cases = [
        (Some("-j --jobserver-auth=6,7"), Some("8"), pipe),
        (Some("-j8"), Some("8"), Slots::Fixed(8)),
        (None, Some("3"), Slots::Fixed(3)),
        (None, None, Slots::Fixed(1)),
        (None, Some("0"), Slots::Fixed(1)),
        (None, Some(" 12 "), Slots::Fixed(12)),
        (None, Some("99999999999"), Slots::Fixed(1)),
    ];
    for (makeflags, jobs, expected) in cases {
        assert_eq!(
            plan::slots(makeflags, jobs),
            expected,
            "{makeflags:?} {jobs:?}"
        );
    }
}

#[test]
fn commands_are_shown_as_a_shell_would_take_them() {
    let ccache = tool("ccache", &["g++"]);
    let flags = strings(&["-I", "/my dir/include", "-DA='x'", ""]);
    let unit = strings(&["-c", "u.cc"]);
    assert_eq!(
        plan::command_line(&ccache, &[&flags, &unit]),
        r#"ccache g++ -I '/my dir/include' '-DA='\''x'\''' '' -c u.cc"#
    );
}

#[test]
fn a_headers_diagnostics_are_shown_once() {
    let header_error = "/c/include/quenix/token.h:3:1: error: expected ';'";
    let first = format!("In file included from quenix_unity_0.cc:2:\n{header_error}\n");
    let second = format!("In file included from quenix_unity_1.cc:4:\n{header_error}\n");
    let own = format!("{header_error}\n/c/src/expand.cc:9:2: error: 'x' was not declared");
    let plain = "c++: fatal signal 9 (killed)";
    // MSVC's form of a diagnostic, and Windows line ends.
    let msvc = "u.cc(3): error C2065: 'x': undeclared\r\nu.cc(4): warning C4100: 'y'\r\n";
    let outputs = [
        first.as_str(),
        second.as_str(),
        own.as_str(),
        plain,
        plain,
        msvc,
        msvc,
    ];
    assert_eq!(plan::distinct_outputs(&outputs), [0, 2, 3, 4, 5]);
    assert_eq!(
        plan::lines(msvc),
        [
            "u.cc(3): error C2065: 'x': undeclared",
            "u.cc(4): warning C4100: 'y'"
        ]
    );
    assert_eq!(plan::lines("a\n\nb"), ["a", "", "b"]);
    assert_eq!(plan::words(" -O2\t-g  -DX=1 "), ["-O2", "-g", "-DX=1"]);
    assert_eq!(plan::trim(" \t-O2 -g\r\n"), "-O2 -g");
    assert_eq!(plan::trim(" \n "), "");
}

const STABLE: &str = "rustc 1.95.0 (59807616e 2026-04-14)\nbinary: rustc\n\
                      commit-hash: 59807616e1fa2540724bfbac14d7976d7e4a3860\n\
                      commit-date: 2026-04-14\nhost: x86_64-unknown-linux-gnu\n\
                      release: 1.95.0\nLLVM version: 22.1.2\n";

#[test]
fn only_a_compiler_that_may_accept_features_is_probed() {
    let beta = STABLE.replace("release: 1.95.0", "release: 1.96.0-beta.3");
    let nightly = STABLE.replace("release: 1.95.0", "release: 1.97.0-nightly");
    let dev = STABLE.replace("release: 1.95.0", "release: 1.97.0-dev");
    let no_release = "rustc 1.95.0 (59807616e 2026-04-14)\n";
    // (rustc -vV, RUSTC_BOOTSTRAP set, the release read, probe)
    let cases: &[(Option<&str>, bool, Option<&str>, bool)] = &[
        (Some(STABLE), false, Some("1.95.0"), false),
        (Some(&beta), false, Some("1.96.0-beta.3"), false),
        (Some(STABLE), true, Some("1.95.0"), true),
        (Some(&beta), true, Some("1.96.0-beta.3"), true),
        (Some(&nightly), false, Some("1.97.0-nightly"), true),
        (Some(&dev), false, Some("1.97.0-dev"), true),
        // No answer to read: probe.
        (Some(no_release), false, None, true),
        (Some(""), false, None, true),
        (None, false, None, true),
    ];
    for &(version, bootstrap, release, probe) in cases {
        let read = version.and_then(plan::release);
        assert_eq!(read, release, "{version:?}");
        assert_eq!(
            plan::needs_probe(read, bootstrap),
            probe,
            "{version:?} with RUSTC_BOOTSTRAP set: {bootstrap}"
        );
    }
}

#[test]
fn the_provide_probe_is_compiled_as_cargo_runs_rustc_for_this_crate() {
    // (RUSTC, RUSTC_WRAPPER, the command)
    let cases = [
        (None, None, tool("rustc", &[])),
        (Some("/t/bin/rustc"), Some(""), tool("/t/bin/rustc", &[])),
        (Some(""), Some("sccache"), tool("sccache", &["rustc"])),
        (Some("rustc"), Some("/w.py"), tool("/w.py", &["rustc"])),
    ];
    for (rustc, wrapper, expected) in cases {
        assert_eq!(
            plan::rustc_tool(rustc, wrapper),
            expected,
            "{rustc:?} {wrapper:?}"
        );
    }
    // Cargo's flags, separated by 0x1f, come before the source.
    let args =
        plan::provide_probe_args("-Zallow-features=\u{1f}\u{1f}--cfg\u{1f}a b", "p.rs", "/o");
    assert_eq!(
        args[args.len() - 5..],
        ["/o", "-Zallow-features=", "--cfg", "a b", "p.rs"]
    );
    assert_eq!(
        plan::provide_probe_args("", "p.rs", "/o").last().unwrap(),
        "p.rs"
    );
    assert!(plan::PROVIDE_PROBE.starts_with("#![feature(error_generic_member_access)]"));
}

#[test]
fn the_links_name_carries_the_semver_incompatible_part_of_the_version() {
    // quenix's build script reads `DEP_<this name>_…`, named after the
    // version the two crates share: a release that changes the version
    // changes the name here.
    let major = env!("CARGO_PKG_VERSION_MAJOR");
    let name = if major == "0" {
        format!("quenix_derive_0_{}", env!("CARGO_PKG_VERSION_MINOR"))
    } else {
        format!("quenix_derive_{major}")
    };
    let manifest = include_str!("../Cargo.toml");
    let line = format!("\nlinks = \"{name}\"\n");
    assert!(
        manifest.contains(&line),
        "no `{}` in quenix-derive/Cargo.toml",
        line.trim()
    );
}
