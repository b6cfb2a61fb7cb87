//! `Report` and `chain`: the text of each form of a source chain, the
//! repeated text left out, loops, errors sharing an address, `?` into a
//! report, boxed errors, walking a chain from both ends, and the backtrace
//! a report captures.

use quenix::{chain, Error, Report, Reportable};
use std::backtrace::{Backtrace, BacktraceStatus};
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

/// The `{:?}` form of a report whose chain prints `chain`: the backtrace
/// follows when the environment of this test run asks for one.
fn with_backtrace<E: ?Sized + Reportable>(report: &Report<E>, chain: &str) -> String {
    let backtrace = report.backtrace();
    if backtrace.status() != BacktraceStatus::Captured {
        return chain.to_string();
    }
    let separator = if chain.is_empty() { "" } else { "\n\n" };
    let frames = backtrace.to_string();
    format!("{chain}{separator}Stack backtrace:\n{}", frames.trim_end())
}

/// The messages of a chain, the link its last one loops back to, and the
/// report's `{}`, `{:#}` and `{:?}` forms.
type Forms = (
    &'static [&'static str],
    Option<usize>,
    &'static str,
    &'static str,
    &'static str,
);

#[test]
fn forms_of_one_chain_side_by_side() {
    #[rustfmt::skip]
    let cases: &[Forms] = &[
        // No source, one source, several: the conventions of a program ported
        // from other reporting crates.
        (&["leaf"], None, "leaf", "leaf", "leaf"),
        (&["outer", "inner"], None, "outer", "outer: inner", "outer\n\nCaused by:\n    inner"),
        (
            &["cannot start", "cannot read app.toml", "No such file"], None,
            "cannot start",
            "cannot start: cannot read app.toml: No such file",
            "cannot start\n\nCaused by:\n    0: cannot read app.toml\n    1: No such file",
        ),
        // The source's text after a colon is printed once, at every level;
        // `{}` is the message as it is.
        (
            &["cannot read config: No such file", "No such file"], None,
            "cannot read config: No such file",
            "cannot read config: No such file",
            "cannot read config\n\nCaused by:\n    No such file",
        ),
        (
            &["start: read: gone", "read: gone", "gone"], None,
            "start: read: gone",
            "start: read: gone",
            "start\n\nCaused by:\n    0: read\n    1: gone",
        ),
        // Whitespace around the colon goes with it; no colon, nothing goes.
        (&["read :\t gone", "gone"], None, "read :\t gone", "read: gone", "read\n\nCaused by:\n    gone"),
        (&["read:gone", "gone"], None, "read:gone", "read: gone", "read\n\nCaused by:\n    gone"),
        (
            &["lecture échouée : fichier absent", "fichier absent"], None,
            "lecture échouée : fichier absent",
            "lecture échouée: fichier absent",
            "lecture échouée\n\nCaused by:\n    fichier absent",
        ),
        (
            &["file not found", "not found"], None,
            "file not found",
            "file not found: not found",
            "file not found\n\nCaused by:\n    not found",
        ),
        (
            &["read failed - gone", "gone"], None,
            "read failed - gone",
            "read failed - gone: gone",
            "read failed - gone\n\nCaused by:\n    gone",
        ),
        // The source's text elsewhere in the message stays.
        (
            &["gone, giving up", "gone"], None,
            "gone, giving up",
            "gone, giving up: gone",
            "gone, giving up\n\nCaused by:\n    gone",
        ),
        // Only the own source is compared, not errors further down.
        (&["a: c", "b", "c"], None, "a: c", "a: c: b: c", "a: c\n\nCaused by:\n    0: b\n    1: c"),
        // Nothing of its own: equal, or only a colon before the source's
        // text. The next line takes its place, and numbering counts lines.
        (&["gone", "gone"], None, "gone", "gone", "gone"),
        (&[": gone", "gone"], None, ": gone", "gone", "gone"),
        (
            &["gone: deeper", "gone: deeper", "deeper"], None,
            "gone: deeper",
            "gone: deeper",
            "gone\n\nCaused by:\n    deeper",
        ),
        // Empty messages get no line and remove nothing.
        (&["outer", ""], None, "outer", "outer", "outer"),
        (&["a", "", "c"], None, "a", "a: c", "a\n\nCaused by:\n    c"),
        (&["", "b"], None, "", "b", "b"),
        (&[""], None, "", "", ""),
        // Further lines of a message line up with its first.
        (
            &["top", "first\nsecond\n\nfourth", "last"], None,
            "top",
            "top: first\nsecond\n\nfourth: last",
            "top\n\nCaused by:\n    0: first\n       second\n\n       fourth\n    1: last",
        ),
        (&["top", "first\nsecond"], None, "top", "top: first\nsecond", "top\n\nCaused by:\n    first\n    second"),
        // A chain that loops back stops at the first repeat. (The report
        // holds a reference to the head, a value of its own, so loops back to
        // the head itself are walked below.)
        (&["a", "b"], Some(1), "a", "a: b", "a\n\nCaused by:\n    b"),
        (&["a", "b", "c"], Some(1), "a", "a: b: c", "a\n\nCaused by:\n    0: b\n    1: c"),
    ];
    for &(messages, back_to, display, one_line, multi_line) in cases {
        let head = links(messages, back_to);
        let report = Report::new(head);
        let case = format!("{messages:?} looping back to {back_to:?}");
        assert_eq!(format!("{report}"), display, "{{}} of {case}");
        assert_eq!(format!("{report:#}"), one_line, "{{:#}} of {case}");
        assert_eq!(
            format!("{report:?}"),
            with_backtrace(&report, multi_line),
            "{{:?}} of {case}"
        );
        let walked: Vec<String> = chain(head).map(|e| e.to_string()).collect();
        assert_eq!(walked, messages, "chain of {case}");
    }
}

#[derive(Debug, Error)]
#[error("cannot parse {file}")]
struct ParseError {
    file: &'static str,
    line: u32,
    #[source]
    cause: io::Error,
}

#[test]
fn alternate_debug_is_the_errors_own() {
    let error = || ParseError {
        file: "app.toml",
        line: 3,
        cause: io::Error::new(io::ErrorKind::InvalidData, "bad byte"),
    };
    let expected = format!("{:#?}", error());
    assert!(expected.contains("line: 3,\n"), "{expected}");
    assert_eq!(format!("{:#?}", Report::new(error())), expected);
    let plain: Report = error().into();
    assert_eq!(format!("{plain:#?}"), expected);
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
    let report = Report::new(links(&messages, None));
    let causes: String = (1..12)
        .map(|i| format!("\n    {:>2}: error {i}", i - 1))
        .collect();
    let expected = format!("error 0\n\nCaused by:{causes}");
    assert_eq!(format!("{report:?}"), with_backtrace(&report, &expected));
}

#[test]
fn chains_walk_from_both_ends() {
    let texts = |errors: Vec<&(dyn StdError + 'static)>| -> Vec<String> {
        errors.iter().map(|e| e.to_string()).collect()
    };
    for (messages, back_to) in [
        (&["a"][..], None),
        (&["a", "b", "c"], None),
        (&["a", "b", "c"], Some(1)),
        (&["a", "b", "c"], Some(0)),
    ] {
        let case = format!("{messages:?} looping back to {back_to:?}");
        let head = links(messages, back_to);
        let mut reversed = messages.to_vec();
        reversed.reverse();
        assert_eq!(texts(chain(head).rev().collect()), reversed, "{case}");
        assert_eq!(chain(head).len(), messages.len(), "{case}");
        // A report holds its own reference to the head, so a loop back to
        // the head reaches the head itself once more there.
        if back_to != Some(0) {
            let report = Report::new(head);
            assert_eq!(
                report.root_cause().to_string(),
                *messages.last().unwrap(),
                "{case}"
            );
        }
    }

    // Steps from the front, then from the back, then from the front again
    // meet in the middle; the length counts what is left.
    let mut walk = chain(links(&["a", "b", "c", "d", "e"], Some(2)));
    assert_eq!(walk.next().unwrap().to_string(), "a");
    assert_eq!(walk.len(), 4);
    assert_eq!(walk.next_back().unwrap().to_string(), "e");
    assert_eq!(walk.len(), 3);
    assert_eq!(format!("{walk:?}"), r#"[Link("b"), Link("c"), Link("d")]"#);
    assert_eq!(walk.next().unwrap().to_string(), "b");
    assert_eq!(walk.next_back().unwrap().to_string(), "d");
    assert_eq!(walk.next().unwrap().to_string(), "c");
    assert!(walk.next().is_none() && walk.next_back().is_none());
    assert_eq!(walk.len(), 0);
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
    let report = Report::new(outer);
    assert_eq!(format!("{report:#}"), "outer: middle: leaf");
    assert!(report.root_cause().is::<Leaf>());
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

fn read(path: &str) -> Result<String, ConfigError> {
    std::fs::read_to_string(path).map_err(|source| ConfigError::Read {
        path: path.into(),
        source,
    })
}

fn start() -> Result<(), AppError> {
    read("/nonexistent/app.toml")?;
    Ok(())
}

fn not_found() -> io::Error {
    std::fs::read_to_string("/nonexistent/app.toml").unwrap_err()
}

#[test]
fn question_mark_turns_any_error_into_a_plain_report() {
    fn io_error() -> Result<String, Report> {
        Ok(std::fs::read_to_string("/nonexistent/app.toml")?)
    }
    fn derived_error() -> Result<(), Report> {
        start()?;
        Ok(())
    }
    fn parse_error() -> Result<u16, Report> {
        Ok("80x".parse::<u16>()?)
    }

    // A plain report crosses threads, as the errors of tasks do.
    let report = std::thread::spawn(io_error).join().unwrap().unwrap_err();
    fn shared<T: Sync>(_: &T) {}
    shared(&report);
    assert_eq!(report.to_string(), not_found().to_string());
    assert_eq!(
        report.downcast_ref::<io::Error>().unwrap().kind(),
        io::ErrorKind::NotFound
    );

    let report = derived_error().unwrap_err();
    assert_eq!(
        report.to_string(),
        format!(
            "cannot start: cannot read /nonexistent/app.toml: {}",
            not_found()
        )
    );
    assert_eq!(
        format!("{report:#}"),
        format!(
            "cannot start: cannot read /nonexistent/app.toml: {}",
            not_found()
        )
    );
    assert!(report.is::<AppError>());
    assert!(report.root_cause().is::<io::Error>());
    // The report dereferences to its error: `source` is the error's.
    assert!(report.source().unwrap().is::<ConfigError>());
    let boxed: Box<dyn StdError + Send + Sync> = report.into_boxed();
    assert!(matches!(
        *boxed.downcast::<AppError>().unwrap(),
        AppError::Config(_)
    ));

    assert_eq!(
        parse_error().unwrap_err().to_string(),
        "invalid digit found in string"
    );
}

#[test]
fn question_mark_turns_what_converts_into_e_into_its_report() {
    fn from_itself() -> Result<(), Report<AppError>> {
        start()?;
        Ok(())
    }
    fn through_from() -> Result<String, Report<AppError>> {
        Ok(read("/nonexistent/app.toml")?)
    }
    fn two_steps() -> Result<String, Report<ConfigError>> {
        let text = read("/nonexistent/app.toml")?;
        Ok(text)
    }

    for report in [from_itself().unwrap_err(), through_from().unwrap_err()] {
        let expected = format!(
            "cannot start\n\nCaused by:\n    0: cannot read /nonexistent/app.toml\n    1: {}",
            not_found()
        );
        assert_eq!(format!("{report:?}"), with_backtrace(&report, &expected));
        let AppError::Config(ConfigError::Read { path, .. }) = report.into_inner();
        assert_eq!(path, "/nonexistent/app.toml");
    }
    assert!(matches!(
        two_steps().unwrap_err().get_ref(),
        ConfigError::Read { .. }
    ));
}

#[test]
fn boxed_errors_are_reported_through_the_box() {
    let boxed: Box<dyn StdError + Send + Sync> = Box::new(start().unwrap_err());
    let report = Report::boxed(boxed);
    assert_eq!(
        format!("{report:#}"),
        format!(
            "cannot start: cannot read /nonexistent/app.toml: {}",
            not_found()
        )
    );
    assert!(report.get_ref().is::<AppError>());
    assert_eq!(report.chain().count(), 3);

    // Anything that converts into the box: an error, a message.
    let report = Report::boxed(Outer(Middle(Leaf)));
    assert_eq!(
        format!("{report:?}"),
        with_backtrace(&report, "outer\n\nCaused by:\n    0: middle\n    1: leaf")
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

#[test]
fn a_report_captures_a_backtrace_when_the_environment_asks() {
    // Whatever this test run's environment says: the report asks as
    // `Backtrace::capture` does, and `{:?}` ends with what it got.
    let asked = Backtrace::capture().status();
    let report = Report::new(Outer(Middle(Leaf)));
    assert_eq!(report.backtrace().status(), asked);
    let debug = format!("{report:?}");
    assert_eq!(
        debug.contains("Stack backtrace:"),
        asked == BacktraceStatus::Captured
    );
    // Only `{:?}` prints it.
    assert_eq!(format!("{report:#}"), "outer: middle: leaf");
    assert_eq!(format!("{report}"), "outer");
    assert!(!format!("{report:#?}").contains("Stack backtrace"));
    if asked == BacktraceStatus::Captured {
        // A backtrace of this test: the frames of where the report was made.
        assert!(
            debug.contains("a_report_captures_a_backtrace_when_the_environment_asks"),
            "{debug}"
        );
    }
}
