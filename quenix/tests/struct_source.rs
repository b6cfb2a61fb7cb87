//! `Error::source` of derived structs: which field is the source, `Option`
//! sources, trait-object sources, and chains of several derived errors.

#![deny(warnings, unused_qualifications, clippy::all)]

use quenix::Error;
use std::error::Error as _;
use std::io;
use std::sync::Arc;

#[derive(Debug, Error)]
#[error("leaf")]
struct Leaf;

/// The data address of a reference, to check that `source()` returns the
/// field itself.
fn address<T: ?Sized>(value: &T) -> *const () {
    value as *const T as *const ()
}

/// The messages of an error and its sources, outermost first.
fn chain(error: &dyn std::error::Error) -> Vec<String> {
    std::iter::successors(Some(error), |&e| e.source())
        .map(ToString::to_string)
        .collect()
}

#[derive(Debug, Error)]
#[error("marked")]
struct Marked {
    #[source]
    cause: Leaf,
}

#[derive(Debug, Error)]
#[error("tuple marked")]
struct TupleMarked(u8, #[source] Leaf);

#[derive(Debug, Error)]
#[error("by name")]
struct ByName {
    code: u8,
    source: Leaf,
}

// A tuple struct never gets a source by name: it has no names.
#[derive(Debug, Error)]
#[error("no source")]
struct NoSource(Leaf);

// An explicit mark beats a field merely named `source`, even a later one.
#[derive(Debug, Error)]
#[error("mark wins")]
struct MarkWins {
    source: Leaf,
    #[source]
    cause: Marked,
}

#[derive(Debug, Error)]
#[error("from is the source")]
struct FromAlone {
    #[from]
    inner: Leaf,
}

#[derive(Debug, Error)]
#[error("optional")]
struct Optional {
    #[source]
    cause: Option<Leaf>,
}

#[derive(Debug, Error)]
#[error("optional by name")]
struct OptionalByName {
    source: Option<io::Error>,
}

#[allow(unused_qualifications)]
#[derive(Debug, Error)]
#[error("fully qualified optional")]
struct QualifiedOption(#[source] std::option::Option<Leaf>);

#[derive(Debug, Error)]
#[error("boxed")]
struct Boxed(#[source] Box<dyn std::error::Error + Send + Sync>);

#[derive(Debug, Error)]
#[error("boxed, plain")]
struct BoxedPlain(#[source] Box<dyn std::error::Error>);

#[derive(Debug, Error)]
#[error("boxed, send")]
struct BoxedSend(#[source] Box<dyn std::error::Error + Send + 'static>);

#[derive(Debug, Error)]
#[error("shared")]
struct Shared {
    #[source]
    cause: Arc<dyn std::error::Error>,
}

#[derive(Debug, Error)]
#[error("optional boxed")]
struct OptionalBoxed {
    source: Option<Box<dyn std::error::Error + Send + Sync>>,
}

#[derive(Debug, Error)]
#[error("boxed concrete")]
struct BoxedConcrete(#[source] Box<Leaf>);

#[derive(Debug, Error)]
#[error("top")]
struct Top {
    #[from]
    source: Middle,
}

#[derive(Debug, Error)]
#[error("middle: {code}")]
struct Middle {
    code: u8,
    #[source]
    cause: io::Error,
}

#[test]
fn the_source_field_is_returned_itself() {
    let marked = Marked { cause: Leaf };
    assert_eq!(address(marked.source().unwrap()), address(&marked.cause));

    let tuple = TupleMarked(1, Leaf);
    assert_eq!(address(tuple.source().unwrap()), address(&tuple.1));
    assert_eq!(tuple.0, 1);

    let by_name = ByName {
        code: 2,
        source: Leaf,
    };
    assert_eq!(address(by_name.source().unwrap()), address(&by_name.source));
    assert_eq!(by_name.code, 2);

    let from = FromAlone { inner: Leaf };
    assert_eq!(address(from.source().unwrap()), address(&from.inner));
}

#[test]
fn fields_that_are_not_sources() {
    assert!(NoSource(Leaf).source().is_none());

    let wins = MarkWins {
        source: Leaf,
        cause: Marked { cause: Leaf },
    };
    assert_eq!(address(wins.source().unwrap()), address(&wins.cause));
    assert_eq!(chain(&wins), ["mark wins", "marked", "leaf"]);
    assert_eq!(wins.source.to_string(), "leaf");
}

#[test]
fn option_sources() {
    assert!(Optional { cause: None }.source().is_none());
    let some = Optional { cause: Some(Leaf) };
    assert_eq!(
        address(some.source().unwrap()),
        address(some.cause.as_ref().unwrap())
    );

    assert!(OptionalByName { source: None }.source().is_none());
    let io = OptionalByName {
        source: Some(io::Error::other("disk")),
    };
    assert_eq!(chain(&io), ["optional by name", "disk"]);

    assert!(QualifiedOption(None).source().is_none());
    assert_eq!(
        chain(&QualifiedOption(Some(Leaf))),
        ["fully qualified optional", "leaf"]
    );

    assert!(OptionalBoxed { source: None }.source().is_none());
    assert_eq!(
        chain(&OptionalBoxed {
            source: Some("timed out".into())
        }),
        ["optional boxed", "timed out"]
    );
}

#[test]
fn trait_object_sources() {
    assert_eq!(chain(&Boxed("sync".into())), ["boxed", "sync"]);
    assert_eq!(chain(&BoxedPlain(Box::new(Leaf))), ["boxed, plain", "leaf"]);
    assert_eq!(chain(&BoxedSend(Box::new(Leaf))), ["boxed, send", "leaf"]);
    assert_eq!(
        chain(&BoxedConcrete(Box::new(Leaf))),
        ["boxed concrete", "leaf"]
    );

    let shared = Shared {
        cause: Arc::new(Marked { cause: Leaf }),
    };
    assert_eq!(chain(&shared), ["shared", "marked", "leaf"]);
}

#[test]
fn chains_through_several_derived_errors() {
    let middle = Middle {
        code: 7,
        cause: io::Error::other("refused"),
    };
    let top = Top::from(middle);
    assert_eq!(chain(&top), ["top", "middle: 7", "refused"]);
}
