//! Compiles the C++ core (`core/src/**/*.cc`) into the static library
//! `quenix_core` and links it with the C++ standard library.
//!
//! No build-dependency does this for us (the crate builds offline), so this is
//! the small part of such a tool that we need: find a C++17 compiler, compile
//! the sources as a few unity files in parallel, archive, link. The decisions
//! are in `build/plan.rs`, which `tests/build_script.rs` tests.
//!
//! How the core is compiled:
//! - Optimised, at `plan::DEFAULT_OPT`, in dev and release alike: the derive
//!   runs inside every user's compiler on every build, and cargo builds proc
//!   macros at opt-level 0 unless told otherwise. A `build-override` opt-level
//!   of 1, 2, 3, "s" or "z" gives -O1, -O2, -O3 or -Os; 0 keeps the default.
//! - Debug information (-g) only when asked: cargo sets `DEBUG=true` for this
//!   script when the profile that builds the macro has debug info, that is
//!   `[profile.<name>.build-override] debug = …` set to anything but 0/false,
//!   or the dev profile of this crate's own tests. Plain dev and release
//!   builds of a dependent crate give `DEBUG=false`.
//! - Hidden visibility: only the C entry points marked in `lib.h` are exported.
//! - One unity file per job (`NUM_JOBS`), balanced by source size, so the
//!   standard headers are parsed a few times rather than once per source. The
//!   files are written to `OUT_DIR` only when their text changes, and compiled
//!   from there by relative name, so no path of the target directory reaches a
//!   compiler cache's key.
//! - The user's `CXXFLAGS` come after our flags and win, except flags that
//!   cannot work inside a proc macro (LTO, sanitizers, coverage, non-PIC
//!   code): those are dropped with a warning.
//!
//! Honoured, each looked up as `VAR_<target>`, `VAR_<target with
//! underscores>`, `HOST_VAR` (`TARGET_VAR` for another target), then `VAR`:
//! `CXX` (may carry a wrapper or flags: `ccache g++`), `CXXFLAGS`, `AR`,
//! `CXXSTDLIB` (empty: link none). And cargo's `OPT_LEVEL`, `DEBUG`,
//! `NUM_JOBS`, `TARGET`, `HOST`.

use std::env;
use std::ffi::{OsStr, OsString};
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Output};
use std::thread;

#[path = "build/plan.rs"]
mod plan;

use plan::{Setting, Tool};

/// Sources (below `core/src`) that only tests, fuzzers and tools use.
const EXCLUDED_SOURCES: &[&str] = &["lex.cc"];

const TOOL_VARS: &[&str] = &["CXX", "CXXFLAGS", "AR", "CXXSTDLIB"];
const DEFAULT_COMPILERS: &[&str] = &["c++", "g++", "clang++"];
const DEFAULT_ARCHIVERS: &[&str] = &["ar", "gcc-ar", "llvm-ar"];

/// Checked without compiling anything, so the check costs a few
/// milliseconds: C++17 mode, and the C++17 headers the core needs.
const PROBE: &str = r#"#if __cplusplus < 201703L
#error "this compiler does not accept -std=c++17"
#elif !__has_include(<optional>) || !__has_include(<string_view>) || !__has_include(<variant>)
#error "the C++17 standard library headers are missing"
#endif
"#;

fn main() {
    let manifest_dir = PathBuf::from(cargo_var("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(cargo_var("OUT_DIR"));
    let target = cargo_var("TARGET");
    let host = cargo_var("HOST");
    let core = manifest_dir.join("core");
    let include_dir = core.join("include");
    let src_dir = core.join("src");

    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=build/plan.rs");
    for var in TOOL_VARS {
        for name in plan::var_names(var, &target, &host) {
            println!("cargo:rerun-if-env-changed={name}");
        }
    }
    // The directories too, so that an added or removed file is noticed.
    for dir in [&include_dir, &src_dir] {
        println!("cargo:rerun-if-changed={}", dir.display());
        for file in files_under(dir) {
            println!("cargo:rerun-if-changed={}", file.display());
        }
    }

    let env = |name: &str| env::var(name).ok();
    let setting = |var: &str| plan::lookup(&env, var, &target, &host);

    let sources = production_sources(&src_dir);
    let sizes: Vec<u64> = sources.iter().map(|(_, size)| *size).collect();
    let count = plan::unity_count(env("NUM_JOBS").as_deref(), &sizes);
    let groups = plan::unity_groups(&sources, count);

    let unity_dir = out_dir.join("unity");
    fs::create_dir_all(&unity_dir)
        .unwrap_or_else(|e| fail(&format!("cannot create {}: {e}", unity_dir.display())));
    let compiler = find_compiler(&unity_dir, setting("CXX").as_ref());

    let cxxflags = setting("CXXFLAGS");
    let user_flags: Vec<String> = cxxflags
        .as_ref()
        .map(|s| s.value.split_whitespace().map(String::from).collect())
        .unwrap_or_default();
    let (flags, dropped) = plan::compile_flags(
        env("OPT_LEVEL").as_deref(),
        env("DEBUG").as_deref(),
        &src_dir,
        &include_dir,
        &user_flags,
    );
    if let Some(from) = &cxxflags {
        for d in &dropped {
            println!(
                "cargo:warning=ignored `{}` from {}: {}",
                d.flag, from.name, d.why
            );
        }
    }

    let units: Vec<String> = (0..groups.len())
        .map(|i| format!("quenix_unity_{i}.cc"))
        .collect();
    for (unit, members) in units.iter().zip(&groups) {
        write_if_changed(&unity_dir.join(unit), &plan::unity_source(members));
    }
    let objects = compile_all(&compiler, &flags, &unity_dir, &units, &groups);

    let archive = out_dir.join("libquenix_core.a");
    make_archive(&archive, &objects, setting("AR").as_ref());

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=quenix_core");
    let stdlib = match setting("CXXSTDLIB") {
        Some(s) => Some(s.value).filter(|lib| !lib.is_empty()),
        None => plan::default_cxx_stdlib(&target).map(String::from),
    };
    if let Some(stdlib) = stdlib {
        println!("cargo:rustc-link-lib={stdlib}");
    }
}

/// Stops the build with a message that cargo shows as the failure.
fn fail(message: &str) -> ! {
    eprintln!("\nerror: quenix-derive: {message}\n");
    std::process::exit(1);
}

/// A variable that cargo always sets for build scripts.
fn cargo_var(name: &str) -> String {
    env::var(name).unwrap_or_else(|_| {
        fail(&format!(
            "{name} is not set: this build script expects to be run by cargo"
        ))
    })
}

/// Every file below `dir`, recursively, sorted (symlinks are not followed).
fn files_under(dir: &Path) -> Vec<PathBuf> {
    let mut files = Vec::new();
    let mut pending = vec![dir.to_path_buf()];
    while let Some(dir) = pending.pop() {
        let entries = fs::read_dir(&dir)
            .unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", dir.display())));
        for entry in entries {
            let entry =
                entry.unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", dir.display())));
            let path = entry.path();
            if entry.file_type().is_ok_and(|t| t.is_dir()) {
                pending.push(path);
            } else {
                files.push(path);
            }
        }
    }
    files.sort();
    files
}

/// The `.cc` files of the macro, as their path below `src_dir` (with `/`,
/// as the unity files include them) and their size.
fn production_sources(src_dir: &Path) -> Vec<(String, u64)> {
    let mut sources = Vec::new();
    for path in files_under(src_dir) {
        if path.extension() != Some(OsStr::new("cc")) {
            continue;
        }
        let relative = path.strip_prefix(src_dir).unwrap_or(&path);
        let Some(parts) = relative
            .iter()
            .map(|c| c.to_str())
            .collect::<Option<Vec<_>>>()
        else {
            fail(&format!(
                "the source {} has a name that is not UTF-8; rename it",
                path.display()
            ));
        };
        let name = parts.join("/");
        if EXCLUDED_SOURCES.contains(&name.as_str()) {
            continue;
        }
        let size = fs::metadata(&path)
            .unwrap_or_else(|e| fail(&format!("cannot read {}: {e}", path.display())))
            .len();
        sources.push((name, size));
    }
    if sources.is_empty() {
        fail(&format!("no C++ sources found under {}", src_dir.display()));
    }
    sources
}

/// Writes `text` unless the file already holds it, so that its mtime (which
/// a compiler cache may check) stays what it was.
fn write_if_changed(path: &Path, text: &str) {
    if fs::read(path).is_ok_and(|old| old == text.as_bytes()) {
        return;
    }
    fs::write(path, text)
        .unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", path.display())));
}

/// `CXX` (or a more specific variable) if set, and then only it; else the
/// first of c++, g++, clang++ that passes the C++17 probe.
fn find_compiler(dir: &Path, setting: Option<&Setting>) -> Tool {
    let probe = "quenix_cxx17_probe.cc";
    write_if_changed(&dir.join(probe), PROBE);

    let candidates = plan::candidates(setting, DEFAULT_COMPILERS);
    let mut tried = Vec::new();
    for compiler in &candidates {
        let result = command(compiler)
            .current_dir(dir)
            .args(["-std=c++17", "-fsyntax-only", probe])
            .output();
        match result {
            Ok(out) if out.status.success() => return compiler.clone(),
            Ok(out) => tried.push(format!(
                "`{}` cannot compile C++17:\n{}",
                compiler.display(),
                String::from_utf8_lossy(&out.stderr).trim_end()
            )),
            Err(e) => tried.push(format!("`{}` could not be run: {e}", compiler.display())),
        }
    }
    let how = match setting.filter(|s| !s.value.trim().is_empty()) {
        Some(s) => format!(
            "set {} to a C++17 compiler, or unset it to use c++, g++ or clang++",
            s.name
        ),
        None => "install a C++17 compiler (e.g. `apt-get install g++` or \
                 `apt-get install clang`), or set CXX to one"
            .to_string(),
    };
    let from = setting
        .map(|s| format!(" (from {})", s.name))
        .unwrap_or_default();
    fail(&format!(
        "no working C++17 compiler for the core{from}.\n{}\nTo fix: {how}.",
        tried.join("\n")
    ));
}

fn command(tool: &Tool) -> Command {
    let mut cmd = Command::new(&tool.program);
    cmd.args(&tool.args);
    cmd
}

/// Compiles each unity file in `dir` into an object beside it, all at once
/// (there are about as many as jobs). Fails showing the compilers' output,
/// each distinct diagnostic once.
fn compile_all(
    compiler: &Tool,
    flags: &[OsString],
    dir: &Path,
    units: &[String],
    groups: &[Vec<String>],
) -> Vec<PathBuf> {
    let objects: Vec<String> = units.iter().map(|u| u.replace(".cc", ".o")).collect();
    let outputs: Vec<std::io::Result<Output>> = thread::scope(|scope| {
        let running: Vec<_> = units
            .iter()
            .zip(&objects)
            .map(|(unit, object)| {
                scope.spawn(move || {
                    command(compiler)
                        .current_dir(dir)
                        .args(flags)
                        .args(["-c", unit, "-o", object])
                        .output()
                })
            })
            .collect();
        running
            .into_iter()
            .map(|r| {
                r.join()
                    .unwrap_or_else(|_| fail("a compiler thread panicked"))
            })
            .collect()
    });

    let mut failures = Vec::new();
    let mut warnings = Vec::new();
    for ((unit, members), output) in units.iter().zip(groups).zip(outputs) {
        match output {
            Ok(out) => {
                let text = format!(
                    "{}{}",
                    String::from_utf8_lossy(&out.stdout),
                    String::from_utf8_lossy(&out.stderr)
                );
                if out.status.success() {
                    warnings.push(text);
                } else {
                    failures.push((unit, members, out.status, text));
                }
            }
            Err(e) => fail(&format!("could not run `{}`: {e}", compiler.display())),
        }
    }

    // Warnings are shown by cargo, as the cc crate does.
    let texts: Vec<&str> = warnings
        .iter()
        .map(|t| t.trim_end())
        .filter(|t| !t.is_empty())
        .collect();
    for i in plan::distinct_outputs(&texts) {
        for line in texts[i].lines() {
            println!("cargo:warning={line}");
        }
    }

    if !failures.is_empty() {
        let texts: Vec<&str> = failures.iter().map(|f| f.3.trim_end()).collect();
        let shown = plan::distinct_outputs(&texts);
        let mut report = Vec::new();
        for (i, ((unit, members, status, _), text)) in failures.iter().zip(&texts).enumerate() {
            let mut part = format!(
                "{} ({}) failed ({status})",
                dir.join(unit).display(),
                members.join(", ")
            );
            if shown.contains(&i) {
                part.push_str(&format!(":\n{text}"));
            } else {
                part.push_str(", with the errors shown above");
            }
            report.push(part);
        }
        fail(&format!(
            "the C++ core did not compile with `{}`:\n\n{}",
            compiler.display(),
            report.join("\n\n")
        ));
    }
    objects.iter().map(|o| dir.join(o)).collect()
}

/// Archives the objects (a fresh archive: a removed source must not linger).
fn make_archive(archive: &Path, objects: &[PathBuf], setting: Option<&Setting>) {
    let _ = fs::remove_file(archive);
    let mut tried = Vec::new();
    for ar in plan::candidates(setting, DEFAULT_ARCHIVERS) {
        let result = command(&ar).arg("crs").arg(archive).args(objects).output();
        match result {
            Ok(out) if out.status.success() => return,
            Ok(out) => tried.push(format!(
                "`{}` failed ({}): {}",
                ar.display(),
                out.status,
                String::from_utf8_lossy(&out.stderr).trim_end()
            )),
            Err(e) => tried.push(format!("`{}` could not be run: {e}", ar.display())),
        }
    }
    let var = setting.map_or("AR", |s| s.name.as_str());
    fail(&format!(
        "cannot make the static library {}:\n{}\nTo fix: install binutils (`ar`), or set {var} to an archiver.",
        archive.display(),
        tried.join("\n")
    ));
}
