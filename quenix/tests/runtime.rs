//! The support traits used the way generated implementations use them.
//!
//! The impls below are written by hand in the shape `#[derive(Error)]`
//! produces, so they keep compiling against the same traits when the types
//! are derived instead.

use std::borrow::Cow;
use std::error::Error;
use std::fmt::{self, Debug, Display};
use std::io;
use std::panic::UnwindSafe;
use std::path::{Path, PathBuf};
use std::ptr;
use std::rc::Rc;
use std::sync::Arc;

/// A plain error for the sources to hold.
#[derive(Debug)]
struct Leaf(&'static str);

impl Display for Leaf {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.0)
    }
}

impl Error for Leaf {}

/// The data address of a reference, for identity checks across trait objects.
fn address<T: ?Sized>(value: &T) -> *const () {
    value as *const T as *const ()
}

/// Structs with a `source` field of the given type and a generated-style
/// `source` method returning that field.
macro_rules! error_with_source {
    ($($name:ident($ty:ty);)*) => {$(
        #[derive(Debug)]
        struct $name {
            source: $ty,
        }

        impl Display for $name {
            fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
                f.write_str(stringify!($name))
            }
        }

        impl std::error::Error for $name {
            fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
                use quenix::__private::AsDynError as _;
                ::core::option::Option::Some(self.source.as_dyn_error())
            }
        }
    )*};
}

error_with_source! {
    IoSource(io::Error);
    OwnSource(Leaf);
    BoxedSource(Box<dyn Error>);
    BoxedSendSource(Box<dyn Error + Send>);
    BoxedSendSyncSource(Box<dyn Error + Send + Sync>);
    BoxedUnwindSafeSource(Box<dyn Error + Send + Sync + UnwindSafe>);
    ArcSource(Arc<dyn Error>);
    BoxedLeafSource(Box<Leaf>);
    BoxedBoxSource(Box<Box<dyn Error>>);
    RcSource(Rc<dyn Error>);
    RcLeafSource(Rc<Leaf>);
    ArcBoxSource(Arc<Box<dyn Error>>);
    StaticSource(&'static Leaf);
}

static LEAF: Leaf = Leaf("static");

#[test]
fn source_is_the_field_itself() {
    let io = IoSource {
        source: io::Error::other(Leaf("disk")),
    };
    let own = OwnSource {
        source: Leaf("own"),
    };
    let boxed = BoxedSource {
        source: Box::new(Leaf("boxed")),
    };
    let send = BoxedSendSource {
        source: Box::new(Leaf("send")),
    };
    let send_sync = BoxedSendSyncSource {
        source: "send sync".into(),
    };
    let unwind_safe = BoxedUnwindSafeSource {
        source: Box::new(Leaf("unwind safe")),
    };
    let arc = ArcSource {
        source: Arc::new(Leaf("arc")),
    };
    let boxed_leaf = BoxedLeafSource {
        source: Box::new(Leaf("boxed leaf")),
    };
    let boxed_box = BoxedBoxSource {
        source: Box::new(Box::new(Leaf("boxed box"))),
    };
    let rc = RcSource {
        source: Rc::new(Leaf("rc")),
    };
    let rc_leaf = RcLeafSource {
        source: Rc::new(Leaf("rc leaf")),
    };
    let arc_box = ArcBoxSource {
        source: Arc::new(Box::new(Leaf("arc box"))),
    };
    let reference = StaticSource { source: &LEAF };

    // A pointer that is no error itself is looked through to the error it
    // holds; one that is an error (`Arc<dyn Error>`, `Box<Leaf>`) is the
    // source itself.
    let cases: [(u32, &dyn Error, *const (), &str); 13] = [
        (line!(), &io, address(&io.source), "disk"),
        (line!(), &own, address(&own.source), "own"),
        (line!(), &boxed, address(&*boxed.source), "boxed"),
        (line!(), &send, address(&*send.source), "send"),
        (
            line!(),
            &send_sync,
            address(&*send_sync.source),
            "send sync",
        ),
        (
            line!(),
            &unwind_safe,
            address(&*unwind_safe.source),
            "unwind safe",
        ),
        (line!(), &arc, address(&arc.source), "arc"),
        (
            line!(),
            &boxed_leaf,
            address(&boxed_leaf.source),
            "boxed leaf",
        ),
        (
            line!(),
            &boxed_box,
            address(&**boxed_box.source),
            "boxed box",
        ),
        (line!(), &rc, address(&*rc.source), "rc"),
        (line!(), &rc_leaf, address(&*rc_leaf.source), "rc leaf"),
        (line!(), &arc_box, address(&**arc_box.source), "arc box"),
        (line!(), &reference, address(reference.source), "static"),
    ];
    for (line, error, field, text) in cases {
        let source = error
            .source()
            .unwrap_or_else(|| panic!("line {line}: no source"));
        assert!(
            ptr::eq(address(source), field),
            "line {line}: source is not the field"
        );
        assert_eq!(source.to_string(), text, "line {line}");
    }
    assert!(io.source().unwrap().downcast_ref::<io::Error>().is_some());
    assert!(boxed.source().unwrap().downcast_ref::<Leaf>().is_some());
}

/// An optional source, read as the generated code does: `.as_ref()?` first.
#[derive(Debug)]
struct OptionalSource {
    source: Option<Box<dyn Error>>,
}

impl Display for OptionalSource {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("optional")
    }
}

impl std::error::Error for OptionalSource {
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use quenix::__private::AsDynError as _;
        ::core::option::Option::Some(self.source.as_ref()?.as_dyn_error())
    }
}

#[test]
fn optional_source_is_the_boxed_error_or_none() {
    let some = OptionalSource {
        source: Some(Box::new(Leaf("inner"))),
    };
    let source = some.source().expect("a source");
    assert!(ptr::eq(
        address(source),
        address(&**some.source.as_ref().unwrap())
    ));

    assert!(OptionalSource { source: None }.source().is_none());
}

/// Enum arms bind fields by reference, so the receiver is a `&Field`.
#[derive(Debug)]
enum Sources {
    Io(io::Error),
    Boxed { inner: Box<dyn Error + Send + Sync> },
    Maybe(Option<Box<dyn Error>>),
    Plain,
}

impl Display for Sources {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str("sources")
    }
}

impl std::error::Error for Sources {
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use quenix::__private::AsDynError as _;
        #[allow(deprecated)]
        match self {
            Sources::Io { 0: source, .. } => ::core::option::Option::Some(source.as_dyn_error()),
            Sources::Boxed { inner: source, .. } => {
                ::core::option::Option::Some(source.as_dyn_error())
            }
            Sources::Maybe { 0: source, .. } => {
                ::core::option::Option::Some(source.as_ref()?.as_dyn_error())
            }
            Sources::Plain => ::core::option::Option::None,
        }
    }
}

#[test]
fn enum_arms_reach_the_same_sources() {
    let io = Sources::Io(io::Error::other("io"));
    let boxed = Sources::Boxed {
        inner: Box::new(Leaf("boxed")),
    };
    let maybe = Sources::Maybe(Some(Box::new(Leaf("maybe"))));

    let (
        Sources::Io(io_field),
        Sources::Boxed { inner: boxed_field },
        Sources::Maybe(Some(maybe_field)),
    ) = (&io, &boxed, &maybe)
    else {
        unreachable!()
    };
    assert!(ptr::eq(address(io.source().unwrap()), address(io_field)));
    assert!(ptr::eq(
        address(boxed.source().unwrap()),
        address(&**boxed_field)
    ));
    assert!(ptr::eq(
        address(maybe.source().unwrap()),
        address(&**maybe_field)
    ));
    assert!(Sources::Maybe(None).source().is_none());
    assert!(Sources::Plain.source().is_none());
}

/// A transparent wrapper over a generic error that need not be `'static`.
#[derive(Debug)]
struct Transparent<T>(T);

impl<T: Display> Display for Transparent<T> {
    fn fmt(&self, __formatter: &mut fmt::Formatter) -> fmt::Result {
        ::core::fmt::Display::fmt(&self.0, __formatter)
    }
}

impl<T> std::error::Error for Transparent<T>
where
    T: std::error::Error,
    Self: ::core::fmt::Debug + ::core::fmt::Display,
{
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use quenix::__private::AsDynError as _;
        std::error::Error::source(self.0.as_dyn_error())
    }
}

/// An error borrowing its message, with a `'static` source of its own.
#[derive(Debug)]
struct Borrowed<'a> {
    message: &'a str,
    source: Leaf,
}

impl Display for Borrowed<'_> {
    fn fmt(&self, f: &mut fmt::Formatter) -> fmt::Result {
        f.write_str(self.message)
    }
}

impl Error for Borrowed<'_> {
    fn source(&self) -> Option<&(dyn Error + 'static)> {
        Some(&self.source)
    }
}

#[test]
fn transparent_generic_forwards_without_static_bound() {
    let message = String::from("borrowed");
    let wrapped = Transparent(Borrowed {
        message: &message,
        source: Leaf("leaf"),
    });
    assert_eq!(wrapped.to_string(), "borrowed");
    let source = wrapped.source().expect("the inner error's source");
    assert!(ptr::eq(address(source), address(&wrapped.0.source)));

    assert!(Transparent(Leaf("no source")).source().is_none());
}

/// Formats one field binding through the adapter, as a generated `fmt` does:
/// the field is bound by reference and the format string names it `x`.
macro_rules! adapted {
    ($field:expr, $format:literal) => {{
        use quenix::__private::AsDisplay as _;
        let x = &$field;
        format!($format, x = x.as_display())
    }};
}

/// The adapted argument must format like the field itself under every
/// placeholder that reuses it.
macro_rules! assert_formats_like_field {
    ($($field:expr, $format:literal;)*) => {$(
        assert_eq!(adapted!($field, $format), format!($format, x = $field), "{}", $format);
    )*};
}

#[test]
fn display_fields_format_exactly_like_the_field() {
    let name: &str = "name";
    let text = String::from("text");
    let dynamic: Box<dyn Display> = Box::new(7);
    assert_formats_like_field! {
        42u16, "{x} {x:?} {x:>8} {x:<5}| {x:#x} {x:08b} {x:e}";
        -3.25f64, "{x} {x:?} {x:+.1} {x:^9}|";
        name, "{x} {x:?} {x:*>8} {x:.2}";
        text, "{x} {x:?} {x:-<6}|";
        'c', "{x} {x:?} {x:3}|";
        Leaf("leaf"), "{x} {x:?} {x:>6}";
    }
    assert_eq!(adapted!(dynamic, "{x} {x:>3}"), "7   7");
}

#[test]
fn reference_to_reference_field() {
    // `name: &'a str` binds `&&str`; a `&'a Leaf` field binds `&&Leaf`.
    struct Fields<'a> {
        name: &'a str,
        leaf: &'a Leaf,
    }
    let leaf = Leaf("leaf");
    let fields = Fields {
        name: "nm",
        leaf: &leaf,
    };
    let Fields { name, leaf } = &fields;
    use quenix::__private::AsDisplay as _;
    let text = format!(
        "{name} {name:?} {leaf} {leaf:?}",
        name = name.as_display(),
        leaf = leaf.as_display(),
    );
    assert_eq!(text, r#"nm "nm" leaf Leaf("leaf")"#);
}

#[test]
fn paths_format_through_display() {
    let path_buf = PathBuf::from("/var/log/a b");
    let path: &Path = Path::new("/etc");
    let boxed: Box<Path> = Path::new("/boxed").into();
    let shared = Rc::new(PathBuf::from("/rc"));
    let cow: Cow<Path> = Cow::Borrowed(Path::new("/cow"));
    let path_buf_ref = &path_buf;
    let cases: [(u32, String, &str); 9] = [
        (line!(), adapted!(path_buf, "{x}"), "/var/log/a b"),
        (line!(), adapted!(path_buf, "[{x:>14}]"), "[  /var/log/a b]"),
        (
            line!(),
            adapted!(path_buf, "{x} {x:?}"),
            r#"/var/log/a b "/var/log/a b""#,
        ),
        (line!(), adapted!(*path, "{x}"), "/etc"),
        (line!(), adapted!(path, "{x}"), "/etc"),
        (line!(), adapted!(boxed, "{x}"), "/boxed"),
        (line!(), adapted!(shared, "{x:>4}"), " /rc"),
        (line!(), adapted!(cow, "{x}"), "/cow"),
        (line!(), adapted!(path_buf_ref, "{x}"), "/var/log/a b"),
    ];
    for (line, actual, expected) in cases {
        assert_eq!(actual, expected, "line {line}");
    }
}

/// A generic field, as in `impl<T> Display for S<T> where T: Display`.
fn adapted_generic<T: Display + Debug>(field: &T) -> String {
    use quenix::__private::AsDisplay as _;
    let x = field;
    format!("{x} {x:?} {x:>4}", x = x.as_display())
}

#[test]
fn generic_display_field() {
    assert_eq!(adapted_generic(&5u8), "5 5    5");
    assert_eq!(adapted_generic(&"s"), r#"s "s"    s"#);
}
