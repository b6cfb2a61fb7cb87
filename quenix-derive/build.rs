//! Compiles the C++ core (`core/src/**/*.cc`) into the static library
//! `quenix_core` and links it with the C++ standard library.
//!
//! No build-dependency does this for us (the crate builds offline), so this is
//! the small part of such a tool that we need: find a C++17 compiler, compile
//! one translation unit per process, in parallel, archive, link.
//!
//! Honoured: `CXX` (may carry a wrapper or flags: `ccache g++`), `CXXFLAGS`,
//! `AR`, `CXXSTDLIB` (empty: link none), and cargo's `OPT_LEVEL`, `DEBUG`,
//! `NUM_JOBS`, `TARGET`.

use std::env;
use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Output};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

const ENV_VARS: &[&str] = &["CXX", "CXXFLAGS", "AR", "CXXSTDLIB"];
const DEFAULT_COMPILERS: &[&str] = &["c++", "g++", "clang++"];
const DEFAULT_ARCHIVERS: &[&str] = &["ar", "gcc-ar", "llvm-ar"];

const PROBE: &str = r#"#include <optional>
#include <string_view>
#if __cplusplus < 201703L
#error "not C++17"
#endif
int main() {
  std::optional<std::string_view> s = "ok";
  return s->size() == 2 ? 0 : 1;
}
"#;

fn main() {
    let manifest_dir =
        PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out_dir = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    let core = manifest_dir.join("core");
    let include_dir = core.join("include");
    let src_dir = core.join("src");

    println!("cargo:rerun-if-changed=build.rs");
    for var in ENV_VARS {
        println!("cargo:rerun-if-env-changed={var}");
    }
    // The directories too, so that an added or removed file is noticed.
    for dir in [&include_dir, &src_dir] {
        println!("cargo:rerun-if-changed={}", dir.display());
        for file in files_under(dir) {
            println!("cargo:rerun-if-changed={}", file.display());
        }
    }

    let mut sources: Vec<PathBuf> = files_under(&src_dir)
        .into_iter()
        .filter(|p| p.extension().is_some_and(|e| e == "cc"))
        .collect();
    sources.sort();
    if sources.is_empty() {
        fail(&format!("no C++ sources found under {}", src_dir.display()));
    }

    let compiler = find_compiler(&out_dir);
    let mut flags: Vec<OsString> = vec!["-std=c++17".into(), "-fPIC".into()];
    flags.push(opt_flag().into());
    if env::var("DEBUG").is_ok_and(|v| v == "true") {
        flags.push("-g".into());
    }
    flags.push("-I".into());
    flags.push(include_dir.into_os_string());
    // Last, so that the user's flags win.
    flags.extend(split_env("CXXFLAGS").into_iter().map(OsString::from));

    let obj_dir = out_dir.join("obj");
    fs::create_dir_all(&obj_dir)
        .unwrap_or_else(|e| fail(&format!("cannot create {}: {e}", obj_dir.display())));
    let objects = compile_all(&compiler, &flags, &src_dir, &sources, &obj_dir);

    let archive = out_dir.join("libquenix_core.a");
    make_archive(&archive, &objects);

    println!("cargo:rustc-link-search=native={}", out_dir.display());
    println!("cargo:rustc-link-lib=static=quenix_core");
    if let Some(stdlib) = cxx_stdlib() {
        println!("cargo:rustc-link-lib={stdlib}");
    }
}

/// Stops the build with a message that cargo shows as the failure.
fn fail(message: &str) -> ! {
    eprintln!("\nerror: quenix-derive: {message}\n");
    std::process::exit(1);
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

/// An environment variable split on whitespace, as `cc` does for `CXXFLAGS`.
fn split_env(var: &str) -> Vec<String> {
    env::var(var)
        .map(|v| v.split_whitespace().map(String::from).collect())
        .unwrap_or_default()
}

fn opt_flag() -> &'static str {
    match env::var("OPT_LEVEL").as_deref() {
        Ok("1") => "-O1",
        Ok("2") => "-O2",
        Ok("3") => "-O3",
        Ok("s") | Ok("z") => "-Os",
        _ => "-O0",
    }
}

/// A compiler command: the program and the arguments that `CXX` put before
/// ours (`ccache g++` runs `ccache` with `g++` first).
#[derive(Clone)]
struct Compiler {
    program: String,
    args: Vec<String>,
}

impl Compiler {
    fn command(&self) -> Command {
        let mut cmd = Command::new(&self.program);
        cmd.args(&self.args);
        cmd
    }

    fn display(&self) -> String {
        std::iter::once(&self.program)
            .chain(&self.args)
            .cloned()
            .collect::<Vec<_>>()
            .join(" ")
    }
}

/// `CXX` if set (and then only it), else the first of c++, g++, clang++ that
/// compiles a C++17 probe.
fn find_compiler(out_dir: &Path) -> Compiler {
    let probe = out_dir.join("cxx17_probe.cc");
    fs::write(&probe, PROBE)
        .unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", probe.display())));
    let probe_obj = out_dir.join("cxx17_probe.o");

    let from_env = split_env("CXX");
    let candidates: Vec<Compiler> = match from_env.split_first() {
        Some((program, args)) => vec![Compiler {
            program: program.clone(),
            args: args.to_vec(),
        }],
        None => DEFAULT_COMPILERS
            .iter()
            .map(|p| Compiler {
                program: p.to_string(),
                args: Vec::new(),
            })
            .collect(),
    };

    let mut tried = Vec::new();
    for compiler in &candidates {
        let result = compiler
            .command()
            .args(["-std=c++17", "-c"])
            .arg(&probe)
            .arg("-o")
            .arg(&probe_obj)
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
    let how = if from_env.is_empty() {
        "install a C++17 compiler (e.g. `apt-get install g++` or `apt-get install clang`), \
         or set CXX to one"
    } else {
        "set CXX to a C++17 compiler, or unset it to use c++, g++ or clang++"
    };
    fail(&format!(
        "no working C++17 compiler for the core.\n{}\nTo fix: {how}.",
        tried.join("\n")
    ));
}

/// Compiles every source into `obj_dir`, one compiler process per source,
/// at most `NUM_JOBS` at a time. Fails showing every compiler's output.
fn compile_all(
    compiler: &Compiler,
    flags: &[OsString],
    src_dir: &Path,
    sources: &[PathBuf],
    obj_dir: &Path,
) -> Vec<PathBuf> {
    let objects: Vec<PathBuf> = sources
        .iter()
        .map(|s| object_path(src_dir, s, obj_dir))
        .collect();
    let jobs = env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .unwrap_or(1)
        .clamp(1, sources.len());

    let next = AtomicUsize::new(0);
    let results: Mutex<Vec<(usize, std::io::Result<Output>)>> = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for _ in 0..jobs {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, Ordering::Relaxed);
                if i >= sources.len() {
                    break;
                }
                let output = compiler
                    .command()
                    .args(flags)
                    .arg("-c")
                    .arg(&sources[i])
                    .arg("-o")
                    .arg(&objects[i])
                    .output();
                results
                    .lock()
                    .unwrap_or_else(|e| e.into_inner())
                    .push((i, output));
            });
        }
    });

    let mut results = results.into_inner().unwrap_or_else(|e| e.into_inner());
    results.sort_by_key(|(i, _)| *i);
    let mut failures = Vec::new();
    for (i, output) in results {
        let source = sources[i].display();
        match output {
            Ok(out) => {
                let text = format!(
                    "{}{}",
                    String::from_utf8_lossy(&out.stdout),
                    String::from_utf8_lossy(&out.stderr)
                );
                if !out.status.success() {
                    failures.push(format!(
                        "compiling {source} failed ({}):\n{}",
                        out.status,
                        text.trim_end()
                    ));
                } else {
                    // Warnings are shown by cargo, as the cc crate does.
                    for line in text.lines() {
                        println!("cargo:warning={line}");
                    }
                }
            }
            Err(e) => failures.push(format!(
                "could not run `{}` for {source}: {e}",
                compiler.display()
            )),
        }
    }
    if !failures.is_empty() {
        fail(&format!(
            "the C++ core did not compile with `{}`:\n\n{}",
            compiler.display(),
            failures.join("\n\n")
        ));
    }
    objects
}

/// `core/src/token/wire.cc` → `obj_dir/token_wire.o`: one flat directory,
/// no clashes between equally named files in different directories.
fn object_path(src_dir: &Path, source: &Path, obj_dir: &Path) -> PathBuf {
    let relative = source.strip_prefix(src_dir).unwrap_or(source);
    let name: Vec<String> = relative
        .iter()
        .map(|c| c.to_string_lossy().into_owned())
        .collect();
    let mut name = name.join("_");
    name.truncate(name.len() - ".cc".len());
    obj_dir.join(format!("{name}.o"))
}

/// Archives the objects (a fresh archive: a removed source must not linger).
fn make_archive(archive: &Path, objects: &[PathBuf]) {
    let _ = fs::remove_file(archive);
    let from_env = split_env("AR");
    let candidates: Vec<Vec<String>> = if from_env.is_empty() {
        DEFAULT_ARCHIVERS
            .iter()
            .map(|a| vec![a.to_string()])
            .collect()
    } else {
        vec![from_env]
    };
    let mut tried = Vec::new();
    for ar in &candidates {
        let result = Command::new(&ar[0])
            .args(&ar[1..])
            .arg("crs")
            .arg(archive)
            .args(objects)
            .output();
        match result {
            Ok(out) if out.status.success() => return,
            Ok(out) => tried.push(format!(
                "`{}` failed ({}): {}",
                ar.join(" "),
                out.status,
                String::from_utf8_lossy(&out.stderr).trim_end()
            )),
            Err(e) => tried.push(format!("`{}` could not be run: {e}", ar.join(" "))),
        }
    }
    fail(&format!(
        "cannot make the static library {}:\n{}\nTo fix: install binutils (`ar`), or set AR to an archiver.",
        archive.display(),
        tried.join("\n")
    ));
}

/// The C++ standard library to link: `CXXSTDLIB` if set (empty: none), else
/// libc++ on Apple and the BSDs, libstdc++ elsewhere.
fn cxx_stdlib() -> Option<String> {
    if let Ok(lib) = env::var("CXXSTDLIB") {
        return if lib.is_empty() { None } else { Some(lib) };
    }
    let target = env::var("TARGET").unwrap_or_default();
    if target.contains("msvc") {
        None
    } else if target.contains("apple") || target.contains("freebsd") || target.contains("openbsd") {
        Some("c++".to_string())
    } else if target.contains("android") {
        Some("c++_shared".to_string())
    } else {
        Some("stdc++".to_string())
    }
}
