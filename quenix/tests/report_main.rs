//! The `report` example run as a real process: its `main` returns
//! `Err(Report)`, so Rust's `Termination` prints `Error: ` and the report's
//! `Debug` form to standard error and exits with status 1.
//!
//! This test has no harness: its own `main`, run again with `CHILD` set, is
//! the example's `main`; run by cargo, it starts that child and checks its
//! output.

use std::env;
use std::process::Command;

#[path = "../examples/report.rs"]
mod example;

const CHILD: &str = "QUENIX_REPORT_MAIN_CHILD";

fn main() -> Result<(), quenix::Report<example::AppError>> {
    if env::var_os(CHILD).is_some() {
        return example::main();
    }
    let exe = env::current_exe().expect("the test's own path");
    let output = Command::new(exe)
        .env(CHILD, "1")
        .env_remove("RUST_BACKTRACE")
        .env_remove("RUST_LIB_BACKTRACE")
        .output()
        .expect("run the child");

    let not_found = std::fs::read_to_string(example::CONFIG_PATH).unwrap_err();
    let expected = format!(
        "Error: cannot start the server\n\nCaused by:\n    0: cannot read {}\n    1: {not_found}\n",
        example::CONFIG_PATH
    );
    assert_eq!(String::from_utf8_lossy(&output.stderr), expected);
    assert_eq!(String::from_utf8_lossy(&output.stdout), "");
    assert_eq!(output.status.code(), Some(1));
    println!("report_main: the example's main printed its report and exited with 1");
    Ok(())
}
