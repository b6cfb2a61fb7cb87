//! `Report` and `chain`: the lines a source chain prints in each form, the
//! repeated text left out, loops, errors sharing an address, boxed errors
//! and `?` into a report.

use quenix::{chain, Error, Report};
use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::sync::OnceLock;

/// An error with a fixed message whose source is set once it is built, so
/// that a chain can loop back to an earlier link.
struct Link {
    message: &'static str,
    source: OnceLock<&'static Link>,
}

// Not derived: a looping chain would be printed forever.
impl fmt::Debug for Link {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        write!(f, "Link({:?})", self.message)
    }
}

impl fmt::Display for Link {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.message)
    }
}

impl StdError for Link {
    fn source(&self) -> Option<&(dyn StdError + 'static)> {
        self.source.get().map(|link| *link as _)
    }
}

/// Errors with the given messages, each the source of the one before it;
/// with `back_to: Some(i)` the last one's source is the `i`-th. The links are
/// leaked: a loop needs references that live as long as the test.
fn links(messages: &[&'static str], back_to: Option<usize>) -> &'static Link {
    let links: Vec<&'static Link> = messages
        .iter()
        .map(|&message| {
            &*Box::leak(Box::new(Link {
                message,
                source: OnceLock::new(),
            }))
        })
        .collect();
    for pair in links.windows(2) {
        pair[0].source.set(pair[1]).unwrap();
    }
    if let Some(index) = back_to {
        links[links.len() - 1].source.set(links[index]).unwrap();
    }
    links[0]
}

#[test]
fn chains_print_each_text_once() {
    // (messages, loop back to, Display, Debug)
    let cases: &[(&[&str], Option<usize>, &str, &str)] = &[
        // No source, one source, several.
        (&["leaf"], None, "leaf", "leaf"),
        (
            &["outer", "inner"],
            None,
            "outer: inner",
            "outer\n\nCaused by:\n    inner",
        ),
        (
            &["a", "b", "c"],
            None,
            "a: b: c",
            "a\n\nCaused by:\n    0: b\n    1: c",
        ),
        // The source's text after a colon is removed, at every level.
        (
            &["cannot read config: No such file", "No such file"],
            None,
            "cannot read config: No such file",
            "cannot read config\n\nCaused by:\n    No such file",
        ),
        (
            &["start: read: gone", "read: gone", "gone"],
            None,
            "start: read: gone",
            "start\n\nCaused by:\n    0: read\n    1: gone",
        ),
        // Whitespace around the colon goes with it; no colon, nothing goes.
        (
            &["read :\t gone", "gone"],
            None,
            "read: gone",
            "read\n\nCaused by:\n    gone",
        ),
        (
            &["read:gone", "gone"],
            None,
            "read: gone",
            "read\n\nCaused by:\n    gone",
        ),
        (
            &["lecture échouée : fichier absent", "fichier absent"],
            None,
            "lecture échouée: fichier absent",
            "lecture échouée\n\nCaused by:\n    fichier absent",
        ),
        (
            &["file not found", "not found"],
            None,
            "file not found: not found",
            "file not found\n\nCaused by:\n    not found",
        ),
        (
            &["read failed - gone", "gone"],
            None,
            "read failed - gone: gone",
            "read failed - gone\n\nCaused by:\n    gone",
        ),
        // The source's text elsewhere in the message stays.
        (
            &["gone, giving up", "gone"],
            None,
            "gone, giving up: gone",
            "gone, giving up\n\nCaused by:\n    gone",
        ),
        // Only the own source is compared, not errors further down.
        (
            &["a: c", "b", "c"],
            None,
            "a: c: b: c",
            "a: c\n\nCaused by:\n    0: b\n    1: c",
        ),
        // Nothing of its own: equal, or only a colon before the source's
        // text. The next line takes its place, and numbering counts lines.
        (&["gone", "gone"], None, "gone", "gone"),
        (&[": gone", "gone"], None, "gone", "gone"),
        (
            &["gone: deeper", "gone: deeper", "deeper"],
            None,
            "gone: deeper",
            "gone\n\nCaused by:\n    deeper",
        ),
        // Empty messages get no line and remove nothing.
        (&["outer", ""], None, "outer", "outer"),
        (&["a", "", "c"], None, "a: c", "a\n\nCaused by:\n    c"),
        (&[""], None, "", ""),
        // Further lines of a message line up with its first.
        (
            &["top", "first\nsecond\n\nfourth", "last"],
            None,
            "top: first\nsecond\n\nfourth: last",
            "top\n\nCaused by:\n    0: first\n       second\n\n       fourth\n    1: last",
        ),
        (
            &["top", "first\nsecond"],
            None,
            "top: first\nsecond",
            "top\n\nCaused by:\n    first\n    second",
        ),
        // A chain that loops back stops at the first repeat. (The report
        // holds a reference to the head, a value of its own, so loops back to
        // the head itself are walked below.)
        (&["a", "b"], Some(1), "a: b", "a\n\nCaused by:\n    b"),
        (
            &["a", "b", "c"],
            Some(1),
            "a: b: c",
            "a\n\nCaused by:\n    0: b\n    1: c",
        ),
    ];
    for &(messages, back_to, display, debug) in cases {
        let head = links(messages, back_to);
        let report = Report::new(head);
        let case = format!("{messages:?} looping back to {back_to:?}");
        assert_eq!(report.to_string(), display, "Display of {case}");
        assert_eq!(format!("{report:?}"), debug, "Debug of {case}");
        assert_eq!(format!("{report:#}"), debug, "{{:#}} of {case}");
        let walked: Vec<String> = chain(head).map(|e| e.to_string()).collect();
        assert_eq!(walked, messages, "chain of {case}");
    }
}

#[test]
fn loops_back_to_the_head_stop_before_it() {
    // The head is coerced to `dyn Error` here, the repeat inside
    // `Link::source`: their vtables may differ, their sources do not.
    for messages in [&["a"][..], &["a", "b"], &["a", "b", "c"]] {
        let walked: Vec<String> = chain(links(messages, Some(0)))
            .map(|e| e.to_string())
            .collect();
        assert_eq!(walked, messages);
    }
}

#[test]
fn numbers_line_up_past_ten_causes() {
    let messages: Vec<&'static str> = (0..12).map(|i| &*format!("error {i}").leak()).collect();
    let debug = format!("{:?}", Report::new(links(&messages, None)));
    let expected: String = (1..12)
        .map(|i| format!("\n    {:>2}: error {i}", i - 1))
        .collect();
    assert_eq!(debug, format!("error 0\n\nCaused by:{expected}"));
}

#[derive(Debug, Error)]
#[error("leaf")]
struct Leaf;

#[derive(Debug, Error)]
#[error("middle")]
struct Middle(#[source] Leaf);

#[derive(Debug, Error)]
#[error("outer")]
struct Outer(#[source] Middle);

#[test]
fn wrappers_at_the_address_of_their_source_are_not_a_loop() {
    // All three are zero-sized: every reference has the same address.
    let outer = Outer(Middle(Leaf));
    let walked: Vec<_> = chain(&outer).collect();
    assert_eq!(walked.len(), 3);
    assert!(walked[0].is::<Outer>() && walked[1].is::<Middle>() && walked[2].is::<Leaf>());
    assert_eq!(Report::new(outer).to_string(), "outer: middle: leaf");
}

#[derive(Debug, Error)]
pub enum ConfigError {
    #[error("cannot read {path}: {source}")]
    Read { path: String, source: io::Error },
}

#[derive(Debug, Error)]
pub enum AppError {
    #[error("cannot start: {0}")]
    Config(#[from] ConfigError),
}

fn run() -> Result<(), AppError> {
    Err(ConfigError::Read {
        path: "app.toml".into(),
        source: io::Error::new(io::ErrorKind::NotFound, "no such file"),
    })?
}

fn main_like() -> Result<(), Report<AppError>> {
    run()?;
    Ok(())
}

#[test]
fn question_mark_turns_an_error_into_its_report() {
    let report = main_like().unwrap_err();
    assert_eq!(
        format!("{report:?}"),
        "cannot start\n\nCaused by:\n    0: cannot read app.toml\n    1: no such file"
    );
    assert!(matches!(report.get_ref(), AppError::Config(_)));
    let AppError::Config(ConfigError::Read { path, .. }) = report.into_inner();
    assert_eq!(path, "app.toml");
}

#[test]
fn boxed_errors_are_reported_through_the_box() {
    let boxed: Box<dyn StdError + Send + Sync> = Box::new(run().unwrap_err());
    let report = Report::boxed(boxed);
    assert_eq!(
        report.to_string(),
        "cannot start: cannot read app.toml: no such file"
    );
    assert!(report.get_ref().is::<AppError>());
    assert_eq!(report.chain().count(), 3);

    // Anything that converts into the box: an error, a message.
    assert_eq!(
        format!("{:?}", Report::boxed(Outer(Middle(Leaf)))),
        "outer\n\nCaused by:\n    0: middle\n    1: leaf"
    );
    assert_eq!(Report::boxed("plain text").to_string(), "plain text");

    fn connect() -> Result<(), Box<dyn StdError + Send + Sync>> {
        Err(io::Error::other("refused"))?
    }
    fn boxed_main() -> Result<(), Report> {
        connect().map_err(Report::boxed)?;
        Ok(())
    }
    assert_eq!(boxed_main().unwrap_err().to_string(), "refused");
}
