//! The backtrace at the end of a report, on compilers that accept
//! `Error::provide` (nightly); elsewhere this file compiles to nothing.

#![cfg(quenix_error_provide)]
#![feature(error_generic_member_access)]

use quenix::{Error, Report};
use std::backtrace::Backtrace;
use std::error::Error as StdError;
use std::fmt;

#[derive(Debug, Error)]
#[error("disk full")]
struct Leaf {
    backtrace: Backtrace,
}

#[derive(Debug, Error)]
#[error("cannot save: {source}")]
struct Save {
    source: Leaf,
}

/// Has a source but forwards no `provide` request to it, as errors written
/// by hand often do.
#[derive(Debug)]
struct Opaque(Save);

impl fmt::Display for Opaque {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("request failed")
    }
}

impl StdError for Opaque {
    fn source(&self) -> Option<&(dyn StdError + 'static)> {
        Some(&self.0)
    }
}

fn save(backtrace: Backtrace) -> Save {
    Save {
        source: Leaf { backtrace },
    }
}

#[test]
fn a_captured_backtrace_follows_the_chain() {
    let report = Report::new(save(Backtrace::force_capture()));
    let trace = report.get_ref().source.backtrace.to_string();
    assert!(!trace.trim().is_empty());
    let expected = format!(
        "cannot save\n\nCaused by:\n    disk full\n\nStack backtrace:\n{}",
        trace.trim_end()
    );
    assert_eq!(format!("{report:?}"), expected);
    assert_eq!(format!("{report:#}"), expected);
    assert_eq!(report.to_string(), "cannot save: disk full");

    // Found further down when the outer error does not pass the request on.
    let report = Report::new(Opaque(save(Backtrace::force_capture())));
    assert!(format!("{report:?}").starts_with(
        "request failed\n\nCaused by:\n    0: cannot save\n    1: disk full\n\nStack backtrace:\n"
    ));
}

#[test]
fn a_backtrace_that_was_not_captured_prints_nothing() {
    let report = Report::new(save(Backtrace::disabled()));
    assert_eq!(
        format!("{report:?}"),
        "cannot save\n\nCaused by:\n    disk full"
    );
}
