//! `#[derive(Error)]` for your error types: `std::error::Error`,
//! `core::fmt::Display` and `core::convert::From` implementations from
//! `#[error("...")]`, `#[error(transparent)]`, `#[source]`, `#[from]` and
//! `#[backtrace]` attributes.

#![cfg_attr(quenix_error_provide, feature(error_generic_member_access))]

pub use quenix_derive::Error;

// Support for the generated code; not a public interface.
#[doc(hidden)]
#[path = "private.rs"]
pub mod __private;
