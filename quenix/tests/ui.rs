//! Compile-fail tests: every `tests/ui/<topic>/<case>.rs` must fail to
//! compile with exactly the rustc output in `<case>.stderr` beside it.
//!
//! Each case is compiled by rustc (`RUSTC`, else the one on PATH) against the
//! `quenix` library that cargo built for this test run; cargo itself is not
//! run (it holds the lock on the target directory). The output is normalised:
//! the case's directory becomes `$DIR`, other paths into the repository
//! `$QUENIX`, paths into the standard library's sources `$RUST` and into the
//! library's own `$SRC` (both with their line numbers masked), and the
//! `rustc --explain` hints and the notes naming the file a long type name
//! went to are dropped.
//!
//! On a mismatch the diff is printed and the output written to
//! `<case>.stderr.actual`; `QUENIX_BLESS=1` writes `<case>.stderr` instead.
//! Compiler messages change between versions, so the cases run only on a
//! stable toolchain, and a run on another release than `BLESSED_WITH` says
//! so before anything else.

use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;

const MAX_THREADS: usize = 4;

/// The rustc release the `.stderr` files were blessed with; update it when
/// blessing with another.
const BLESSED_WITH: &str = "1.95.0";

#[test]
fn ui() {
    let rustc = std::env::var("RUSTC").unwrap_or_else(|_| "rustc".to_string());
    let version = match Command::new(&rustc).arg("-V").output() {
        Ok(out) if out.status.success() => String::from_utf8_lossy(&out.stdout).trim().to_string(),
        _ => panic!("cannot run `{rustc} -V`"),
    };
    if !is_stable(&version) {
        note(&format!(
            "UI cases skipped: `{version}` is not a stable release"
        ));
        return;
    }
    let release = version.split_whitespace().nth(1).unwrap_or_default();
    let other_release = (release != BLESSED_WITH).then(|| {
        format!(
            "the UI expectations were blessed with rustc {BLESSED_WITH}, this is `{version}`: \
             differences may come from the compiler version"
        )
    });
    if let Some(text) = &other_release {
        note(text);
    }

    let ui_dir = Path::new(env!("CARGO_MANIFEST_DIR")).join("tests/ui");
    let cases = find_cases(&ui_dir);
    if cases.is_empty() {
        note(&format!("no UI cases under {}", ui_dir.display()));
        return;
    }
    let setup = Setup::locate(rustc);
    let bless = std::env::var_os("QUENIX_BLESS").is_some_and(|v| v == "1");

    let next = AtomicUsize::new(0);
    let failures = Mutex::new(Vec::new());
    let threads = thread::available_parallelism()
        .map_or(1, |n| n.get())
        .min(MAX_THREADS);
    thread::scope(|scope| {
        for _ in 0..threads.min(cases.len()) {
            scope.spawn(|| loop {
                let i = next.fetch_add(1, Ordering::Relaxed);
                let Some(case) = cases.get(i) else { break };
                if let Err(report) = run_case(&setup, case, i, bless) {
                    failures
                        .lock()
                        .unwrap_or_else(|e| e.into_inner())
                        .push(report);
                }
            });
        }
    });
    let failures = failures.into_inner().unwrap_or_else(|e| e.into_inner());
    println!("{} UI cases, {} failed", cases.len(), failures.len());
    if bless && other_release.is_some() {
        note(&format!(
            "blessed with rustc {release}: set BLESSED_WITH in tests/ui.rs"
        ));
    }
    if !failures.is_empty() {
        let version_note = other_release.map_or(String::new(), |text| format!("note: {text}\n"));
        panic!("\n{version_note}{}", failures.join("\n"));
    }
}

/// Prints past the test harness's capture, so that a skip is seen.
fn note(text: &str) {
    use std::io::Write;
    let _ = writeln!(std::io::stderr(), "note: {text}");
}

/// `rustc 1.80.1 (3f5fd8dd4 2024-08-06)` is stable; `-beta.N`, `-nightly` and
/// `-dev` versions are not.
fn is_stable(version: &str) -> bool {
    let mut words = version.split_whitespace();
    words.next() == Some("rustc")
        && words
            .next()
            .is_some_and(|v| !v.is_empty() && !v.contains('-'))
}

/// Where the `quenix` library of this test run is.
struct Setup {
    rustc: String,
    deps: PathBuf,
    rlib: PathBuf,
    repo: PathBuf,
}

impl Setup {
    fn locate(rustc: String) -> Setup {
        // This test runs as target/<profile>/deps/ui-<hash>.
        let exe = std::env::current_exe().expect("the test's own path");
        let deps = exe.parent().expect("the deps directory").to_path_buf();
        let newest = fs::read_dir(&deps)
            .expect("read the deps directory")
            .filter_map(|entry| entry.ok())
            .filter(|entry| {
                let name = entry.file_name();
                let name = name.to_string_lossy();
                name.starts_with("libquenix-") && name.ends_with(".rlib")
            })
            .filter_map(|entry| Some((entry.metadata().ok()?.modified().ok()?, entry.path())))
            .max();
        let rlib = match newest {
            Some((_, path)) => path,
            None => panic!("no libquenix-*.rlib in {}", deps.display()),
        };
        let repo = Path::new(env!("CARGO_MANIFEST_DIR"))
            .parent()
            .expect("the repository")
            .to_path_buf();
        Setup {
            rustc,
            deps,
            rlib,
            repo,
        }
    }
}

fn find_cases(ui_dir: &Path) -> Vec<PathBuf> {
    let mut cases = Vec::new();
    let Ok(topics) = fs::read_dir(ui_dir) else {
        return cases;
    };
    for topic in topics
        .filter_map(|e| e.ok())
        .map(|e| e.path())
        .filter(|p| p.is_dir())
    {
        let entries = fs::read_dir(&topic).expect("read a UI topic directory");
        cases.extend(
            entries
                .filter_map(|e| e.ok())
                .map(|e| e.path())
                .filter(|p| p.extension().is_some_and(|e| e == "rs")),
        );
    }
    cases.sort();
    cases
}

/// Compiles one case and compares its output; the error is the report.
fn run_case(setup: &Setup, case: &Path, index: usize, bless: bool) -> Result<(), String> {
    let name = case
        .strip_prefix(&setup.repo)
        .unwrap_or(case)
        .display()
        .to_string();
    let crate_name = case
        .file_stem()
        .map_or("case".into(), |s| s.to_string_lossy().replace('-', "_"));
    let out_dir = std::env::temp_dir().join(format!("quenix-ui-{}-{index}", std::process::id()));
    fs::create_dir_all(&out_dir)
        .map_err(|e| format!("{name}: cannot create {}: {e}", out_dir.display()))?;
    let output = Command::new(&setup.rustc)
        .arg(case)
        .args([
            "--edition",
            "2021",
            "--crate-type",
            "bin",
            "--crate-name",
            &crate_name,
        ])
        .args([
            "--error-format",
            "human",
            "--color",
            "never",
            "--diagnostic-width",
            "140",
        ])
        .args(["--emit", "metadata", "--out-dir"])
        .arg(&out_dir)
        .arg("--extern")
        .arg(format!("quenix={}", setup.rlib.display()))
        .arg("-L")
        .arg(format!("dependency={}", setup.deps.display()))
        .env_remove("RUST_BACKTRACE")
        .output();
    let _ = fs::remove_dir_all(&out_dir);
    let output = output.map_err(|e| format!("{name}: cannot run {}: {e}", setup.rustc))?;
    if output.status.success() {
        return Err(format!(
            "{name}: compiled, but a UI case must fail to compile"
        ));
    }

    let case_dir = case.parent().expect("a case's directory");
    let actual = normalize(
        &String::from_utf8_lossy(&output.stderr),
        case_dir,
        &setup.repo,
        &Path::new(env!("CARGO_MANIFEST_DIR")).join("src"),
    );
    let expected_path = case.with_extension("stderr");
    let actual_path = case.with_extension("stderr.actual");
    if bless {
        fs::write(&expected_path, &actual).map_err(|e| format!("{name}: cannot bless: {e}"))?;
        let _ = fs::remove_file(&actual_path);
        return Ok(());
    }
    let Ok(expected) = fs::read_to_string(&expected_path) else {
        let _ = fs::write(&actual_path, &actual);
        return Err(format!(
            "{name}: no {} (run with QUENIX_BLESS=1 to write it); the output was:\n{actual}",
            expected_path.display()
        ));
    };
    if expected == actual {
        let _ = fs::remove_file(&actual_path);
        return Ok(());
    }
    let _ = fs::write(&actual_path, &actual);
    Err(format!(
        "{name}: stderr differs (-expected +actual):\n{}",
        diff(&expected, &actual)
    ))
}

/// rustc's output in the form the `.stderr` files hold.
fn normalize(stderr: &str, case_dir: &Path, repo: &Path, src_dir: &Path) -> String {
    let case_dir = case_dir.to_string_lossy();
    let repo = repo.to_string_lossy();
    let mut out = String::new();
    for line in stderr.lines() {
        if line.starts_with("For more information about this error, try `rustc --explain")
            || line.starts_with("Some errors have detailed explanations:")
            || line.starts_with("For more information about an error, try `rustc --explain")
            // A long type's full name goes to a file named afresh each run.
            || line.contains("= note: the full name for the type has been written to")
            || line.contains("= note: consider using `--verbose` to print the full type name")
        {
            continue;
        }
        let line = line.replace(&*case_dir, "$DIR").replace(&*repo, "$QUENIX");
        let line = mask_library_paths(&mask_std_paths(&line), src_dir);
        out.push_str(line.trim_end());
        out.push('\n');
    }
    while out.ends_with("\n\n") {
        out.pop();
    }
    out
}

/// `/…/lib/rustlib/src/rust/library/core/src/fmt/mod.rs:123:4` (or, without
/// the rust-src component, `/rustc/<commit>/library/core/…`) becomes
/// `$RUST/core/src/fmt/mod.rs:LL:CC`: the standard library's sources move
/// between installations and versions.
fn mask_std_paths(line: &str) -> String {
    let installed = line
        .find("/lib/rustlib/src/rust/library/")
        .map(|at| (at, at + "/lib/rustlib/src/rust/library/".len()));
    let remapped = || {
        let at = line.find("/rustc/")?;
        let commit_end = at + "/rustc/".len() + line[at + "/rustc/".len()..].find('/')?;
        line[commit_end..]
            .starts_with("/library/")
            .then_some((at, commit_end + "/library/".len()))
    };
    let Some((at, rest_start)) = installed.or_else(remapped) else {
        return line.to_string();
    };
    let start = line[..at]
        .rfind(|c: char| c.is_whitespace())
        .map_or(0, |i| i + 1);
    let rest = &line[rest_start..];
    let path_end = rest
        .find(|c: char| c == ':' || c.is_whitespace())
        .unwrap_or(rest.len());
    let (path, tail) = rest.split_at(path_end);
    format!("{}$RUST/{path}{}", &line[..start], mask_position(tail))
}

/// `:123:4…` becomes `:LL:CC…`; a tail without a position stays.
fn mask_position(tail: &str) -> String {
    let Some(position) = tail.strip_prefix(':') else {
        return tail.to_string();
    };
    let digits_end = position
        .find(|c: char| !(c.is_ascii_digit() || c == ':'))
        .unwrap_or(position.len());
    format!(":LL:CC{}", &position[digits_end..])
}

/// `quenix/src/private.rs:83:4`, as rustc names a file of the library in a
/// note (relative to where cargo compiled it, which differs between the
/// repository and an unpacked package), becomes `$SRC/private.rs:LL:CC`:
/// the lines move whenever the library is edited. A path is the library's
/// when its part after `src/` is a file of `src_dir`.
fn mask_library_paths(line: &str, src_dir: &Path) -> String {
    let Some(arrow) = line.find("--> ") else {
        return line.to_string();
    };
    let start = arrow + "--> ".len();
    let rest = &line[start..];
    if rest.starts_with('$') {
        return line.to_string();
    }
    let path_end = rest.find(':').unwrap_or(rest.len());
    let path = &rest[..path_end];
    let relative = match path.rfind("src/") {
        Some(at) if at == 0 || path[..at].ends_with('/') => &path[at + "src/".len()..],
        _ => return line.to_string(),
    };
    if !src_dir.join(relative).is_file() {
        return line.to_string();
    }
    let tail = mask_position(&rest[path_end..]);
    format!("{}$SRC/{relative}{tail}", &line[..start])
}

/// A line diff of `expected` against `actual` in unified style: ` ` common,
/// `-` only expected, `+` only actual; long common runs are elided.
fn diff(expected: &str, actual: &str) -> String {
    let a: Vec<&str> = expected.lines().collect();
    let b: Vec<&str> = actual.lines().collect();
    // lcs[i][j]: length of the longest common subsequence of a[i..] and b[j..].
    let mut lcs = vec![vec![0usize; b.len() + 1]; a.len() + 1];
    for i in (0..a.len()).rev() {
        for j in (0..b.len()).rev() {
            lcs[i][j] = if a[i] == b[j] {
                lcs[i + 1][j + 1] + 1
            } else {
                lcs[i + 1][j].max(lcs[i][j + 1])
            };
        }
    }
    let mut lines = Vec::new();
    let (mut i, mut j) = (0, 0);
    while i < a.len() || j < b.len() {
        if i < a.len() && j < b.len() && a[i] == b[j] {
            lines.push(format!(" {}", a[i]));
            i += 1;
            j += 1;
        } else if i < a.len() && (j == b.len() || lcs[i + 1][j] >= lcs[i][j + 1]) {
            lines.push(format!("-{}", a[i]));
            i += 1;
        } else {
            lines.push(format!("+{}", b[j]));
            j += 1;
        }
    }
    elide_context(&lines, 3).join("\n") + "\n"
}

/// Keeps `context` common lines around each change, like `diff -u`.
fn elide_context(lines: &[String], context: usize) -> Vec<String> {
    let changed: Vec<usize> = (0..lines.len())
        .filter(|&k| !lines[k].starts_with(' '))
        .collect();
    let near = |k: usize| {
        changed
            .iter()
            .any(|&c| k + context >= c && k <= c + context)
    };
    let mut out = Vec::new();
    let mut skipped = false;
    for (k, line) in lines.iter().enumerate() {
        if near(k) {
            if skipped {
                out.push("@@ … @@".to_string());
                skipped = false;
            }
            out.push(line.clone());
        } else {
            skipped = true;
        }
    }
    if skipped {
        out.push("@@ … @@".to_string());
    }
    out
}

#[test]
fn normalize_masks_paths_and_version_noise() {
    let stderr = concat!(
        "error: bad\n",
        "  --> /repo/quenix/tests/ui/attr/case.rs:3:5   \n",
        "   |\n",
        "note: in /repo/quenix/src/lib.rs\n",
        "  --> /home/u/.rustup/toolchains/stable-x86_64-unknown-linux-gnu/lib/rustlib/src/rust/library/core/src/fmt/mod.rs:117:1\n",
        "  --> /rustc/59807616e1a2/library/core/src/fmt/mod.rs:9:2\n",
        " --> quenix/src/private.rs:83:4\n",
        " --> src/private.rs:7:1\n",
        " --> quenix/src/missing.rs:1:1\n",
        "\n",
        "error: aborting due to 1 previous error\n",
        "\n",
        "For more information about this error, try `rustc --explain E0277`.\n",
        "Some errors have detailed explanations: E0277, E0308.\n",
        "\n",
    );
    let expected = concat!(
        "error: bad\n",
        "  --> $DIR/case.rs:3:5\n",
        "   |\n",
        "note: in $QUENIX/quenix/src/lib.rs\n",
        "  --> $RUST/core/src/fmt/mod.rs:LL:CC\n",
        "  --> $RUST/core/src/fmt/mod.rs:LL:CC\n",
        " --> $SRC/private.rs:LL:CC\n",
        " --> $SRC/private.rs:LL:CC\n",
        " --> quenix/src/missing.rs:1:1\n",
        "\n",
        "error: aborting due to 1 previous error\n",
    );
    let got = normalize(
        stderr,
        Path::new("/repo/quenix/tests/ui/attr"),
        Path::new("/repo"),
        &Path::new(env!("CARGO_MANIFEST_DIR")).join("src"),
    );
    assert_eq!(got, expected);
}

#[test]
fn stable_versions_are_told_apart() {
    assert!(is_stable("rustc 1.80.1 (3f5fd8dd4 2024-08-06)"));
    assert!(!is_stable("rustc 1.82.0-nightly (2f3dc46465 2024-08-28)"));
    assert!(!is_stable("rustc 1.81.0-beta.7 (2f3dc46465 2024-08-28)"));
    assert!(!is_stable("rustc 1.83.0-dev"));
    assert!(!is_stable(""));
}

#[test]
fn diff_shows_the_moved_line_with_context() {
    let expected = "a\nb\nc\nd\ne\nf\ng\nh\n  |     ^^^\ni\n";
    let actual = "a\nb\nc\nd\ne\nf\ng\nh\n  |   ^^^\ni\n";
    assert_eq!(
        diff(expected, actual),
        "@@ … @@\n f\n g\n h\n-  |     ^^^\n+  |   ^^^\n i\n"
    );
    assert_eq!(diff("x\n", "x\ny\n"), " x\n+y\n");
    assert_eq!(diff("x\ny\n", "y\n"), "-x\n y\n");
}
