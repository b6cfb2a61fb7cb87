//! A std crate beside the `#![no_std]` library, with quenix's default
//! features: its errors wrap the library's, print a path, and with the
//! `backtrace` feature (nightly) hold a backtrace; reports print them all.
//! In this graph the derive names core's error trait for both crates.

#![cfg_attr(feature = "backtrace", feature(error_generic_member_access))]
#![deny(warnings, unused_qualifications, clippy::all)]

use no_std_errors::{DeviceError, FrameError};
use quenix::{Context, Error, Report};
use std::io;
use std::path::PathBuf;

#[derive(Debug, Error)]
pub enum AppError {
    #[error("cannot read {path}")]
    Read { path: PathBuf, source: io::Error },
    #[error("the device failed")]
    Device(#[from] DeviceError),
}

/// A backtrace captured where the library's error was converted.
#[cfg(feature = "backtrace")]
#[derive(Debug, Error)]
#[error("the driver failed")]
pub struct DriverError {
    #[from]
    pub source: DeviceError,
    pub backtrace: std::backtrace::Backtrace,
}

/// Reads a configuration, then talks to the device.
pub fn run(path: &str) -> Result<(), Report> {
    std::fs::read(path).map_err(|source| AppError::Read {
        path: path.into(),
        source,
    })?;
    Ok(())
}

/// The library's report, under context of this crate.
pub fn start() -> Result<(), Report> {
    no_std_errors::open(0x2a, 64).context("cannot start")
}

/// An error of the library through `?`, into this crate's error.
pub fn send() -> Result<(), AppError> {
    let frame = FrameError {
        id: 1,
        len: 2,
        max: 1,
        name: "send",
    };
    Err(DeviceError::from(frame))?
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn reports_chain_both_crates() {
        let report = Report::from(send().unwrap_err());
        assert_eq!(
            format!("{report:#}"),
            "the device failed: frame rejected: bad frame 0x0001: 2 bytes, at most 1 (\"send\")"
        );
        assert!(report.is::<AppError>());
        let report = start().unwrap_err();
        assert_eq!(
            format!("{report:#}"),
            "cannot start: cannot open the device: cannot read the header: \
             bad frame 0x002a: 64 bytes, at most 64 (\"header\")"
        );
        assert!(report.downcast_ref::<DeviceError>().is_some());
        let report = run("/nonexistent/quenix/app.toml").unwrap_err();
        let io = std::fs::read("/nonexistent/quenix/app.toml").unwrap_err();
        assert_eq!(
            format!("{report:#}"),
            format!("cannot read /nonexistent/quenix/app.toml: {io}")
        );
    }

    #[cfg(feature = "backtrace")]
    #[test]
    fn backtraces_are_provided() {
        use std::backtrace::Backtrace;
        let error = DriverError::from(DeviceError::Unplugged);
        assert!(std::error::request_ref::<Backtrace>(&error).is_some());
        // A captured one is the report's.
        let report = Report::from(DriverError {
            source: DeviceError::Unplugged,
            backtrace: Backtrace::force_capture(),
        });
        assert_eq!(format!("{report:#}"), "the driver failed: unplugged");
        let driver = report.downcast_ref::<DriverError>().unwrap();
        assert!(std::ptr::eq(report.backtrace(), &driver.backtrace));
    }
}
