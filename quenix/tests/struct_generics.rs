//! Generic derived structs: the inferred bounds are exactly the ones the
//! generated bodies need, no more and no fewer.

#![deny(warnings, unused_qualifications, clippy::all)]

use quenix::Error;
use std::error::Error as StdError;
use std::fmt::{self, Debug, Display};
use std::marker::PhantomData;
use std::str::FromStr;

/// Whether `$ty: $bound` holds, answered at compile time: the inherent
/// method exists only when the bound holds, and then wins over the trait's.
macro_rules! implements {
    ($ty:ty: $($bound:tt)+) => {{
        struct Probe<T: ?Sized>(PhantomData<T>);
        #[allow(dead_code)]
        trait Fallback {
            fn holds(&self) -> bool {
                false
            }
        }
        impl<T: ?Sized> Fallback for Probe<T> {}
        #[allow(dead_code)]
        impl<T: ?Sized + $($bound)+> Probe<T> {
            fn holds(&self) -> bool {
                true
            }
        }
        Probe::<$ty>(PhantomData).holds()
    }};
}

/// Debug and Display, but not an error.
#[derive(Debug)]
struct Both;

impl Display for Both {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("both")
    }
}

#[derive(Debug)]
struct OnlyDebug;

struct OnlyDisplay;

impl Display for OnlyDisplay {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("only display")
    }
}

#[derive(Debug, Error)]
#[error("leaf")]
struct Leaf;

#[derive(Debug, Error)]
#[error("{0:?} and {0}")]
struct Printed<T>(T);

#[derive(Debug, Error)]
#[error("{0:x}")]
struct Hex<T>(T);

// The placeholder names the field, so `T: Display` is required even though
// the user's own argument `x` is what gets printed.
#[derive(Debug, Error)]
#[error("{x} {y}", x = 5)]
struct Overridden<T, U> {
    x: T,
    y: U,
}

#[test]
fn display_bounds_follow_the_placeholders() {
    assert_eq!(Printed(Both).to_string(), "Both and both");
    assert_eq!(Printed("s").to_string(), "\"s\" and s");
    // `T: Debug + Display`, and nothing about `Error`.
    assert!(implements!(Printed<Both>: Display));
    assert!(implements!(Printed<Both>: StdError));
    assert!(!implements!(Printed<OnlyDebug>: Display));
    assert!(!implements!(Printed<OnlyDisplay>: Display));

    assert_eq!(Overridden { x: Both, y: 'y' }.to_string(), "5 y");
    assert!(!implements!(Overridden<OnlyDebug, char>: Display));
    assert!(!implements!(Overridden<Both, OnlyDebug>: Display));

    assert_eq!(Hex(255u8).to_string(), "ff");
    assert!(implements!(Hex<u8>: Display));
    assert!(!implements!(Hex<String>: Display));
}

/// Displays whatever `T` is, with no bound on `T`.
macro_rules! display_as {
    ($name:ident, $text:literal) => {
        impl<T> Display for $name<T> {
            fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str($text)
            }
        }
    };
}

#[derive(Debug, Error)]
struct Source<T> {
    #[source]
    inner: T,
}
display_as!(Source, "source");

#[derive(Debug, Error)]
struct OptionSource<T> {
    source: Option<T>,
}
display_as!(OptionSource, "option source");

#[derive(Debug, Error)]
struct BoxSource<T>(#[source] Box<T>);
display_as!(BoxSource, "box source");

#[test]
fn error_bounds_follow_the_source() {
    assert!(implements!(Source<Leaf>: StdError));
    assert!(!implements!(Source<Both>: StdError));
    // `T` is bounded, not `Option<T>` (which is never an error).
    assert!(implements!(OptionSource<Leaf>: StdError));
    assert!(!implements!(OptionSource<Both>: StdError));
    assert!(implements!(BoxSource<Leaf>: StdError));

    let source = Source { inner: Leaf };
    assert_eq!(source.source().unwrap().to_string(), "leaf");
    assert!(OptionSource::<Leaf> { source: None }.source().is_none());
    assert!(BoxSource(Box::new(Leaf)).source().is_some());
}

#[derive(Debug, Error)]
#[error(transparent)]
struct Forward<T>(T);

#[test]
fn transparent_bounds() {
    // Display needs `T: Display`; Error needs `T: Error` (and so `Debug`).
    assert!(implements!(Forward<Both>: Display));
    assert!(!implements!(Forward<Both>: StdError));
    assert!(implements!(Forward<Leaf>: StdError));
    assert!(!implements!(Forward<OnlyDebug>: Display));
}

// A field that only names `T` inside a reference, a projection or a
// `PhantomData` that is not printed gets no bound: the user's own bounds
// are what make these compile.
#[derive(Debug, Error)]
#[error("{0} {1}")]
struct Reference<'a, T: Display>(&'a T, &'a str);

#[derive(Debug, Error)]
#[error("cannot parse: {0:?}")]
struct ParseFailed<T: FromStr + Debug>(T::Err)
where
    T::Err: Debug;

#[derive(Debug, Error)]
#[error("code {code}")]
struct Marker<T> {
    code: u8,
    marker: PhantomData<T>,
}

#[test]
fn fields_that_do_not_name_the_parameter() {
    assert_eq!(Reference(&Both, "x").to_string(), "both x");
    let failed = ParseFailed::<u8>("x".parse::<u8>().unwrap_err());
    assert_eq!(failed.to_string(), format!("cannot parse: {:?}", failed.0));
    let marker = Marker::<OnlyDisplay> {
        code: 3,
        marker: PhantomData,
    };
    assert_eq!(marker.to_string(), "code 3");
    // Display asks nothing of `T`; Error asks `Self: Debug`, and the derived
    // Debug asks `T: Debug`.
    assert!(implements!(Marker<OnlyDisplay>: Display));
    assert!(!implements!(Marker<OnlyDisplay>: StdError));
    assert!(implements!(Marker<OnlyDebug>: StdError));
}

// The user's where clause, with and without a trailing comma, gains the
// inferred predicates after it.
#[derive(Debug, Error)]
#[error("{0} {1:?}")]
struct WhereTrailing<A, B>(A, B)
where
    A: Clone;

#[derive(Debug, Error)]
#[error("{0} {1:?}")]
struct WhereNoTrailing<A, B>(A, B)
where
    A: Clone;

#[derive(Debug, Error)]
#[error("{a:?} {b:?}")]
struct Twice<T> {
    a: Vec<T>,
    b: Vec<T>,
}

#[derive(Debug, Error)]
#[error("{0}")]
struct Defaulted<T = u8>(T);

#[derive(Debug, Error)]
#[error("{inner:?}")]
struct InlineBounds<T: Clone + Debug> {
    inner: T,
}

#[derive(Debug, Error)]
#[error("{name} of {N} (and {})", N + 1)]
struct Mixed<'a, T: Debug, const N: usize> {
    name: &'a str,
    marker: PhantomData<T>,
}

// Defaults and bounds of parameters stay out of the impl headers' arguments.
#[derive(Debug, Error)]
#[error("{N} {0}")]
struct ConstDefault<const N: usize = 3>(u8);

#[derive(Debug, Error)]
#[error("{0} {1}")]
struct Outlives<'a, 'b: 'a>(&'a str, &'b str);

#[derive(Debug, Error)]
#[error("{0}")]
struct Unsized<T: ?Sized>(Box<T>);

#[test]
fn where_clauses_defaults_and_other_parameters() {
    assert_eq!(WhereTrailing(1, 'c').to_string(), "1 'c'");
    assert_eq!(WhereNoTrailing("a", 2).to_string(), "a 2");
    assert!(!implements!(WhereNoTrailing<u8, OnlyDisplay>: Display));
    assert_eq!(
        Twice {
            a: vec![1],
            b: vec![2, 3]
        }
        .to_string(),
        "[1] [2, 3]"
    );
    assert!(!implements!(Twice<OnlyDisplay>: Display));
    assert_eq!(Defaulted::<u8>(4).to_string(), "4");
    assert_eq!(InlineBounds { inner: 'x' }.to_string(), "'x'");
    let mixed = Mixed::<u8, 3> {
        name: "n",
        marker: PhantomData,
    };
    assert_eq!(mixed.to_string(), "n of 3 (and 4)");
    assert!(implements!(Mixed<'static, u8, 3>: StdError));
    assert_eq!(ConstDefault::<3>(1).to_string(), "3 1");
    assert_eq!(Outlives("a", "b").to_string(), "a b");
    let unsized_error: Unsized<str> = Unsized("s".into());
    assert_eq!(unsized_error.to_string(), "s");
    assert!(implements!(Unsized<str>: StdError));
}

// Lifetime and const parameters alone bring no `Self` bounds: the Error
// impl needs nothing beyond what the struct itself declares.
#[derive(Error)]
#[error("{name}")]
struct OnlyLifetime<'a> {
    name: &'a str,
}

impl Debug for OnlyLifetime<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("OnlyLifetime")
    }
}

#[test]
fn lifetime_only_struct() {
    let name = String::from("borrowed");
    let error = OnlyLifetime { name: &name };
    let dynamic: &dyn StdError = &error;
    assert_eq!(dynamic.to_string(), "borrowed");
}
