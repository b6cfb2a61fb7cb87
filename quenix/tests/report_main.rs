//! The `report` example run as a real process: its `main` returns
//! `Err(Report)`, so Rust's `Termination` prints `Error: ` and the report's
//! `Debug` form to standard error and exits with status 1; with a backtrace
//! under the chain exactly when the environment asks for one.
//!
//! This test has no harness: its own `main`, run again with `CHILD` set, is
//! the example's `main`; run by cargo, it starts that child and checks its
//! output.

use std::env;
use std::fs;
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
