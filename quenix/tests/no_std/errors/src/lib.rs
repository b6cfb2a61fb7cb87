//! The errors of a `#![no_std]` library, derived with quenix's `core-error`
//! feature: every kind the attributes allow but backtraces, which need std.
//! Its tests check their messages, sources and conversions, and a report of
//! them, with quenix built without std (this crate alone) or with it (beside
//! the std crate of the workspace).

#![cfg_attr(not(test), no_std)]
#![deny(warnings, unused_qualifications, clippy::all)]

extern crate alloc;

use alloc::boxed::Box;
use alloc::string::String;
use alloc::vec::Vec;
use core::fmt::{self, Display, Formatter};
use quenix::{bail, ensure, Context, Error};

/// Fields by name, with formatting options.
#[derive(Debug, Error)]
#[error("bad frame {id:#06x}: {len} bytes, at most {max} ({name:?})")]
pub struct FrameError {
    pub id: u16,
    pub len: usize,
    pub max: usize,
    pub name: &'static str,
}

/// Fields by position, and arguments that name fields with a leading dot.
#[derive(Debug, Error)]
#[error("line {0}: {} bytes of {:?}", .1.len(), .2)]
pub struct ParseError(pub u32, pub Vec<u8>, pub String);

#[derive(Debug, Error)]
#[error("out of memory")]
pub struct OutOfMemory;

const LIMIT: usize = 8;

/// A constant by name, and literal braces.
#[derive(Debug, Error)]
#[error("{count} items, at most {LIMIT} {{max}}")]
pub struct TooMany {
    pub count: usize,
}

/// A source marked as one.
#[derive(Debug, Error)]
#[error("cannot read the header")]
pub struct HeaderError {
    #[source]
    pub cause: FrameError,
}

/// A source by its name, optional and boxed.
#[derive(Debug, Error)]
#[error("checksum mismatch")]
pub struct ChecksumError {
    pub source: Option<Box<dyn core::error::Error + Send + Sync>>,
}

/// A message on the enum, for the variants without one of their own.
#[derive(Debug, Error)]
#[error("device {0} timed out")]
pub enum Timeout {
    Read(u32),
    Write(u32),
    #[error("gave up")]
    GaveUp,
}

/// Conversions from every variant's source, an optional one among them; a
/// transparent variant.
#[derive(Debug, Error)]
pub enum DeviceError {
    #[error("timeout")]
    Timeout(#[from] Timeout),
    #[error("frame rejected")]
    Frame(#[from] FrameError),
    #[error("parse failed at line {}", .source.0)]
    Parse {
        #[from]
        source: ParseError,
    },
    #[error("no memory")]
    Memory(#[from] Option<OutOfMemory>),
    #[error(transparent)]
    Header(#[from] HeaderError),
    #[error("unplugged")]
    Unplugged,
}

/// Transparent on the enum: every variant without a message forwards.
#[derive(Debug, Error)]
#[error(transparent)]
pub enum AnyError {
    Device(#[from] DeviceError),
    Boxed(Box<dyn core::error::Error + Send + Sync>),
    #[error("other: {0}")]
    Other(String),
}

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Opaque(#[from] DeviceError);

/// Bounds inferred from the uses: `E: Error + 'static` and `T: Display` for
/// `Context`, `T: Debug` for `Value`, `E: Error + Display` for `Inner`.
#[derive(Debug, Error)]
pub enum Wrapped<E, T> {
    #[error("while {1}")]
    Context(#[source] E, T),
    #[error("value {0:?}")]
    Value(T),
    #[error(transparent)]
    Inner(E),
}

/// A lifetime parameter, which asks for no bounds.
#[derive(Debug, Error)]
#[error("unknown name {name}")]
pub struct UnknownName<'a> {
    pub name: &'a str,
}

/// No message: a `Display` of its own, and the derived source.
#[derive(Debug, Error)]
pub struct Custom {
    #[source]
    pub inner: OutOfMemory,
}

impl Display for Custom {
    fn fmt(&self, f: &mut Formatter<'_>) -> fmt::Result {
        f.write_str("custom")
    }
}

/// An error that cannot happen.
#[derive(Debug, Error)]
pub enum Never {}

/// Opens a device: a report of what went wrong (`Report` needs alloc only).
pub fn open(id: u16, len: usize) -> quenix::Result<()> {
    ensure!(id != 0);
    if len > 64 {
        bail!(FrameError {
            id,
            len,
            max: 64,
            name: "open",
        });
    }
    let header: Result<(), DeviceError> = Err(DeviceError::from(HeaderError {
        cause: FrameError {
            id,
            len,
            max: 64,
            name: "header",
        },
    }));
    header.context("cannot open the device")
}

// Built alone with this feature, the crate defines the panic handler, which
// only a graph without std may: std defines its own.
#[cfg(feature = "panic-handler")]
#[panic_handler]
fn panic(_: &core::panic::PanicInfo<'_>) -> ! {
    loop {
        core::hint::spin_loop();
    }
}

#[cfg(test)]
mod tests {
    use super::*;
    use alloc::string::ToString;
    use alloc::vec;

    /// The messages of the chain from `error`.
    fn chain(error: &(dyn core::error::Error + 'static)) -> Vec<String> {
        quenix::chain(error).map(|e| e.to_string()).collect()
    }

    /// What `frame()` prints.
    const FRAME: &str = r#"bad frame 0x002a: 300 bytes, at most 255 ("ping")"#;

    fn frame() -> FrameError {
        FrameError {
            id: 42,
            len: 300,
            max: 255,
            name: "ping",
        }
    }

    #[test]
    fn messages_and_sources() {
        let boxed: Box<dyn core::error::Error + Send + Sync> = Box::new(OutOfMemory);
        let cases: Vec<(Box<dyn core::error::Error>, &[&str])> = vec![
            (Box::new(frame()), &[FRAME]),
            (
                Box::new(ParseError(7, vec![1, 2, 3], "abc".into())),
                &[r#"line 7: 3 bytes of "abc""#],
            ),
            (
                Box::new(TooMany { count: 9 }),
                &["9 items, at most 8 {max}"],
            ),
            (
                Box::new(HeaderError { cause: frame() }),
                &["cannot read the header", FRAME],
            ),
            (
                Box::new(ChecksumError { source: None }),
                &["checksum mismatch"],
            ),
            (
                Box::new(ChecksumError {
                    source: Some(boxed),
                }),
                &["checksum mismatch", "out of memory"],
            ),
            (Box::new(Timeout::Read(30)), &["device 30 timed out"]),
            (Box::new(Timeout::GaveUp), &["gave up"]),
            (
                Box::new(DeviceError::from(Timeout::Write(5))),
                &["timeout", "device 5 timed out"],
            ),
            (
                Box::new(DeviceError::from(frame())),
                &["frame rejected", FRAME],
            ),
            (
                Box::new(DeviceError::from(ParseError(3, vec![], String::new()))),
                &["parse failed at line 3", "line 3: 0 bytes of \"\""],
            ),
            (
                Box::new(DeviceError::from(OutOfMemory)),
                &["no memory", "out of memory"],
            ),
            (Box::new(DeviceError::Memory(None)), &["no memory"]),
            (
                // Transparent: the header's message and its source.
                Box::new(DeviceError::from(HeaderError { cause: frame() })),
                &["cannot read the header", FRAME],
            ),
            (Box::new(DeviceError::Unplugged), &["unplugged"]),
            (
                Box::new(AnyError::from(DeviceError::from(OutOfMemory))),
                &["no memory", "out of memory"],
            ),
            (
                Box::new(AnyError::Boxed(Box::new(TooMany { count: 10 }))),
                &["10 items, at most 8 {max}"],
            ),
            (Box::new(AnyError::Other("x".into())), &["other: x"]),
            (
                Box::new(Opaque::from(DeviceError::from(OutOfMemory))),
                &["no memory", "out of memory"],
            ),
            (
                Box::new(Wrapped::Context(OutOfMemory, "loading")),
                &["while loading", "out of memory"],
            ),
            (
                Box::new(Wrapped::<OutOfMemory, _>::Value("x")),
                &["value \"x\""],
            ),
            (
                Box::new(Wrapped::<_, u8>::Inner(HeaderError { cause: frame() })),
                &["cannot read the header", FRAME],
            ),
            (
                Box::new(UnknownName { name: "eth0" }),
                &["unknown name eth0"],
            ),
            (
                Box::new(Custom { inner: OutOfMemory }),
                &["custom", "out of memory"],
            ),
        ];
        for (error, expected) in cases {
            assert_eq!(chain(&*error), expected, "{error:?}");
        }
    }

    #[test]
    fn reports_without_a_backtrace() {
        let report = open(0, 1).unwrap_err();
        assert_eq!(report.to_string(), "condition failed: `id != 0`");
        let report = open(1, 100).unwrap_err();
        assert!(report.is::<FrameError>());
        let report = open(0x2a, 64).unwrap_err();
        assert_eq!(
            format!("{report:#}"),
            "cannot open the device: cannot read the header: \
             bad frame 0x002a: 64 bytes, at most 64 (\"header\")"
        );
        // Without std that is all; with it, a backtrace when RUST_BACKTRACE
        // asks for one.
        let debug = format!("{report:?}");
        assert_eq!(
            debug.split("\n\nStack backtrace:").next(),
            Some(
                "cannot open the device\n\nCaused by:\n    \
                 0: cannot read the header\n    \
                 1: bad frame 0x002a: 64 bytes, at most 64 (\"header\")"
            )
        );
        assert!(report.downcast_ref::<DeviceError>().is_some());
    }
}
