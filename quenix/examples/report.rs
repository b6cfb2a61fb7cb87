//! A program whose `main` returns a `quenix::Report`: when it fails, the
//! error and each of its sources are printed on a line of their own, every
//! text once, though each message also ends with its source's text. With
//! `RUST_BACKTRACE=1`, a backtrace of where `?` made the report follows.
//!
//! Run it with `cargo run -p quenix --example report`. The `report_main`
//! test runs this very program, hence `pub`; the README shows it without.

use quenix::{Error, Report};
use std::io;
use std::path::PathBuf;

pub const CONFIG_PATH: &str = "/nonexistent/quenix/server.toml";

#[derive(Debug, Error)]
pub enum ConfigError {
    #[error("cannot read {path}: {source}")]
    Read { path: PathBuf, source: io::Error },
}

#[derive(Debug, Error)]
pub enum AppError {
    #[error("cannot start the server: {0}")]
    Config(#[from] ConfigError),
}

fn load(path: &str) -> Result<String, ConfigError> {
    std::fs::read_to_string(path).map_err(|source| ConfigError::Read {
        path: path.into(),
        source,
    })
}

fn run() -> Result<(), AppError> {
    let config = load(CONFIG_PATH)?;
    println!("serving with {} bytes of configuration", config.len());
    Ok(())
}

pub fn main() -> Result<(), Report> {
    run()?;
    Ok(())
}
