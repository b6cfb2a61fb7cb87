//! Compiles the C++ core (`core/src/**/*.cc`) into the static library
//! `quenix_core` and links it with the C++ standard library.
//!
//! No build-dependency does this for us (the crate builds offline), so this is
//! the small part of such a tool that we need: find a C++17 compiler, compile
//! the sources as a few unity groups in parallel, archive, link. The decisions
//! are in `build/plan.rs`, which `tests/build_script.rs` tests. This program
//! is compiled unoptimised before any C++ starts, so it is kept small: no
//! threads (the compilers write to files, and one loop polls them), no
//! generic containers beyond `Vec` and `String`.
//!
//! How the core is compiled:
//! - Optimised, at `plan::DEFAULT_OPT`, in dev and release alike: the derive
//!   runs inside every user's compiler on every build, and cargo builds proc
//!   macros at opt-level 0 unless told otherwise. A `build-override` opt-level
//!   of 1, 2, 3, "s" or "z" gives -O1, -O2, -O3 or -Os; 0 keeps the default.
//! - Debug information (-g) when cargo gives the macro's own Rust code some:
//!   it sets `DEBUG=true` for this script exactly when it compiles the macro
//!   with `-C debuginfo`. Without `--target` that is when asked,
//!   `[profile.<name>.build-override] debug = …` set to anything but 0/false
//!   (or the dev profile of this crate's own tests); with `--target` cargo
//!   gives build dependencies the profile's own `debug` (true for dev), and
//!   passes nothing else that tells the two apart, so an explicit
//!   `build-override debug = false` is what turns it off there.
//! - Hidden visibility: only the C entry points marked in `lib.h` are exported.
//! - One unity group per compile slot free when the compiles start, up to
//!   `plan::MAX_UNITY_FILES`, balanced by source size, so the headers are
//!   parsed a few times rather than once per source: one compiler is given
//!   the group's sources, all but the last by `-include`.
//! - The compilers run in the crate's root and are given every source and
//!   header by its path from there; only the object's path is absolute. So
//!   neither the checkout's path nor the target directory's reaches what a
//!   compiler cache hashes (without `-g`, which records the directory).
//! - The slots: the one this script runs under, and one per token that
//!   cargo's jobserver (`CARGO_MAKEFLAGS`, the pipe or the fifo form) has
//!   free then, taken without waiting and given back as the compiles end.
//!   With no jobserver, `NUM_JOBS`; with one it cannot use (Windows'
//!   semaphore), the script's own. So every group starts at once, and a busy
//!   build gets fewer groups rather than a wait for tokens.
//! - First a probe, which only the preprocessor reads: a C++17 compiler for
//!   the host (`CARGO_CFG_TARGET_ARCH` and `_OS` are the host's here: a proc
//!   macro runs inside rustc), and which standard library its headers are,
//!   with the user's flags too. The library linked is `CXXSTDLIB`'s, else
//!   the one a `-stdlib=` flag in `CXX` or `CXXFLAGS` picks, else the
//!   platform's; when the headers are the other library's, the build stops
//!   there, before rustc fails to load the macro without saying why.
//! - Each command is printed as it starts (`cargo build -vv` shows them).
//!   A failure says what went wrong first; the `rerun-if` lines are printed
//!   only once the library is built.
//! - Beside the C++, it asks rustc what the `quenix` crate's build script
//!   needs to know, and passes it on as `links` metadata
//!   (`DEP_QUENIX_DERIVE_<version>_…` there): `release`, the compiler's
//!   version (`rustc -vV`), and `provide`, 1 when the compiler accepts the
//!   unstable `Error::provide` API (a small crate compiled with
//!   `#![feature(error_generic_member_access)]` and the flags cargo gives
//!   this crate), else 0. The probe runs only where its answer can be yes:
//!   not on a stable or beta compiler without `RUSTC_BOOTSTRAP`.
//! - The user's `CXXFLAGS` come after our flags and win, except flags that
//!   cannot work inside a proc macro (LTO, sanitizers, coverage, non-PIC
//!   code): those are dropped with a warning.
//!
//! Honoured, each looked up as `VAR_<target>`, `VAR_<target with
//! underscores>`, `HOST_VAR` (`TARGET_VAR` for another target), then `VAR`:
//! `CXX` (may carry a wrapper or flags: `ccache g++`), `CXXFLAGS`, `AR`,
//! `CXXSTDLIB` (empty: link none). `RUSTC_WRAPPER`, when it names a known
//! compiler cache (sccache, ccache, cachepot, buildcache) and `CXX` names no
//! wrapper, runs the core's compiles too (said on stdout: `cargo build -vv`).
//! And cargo's `OPT_LEVEL`, `DEBUG`,
//! `NUM_JOBS`, `CARGO_MAKEFLAGS`, `CARGO_CFG_TARGET_FEATURE`,
//! `CARGO_CFG_TARGET_ARCH`, `CARGO_CFG_TARGET_OS`, `TARGET`, `HOST`, `RUSTC`,
//! `CARGO_ENCODED_RUSTFLAGS`; `RUSTC_BOOTSTRAP`.

use std::env;
use std::fs::{self, File};
use std::process::{Child, Command, Stdio};
use std::time::Duration;

#[path = "build/plan.rs"]
mod plan;

use plan::{cat, Platform, Setting, Tool};

const TOOL_VARS: &[&str] = &["CXX", "CXXFLAGS", "AR", "CXXSTDLIB"];

/// How often the compile loop looks at its compilers.
const POLL: Duration = Duration::from_millis(5);

// Paths and messages are `String`s put together with `cat` rather than
// `format!`: cargo's paths are UTF-8 (`env::var` fails otherwise), and each
// `format!` costs this unoptimised program several times a `cat`.

fn main() {
    let manifest_dir = cargo_var("CARGO_MANIFEST_DIR");
    let out_dir = cargo_var("OUT_DIR");
    let target = cargo_var("TARGET");
    let host = cargo_var("HOST");
    let features = var("CARGO_CFG_TARGET_FEATURE").unwrap_or_default();
    let platform = plan::platform(&target, &features);
    let include_dir = cat(&[&manifest_dir, "/core/include"]);
    let src_dir = cat(&[&manifest_dir, "/core/src"]);
    let unity_dir = cat(&[&out_dir, "/unity"]);
    let setting = |name: &str| plan::lookup(&var, name, &target, &host);
    let mut rustc = Rustc::start(&out_dir);

    let mut sources = Vec::new();
    production_sources(&src_dir, &cat(&[plan::SRC_DIR, "/"]), &mut sources);
    if sources.is_empty() {
        fail(&["no C++ sources found under ", &src_dir]);
    }
    if let Err(e) = fs::create_dir_all(&unity_dir) {
        fail(&["cannot create ", &unity_dir, ": ", &text(&e)]);
    }
    let dirs = Dirs {
        crate_root: &manifest_dir,
        unity: &unity_dir,
    };
    let probe = Probe {
        source: cat(&[&unity_dir, "/quenix_probe.cc"]),
        macros: cat(&[&unity_dir, "/quenix_probe.txt"]),
        log: cat(&[&unity_dir, "/quenix_probe.log"]),
    };
    let arch = var("CARGO_CFG_TARGET_ARCH").unwrap_or_default();
    let os = var("CARGO_CFG_TARGET_OS").unwrap_or_default();
    write_if_changed(&probe.source, &plan::probe_source(&arch, &os));
    let cxx = setting("CXX");
    let compiler = find_compiler(&platform, &dirs, &probe, cxx.as_ref(), &host);

    let cxxflags = setting("CXXFLAGS");
    let mut user_flags = Vec::new();
    if let Some(s) = &cxxflags {
        user_flags = plan::words(&s.value);
    }
    let opt_level = var("OPT_LEVEL");
    let debug = var("DEBUG");
    let (flags, dropped) = plan::compile_flags(
        &platform,
        opt_level.as_deref(),
        debug.as_deref(),
        &user_flags,
    );
    if let Some(from) = &cxxflags {
        for d in &dropped {
            say(&[
                "cargo:warning=ignored `",
                &d.flag,
                "` from ",
                &from.name,
                ": ",
                d.why,
            ]);
        }
    }

    // The library the objects will need, from the probe's macros: again with
    // the user's flags when there are some, as they may choose another.
    let mut macros = read_log(&probe.macros);
    if let (Some(from), plan::Dialect::Gnu) = (&cxxflags, platform.dialect) {
        if user_flags.len() > dropped.len() {
            macros = probe_with_flags(&compiler, &flags, &dirs, &probe, from, &host);
        }
    }
    let stdlib_setting = setting("CXXSTDLIB");
    let mut stdlib_flag = plan::stdlib_flag(&compiler.args);
    if let Some(flag) = plan::stdlib_flag(&user_flags) {
        stdlib_flag = Some(flag);
    }
    let stdlib = plan::link_stdlib(&platform, stdlib_setting.as_ref(), stdlib_flag);
    check_stdlib(
        &platform,
        &compiler,
        &macros,
        stdlib.as_deref(),
        stdlib_setting.as_ref(),
        &target,
    );

    // A compiler cache named by RUSTC_WRAPPER caches the core too.
    let rustc_wrapper = var("RUSTC_WRAPPER");
    let compiler = match plan::cache_wrapper(rustc_wrapper.as_deref(), cxx.as_ref()) {
        Some(cache) => {
            say(&[
                "compiling the core through ",
                &cache,
                ", the compiler cache that RUSTC_WRAPPER names",
            ]);
            plan::wrapped(&compiler, &cache)
        }
        None => compiler,
    };

    // As many groups as there are slots free now, each compiled in one.
    let makeflags = var("CARGO_MAKEFLAGS");
    let num_jobs = var("NUM_JOBS");
    let slots = plan::slots(makeflags.as_deref(), num_jobs.as_deref());
    let mut slots = Slots::take_free(slots, plan::MAX_UNITY_FILES);
    let mut sizes = Vec::new();
    for source in &sources {
        sizes.push(source.1);
    }
    let groups = plan::unity_groups(&sources, plan::unity_count(slots.count, &sizes));
    slots.keep(groups.len());
    let mut units = Vec::new();
    for i in 0..groups.len() {
        units.push(cat(&["quenix_unity_", &text(&i)]));
    }
    compile_all(
        &platform, &compiler, &flags, &dirs, &units, &groups, &mut slots, &mut rustc,
    );

    let mut objects = Vec::new();
    for unit in &units {
        objects.push(cat(&["unity/", unit, ".", platform.object_extension]));
    }
    make_archive(&platform, &out_dir, &objects, setting("AR").as_ref());

    // Only now, so that a failure's message is what cargo shows first.
    // Cargo looks through a directory named here for any change below it.
    say(&["cargo:rerun-if-changed=build.rs"]);
    say(&["cargo:rerun-if-changed=build"]);
    say(&["cargo:rerun-if-changed=", &include_dir]);
    say(&["cargo:rerun-if-changed=", &src_dir]);
    say(&["cargo:rerun-if-env-changed=RUSTC_WRAPPER"]);
    say(&["cargo:rerun-if-env-changed=RUSTC"]);
    say(&["cargo:rerun-if-env-changed=RUSTC_BOOTSTRAP"]);
    for tool_var in TOOL_VARS {
        let names = plan::var_names(tool_var, &target, &host);
        for name in &names {
            say(&["cargo:rerun-if-env-changed=", name]);
        }
    }
    say(&["cargo:rustc-link-search=native=", &out_dir]);
    say(&["cargo:rustc-link-lib=static=quenix_core"]);
    if let Some(stdlib) = &stdlib {
        say(&["cargo:rustc-link-lib=", stdlib]);
    }
    rustc.finish();
    if let Some(release) = &rustc.release {
        say(&["cargo:release=", release]);
    }
    say(&["cargo:provide=", if rustc.provide { "1" } else { "0" }]);
}

/// Prints a line to stdout (which cargo reads), given in parts.
fn say(parts: &[&str]) {
    println!("{}", cat(parts));
}

/// A value's text (one function for all: each `to_string` of another type
/// would be compiled here anew).
fn text(value: &dyn std::fmt::Display) -> String {
    value.to_string()
}

/// Stops the build with a message that cargo shows as the failure.
fn fail(parts: &[&str]) -> ! {
    eprintln!("\nerror: quenix-derive: {}\n", cat(parts));
    std::process::exit(1);
}

fn var(name: &str) -> Option<String> {
    env::var(name).ok()
}

/// A variable that cargo always sets for build scripts.
fn cargo_var(name: &str) -> String {
    match var(name) {
        Some(value) => value,
        None => fail(&[
            name,
            " is not set: this build script expects to be run by cargo",
        ]),
    }
}

/// Adds the `.cc` files below `dir` (recursively; symlinks are not followed)
/// to `sources`, as their path from the crate's root with `/` (as the
/// compilers are given them) and their size. `prefix` is `dir`'s own path
/// from the crate's root, with its `/`.
fn production_sources(dir: &str, prefix: &str, sources: &mut Vec<(String, u64)>) {
    let entries = match fs::read_dir(dir) {
        Ok(entries) => entries,
        Err(e) => fail(&["cannot read ", dir, ": ", &text(&e)]),
    };
    for entry in entries {
        let found = match entry {
            Ok(entry) => entry.metadata().map(|m| (entry.file_name(), m)),
            Err(e) => Err(e),
        };
        let (name, metadata) = match found {
            Ok(found) => found,
            Err(e) => fail(&["cannot read ", dir, ": ", &text(&e)]),
        };
        let Some(name) = name.to_str() else {
            fail(&[
                "a name below ",
                dir,
                " is not UTF-8: ",
                &name.to_string_lossy(),
            ]);
        };
        let relative = cat(&[prefix, name]);
        if metadata.is_dir() {
            production_sources(&cat(&[dir, "/", name]), &cat(&[&relative, "/"]), sources);
        } else if name.ends_with(".cc") {
            sources.push((relative, metadata.len()));
        }
    }
}

/// Writes `contents` unless the file already holds it, so that its mtime
/// (which a compiler cache may check) stays what it was.
fn write_if_changed(path: &str, contents: &str) {
    if fs::read(path).unwrap_or_default() == contents.as_bytes() {
        return;
    }
    if let Err(e) = fs::write(path, contents) {
        fail(&["cannot write ", path, ": ", &text(&e)]);
    }
}

/// Starts `tool` with the `args`, part after part, in `dir`, its stdout and
/// stderr going to the file `log`.
fn spawn(tool: &Tool, args: &[&[String]], dir: &str, log: &str) -> std::io::Result<Child> {
    let out = File::create(log)?;
    let err = out.try_clone()?;
    let mut cmd = Command::new(&tool.program);
    cmd.args(&tool.args);
    for part in args {
        cmd.args(*part);
    }
    cmd.current_dir(dir)
        .stdin(Stdio::null())
        .stdout(out)
        .stderr(err)
        .spawn()
}

/// What a finished command wrote, trimmed.
fn read_log(log: &str) -> String {
    let bytes = fs::read(log).unwrap_or_default();
    let mut end = bytes.len();
    while end > 0 && bytes[end - 1].is_ascii_whitespace() {
        end -= 1;
    }
    cat(&[&String::from_utf8_lossy(&bytes[..end])])
}

/// Runs `tool` with `args` in `dir` to the end, its output going to `log`,
/// and prints it when it succeeds. When it fails, says so in `tried`, with
/// what it wrote, and gives false: the caller's message comes first.
fn run(tool: &Tool, args: &[String], dir: &str, log: &str, tried: &mut String) -> bool {
    let line = plan::command_line(tool, &[args]);
    let status = match spawn(tool, &[args], dir, log).and_then(|mut child| child.wait()) {
        Ok(status) if status.success() => {
            say(&["running: ", &line]);
            return true;
        }
        Ok(status) => text(&status),
        Err(e) => cat(&["could not be run: ", &text(&e)]),
    };
    let output = read_log(log);
    let end = if output.is_empty() { "" } else { "\n" };
    tried.push_str(&cat(&[
        "`",
        &line,
        "` failed (",
        &status,
        ")\n",
        &output,
        end,
    ]));
    false
}

/// The probe's source, where a GNU compiler writes its macros, and where
/// each probing compiler's output goes.
struct Probe {
    source: String,
    macros: String,
    log: String,
}

/// `CXX` (or a more specific variable) if set, and then only it; else the
/// first of the platform's compilers that passes the probe. A failure says
/// what to do before what was tried.
fn find_compiler(
    platform: &Platform,
    dirs: &Dirs,
    probe: &Probe,
    setting: Option<&Setting>,
    host: &str,
) -> Tool {
    let args = plan::probe_args(platform.dialect, &probe.source, &probe.macros);
    let mut tried = String::new();
    let mut candidates = plan::candidates(setting, platform.compilers);
    for i in 0..candidates.len() {
        if run(
            &candidates[i],
            &args,
            dirs.crate_root,
            &probe.log,
            &mut tried,
        ) {
            return candidates.swap_remove(i);
        }
    }
    let defaults = plan::join(platform.compilers, ", ");
    let (what, how) = match setting {
        Some(s) if !plan::trim(&s.value).is_empty() && plan::has(&tried, plan::OTHER_TARGET) => (
            cat(&[
                "`",
                plan::trim(&s.value),
                "` (from ",
                &s.name,
                ") builds for another target than the host, ",
                host,
                ": the core is part of a proc macro, which rustc runs on the host",
            ]),
            for_host("CXX", &s.name, "a C++17 compiler for the host (`c++`, say)"),
        ),
        Some(s) if !plan::trim(&s.value).is_empty() => (
            cat(&[
                "no working C++17 compiler for the core (from ",
                &s.name,
                ")",
            ]),
            cat(&[
                "set ",
                &s.name,
                " to a C++17 compiler, or unset it to use ",
                &defaults,
            ]),
        ),
        _ if platform.dialect == plan::Dialect::Msvc => (
            cat(&["no working C++17 compiler for the core"]),
            cat(&[
                "build from a Visual Studio developer prompt (vcvars64.bat), where cl.exe is \
             on PATH, or set CXX to cl.exe or clang-cl",
            ]),
        ),
        _ => (
            cat(&["no working C++17 compiler for the core"]),
            cat(&[
                "install a C++17 compiler (e.g. `apt-get install g++` or `apt-get install \
             clang`), or set CXX to one",
            ]),
        ),
    };
    fail(&[&what, ".\nTo fix: ", &how, ".\n\nTried:\n", &tried]);
}

/// How to give the host its own setting of `var` when `name` (the setting
/// that is there) is for another target: `HOST_<var>` when the setting is
/// the plain one (which a cross build keeps for the target), else `name`
/// itself, set to `what`.
fn for_host(var: &str, name: &str, what: &str) -> String {
    let host_var = cat(&["HOST_", var]);
    if name == var {
        cat(&[
            "set ",
            &host_var,
            " to ",
            what,
            "; ",
            var,
            " can stay the target's",
        ])
    } else {
        cat(&["set ", name, " to ", what])
    }
}

/// The macros of the probe compiled with every flag of a core compile, or
/// "" when that fails for any reason but another target (the compile says
/// why). `from` is the setting that gave the user's flags.
fn probe_with_flags(
    compiler: &Tool,
    flags: &[String],
    dirs: &Dirs,
    probe: &Probe,
    from: &Setting,
    host: &str,
) -> String {
    let mut args = plan::macro_args(&probe.source, &probe.macros);
    let mut tried = String::new();
    let mut all = Vec::new();
    for arg in flags {
        all.push(arg.clone());
    }
    all.append(&mut args);
    if run(compiler, &all, dirs.crate_root, &probe.log, &mut tried) {
        return read_log(&probe.macros);
    }
    if !plan::has(&tried, plan::OTHER_TARGET) {
        return String::new();
    }
    fail(&[
        "the flags in ",
        &from.name,
        " (`",
        plan::trim(&from.value),
        "`) make `",
        &compiler.display(),
        "` build for another target than the host, ",
        host,
        ": the core is part of a proc macro, which rustc runs on the host.\nTo fix: ",
        &for_host("CXXFLAGS", &from.name, "the host's flags (empty for none)"),
        ".\n\nTried:\n",
        &tried,
    ]);
}

/// Fails, before anything is compiled, when the library to be linked is
/// not the one whose headers the compiler reads (`macros`, the probe's):
/// rustc could not load the macro, and would not say why.
fn check_stdlib(
    platform: &Platform,
    compiler: &Tool,
    macros: &str,
    stdlib: Option<&str>,
    setting: Option<&Setting>,
    target: &str,
) {
    let (Some(used), Some(linked)) = (
        plan::headers_library(macros),
        stdlib.and_then(plan::linked_library),
    ) else {
        return;
    };
    if used == linked {
        return;
    }
    let (from, var) = match setting {
        Some(s) => (cat(&["from ", &s.name]), s.name.as_str()),
        None => (cat(&["the default for ", target]), "CXXSTDLIB"),
    };
    let name = plan::library_name(platform, used);
    fail(&[
        "the core would be compiled against ",
        used.name(),
        " (the headers `",
        &compiler.display(),
        "` reads) but linked with ",
        linked.name(),
        " (`",
        stdlib.unwrap_or_default(),
        "`, ",
        &from,
        "), and rustc could not load the macro.\nTo fix: set ",
        var,
        "=",
        name,
        ", the library of those headers; or have the compiler use ",
        linked.name(),
        " (`-stdlib=",
        linked.name(),
        "` in CXX or CXXFLAGS, where it takes one).",
    ]);
}

/// The compile slots this script holds: the one it runs under, and one
/// per jobserver token it took (the bytes to write back), or a number of
/// its own (`NUM_JOBS`).
struct Slots {
    count: usize,
    tokens: Vec<u8>,
    jobserver: Option<jobserver::Client>,
}

impl Slots {
    /// As many slots as are free now, up to `max`, taken without waiting.
    fn take_free(slots: plan::Slots, max: usize) -> Slots {
        let auth = match slots {
            plan::Slots::Fixed(n) => {
                return Slots {
                    count: n.min(max),
                    tokens: Vec::new(),
                    jobserver: None,
                }
            }
            plan::Slots::Jobserver(auth) => auth,
        };
        let mut jobserver = jobserver::Client::connect(&auth);
        let mut tokens = Vec::new();
        if let Some(client) = &mut jobserver {
            while 1 + tokens.len() < max {
                match client.acquire() {
                    Some(token) => tokens.push(token),
                    None => break,
                }
            }
        }
        Slots {
            count: 1 + tokens.len(),
            tokens,
            jobserver,
        }
    }

    /// Gives slots back until `n` are held, and never the script's own.
    fn keep(&mut self, n: usize) {
        while self.count > n.max(1) {
            self.count -= 1;
            if let (Some(token), Some(client)) = (self.tokens.pop(), &mut self.jobserver) {
                client.release(token);
            }
        }
    }
}

/// A compile in progress, of a unit.
struct Running {
    unit: usize,
    child: Child,
}

/// Where the compilers run (the crate's root, which every source and header
/// is named relative to) and where their objects and logs go.
struct Dirs<'a> {
    crate_root: &'a str,
    unity: &'a str,
}

/// Compiles each unity group into an object in `dirs.unity`, all at once
/// in the `slots` held (one per group), which go back as the compiles end.
/// Fails showing the compilers' output, each distinct diagnostic once,
/// after every compile has ended and every slot is back.
#[allow(clippy::too_many_arguments)]
fn compile_all(
    platform: &Platform,
    compiler: &Tool,
    flags: &[String],
    dirs: &Dirs,
    units: &[String],
    groups: &[Vec<String>],
    slots: &mut Slots,
    rustc: &mut Rustc,
) {
    // Per unit started: "" once compiled, else why it failed; None while
    // it runs.
    let mut outcomes: Vec<Option<String>> = Vec::new();
    let mut running: Vec<Running> = Vec::new();
    let mut spawn_error = String::new();
    while outcomes.len() < units.len() && spawn_error.is_empty() {
        let unit = &units[outcomes.len()];
        let object = cat(&[dirs.unity, "/", unit, ".", platform.object_extension]);
        let args = plan::compile_args(platform.dialect, &groups[outcomes.len()], &object);
        let log = cat(&[dirs.unity, "/", unit, ".log"]);
        say(&["running: ", &plan::command_line(compiler, &[flags, &args])]);
        match spawn(compiler, &[flags, &args], dirs.crate_root, &log) {
            Ok(child) => running.push(Running {
                unit: outcomes.len(),
                child,
            }),
            Err(e) => {
                spawn_error = cat(&["could not run `", &compiler.display(), "`: ", &text(&e)]);
                slots.keep(running.len());
            }
        }
        outcomes.push(None);
    }
    while !running.is_empty() {
        std::thread::sleep(POLL);
        rustc.poll();
        let mut i = 0;
        while i < running.len() {
            let outcome = match running[i].child.try_wait() {
                Ok(None) => {
                    i += 1;
                    continue;
                }
                Ok(Some(status)) if status.success() => String::new(),
                Ok(Some(status)) => text(&status),
                Err(e) => text(&e),
            };
            let done = running.swap_remove(i);
            outcomes[done.unit] = Some(outcome);
            slots.keep(running.len());
        }
    }
    slots.keep(0);
    if !spawn_error.is_empty() {
        fail(&[&spawn_error]);
    }

    // The units that failed, why, and what their compilers wrote; what the
    // others wrote.
    let mut failed = Vec::new();
    let mut whys = Vec::new();
    let mut texts = Vec::new();
    let mut warnings = Vec::new();
    for i in 0..outcomes.len() {
        let text = read_log(&cat(&[dirs.unity, "/", &units[i], ".log"]));
        match &outcomes[i] {
            Some(why) if why.is_empty() => warnings.push(text),
            Some(why) => {
                failed.push(i);
                whys.push(why.clone());
                texts.push(text);
            }
            None => fail(&[&units[i], " was not compiled"]),
        }
    }

    // Warnings are shown by cargo, as the C/C++ build helpers do.
    let warnings = plan::strs(&warnings);
    let shown = plan::distinct_outputs(&warnings);
    for &i in &shown {
        let lines = plan::lines(warnings[i]);
        for line in &lines {
            say(&["cargo:warning=", line]);
        }
    }
    if failed.is_empty() {
        return;
    }
    let outputs = plan::strs(&texts);
    let shown = plan::distinct_outputs(&outputs);
    let mut report = String::new();
    for k in 0..failed.len() {
        let i = failed[k];
        let members = plan::join(&plan::strs(&groups[i]), ", ");
        report.push_str(&cat(&[
            "\n\n",
            &units[i],
            " (",
            &members,
            ") failed (",
            &whys[k],
            ")",
        ]));
        if shown.contains(&k) {
            report.push_str(":\n");
            report.push_str(outputs[k]);
        } else {
            report.push_str(", with the errors shown above");
        }
    }
    fail(&[
        "the C++ core did not compile with `",
        &compiler.display(),
        "` (in ",
        dirs.crate_root,
        "):",
        &report,
    ]);
}

/// What is asked of rustc beside the compiles: `rustc -vV`, then, where
/// that leaves it open, whether the provide probe compiles. Its children
/// hold no compile slot: they are short, and the script holds one.
struct Rustc {
    tool: Tool,
    out_dir: String,
    /// The command running, and whether it is the probe.
    child: Option<(Child, bool)>,
    release: Option<String>,
    provide: bool,
}

impl Rustc {
    fn start(out_dir: &str) -> Rustc {
        let rustc = var("RUSTC");
        let wrapper = var("RUSTC_WRAPPER");
        let mut this = Rustc {
            tool: plan::rustc_tool(rustc.as_deref(), wrapper.as_deref()),
            out_dir: cat(&[out_dir]),
            child: None,
            release: None,
            provide: false,
        };
        let log = cat(&[out_dir, "/quenix_rustc_version.txt"]);
        let args = plan::owned(&["-vV"]);
        match spawn(&this.tool, &[&args], out_dir, &log) {
            Ok(child) => this.child = Some((child, false)),
            Err(_) => this.ask_for_provide(),
        }
        this
    }

    /// Takes the answer of the command that has ended, if it has, and
    /// starts the next one.
    fn poll(&mut self) {
        let Some((child, probe)) = &mut self.child else {
            return;
        };
        let success = match child.try_wait() {
            Ok(None) => return,
            Ok(Some(status)) => status.success(),
            Err(_) => false,
        };
        let probe = *probe;
        self.child = None;
        if probe {
            self.provide = success;
            return;
        }
        if success {
            let version = read_log(&cat(&[&self.out_dir, "/quenix_rustc_version.txt"]));
            self.release = plan::release(&version).map(str::to_string);
        }
        self.ask_for_provide();
    }

    /// Starts the probe where it can succeed.
    fn ask_for_provide(&mut self) {
        let bootstrap = env::var_os("RUSTC_BOOTSTRAP").is_some();
        if !plan::needs_probe(self.release.as_deref(), bootstrap) {
            return;
        }
        let source = cat(&[&self.out_dir, "/quenix_probe_provide.rs"]);
        write_if_changed(&source, plan::PROVIDE_PROBE);
        let flags = var("CARGO_ENCODED_RUSTFLAGS").unwrap_or_default();
        let args = plan::provide_probe_args(&flags, &source, &self.out_dir);
        let log = cat(&[&self.out_dir, "/quenix_probe_provide.log"]);
        if let Ok(child) = spawn(&self.tool, &[&args], &self.out_dir, &log) {
            self.child = Some((child, true));
        }
    }

    /// Waits for the answers.
    fn finish(&mut self) {
        while self.child.is_some() {
            self.poll();
            if self.child.is_some() {
                std::thread::sleep(POLL);
            }
        }
    }
}

/// Archives the objects (named relative to `dir`) into a fresh archive in
/// `dir`: a removed source must not linger.
fn make_archive(platform: &Platform, dir: &str, objects: &[String], setting: Option<&Setting>) {
    let archive = cat(&[dir, "/", platform.archive]);
    let _ = fs::remove_file(&archive);
    let args = plan::archive_args(platform.dialect, platform.archive, objects);
    let log = cat(&[dir, "/quenix_archive.log"]);
    let mut tried = String::new();
    let candidates = plan::candidates(setting, platform.archivers);
    for ar in &candidates {
        if run(ar, &args, dir, &log, &mut tried) {
            return;
        }
    }
    let var = match setting {
        Some(s) => s.name.as_str(),
        None => "AR",
    };
    let archivers = plan::join(platform.archivers, " or ");
    fail(&[
        "cannot make the static library ",
        &archive,
        ".\nTo fix: install ",
        &archivers,
        ", or set ",
        var,
        " to an archiver.\n\nTried:\n",
        &tried,
    ]);
}

/// A client of GNU make's jobserver, as cargo runs one: a pipe holding one
/// byte per free job slot. A job takes a byte before it starts and writes
/// the same byte back when it ends; the job that runs this script holds a
/// slot already, which is never written. The read end is opened anew
/// without blocking (`/proc/self/fd/R` for an inherited pipe, the path of a
/// fifo), so that waiting for a token never stops the script from noticing
/// that its own compilers are done, and the inherited descriptor itself
/// stays as make and cargo set it.
mod jobserver {
    use crate::plan::{cat, Jobserver};
    use std::fs::File;

    pub struct Client {
        read: File,
        write: File,
    }

    impl Client {
        /// A free slot's token, if there is one now.
        pub fn acquire(&mut self) -> Option<u8> {
            use std::io::Read as _;
            let mut byte = [0u8];
            match self.read.read(&mut byte) {
                Ok(1) => Some(byte[0]),
                _ => None,
            }
        }

        pub fn release(&mut self, token: u8) {
            use std::io::Write as _;
            let _ = self.write.write_all(&[token]);
        }

        #[cfg(unix)]
        pub fn connect(auth: &Jobserver) -> Option<Client> {
            use std::fs::OpenOptions;
            use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
            let (read, write) = match auth {
                Jobserver::Pipe(r, w) if super::REOPENS_PIPES => (
                    cat(&["/proc/self/fd/", &crate::text(r)]),
                    cat(&["/proc/self/fd/", &crate::text(w)]),
                ),
                Jobserver::Fifo(path) => (path.clone(), path.clone()),
                _ => return None,
            };
            let read = OpenOptions::new()
                .read(true)
                .custom_flags(super::O_NONBLOCK?)
                .open(read)
                .ok()?;
            // A descriptor number that names something else is no jobserver.
            if !read.metadata().ok()?.file_type().is_fifo() {
                return None;
            }
            let write = OpenOptions::new().write(true).open(write).ok()?;
            Some(Client { read, write })
        }

        #[cfg(not(unix))]
        pub fn connect(_auth: &Jobserver) -> Option<Client> {
            None
        }
    }
}

/// Whether `/proc/self/fd/N` opens a new description of an inherited pipe
/// (elsewhere `/dev/fd/N` shares the inherited one, whose blocking mode is
/// not ours to change).
#[cfg(unix)]
const REOPENS_PIPES: bool = cfg!(any(target_os = "linux", target_os = "android"));

/// `O_NONBLOCK`, where its value is known.
#[cfg(unix)]
const O_NONBLOCK: Option<i32> = if cfg!(any(target_os = "linux", target_os = "android")) {
    if cfg!(any(target_arch = "mips", target_arch = "mips64")) {
        Some(0x80)
    } else if cfg!(any(target_arch = "sparc", target_arch = "sparc64")) {
        Some(0x4000)
    } else {
        Some(0o4000)
    }
} else if cfg!(any(
    target_os = "macos",
    target_os = "ios",
    target_os = "freebsd",
    target_os = "netbsd",
    target_os = "openbsd",
    target_os = "dragonfly"
)) {
    Some(4)
} else {
    None
};
