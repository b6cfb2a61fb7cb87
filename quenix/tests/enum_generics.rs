//! Generic enums: the bounds the derive infers. Each check instantiates the
//! enum with a type parameter that has only what one impl should ask for, so
//! a bound too many fails to compile here.

use std::error::Error as StdError;
use std::fmt::{self, Debug, Display};
use std::io;
use std::str::FromStr;

fn is_display<T: Display>() {}
fn is_error<T: StdError>() {}

/// Debug and Display, not an error.
#[derive(Debug)]
pub struct Printable;

impl Display for Printable {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("printable")
    }
}

/// Debug only.
#[derive(Debug)]
pub struct DebugOnly;

/// Nothing at all.
pub struct Bare;

#[derive(Debug)]
pub struct Leaf;

impl Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("leaf")
    }
}

impl StdError for Leaf {}

/// Error bounds come from sources, Display bounds from what is printed; the
/// two impls do not share them.
#[derive(quenix::Error, Debug)]
pub enum Separate<S, D> {
    #[error("caused")]
    Caused(#[source] S),
    #[error("shown {0}")]
    Shown(D),
    #[error("maybe")]
    Maybe(#[source] Option<S>),
}

#[test]
fn error_and_display_bounds_are_separate() {
    // Display needs D: Display only; S need not be an error for Display.
    is_display::<Separate<Printable, Printable>>();
    is_display::<Separate<DebugOnly, Printable>>();
    // Error needs S: Error, and Debug + Display of the whole type.
    is_error::<Separate<Leaf, Printable>>();

    let caused: Separate<Leaf, Printable> = Separate::Caused(Leaf);
    assert_eq!(caused.to_string(), "caused");
    assert_eq!(caused.source().unwrap().to_string(), "leaf");
    let shown: Separate<Leaf, Printable> = Separate::Shown(Printable);
    assert_eq!(shown.to_string(), "shown printable");
    assert!(shown.source().is_none());
    let maybe: Separate<Leaf, Printable> = Separate::Maybe(Some(Leaf));
    assert!(maybe.source().unwrap().is::<Leaf>());
    assert!(Separate::<Leaf, Printable>::Maybe(None).source().is_none());
}

/// The trait a placeholder uses is the bound: `{0:?}` asks for Debug only.
#[derive(quenix::Error, Debug)]
pub enum Traits<T, U> {
    #[error("debug {0:?}")]
    Debugged(T),
    #[error("hex {0:#x}")]
    Hex(U),
}

#[test]
fn format_traits_become_bounds() {
    is_display::<Traits<DebugOnly, u8>>();
    assert_eq!(
        Traits::<DebugOnly, u8>::Debugged(DebugOnly).to_string(),
        "debug DebugOnly"
    );
    assert_eq!(Traits::<DebugOnly, u8>::Hex(255).to_string(), "hex 0xff");
}

/// A type parameter in a field that is neither the source nor printed gets
/// no bound, in either impl. (Debug by hand, without bounds, so that the
/// Error impl's `Self: Debug` is met for every `U`.)
#[derive(quenix::Error)]
#[allow(dead_code)]
pub enum UnusedDerived<T, U> {
    #[error("shown {0}")]
    Shown(T, U),
    #[error("plain")]
    Plain { hidden: U },
}

impl<T, U> Debug for UnusedDerived<T, U> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("UnusedDerived")
    }
}

#[test]
fn unprinted_non_source_parameters_get_no_bound() {
    is_display::<UnusedDerived<u8, Bare>>();
    is_error::<UnusedDerived<u8, Bare>>();
    let error: UnusedDerived<u8, Bare> = UnusedDerived::Shown(4, Bare);
    assert_eq!(error.to_string(), "shown 4");
    let boxed: Box<dyn StdError> = Box::new(UnusedDerived::<u8, Bare>::Plain { hidden: Bare });
    assert_eq!(boxed.to_string(), "plain");
}

/// Transparent over a parameter: Error needs `T: Error`, Display needs
/// `T: Display`; a variant with source `T` adds `'static` to the same type.
#[derive(quenix::Error, Debug)]
pub enum Transparent<T> {
    #[error(transparent)]
    Inner(T),
    #[error("wrapped")]
    Wrapped(#[source] T),
}

#[test]
fn transparent_generic_variants() {
    is_display::<Transparent<Printable>>();
    let inner = Transparent::Inner(io::Error::other("inner"));
    assert_eq!(inner.to_string(), "inner");
    let wrapped = Transparent::Wrapped(Leaf);
    assert_eq!(wrapped.source().unwrap().to_string(), "leaf");
}

/// A source of type `T::Err` is not a bare parameter: no bound is inferred
/// for it, so the user's where clause supplies it and the inferred ones join
/// it (after its trailing comma).
#[derive(quenix::Error, Debug)]
pub enum Parsed<T: FromStr>
where
    T::Err: StdError + 'static,
{
    #[error("cannot parse {text:?}")]
    Parse {
        text: String,
        #[source]
        source: T::Err,
    },
    #[error("out of range: {0}")]
    Range(T),
}

#[test]
fn user_where_clause_is_kept_and_extended() {
    let error = match "x".parse::<u8>() {
        Err(source) => Parsed::<u8>::Parse {
            text: "x".into(),
            source,
        },
        Ok(_) => unreachable!(),
    };
    assert_eq!(error.to_string(), r#"cannot parse "x""#);
    assert_eq!(
        error.source().unwrap().to_string(),
        "invalid digit found in string"
    );
    assert_eq!(Parsed::<u8>::Range(200).to_string(), "out of range: 200");
}

/// From impls repeat the enum's where clause and add nothing, so they exist
/// for every instantiation.
#[derive(quenix::Error, Debug)]
pub enum Convert<T> {
    #[error("io")]
    Io(#[from] io::Error),
    #[error("value {0}")]
    Value(T),
}

#[test]
fn from_impls_have_no_inferred_bounds() {
    let error = Convert::<Bare>::from(io::Error::other("x"));
    assert!(matches!(error, Convert::Io(_)));
}

/// Lifetime and const parameters: no `Self` bounds, and non-path field types
/// (`&'a str`, `[u8; N]`) need none.
#[derive(quenix::Error, Debug)]
pub enum Borrowed<'a, const N: usize> {
    #[error("name {0}")]
    Name(&'a str),
    #[error("bytes {0:?}")]
    Bytes([u8; N]),
}

#[test]
fn lifetime_and_const_parameters() {
    let name = String::from("borrowed");
    let error: Borrowed<'_, 2> = Borrowed::Name(&name);
    assert_eq!(error.to_string(), "name borrowed");
    assert_eq!(
        Borrowed::<'static, 2>::Bytes([1, 2]).to_string(),
        "bytes [1, 2]"
    );
}

/// A default for a type parameter stays on the type, not on the impls.
#[derive(quenix::Error, Debug)]
pub enum Defaulted<E = io::Error> {
    #[error("failed")]
    Failed(#[from] E),
}

#[test]
fn defaults_are_dropped_from_impl_headers() {
    let error: Defaulted = Defaulted::from(io::Error::other("d"));
    assert_eq!(error.source().unwrap().to_string(), "d");
    let other: Defaulted<Leaf> = Leaf.into();
    assert!(other.source().unwrap().is::<Leaf>());
}
