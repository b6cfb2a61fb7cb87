//! The `report` example run as a real process: its `main` returns
//! `Err(Report)`, so Rust's `Termination` prints `Error: ` and the report's
//! `Debug` form to standard error and exits with status 1; with a backtrace
//! under the chain exactly when the environment asks for one. The crate's
//! README shows the same program and its output, checked here too.
//!
//! This test has no harness: its own `main`, run again with `CHILD` set, is
//! the example's `main`; run by cargo, it starts that child and checks its
//! output.

use std::env;
use std::fs;
use std::path::Path;
use std::process::{Command, Output};

#[path = "../examples/report.rs"]
mod example;

const CHILD: &str = "QUENIX_REPORT_MAIN_CHILD";

fn main() -> Result<(), quenix::Report> {
    if env::var_os(CHILD).is_some() {
        return example::main();
    }

    let not_found = fs::read_to_string(example::CONFIG_PATH).unwrap_err();
    let report = format!(
        "Error: cannot start the server\n\nCaused by:\n    0: cannot read {}\n    1: {not_found}",
        example::CONFIG_PATH
    );
    // (RUST_BACKTRACE, RUST_LIB_BACKTRACE, a backtrace is printed)
    let cases = [
        (None, None, false),
        (Some("0"), None, false),
        (Some("1"), None, true),
        (Some("full"), None, true),
        // The library's variable decides for errors, both ways.
        (Some("1"), Some("0"), false),
        (None, Some("1"), true),
    ];
    for (rust_backtrace, lib_backtrace, traced) in cases {
        let case =
            format!("RUST_BACKTRACE={rust_backtrace:?} RUST_LIB_BACKTRACE={lib_backtrace:?}");
        let output = run_child(rust_backtrace, lib_backtrace);
        let stderr = String::from_utf8_lossy(&output.stderr);
        if traced {
            let chain = format!("{report}\n\nStack backtrace:\n");
            assert!(stderr.starts_with(&chain), "{case}: {stderr}");
            // A frame of the function whose `?` made the report.
            assert!(stderr.contains("example::main"), "{case}: {stderr}");
        } else {
            assert_eq!(stderr, format!("{report}\n"), "{case}");
        }
        assert_eq!(String::from_utf8_lossy(&output.stdout), "", "{case}");
        assert_eq!(output.status.code(), Some(1), "{case}");
    }

    check_readme(&report, &not_found.to_string());
    println!("report_main: the example's main printed its report and exited with 1");
    Ok(())
}

fn run_child(rust_backtrace: Option<&str>, lib_backtrace: Option<&str>) -> Output {
    let mut command = Command::new(env::current_exe().expect("the test's own path"));
    command
        .env(CHILD, "1")
        .env_remove("RUST_BACKTRACE")
        .env_remove("RUST_LIB_BACKTRACE");
    if let Some(value) = rust_backtrace {
        command.env("RUST_BACKTRACE", value);
    }
    if let Some(value) = lib_backtrace {
        command.env("RUST_LIB_BACKTRACE", value);
    }
    command.output().expect("run the child")
}

/// The crate's README shows this example's program (without the `pub` the
/// test needs) and, in the next `text` block, the report it prints on Linux.
fn check_readme(report: &str, not_found: &str) {
    let readme = fs::read_to_string(Path::new(env!("CARGO_MANIFEST_DIR")).join("README.md"))
        .expect("read the crate's README.md");
    let blocks = fenced_blocks(&readme);
    let at = blocks
        .iter()
        .position(|(_, body)| body.contains("fn main() -> Result<(), Report>"))
        .expect("the README shows a main that returns a Report");
    let (_, shown_output) = blocks[at..]
        .iter()
        .find(|(info, _)| *info == "text")
        .expect("the README shows the program's output");

    let source = include_str!("../examples/report.rs");
    let program: String = source
        .lines()
        .skip_while(|line| line.starts_with("//!") || line.is_empty())
        .map(|line| {
            let line = match line.strip_prefix("pub ") {
                Some(rest) if rest.starts_with("const ") || rest.starts_with("fn main") => rest,
                _ => line,
            };
            format!("{line}\n")
        })
        .collect();
    assert_eq!(
        blocks[at].1, program,
        "the README's program is the example's"
    );
    assert_eq!(
        shown_output.replace("No such file or directory (os error 2)", not_found),
        format!("{report}\n"),
        "the README's output is the example's"
    );
}

/// The fenced code blocks of a Markdown text: (info string, body).
fn fenced_blocks(markdown: &str) -> Vec<(&str, String)> {
    let mut blocks = Vec::new();
    let mut lines = markdown.lines();
    while let Some(line) = lines.next() {
        let Some(info) = line.strip_prefix("```") else {
            continue;
        };
        let body = lines
            .by_ref()
            .take_while(|line| !line.starts_with("```"))
            .map(|line| format!("{line}\n"))
            .collect();
        blocks.push((info.trim(), body));
    }
    blocks
}
