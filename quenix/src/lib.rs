//! `#[derive(Error)]` for your error types.
//!
//! The derive writes the `std::error::Error`, `core::fmt::Display` and
//! `core::convert::From` implementations that an error type needs, from a few
//! attributes on the type and its fields:
//!
//! ```
//! use quenix::Error;
//! use std::io;
//!
//! #[derive(Debug, Error)]
//! pub enum FetchError {
//!     #[error("connection lost")]
//!     Lost(#[from] io::Error),
//!     #[error("bad status {code}")]
//!     Status { code: u16 },
//! }
//!
//! let err = FetchError::from(io::Error::other("reset"));
//! assert_eq!(err.to_string(), "connection lost");
//! assert_eq!(std::error::Error::source(&err).unwrap().to_string(), "reset");
//! assert_eq!(FetchError::Status { code: 503 }.to_string(), "bad status 503");
//! ```
//!
//! The generated code is what you would write by hand; nothing of quenix
//! appears in your public API, and switching away from it is not a breaking
//! change for your users.
//!
//! The page of the [`Error`](derive@Error) derive has the attributes at a
//! glance, and the limits you may meet: the name the crate must have, `std`,
//! the compilers and platforms.
//!
//! # Messages
//!
//! `#[error("...")]` on a struct, or on each variant of an enum, gives the
//! `Display` implementation. The format string can name the error's fields
//! directly: `{field}` for a named field, `{0}` for a tuple field, with any
//! formatting options (`{code:#x}`, `{0:?}`, `{value:>8}`).
//!
//! ```
//! # use quenix::Error;
//! #[derive(Debug, Error)]
//! #[error("invalid header {name:?} ({len} bytes, expected at most {max:#x})")]
//! pub struct HeaderError {
//!     name: String,
//!     len: usize,
//!     max: usize,
//! }
//!
//! #[derive(Debug, Error)]
//! #[error("line {0}: {1}")]
//! pub struct ParseError(u32, String);
//!
//! let err = HeaderError { name: "Host".into(), len: 300, max: 255 };
//! assert_eq!(err.to_string(), r#"invalid header "Host" (300 bytes, expected at most 0xff)"#);
//! assert_eq!(ParseError(7, "unexpected `}`".into()).to_string(), "line 7: unexpected `}`");
//! ```
//!
//! More arguments may follow the format string, as in `format!`. Inside
//! them a leading dot names a field: `.name`, `.0`, and `.0.1` for a field of
//! a tuple field. Names that are not fields (`{width}`) are whatever they mean
//! where the implementation stands: a constant, for instance. `{{` and `}}`
//! are literal braces.
//!
//! ```
//! # use quenix::Error;
//! const LIMIT: usize = 64;
//!
//! #[derive(Debug, Error)]
//! #[error("{} items given, {LIMIT} allowed {{max}}", .items.len())]
//! pub struct TooMany {
//!     items: Vec<u8>,
//! }
//!
//! #[derive(Debug, Error)]
//! #[error("at {}:{}", .0.0, .0.1)]
//! pub struct At((u32, u32));
//!
//! assert_eq!(TooMany { items: vec![0; 70] }.to_string(), "70 items given, 64 allowed {max}");
//! assert_eq!(At((3, 14)).to_string(), "at 3:14");
//! ```
//!
//! A `Path` or `PathBuf` field prints with its `.display()` form:
//!
//! ```
//! # use quenix::Error;
//! # use std::path::PathBuf;
//! #[derive(Debug, Error)]
//! #[error("cannot read {path}")]
//! pub struct ReadError {
//!     path: PathBuf,
//! }
//!
//! assert_eq!(ReadError { path: "/etc/app.toml".into() }.to_string(), "cannot read /etc/app.toml");
//! ```
//!
//! An attribute on the enum itself is the message of every variant that has
//! none of its own; `{0}` then means each variant's own first field.
//!
//! ```
//! # use quenix::Error;
//! #[derive(Debug, Error)]
//! #[error("request failed: {0}")]
//! pub enum RequestError {
//!     Timeout(u32),
//!     Refused(String),
//!     #[error("cancelled")]
//!     Cancelled,
//! }
//!
//! assert_eq!(RequestError::Timeout(30).to_string(), "request failed: 30");
//! assert_eq!(RequestError::Refused("busy".into()).to_string(), "request failed: busy");
//! assert_eq!(RequestError::Cancelled.to_string(), "cancelled");
//! ```
//!
//! Without any `#[error(...)]`, no `Display` implementation is generated:
//! write your own, and the derive still provides `Error` and `From`.
//!
//! # Sources
//!
//! `Error::source` returns the field marked `#[source]`, or else the field
//! named `source`. An `Option` source is returned when it is `Some`.
//!
//! ```
//! # use quenix::Error;
//! # use std::io;
//! use std::error::Error as _;
//!
//! #[derive(Debug, Error)]
//! #[error("cannot load the configuration")]
//! pub struct ConfigError {
//!     #[source]
//!     cause: io::Error,
//! }
//!
//! #[derive(Debug, Error)]
//! #[error("task failed")]
//! pub struct TaskError {
//!     source: Option<Box<dyn std::error::Error + Send + Sync>>,
//! }
//!
//! let err = ConfigError { cause: io::Error::new(io::ErrorKind::NotFound, "no such file") };
//! assert_eq!(err.source().unwrap().to_string(), "no such file");
//! assert!(TaskError { source: None }.source().is_none());
//! assert!(TaskError { source: Some("timed out".into()) }.source().is_some());
//! ```
//!
//! # From
//!
//! `#[from]` on a field generates `From<FieldType>` for the error, and makes
//! the field the source. The field must be the only one, apart from a
//! backtrace. An `Option<E>` field converts from `E`.
//!
//! ```
//! # use quenix::Error;
//! # use std::{io, num};
//! #[derive(Debug, Error)]
//! pub enum AppError {
//!     #[error("I/O error")]
//!     Io(#[from] io::Error),
//!     #[error("invalid number")]
//!     Parse {
//!         #[from]
//!         source: num::ParseIntError,
//!     },
//! }
//!
//! fn port(text: &str) -> Result<u16, AppError> {
//!     Ok(text.trim().parse()?)
//! }
//!
//! assert_eq!(port("80x").unwrap_err().to_string(), "invalid number");
//! ```
//!
//! # Transparent errors
//!
//! `#[error(transparent)]` forwards `Display` and `source` to the only field:
//! the error adds a type, not a message. On an enum it applies to every
//! variant without an `#[error(...)]` of its own.
//!
//! ```
//! # use quenix::Error;
//! # use std::io;
//! #[derive(Debug, Error)]
//! #[error(transparent)]
//! pub struct Opaque(#[from] io::Error);
//!
//! #[derive(Debug, Error)]
//! pub enum StoreError {
//!     #[error("key {0:?} not found")]
//!     Missing(String),
//!     #[error(transparent)]
//!     Other(#[from] Opaque),
//! }
//!
//! let err = StoreError::from(Opaque::from(io::Error::other("disk full")));
//! assert_eq!(err.to_string(), "disk full");
//! ```
//!
//! # Generic errors
//!
//! Bounds are inferred from how the fields are used: a source of type `T`
//! needs `T: Error + 'static`, a field printed with `{0:?}` needs `T: Debug`,
//! and so on. Nothing else is asked of the type parameters.
//!
//! ```
//! # use quenix::Error;
//! #[derive(Debug, Error)]
//! #[error("bad value {0:?} ({0})")]
//! pub struct BadValue<T>(T);
//!
//! #[derive(Debug, Error)]
//! pub enum Wrapped<E> {
//!     #[error("while starting")]
//!     Start(#[source] E),
//!     #[error(transparent)]
//!     Other(E),
//! }
//!
//! assert_eq!(BadValue("x").to_string(), r#"bad value "x" (x)"#);
//! let err: Wrapped<std::fmt::Error> = Wrapped::Start(std::fmt::Error);
//! assert!(std::error::Error::source(&err).is_some());
//! ```
//!
//! # Backtraces (nightly)
//!
//! A field of type `std::backtrace::Backtrace` (or one marked `#[backtrace]`,
//! which may be an `Option<Backtrace>`) is offered through
//! `Error::provide`, and a `#[from]` conversion captures it. `provide` is an
//! unstable part of the standard library: such error types need a nightly
//! compiler and `#![feature(error_generic_member_access)]` in your crate.
//! When the error also has a source, the source is asked first, so the
//! backtrace closest to the fault wins. (A [`Report`] captures a backtrace
//! of its own on stable Rust too.)
//!
// The example runs where the crate was built with `Error::provide`.
#![cfg_attr(quenix_error_provide, doc = "```")]
#![cfg_attr(not(quenix_error_provide), doc = "```ignore")]
//! #![feature(error_generic_member_access)]
//! use std::backtrace::Backtrace;
//!
//! #[derive(Debug, quenix::Error)]
//! #[error("storage failed")]
//! pub struct StorageError {
//!     #[from]
//!     source: std::io::Error,
//!     backtrace: Backtrace,
//! }
//!
//! let err = StorageError::from(std::io::Error::other("disk full"));
//! let trace: Option<&Backtrace> = std::error::request_ref(&err);
//! assert!(trace.is_some());
//! ```
//!
//! # Reporting errors
//!
//! [`Report`] prints an error with its whole source chain, each message
//! once. Return it from `main`, and `?` turns any error into it:
//!
//! ```
//! # mod program {
//! use quenix::{Error, Report};
//! use std::io;
//! use std::path::PathBuf;
//!
//! #[derive(Debug, Error)]
//! pub enum ConfigError {
//!     #[error("cannot read {path}: {source}")]
//!     Read { path: PathBuf, source: io::Error },
//! }
//!
//! #[derive(Debug, Error)]
//! pub enum AppError {
//!     #[error("cannot start the server: {0}")]
//!     Config(#[from] ConfigError),
//! }
//!
//! fn load(path: &str) -> Result<String, ConfigError> {
//!     std::fs::read_to_string(path).map_err(|source| ConfigError::Read {
//!         path: path.into(),
//!         source,
//!     })
//! }
//!
//! fn run() -> Result<(), AppError> {
//!     let config = load("/nonexistent/quenix/server.toml")?;
//!     println!("serving with {} bytes of configuration", config.len());
//!     Ok(())
//! }
//!
//! fn main() -> Result<(), Report> {
//!     run()?;
//!     Ok(())
//! }
//! # pub fn check() {
//! #     let report = main().unwrap_err();
//! #     let io = std::fs::read_to_string("/nonexistent/quenix/server.toml").unwrap_err();
//! #     let line = format!("cannot start the server: cannot read /nonexistent/quenix/server.toml: {io}");
//! #     assert_eq!(format!("{report}"), line);
//! #     assert_eq!(format!("{report:#}"), line);
//! #     assert!(format!("{report:?}").starts_with(&format!(
//! #         "cannot start the server\n\nCaused by:\n    \
//! #          0: cannot read /nonexistent/quenix/server.toml\n    1: {io}"
//! #     )));
//! # }
//! # }
//! # fn main() { program::check() }
//! ```
//!
//! The program exits with status 1 and prints, on Linux:
//!
//! ```text
//! Error: cannot start the server
//!
//! Caused by:
//!     0: cannot read /nonexistent/quenix/server.toml
//!     1: No such file or directory (os error 2)
//! ```
//!
//! Each message here ends with its source's text, and the report prints
//! that text only once: a message that ends with a colon and its source's
//! message loses both ([`Report`] gives the exact rule). Several sources are
//! numbered from `0:`, a single one is printed without a number.
//!
//! The forms are those of other error reporting crates: `{}` is the
//! outermost message alone (here it ends with its sources' text), `{:#}`
//! the chain on one line (`cannot start the server: cannot read
//! /nonexistent/quenix/server.toml: No such file or directory (os error
//! 2)`), `{:?}` the form above (without the `Error: ` that `main` adds) and
//! `{:#?}` the error's own `Debug` form. With `RUST_BACKTRACE=1`, `{:?}`
//! ends with a backtrace of where the report was made.
//!
//! `?` converts every error that is `Send + Sync` into a plain `Report`;
//! a `Report<AppError>` keeps the error's type and takes every error that
//! converts into `AppError`. [`Context`] adds a message over an error,
//! [`bail!`], [`ensure!`] and [`report!`] make reports, and [`chain`]
//! iterates over the errors of a chain, stopping at the first repeat of a
//! chain that loops back. [Coming from anyhow or
//! eyre](#coming-from-anyhow-or-eyre) maps their habits to quenix's.
//!
//! # Coming from anyhow or eyre
//!
//! A program written with either of them reads the same with quenix alone,
//! which derives its library errors too:
//!
//! ```
//! use quenix::{bail, ensure, report, Context, Report};
//! use std::collections::HashMap;
//!
//! fn parse(text: &str) -> quenix::Result<HashMap<String, u16>> {
//!     let mut ports = HashMap::new();
//!     for (number, line) in text.lines().enumerate() {
//!         let (name, port) = line
//!             .split_once('=')
//!             .with_context(|| format!("line {}: no `=`", number + 1))?;
//!         let port: u16 = port
//!             .trim()
//!             .parse()
//!             .with_context(|| format!("line {}: bad port {port:?}", number + 1))?;
//!         ensure!(port != 0, "line {}: port 0", number + 1);
//!         ports.insert(name.trim().to_string(), port);
//!     }
//!     if ports.is_empty() {
//!         bail!("no ports");
//!     }
//!     Ok(ports)
//! }
//!
//! fn run() -> Result<u16, Report> {
//!     let ports = parse("web = 80\nmail = 25x").context("cannot read ports.conf")?;
//!     ports.get("web").copied().ok_or_else(|| report!("no port for {}", "web"))
//! }
//!
//! let report = run().unwrap_err();
//! assert_eq!(
//!     format!("{report:#}"),
//!     r#"cannot read ports.conf: line 2: bad port " 25x": invalid digit found in string"#
//! );
//! assert!(report.is::<std::num::ParseIntError>());
//! ```
//!
//! | anyhow / eyre | quenix |
//! |---|---|
//! | `anyhow::Result<T>`, `eyre::Result<T>` | [`quenix::Result<T>`](Result) (`Result<T, Report>`) |
//! | `anyhow::Error`, `eyre::Report` | [`Report`]; [`Report<E>`](Report) also keeps the error's type |
//! | `Error::new(e)`, `Report::new(e)` | [`Report::new(e)`](Report::new) |
//! | `Error::from(e)`, `e.into()`, `?` | [`Report::from(e)`](Report::from), `e.into()`, `?` |
//! | `Error::msg(m)`, `eyre!(m)` | [`Report::msg(m)`](Report::msg) |
//! | `anyhow!(…)`, `eyre!(…)`, `format_err!(…)` | [`report!(…)`](report!): a format string, or an error or other value |
//! | `bail!(…)`, `ensure!(cond, …)`, `ensure!(cond)` | [`bail!`], [`ensure!`]; without a message: ``condition failed: `cond` `` |
//! | `use anyhow::Context`: `.context(m)`, `.with_context(\|\| m)` | `use quenix::Context`: the same, on `Result` and `Option` |
//! | `use eyre::WrapErr`: `.wrap_err(m)`, `.wrap_err_with(\|\| m)`; `ContextCompat` on `Option` | `use quenix::Context`: `.context(m)`, `.with_context(\|\| m)` |
//! | `error.context(m)`, `report.wrap_err(m)` | [`report.context(m)`](Report::context) |
//! | `downcast::<T>()`, `downcast_ref`, `downcast_mut`, `is` | the same, through context layers to the error and each message ([Downcasting](Report#downcasting)) |
//! | `chain()`, `root_cause()`, `backtrace()` | the same ([`Report::chain`], [`Report::root_cause`], [`Report::backtrace`]) |
//! | `{}`, `{:#}`, `{:?}`, `{:#?}` | the same forms ([Forms](Report#forms)) |
//! | `?` from the report into `Box<dyn Error + Send + Sync>` | the same; the box prints as the report |
//! | `Error::from_boxed(b)`, `eyre!(b)` for a `Box<dyn Error + Send + Sync>` | [`Report::boxed(b)`](Report::boxed), `.map_err(Report::boxed)?` |
//! | an error that is not `Send + Sync` | a [`Report<ThatError>`](Report), which `?` converts it into |
//!
//! Two habits need a word: `Report::from(e)` and `Report::new(e)` always
//! make a plain report (write `Report::<E>::from(e)` for a typed one), and
//! `bail!("…")`, `ensure!(cond, "…")` and `ensure!(cond)` give a plain
//! report, so in a function returning `Result<_, Report<E>>` the two macros
//! take a value that converts into `E`: `bail!(MyError::Full)`,
//! `ensure!(cond, MyError::Full)`.
//!
//! ```
//! use quenix::{bail, Error, Report};
//!
//! #[derive(Debug, Error)]
//! pub enum QueueError {
//!     #[error("the queue is full")]
//!     Full,
//! }
//!
//! fn push(len: usize) -> Result<(), Report<QueueError>> {
//!     if len >= 8 {
//!         bail!(QueueError::Full);
//!     }
//!     Ok(())
//! }
//!
//! fn run() -> Result<(), Report> {
//!     push(8)?; // a Report<QueueError> into a plain Report
//!     Ok(())
//! }
//!
//! assert!(matches!(push(9).unwrap_err().into_inner(), QueueError::Full));
//! assert!(run().unwrap_err().is::<QueueError>());
//! ```
//!
//! What quenix adds: the derive, so that library errors and the report
//! come from one crate; text that a message repeats from its source
//! printed once ([Repeated text](Report#repeated-text)); chains whose
//! `source()` loops back walked and printed without hanging ([`chain`]);
//! and `Report<E>`, a report that keeps its error's type. What it does not
//! have: eyre's hooks (`set_hook`, custom handlers) and color-eyre's
//! sections, suggestions and span traces; anyhow's `Ok(…)` helper and its
//! `Error::context` on non-`'static` values; a report made from a boxed
//! error does not reach the box's contents by downcasting through context
//! layers (`report.get_ref().downcast_ref()` does, without layers).
//!
//! # no_std
//!
//! A `#![no_std]` crate derives its errors with the `core-error` feature,
//! and without the default `std` feature:
//!
//! ```toml
//! [dependencies]
//! quenix = { version = "0.1", default-features = false, features = ["core-error"] }
//! ```
//!
//! | feature | gives |
//! |---|---|
//! | `std` (default) | `alloc`, and what needs the standard library: `Path` and `PathBuf` fields printed with `.display()`, the backtrace a report captures ([`Report::backtrace`]) |
//! | `alloc` (on with `std`) | [`Report`], [`Context`], [`report!`], [`bail!`], [`ensure!`] and [`Result`], which allocate |
//! | `core-error` | generated code that names `::core::error::Error` and `::core::error::Request` where it names `std::error::…` by default: the same items, reachable without std |
//!
//! Without any of them the derive and [`chain`] are there: all a library
//! needs to define its errors and walk their sources. Add `"alloc"` to the
//! features for a `Report`: it prints the same forms, without a backtrace.
//!
//! Cargo turns a feature on for every crate of a build that has quenix in
//! its graph, so a `#![no_std]` library that asks for `core-error` switches
//! the derive of std crates beside it too. Their code compiles as before
//! (`std::error::Error` is `core::error::Error`), and nothing else changes
//! for them: backtrace fields are `std::backtrace::Backtrace` in either
//! mode, which a `#![no_std]` crate has none of and a std crate keeps.
//!
//! `core-error`, and quenix without `std`, need Rust 1.81, where
//! `core::error::Error` became stable; an older compiler stops at a compile
//! error that says so. The default features need Rust 1.78.
//!
//! # Mistakes
//!
//! Every misuse of the attributes is a compile error at the attribute, field
//! or variant at fault, and the type still implements `Error` and `Display`,
//! so no further errors pile up behind it.
//!
//! ```compile_fail
//! # use quenix::Error;
//! #[derive(Debug, Error)]
//! #[error(transparent)]
//! pub struct Two(std::io::Error, String); // #[error(transparent)] requires exactly one field
//! ```

#![no_std]
#![cfg_attr(quenix_error_provide, feature(error_generic_member_access))]

// The build script's answer for a compiler older than the features need.
#[cfg(quenix_needs_rust_1_81)]
compile_error!(
    "quenix's `core-error` feature, and quenix without its `std` feature, need Rust 1.81 or \
     later, where `core::error::Error` is stable"
);

#[cfg(feature = "alloc")]
extern crate alloc;
#[cfg(feature = "std")]
extern crate std;

// The error trait's module by the path this build may name: std's with the
// `std` feature (on Rust 1.78, before core had one), core's without it (1.81
// on, where std's is core's re-exported).
#[cfg(not(feature = "std"))]
use core::error;
#[cfg(feature = "std")]
use std::error;

/// Derives `std::error::Error`, and `Display` and `From` as the attributes
/// ask, for a struct or an enum.
///
/// ```
/// # use std::io;
/// #[derive(Debug, quenix::Error)]
/// pub enum ConfigError {
///     #[error("cannot read the configuration")]
///     Read(#[from] io::Error),
///     #[error("line {line}: unknown key {key:?}")]
///     UnknownKey { line: u32, key: String },
/// }
/// ```
///
/// | attribute | on | gives |
/// |---|---|---|
/// | [`#[error("format", args…)]`](crate#messages) | struct, variant, enum (default for its variants) | `Display`; `{field}`, `{0}`, `{x:?}` name fields, `.field`/`.0` in `args` |
/// | [`#[error(transparent)]`](crate#transparent-errors) | struct or variant with one field, enum | `Display` and `source` forwarded to the field |
/// | [`#[source]`](crate#sources) | field | `Error::source` returns it (a field named `source` needs no mark) |
/// | [`#[from]`](crate#from) | field | `From<FieldType>`, and the field is the source |
/// | [`#[backtrace]`](crate#backtraces-nightly) | field | `Error::provide` offers it (nightly); fields of type `Backtrace` need no mark |
///
/// Type parameters get the bounds their fields' uses need
/// ([generic errors](crate#generic-errors)), and every misuse of the
/// attributes is a compile error at the attribute, field or variant at fault
/// ([mistakes](crate#mistakes)).
///
/// # Limits
///
/// - **The crate must be reachable as `quenix`.** The generated code names
///   `quenix::__private`, resolved where the type is defined. A renamed
///   dependency (`errors = { package = "quenix", … }`) gives "cannot find
///   module or crate `quenix`": put `extern crate errors as quenix;` at the
///   root of your crate, or `use errors as quenix;` in the module that
///   derives. A local item named `quenix` (`mod quenix`) in that module
///   shadows the crate ("unresolved import `quenix`"): rename it. The same
///   goes for a crate that re-exports quenix: bring it in as `quenix`.
/// - **`std::error::Error` by default.** The generated code names the
///   standard library's paths; a `#![no_std]` crate turns on the
///   `core-error` feature, with which it names core's ([no_std](crate#no_std)).
/// - **Backtraces need a nightly compiler**, with
///   `#![feature(error_generic_member_access)]` in your crate: a type with a
///   backtrace gets an `Error::provide` implementation, an unstable API. Other
///   error types build on stable Rust 1.78 and later.
/// - **A C++17 compiler at build time.** The derive's logic is C++, compiled
///   by the build script of `quenix-derive`: `c++`, `g++` or `clang++` from
///   `PATH`, or the compiler named by `CXX_<target>`, `HOST_CXX` or `CXX`,
///   read in that order as other C and C++ build scripts read them
///   (`CXXFLAGS`, `AR` likewise). `CXX="ccache g++"` or `CXX="sccache g++"`
///   puts a compiler cache in front of it.
/// - **At most 256 levels of nesting** in the derived item: groups, generic
///   argument and parameter lists, and the types behind `&`, `*` and `->`
///   each count one. Deeper input is a compile error that says so.
/// - **Platforms.** Supported and tested: Linux, with g++ and with clang.
///   Not yet supported: Windows with MSVC. Others with a C++17 compiler and a
///   `CXX` that accepts GCC-style flags may work, untested.
pub use quenix_derive::Error;

// Every function of the report is generic or `#[inline]`: it is compiled
// in the crates that use it, not in this one. Built as a path or workspace
// dependency, incrementally, a crate pays about as much again for each
// codegen unit as for its code, and it has one for each module of its own
// and each module of the standard library it instantiates something of:
// compiled here, the printing code alone cost three times what the whole
// crate now does.
#[cfg(feature = "std")]
mod backtrace;
#[cfg(all(feature = "alloc", not(feature = "std")))]
#[path = "no_backtrace.rs"]
mod backtrace;
mod chain;
#[cfg(feature = "alloc")]
mod context;
#[cfg(feature = "alloc")]
mod format;
#[cfg(feature = "alloc")]
mod macros;
#[cfg(feature = "alloc")]
mod payload;
#[cfg(feature = "alloc")]
mod report;

pub use chain::{chain, Chain};
#[cfg(feature = "alloc")]
pub use context::Context;
#[cfg(feature = "alloc")]
pub use report::{IntoReport, Report, Reportable};

/// `Result<T, Report>`, the result of a function that reports its errors;
/// `quenix::Result<T, E>` is `core::result::Result<T, E>`.
#[cfg(feature = "alloc")]
pub type Result<T, E = Report> = core::result::Result<T, E>;

#[cfg(feature = "alloc")]
#[doc(hidden)]
pub use macros::support as __macros;

// Support for the generated code; not a public interface.
#[doc(hidden)]
#[path = "private.rs"]
pub mod __private;

// The examples of the crate's README compile as documentation tests.
#[cfg(doctest)]
#[doc = include_str!("../README.md")]
struct ReadmeExamples;
