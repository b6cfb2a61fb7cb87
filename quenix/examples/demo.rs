//! A small program whose errors are derived with quenix: a configuration
//! loader that fails in layers, each failure printed by a `quenix::Report`
//! as `main` would print it and as a log line would.
//!
//! Run it with `cargo run -p quenix --example demo`.

use quenix::{Error, Report};
use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;

/// What went wrong with one line of the file.
#[derive(Debug, Error)]
pub enum LineError {
    #[error("missing `=` in {0:?}")]
    NoEquals(String),
    #[error("invalid port number")]
    Port(#[from] ParseIntError),
    #[error("unknown key `{key}`")]
    UnknownKey { key: String },
}

/// What went wrong with the whole file.
#[derive(Debug, Error)]
pub enum ConfigError {
    #[error("cannot read {path}")]
    Read {
        path: PathBuf,
        #[source]
        cause: io::Error,
    },
    #[error("{path}:{line}: bad line")]
    Line {
        path: PathBuf,
        line: usize,
        #[source]
        cause: LineError,
    },
}

/// The application's error: it adds a type, not a message.
#[derive(Debug, Error)]
#[error(transparent)]
pub struct AppError(#[from] ConfigError);

#[derive(Debug, Default)]
struct Config {
    port: u16,
    name: String,
}

fn parse_line(text: &str, config: &mut Config) -> Result<(), LineError> {
    let (key, value) = text
        .split_once('=')
        .ok_or_else(|| LineError::NoEquals(text.to_string()))?;
    match key.trim() {
        "port" => config.port = value.trim().parse()?,
        "name" => config.name = value.trim().to_string(),
        other => {
            return Err(LineError::UnknownKey {
                key: other.to_string(),
            })
        }
    }
    Ok(())
}

fn parse(path: &str, text: &str) -> Result<Config, ConfigError> {
    let mut config = Config::default();
    for (index, line) in text
        .lines()
        .enumerate()
        .filter(|(_, l)| !l.trim().is_empty())
    {
        parse_line(line, &mut config).map_err(|cause| ConfigError::Line {
            path: path.into(),
            line: index + 1,
            cause,
        })?;
    }
    Ok(config)
}

fn load(path: &str) -> Result<Config, AppError> {
    let text = std::fs::read_to_string(path).map_err(|cause| ConfigError::Read {
        path: path.into(),
        cause,
    })?;
    Ok(parse(path, &text)?)
}

/// Prints what loading gave: the configuration, or the report of the
/// error in full (`{:?}`, what `main` prints) and on one line (`{:#}`).
fn show(what: &str, loaded: Result<Config, AppError>) {
    println!("== {what}");
    match loaded {
        Ok(config) => println!("{config:?}"),
        Err(error) => {
            let report = Report::new(error);
            println!("{report:?}");
            println!("-- on one line: {report:#}");
        }
    }
    println!();
}

fn main() {
    let parsed = |text: &str| parse("app.conf", text).map_err(AppError::from);
    show(
        "a port that is not a number",
        parsed("name = demo\nport = 80a\n"),
    );
    show("a file that is not there", load("/nonexistent/app.conf"));
    show("an unknown key", parsed("name = demo\ncolour = blue\n"));
    show("a good file", parsed("name = demo\nport = 8080\n"));
}
