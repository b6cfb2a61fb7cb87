//! Error types of every shape the derive must read (real-world error types and
//! the corners of Rust's grammar for structs and enums), compiled with the
//! real derive. The C++ syntax tests parse the same file, `data/shapes.rs`.

#![allow(dead_code, non_camel_case_types, unused_braces, unused_parens)]
// The point of this file is the shapes of types, complex ones included.
#![allow(clippy::type_complexity)]
#![deny(warnings)]

include!("data/shapes.rs");

#[test]
fn every_shape_is_an_error() {
    fn is_error<E: std::error::Error + 'static>(_: &E) {}
    let io = WithFromSource::from(std::io::Error::other("gone"));
    is_error(&io);
    assert_eq!(io.to_string(), "with a from source");
    assert!(std::error::Error::source(&io).is_some());
}
