//! The backtrace at the end of a report when an error provides one, on
//! compilers that accept `Error::provide` (nightly); elsewhere this file
//! compiles to nothing.

#![cfg(quenix_error_provide)]
#![feature(error_generic_member_access)]

use quenix::{Error, Report};
use std::backtrace::{Backtrace, BacktraceStatus};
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
fn a_captured_backtrace_that_an_error_provides_is_the_reports() {
    let report = Report::<Save>::from(save(Backtrace::force_capture()));
    let provided = &report.get_ref().source.backtrace;
    assert!(std::ptr::eq(report.backtrace(), provided));
    let expected = format!(
        "cannot save\n\nCaused by:\n    disk full\n\nStack backtrace:\n{}",
        provided.to_string().trim_end()
    );
    assert_eq!(format!("{report:?}"), expected);
    assert_eq!(format!("{report:#}"), "cannot save: disk full");

    // Found further down when the outer error does not pass the request on.
    let report = Report::<Opaque>::from(Opaque(save(Backtrace::force_capture())));
    assert!(std::ptr::eq(
        report.backtrace(),
        &report.get_ref().0.source.backtrace
    ));
    assert!(format!("{report:?}").starts_with(
        "request failed\n\nCaused by:\n    0: cannot save\n    1: disk full\n\nStack backtrace:\n"
    ));
}

#[test]
fn a_provided_backtrace_that_was_not_captured_leaves_it_to_the_report() {
    // The report captures its own, as this test run's environment asks.
    let report = Report::<Save>::from(save(Backtrace::disabled()));
    assert!(!std::ptr::eq(
        report.backtrace(),
        &report.get_ref().source.backtrace
    ));
    let asked = Backtrace::capture().status();
    assert_eq!(report.backtrace().status(), asked);
    let chain = "cannot save\n\nCaused by:\n    disk full";
    let debug = format!("{report:?}");
    if asked == BacktraceStatus::Captured {
        assert!(
            debug.starts_with(&format!("{chain}\n\nStack backtrace:\n")),
            "{debug}"
        );
        assert!(
            debug.contains("a_provided_backtrace_that_was_not_captured_leaves_it_to_the_report")
        );
    } else {
        assert_eq!(debug, chain);
    }
}
