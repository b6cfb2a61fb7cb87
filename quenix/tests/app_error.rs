//! A small application's error types, the way an application writes them:
//! a top-level enum wrapping io, parse and the application's own errors,
//! with `?` doing the conversions and the source chain walked to its end.

use std::error::Error as StdError;
use std::io;
use std::num::ParseIntError;
use std::path::PathBuf;

/// One line of a configuration file that is wrong.
#[derive(quenix::Error, Debug)]
#[error("in {path} at line {line}")]
pub struct ConfigError {
    path: PathBuf,
    line: usize,
    #[source]
    kind: ConfigErrorKind,
}

#[derive(quenix::Error, Debug)]
pub enum ConfigErrorKind {
    #[error("missing `=`")]
    MissingEquals,
    #[error("unknown key {0:?}")]
    UnknownKey(String),
    #[error("bad value for {key}")]
    BadNumber {
        key: &'static str,
        #[source]
        source: ParseIntError,
    },
}

/// The user asked for something the application cannot do.
#[derive(quenix::Error, Debug)]
#[error("user error: {message}")]
pub struct UserError {
    message: String,
}

#[derive(quenix::Error, Debug)]
pub enum AppError {
    #[error("cannot read {path}")]
    Read {
        path: PathBuf,
        #[source]
        source: io::Error,
    },
    #[error("invalid configuration")]
    Config(#[from] ConfigError),
    #[error("invalid number")]
    Number(#[from] ParseIntError),
    #[error(transparent)]
    User(#[from] UserError),
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("{0} workers requested, at most {max} allowed", max = MAX_WORKERS)]
    TooManyWorkers(usize),
}

const MAX_WORKERS: usize = 8;

#[derive(Debug, Default)]
pub struct Config {
    workers: usize,
}

fn parse_config(path: &str, text: &str) -> Result<Config, ConfigError> {
    let mut config = Config::default();
    for (index, line) in text.lines().enumerate() {
        let at = |kind| ConfigError {
            path: path.into(),
            line: index + 1,
            kind,
        };
        let (key, value) = line
            .split_once('=')
            .ok_or_else(|| at(ConfigErrorKind::MissingEquals))?;
        match key.trim() {
            "workers" => {
                config.workers = value.trim().parse().map_err(|source| {
                    at(ConfigErrorKind::BadNumber {
                        key: "workers",
                        source,
                    })
                })?
            }
            other => return Err(at(ConfigErrorKind::UnknownKey(other.to_string()))),
        }
    }
    Ok(config)
}

fn start(path: &str, text: &str, extra: &str) -> Result<usize, AppError> {
    let config = parse_config(path, text)?;
    let extra: usize = extra.parse()?;
    let workers = config.workers + extra;
    if workers > MAX_WORKERS {
        return Err(AppError::TooManyWorkers(workers));
    }
    if workers == 0 {
        Err(UserError {
            message: "nothing to do".into(),
        })?;
    }
    Ok(workers)
}

fn read(path: &str) -> Result<String, AppError> {
    std::fs::read_to_string(path).map_err(|source| AppError::Read {
        path: path.into(),
        source,
    })
}

fn flush() -> Result<(), AppError> {
    Err(io::Error::new(io::ErrorKind::WriteZero, "pipe closed"))?;
    Ok(())
}

/// Every message from the error to the end of its source chain.
fn chain(error: &dyn StdError) -> Vec<String> {
    let mut messages = vec![error.to_string()];
    let mut next = error.source();
    while let Some(error) = next {
        messages.push(error.to_string());
        next = error.source();
    }
    messages
}

#[test]
fn happy_path() {
    assert_eq!(start("app.conf", "workers = 3", "2").unwrap(), 5);
}

#[test]
fn source_chains_end_where_the_fault_is() {
    let cases: [(Result<usize, AppError>, &[&str]); 7] = [
        (
            start("app.conf", "workers = 3\nthreads = 2", "0"),
            &[
                "invalid configuration",
                "in app.conf at line 2",
                "unknown key \"threads\"",
            ],
        ),
        (
            start("app.conf", "workers = many", "0"),
            &[
                "invalid configuration",
                "in app.conf at line 1",
                "bad value for workers",
                "invalid digit found in string",
            ],
        ),
        (
            start("app.conf", "workers", "0"),
            &[
                "invalid configuration",
                "in app.conf at line 1",
                "missing `=`",
            ],
        ),
        (
            start("app.conf", "workers = 1", "-1"),
            &["invalid number", "invalid digit found in string"],
        ),
        (
            start("app.conf", "workers = 7", "2"),
            &["9 workers requested, at most 8 allowed"],
        ),
        (
            start("app.conf", "workers = 0", "0"),
            &["user error: nothing to do"],
        ),
        (flush().map(|()| 0), &["pipe closed"]),
    ];
    for (result, expected) in cases {
        let error = result.unwrap_err();
        assert_eq!(chain(&error), expected, "{error:?}");
    }
}

#[test]
fn errors_keep_their_data() {
    let error = read("/nonexistent/quenix/app.conf").unwrap_err();
    assert_eq!(
        error.to_string(),
        "cannot read /nonexistent/quenix/app.conf"
    );
    let io = error.source().unwrap().downcast_ref::<io::Error>().unwrap();
    assert_eq!(io.kind(), io::ErrorKind::NotFound);

    let error = start("app.conf", "workers = x", "0").unwrap_err();
    let AppError::Config(config) = &error else {
        panic!("{error:?}")
    };
    assert_eq!(config.line, 1);
    assert!(matches!(
        config.kind,
        ConfigErrorKind::BadNumber { key: "workers", .. }
    ));

    // Boxed as a trait object, as `main` returning `Result<(), Box<dyn Error>>`
    // would, and back.
    let boxed: Box<dyn StdError + Send + Sync> = Box::new(error);
    let back = boxed.downcast::<AppError>().unwrap();
    assert!(matches!(*back, AppError::Config(_)));
}
