//! A program written the way users of other error reporting crates write
//! one: each habit they bring, from the user's side, printing what they
//! expect; the sizes of a report; and the printed forms of chains under
//! context layers.

use quenix::{bail, ensure, report, Context, Error, Report};
use std::error::Error as StdError;
use std::fmt;
use std::io;
use std::mem::size_of;

#[derive(Debug, Error)]
#[error("bad input {0:?}")]
struct BadInput(String);

#[derive(Debug, Error)]
enum AppError {
    #[error("cannot start: {0}")]
    Start(#[from] BadInput),
}

fn not_found() -> io::Error {
    io::Error::new(io::ErrorKind::NotFound, "no such file")
}

#[test]
fn a_report_is_one_pointer_wide() {
    let pointer = size_of::<usize>();
    assert_eq!(size_of::<Report>(), pointer);
    assert_eq!(size_of::<Result<(), Report>>(), pointer);
    assert_eq!(size_of::<Option<Report>>(), pointer);
    assert_eq!(size_of::<Report<AppError>>(), pointer);
    assert_eq!(size_of::<Result<(), Report<io::Error>>>(), pointer);
    assert_eq!(size_of::<quenix::Result<()>>(), pointer);
}

#[test]
fn constructors_make_a_plain_report_without_annotations() {
    // `Report::from` and `Report::new` where nothing else says which report.
    let from = Report::from(BadInput("x".into()));
    assert_eq!(format!("{from:#}"), r#"bad input "x""#);
    let new = Report::new(BadInput("y".into()));
    assert!(new.is::<BadInput>());

    fn parse(input: &str) -> Result<(), BadInput> {
        Err(BadInput(input.into()))
    }
    fn early(input: &str) -> Result<(), Report> {
        if input.is_empty() {
            return Err(Report::new(BadInput(input.into())));
        }
        parse(input).map_err(Report::new)?;
        Ok(())
    }
    assert_eq!(early("").unwrap_err().to_string(), r#"bad input """#);
    assert_eq!(early("z").unwrap_err().to_string(), r#"bad input "z""#);

    // `Report::msg`, with a value that downcasts to its own type.
    let message = Report::msg("plain words");
    assert_eq!(format!("{message:#}"), "plain words");
    assert_eq!(message.downcast_ref::<&str>(), Some(&"plain words"));
    assert_eq!(format!("{message:#?}"), "Message(\n    \"plain words\",\n)");
}

#[test]
fn question_mark_takes_a_typed_report_into_a_plain_one() {
    fn typed() -> Result<(), Report<AppError>> {
        Err(BadInput("q".into()))?;
        Ok(())
    }
    fn plain() -> Result<(), Report> {
        typed()?;
        Ok(())
    }
    let report = plain().unwrap_err();
    assert_eq!(format!("{report:#}"), r#"cannot start: bad input "q""#);
    assert!(report.is::<AppError>());
    // The typed report keeps its type.
    let AppError::Start(BadInput(text)) = typed().unwrap_err().into_inner();
    assert_eq!(text, "q");
}

#[test]
fn context_on_results_and_options() {
    fn read() -> Result<String, Report> {
        let text = Err::<String, _>(not_found()).context("cannot read app.toml")?;
        Ok(text)
    }
    fn parse(text: &str) -> quenix::Result<u16> {
        // The type `parse` returns comes from where the value goes.
        let port: u16 = text
            .parse()
            .with_context(|| format!("{text:?} is not a port"))?;
        Ok(port)
    }
    fn find(ports: &[u16]) -> quenix::Result<u16> {
        let first = ports.first().context("no port given")?;
        Ok(*first)
    }
    fn layered() -> quenix::Result<()> {
        read().context("cannot start")?;
        Ok(())
    }

    let report = read().unwrap_err();
    assert_eq!(format!("{report}"), "cannot read app.toml");
    assert_eq!(format!("{report:#}"), "cannot read app.toml: no such file");
    assert!(
        format!("{report:?}").starts_with("cannot read app.toml\n\nCaused by:\n    no such file")
    );
    assert_eq!(
        parse("80x").unwrap_err().to_string(),
        r#""80x" is not a port"#
    );
    assert_eq!(find(&[]).unwrap_err().to_string(), "no port given");
    assert!(find(&[]).unwrap_err().source().is_none());
    assert_eq!(find(&[8080]).unwrap(), 8080);

    // Downcasts reach the original error and each message, under layers.
    let mut report = layered().unwrap_err();
    assert_eq!(
        format!("{report:#}"),
        "cannot start: cannot read app.toml: no such file"
    );
    assert_eq!(
        report.downcast_ref::<io::Error>().unwrap().kind(),
        io::ErrorKind::NotFound
    );
    assert_eq!(report.downcast_ref::<&str>(), Some(&"cannot start"));
    *report.downcast_mut::<io::Error>().unwrap() = io::Error::other("replaced");
    assert_eq!(
        format!("{report:#}"),
        "cannot start: cannot read app.toml: replaced"
    );
    let report = report.downcast::<u8>().unwrap_err();
    let error: io::Error = report.downcast().unwrap();
    assert_eq!(error.to_string(), "replaced");

    // Context on a typed report gives a plain one over the same error.
    fn typed() -> Result<(), Report<AppError>> {
        Err(BadInput("t".into()))?
    }
    let report = typed().context("while loading").unwrap_err();
    assert_eq!(
        format!("{report:#}"),
        r#"while loading: cannot start: bad input "t""#
    );
    assert!(report.is::<AppError>());
    let report = Report::new(not_found()).context("outer");
    assert_eq!(report.to_string(), "outer");
}

#[test]
fn macros_make_reports_and_return_early() {
    fn bail_message(n: u32) -> Result<u32, Report> {
        if n == 0 {
            bail!("zero is not allowed");
        }
        if n == 1 {
            bail!("{n} is not allowed, nor is {}", n + 1);
        }
        Ok(n)
    }
    fn bail_error() -> Result<(), Report> {
        bail!(not_found())
    }
    fn bail_typed(input: &str) -> Result<(), Report<AppError>> {
        if input.is_empty() {
            bail!(BadInput(input.into()));
        }
        ensure!(input.len() < 4, BadInput(input.into()));
        Ok(())
    }
    fn ensured(x: i32) -> Result<i32, Report> {
        ensure!(x > 0);
        ensure!(x < 10, "{x} is too large");
        ensure!(x != 5, not_found());
        Ok(x)
    }

    assert_eq!(
        bail_message(0).unwrap_err().to_string(),
        "zero is not allowed"
    );
    assert_eq!(
        bail_message(1).unwrap_err().to_string(),
        "1 is not allowed, nor is 2"
    );
    assert!(bail_error().unwrap_err().is::<io::Error>());
    assert_eq!(
        bail_typed("").unwrap_err().to_string(),
        r#"cannot start: bad input """#
    );
    assert!(matches!(
        bail_typed("long").unwrap_err().into_inner(),
        AppError::Start(_)
    ));
    assert_eq!(
        ensured(-1).unwrap_err().to_string(),
        "condition failed: `x > 0`"
    );
    assert_eq!(ensured(12).unwrap_err().to_string(), "12 is too large");
    assert!(ensured(5).unwrap_err().is::<io::Error>());
    assert_eq!(ensured(3).unwrap(), 3);

    // `report!`: a format string, with captured names or arguments; an
    // error value, kept; another value, a message.
    let port = 80;
    assert_eq!(
        report!("port {port} is reserved").to_string(),
        "port 80 is reserved"
    );
    assert_eq!(report!("{} and {}", 1, 2).to_string(), "1 and 2");
    assert_eq!(report!("fixed").downcast_ref::<&str>(), Some(&"fixed"));
    let error = report!(not_found());
    assert!(error.is::<io::Error>());
    let name = String::from("app.toml");
    assert_eq!(report!(name).downcast_ref::<String>().unwrap(), "app.toml");
    let again = report!(error);
    assert!(again.is::<io::Error>());
}

#[test]
fn downcasts_on_plain_and_typed_reports() {
    let mut plain = Report::new(BadInput("p".into()));
    assert!(plain.is::<BadInput>() && !plain.is::<io::Error>());
    plain.downcast_mut::<BadInput>().unwrap().0.push('!');
    let plain = plain.downcast::<io::Error>().unwrap_err();
    assert_eq!(plain.downcast::<BadInput>().unwrap().0, "p!");

    let mut typed: Report<BadInput> = BadInput("t".into()).into();
    assert_eq!(typed.downcast_ref::<BadInput>().unwrap().0, "t");
    typed.downcast_mut::<BadInput>().unwrap().0.push('?');
    let typed = typed.downcast::<String>().unwrap_err();
    assert_eq!(typed.downcast::<BadInput>().unwrap().0, "t?");
    // The dereferenced error is the report's, mutable too.
    let mut typed = Report::<BadInput>::from(BadInput("d".into()));
    typed.0.push('.');
    assert_eq!(typed.0, "d.");
}

#[test]
fn a_report_goes_into_a_boxed_error() {
    fn boxed() -> Result<(), Box<dyn StdError + Send + Sync + 'static>> {
        Err(Report::new(BadInput("b".into())).context("outer"))?;
        Ok(())
    }
    fn local() -> Result<(), Box<dyn StdError + 'static>> {
        Err(Report::<AppError>::from(BadInput("l".into())))?;
        Ok(())
    }
    let error = boxed().unwrap_err();
    assert_eq!(error.to_string(), "outer");
    assert_eq!(format!("{error:#}"), r#"outer: bad input "b""#);
    assert!(format!("{error:?}").starts_with("outer\n\nCaused by:\n    bad input"));
    assert_eq!(error.source().unwrap().to_string(), r#"bad input "b""#);
    assert_eq!(
        format!("{:#}", local().unwrap_err()),
        r#"cannot start: bad input "l""#
    );
}

/// A chain whose messages are given, each the source of the one before.
#[derive(Debug)]
struct Messages(&'static [&'static str]);

impl fmt::Display for Messages {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.write_str(self.0[0])
    }
}

impl StdError for Messages {
    fn source(&self) -> Option<&(dyn StdError + 'static)> {
        match self.0 {
            [_, rest @ ..] if !rest.is_empty() => Some(Box::leak(Box::new(Messages(rest)))),
            _ => None,
        }
    }
}

#[test]
fn chain_forms_through_context_layers() {
    // (layers, outermost first; the error's chain; `{:#}`; `{:?}`)
    #[rustfmt::skip]
    let cases: &[(&[&str], &[&str], &str, &str)] = &[
        (&["ctx"], &["error"], "ctx: error", "ctx\n\nCaused by:\n    error"),
        (
            &["ctx"], &["error", "cause"],
            "ctx: error: cause",
            "ctx\n\nCaused by:\n    0: error\n    1: cause",
        ),
        (
            &["outer", "inner"], &["error"],
            "outer: inner: error",
            "outer\n\nCaused by:\n    0: inner\n    1: error",
        ),
        // A context that repeats its error's text after a colon prints it
        // once; one equal to its error's message gets no line.
        (&["read: error"], &["error"], "read: error", "read\n\nCaused by:\n    error"),
        (&["error"], &["error", "cause"], "error: cause", "error\n\nCaused by:\n    cause"),
        (&["same", "same"], &["error"], "same: error", "same\n\nCaused by:\n    error"),
        // An empty context has no line.
        (&[""], &["error"], "error", "error"),
        (&["ctx"], &[""], "ctx", "ctx"),
    ];
    for &(layers, errors, one_line, multi_line) in cases {
        let mut report = Report::new(Messages(errors));
        for layer in layers.iter().rev() {
            report = report.context(*layer);
        }
        let case = format!("{layers:?} over {errors:?}");
        assert_eq!(format!("{report}"), layers[0], "{{}} of {case}");
        assert_eq!(format!("{report:#}"), one_line, "{{:#}} of {case}");
        let debug = format!("{report:?}");
        assert!(
            debug == multi_line
                || debug.starts_with(&format!("{multi_line}\n\nStack backtrace:\n")),
            "{{:?}} of {case}: {debug}"
        );
        assert_eq!(
            report.chain().count(),
            layers.len() + errors.len(),
            "{case}"
        );
        assert!(report.is::<Messages>(), "{case}");
    }
}
