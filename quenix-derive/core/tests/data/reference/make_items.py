#!/usr/bin/env python3
"""Writes items.rs: derive inputs, one a line, for the reference table that
tests/expand_test.cc (Expand.ReferenceTable) runs through the derive and
compares with items.expanded.

The items are drawn from a fixed seed, so the file is the same on every run:
structs and enums of every field kind, with and without generics and where
clauses; display attributes with field placeholders, format specs, the
`.field` shorthand and named arguments; source, from and backtrace fields;
the same types written with other spacing and before other closing tokens;
trailing commas or none; invisible groups (`__none(…)`) where macro_rules
puts them: around a `$t:ty`, `$p:path`, `$vis`, `$lt`, `$e:expr` and
`$m:meta`, and around the punctuation of a where clause, which other proc
macros wrap. Some items are refused, and the table holds their errors too.

After changing this script, run it, then bless the expected outputs with
QUENIX_BLESS=1 ./build/quenix_core_tests --gtest_filter='Expand.ReferenceTable'
and read every changed line of items.expanded.

    make_items.py [count]    (300 by default)
"""
import pathlib
import random
import sys

rng = random.Random(22)


def pick(*choices):
    return rng.choice(choices)


def maybe(p, text, otherwise=""):
    return text if rng.random() < p else otherwise


def none(text, p=0.15):
    """`text` in an invisible group, as a macro fragment arrives, now and then."""
    return f"__none({text})" if rng.random() < p else text


# Types, each with other spellings of the same tokens or spacing. `T` is the
# item's type parameter when it has one, `'a` its lifetime.
PLAIN_TYPES = [
    "u8", "u32", "String", "&'static str", "[u8; 4]", "(u8, u16)", "()",
    "std::io::Error", "std :: io :: Error", "io::Error", "::std::io::Error",
    "Box<dyn std::error::Error + Send + Sync>", "Box<dyn std::error::Error+Send+Sync>",
    "Box<dyn std::error::Error + Send + Sync + 'static>",
    "Option<Box<dyn std::error::Error + Send + Sync>>",
    "Option<Box<dyn std::error::Error + Send + Sync> >",
    "std::path::PathBuf", "PathBuf", "std::fmt::Error", "fmt::Error",
    "Vec<u8>", "Vec < u8 >", "Option<String>", "Box<str>", "std::num::ParseIntError",
    "Result<(), io::Error>", "HashMap<String, Vec<u8>>", "fn() -> !", "fn(u8) -> u8",
    "<u8 as std::str::FromStr>::Err", "Arc<Mutex<io::Error>>",
]
GENERIC_TYPES = [
    "T", "Vec<T>", "Vec < T >", "Option<T>", "Option<Box<T>>", "Box<T>", "&'a T",
    "HashMap<String, Vec<T>>", "(T, u8)", "[T; 2]", "Box<dyn Fn(T) -> T>", "T::Err",
    "<T as Iterator>::Item", "Cow<'a, str>", "&'a str", "std::rc::Rc<T>",
]
BACKTRACE_TYPES = ["Backtrace", "std::backtrace::Backtrace", "Option<Backtrace>"]
FIELD_NAMES = ["code", "path", "inner", "e", "name", "r#type", "count", "kind", "line", "msg"]
WORDS = ["failed", "cannot read", "bad", "error", "at", "in", "while parsing", "got", "x"]


class Shape:
    """What one struct or variant is made of: its fields and field kinds."""

    def __init__(self, generic):
        self.generic = generic
        self.kind = pick("named", "named", "tuple", "tuple", "unit")
        count = 0 if self.kind == "unit" else rng.choice([1, 1, 2, 2, 3])
        self.fields = []  # (name or None, type, attrs)
        names = rng.sample(FIELD_NAMES, 3)
        for i in range(count):
            if generic and rng.random() < 0.5:
                ty = pick(*GENERIC_TYPES)
            else:
                ty = pick(*PLAIN_TYPES)
            name = names[i] if self.kind == "named" else None
            attrs = []
            role = rng.random()
            if role < 0.15:
                attrs.append(pick("#[source]", "# [source]"))
            elif role < 0.3:
                attrs.append("#[from]")
            elif role < 0.38:
                attrs.append("#[backtrace]")
                ty = pick(*BACKTRACE_TYPES, ty)
            elif role < 0.45 and self.kind == "named":
                name = pick("source", "backtrace")
                if name == "backtrace":
                    ty = pick(*BACKTRACE_TYPES)
            elif role < 0.5:
                ty = pick(*BACKTRACE_TYPES)
            if rng.random() < 0.1:
                attrs.append(pick("#[doc = \"x\"]", "/** a field */", "#[allow(dead_code)]"))
            self.fields.append((name, ty, attrs))
        # Names taken twice (`source` after a `source`) make a second field
        # of that name: keep the first.
        seen = set()
        kept = []
        for field in self.fields:
            if field[0] is not None and field[0] in seen:
                continue
            seen.add(field[0])
            kept.append(field)
        self.fields = kept

    def members(self):
        """What a placeholder or `.field` can name: names, or positions."""
        if self.kind == "named":
            return [name for name, _, _ in self.fields]
        return [str(i) for i in range(len(self.fields))]

    def body(self, terminated):
        """The fields as written, with or without a trailing comma."""
        trailing = maybe(0.4, ",")
        parts = []
        for name, ty, attrs in self.fields:
            vis = pick("", "", "", "pub ", "pub(crate) ", none("pub ", 0.5))
            lead = "".join(a + " " for a in attrs)
            ty = none(ty)
            if name is None:
                parts.append(f"{lead}{vis}{ty}")
            else:
                parts.append(f"{lead}{vis}{name}: {ty}")
        if self.kind == "unit":
            return ";" if terminated else ""
        inner = ", ".join(parts) + (trailing if parts else "")
        if self.kind == "tuple":
            return f"({inner})" + (";" if terminated else "")
        return f" {{ {inner} }}"


def placeholder_name(member):
    return member


def display(shape, args_ok=True):
    """`#[error(…)]` for a shape: a message naming some of its members."""
    members = shape.members()
    if members and rng.random() < 0.1 and len(shape.fields) == 1:
        return pick("#[error(transparent)]", "#[error( transparent )]")
    pieces = [pick(*WORDS)]
    args = []
    for _ in range(rng.choice([0, 1, 1, 2, 3])):
        kind = rng.random()
        if members and kind < 0.45:
            member = pick(*members)
            spec = pick("", "", ":?", ":#?", ":x", ":#010x", ":>8", ":e", ":p", ":b", ":o", ":X")
            pieces.append("{" + placeholder_name(member) + spec + "}")
        elif kind < 0.55:
            pieces.append(pick("{{literal}}", "{{", "}}", "{{}}"))
        elif kind < 0.7 and args_ok:
            # A positional placeholder and its argument.
            pieces.append(pick("{}", "{:?}"))
            target = pick(*members) if members else None
            if target is not None and rng.random() < 0.6:
                args.append(pick(f".{target}", f".{target}.len()", f"&.{target}", f"*.{target}"))
            else:
                args.append(none(pick("1 + 2", "\"s\"", "LIMIT", "f(x)", "[1, 2][0]"), 0.3))
        elif kind < 0.85 and args_ok:
            name = pick("extra", "width", "what")
            pieces.append("{" + name + "}")
            if rng.random() < 0.7:
                target = pick(*members) if members else None
                value = f".{target}" if target is not None else "0"
                args.append(f"{name} = {value}")
        else:
            pieces.append(pick("{width}", "{LIMIT}", "{0}", "{1:?}"))
        pieces.append(pick(*WORDS))
    text = " ".join(pieces)
    tail = ""
    if args:
        tail = ", " + ", ".join(args) + maybe(0.3, ",")
    open_attr = pick("#[error(", "#[error(", "# [error (")
    close_attr = ")]" if open_attr == "#[error(" else ") ]"
    literal = none(f'"{text}"', 0.1) if not args else f'"{text}"'
    if rng.random() < 0.08:
        # An attribute body as a `$m:meta` fragment.
        return f'#[{none(f"error({literal}{tail})", 1.0)}]'
    return f"{open_attr}{literal}{tail}{close_attr}"


def generics(generic):
    """The parameter list and a where clause (or none) for an item."""
    if not generic:
        if rng.random() < 0.1:
            return "", pick(" where u8: Copy", " where u8: Copy,", " __none(where) u8: Copy")
        return "", ""
    lifetime = none("'a", 0.3)
    params = pick(
        "<T>", "<T: std::fmt::Debug>", f"<{lifetime}, T>", "<T, const N: usize>",
        "<T = u8>", "<T: Clone + 'static>", f"<{lifetime}, T: 'a>", "<T,>", "<T : Copy>",
        "<T: ?Sized>",
    )
    where = pick(
        "", "", "",
        " where T: Clone",
        " where T: Clone,",
        " where T: Clone, u8: Copy",
        " where T: Clone __none(, u8: Copy)",
        " where T: Clone __none(,) u8: Copy",
        " where T: Clone __none(,)",
        " __none(where) T: Clone",
        " __none(where T: Clone,)",
        " where __none(T): Clone",
        " where T: __none(Clone)",
        " where for<'b> T: Fn(&'b u8)",
        " where T: Clone, __none()",
        " where Vec<T>: Clone",
    )
    if "'a" not in params and ("'a" in where):
        where = ""
    return params, where


def fix_lifetimes(shape, params):
    """A shape that names `'a` needs the parameter."""
    if "'a" in params:
        return
    shape.fields = [
        (name, ty.replace("&'a ", "&'static ").replace("Cow<'a,", "Cow<'static,"), attrs)
        for name, ty, attrs in shape.fields
    ]


def item_attrs():
    return "".join(pick("", "", "", "#[allow(dead_code)] ", "/** An error. */ ", "#[doc = \"d\"] "))


def make_struct():
    generic = rng.random() < 0.4
    shape = Shape(generic)
    params, where = generics(generic)
    fix_lifetimes(shape, params)
    vis = pick("", "pub ", "pub(crate) ", none("pub ", 1.0), "pub(in crate::a) ")
    attrs = maybe(0.85, display(shape) + " ")
    body = shape.body(terminated=True)
    if shape.kind == "named":
        return f"{item_attrs()}{attrs}{vis}struct S{params}{where}{body}"
    if where:
        body = body[:-1] if body.endswith(";") else body
        return f"{item_attrs()}{attrs}{vis}struct S{params}{body}{where};"
    return f"{item_attrs()}{attrs}{vis}struct S{params}{body}"


def make_enum():
    generic = rng.random() < 0.35
    params, where = generics(generic)
    inherited = rng.random() < 0.3
    variants = []
    shapes = []
    for v in range(rng.choice([0, 1, 2, 2, 3, 4])):
        shape = Shape(generic)
        fix_lifetimes(shape, params)
        shapes.append(shape)
        own = "" if inherited and rng.random() < 0.6 else maybe(0.9, display(shape) + " ")
        discriminant = ""
        if shape.kind == "unit" and rng.random() < 0.2:
            discriminant = " = " + none(str(v + 1), 0.5)
        variants.append(f"{own}V{v}{shape.body(terminated=False)}{discriminant}")
    enum_display = ""
    if inherited:
        enum_display = pick('#[error("an error")] ', '#[error("{0}")] ', "#[error(transparent)] ",
                            '#[error("e: {code}")] ')
    vis = pick("", "pub ", none("pub ", 1.0))
    inner = ", ".join(variants) + maybe(0.5, "," if variants else "")
    return f"{item_attrs()}{enum_display}{vis}enum E{params}{where} {{ {inner} }}"


# Items that the generated ones might miss: the regressions the table keeps.
FIXED = [
    'pub enum E { #[error("a")] A { #[from] source: Option<Box<dyn std::error::Error + Send + '
    'Sync>>, }, #[error("b")] B(#[from] Option<Box<dyn std::error::Error + Send + Sync>>), }',
    'pub enum E { #[error("a")] A(#[from] Box<std::io::Error>, ), #[error("b")] '
    'B { #[from] e: Box<std::io::Error> } }',
    '#[error("{a:?} {b:?}")] struct Twice<T> { a: Vec<T>, b: Vec<T> }',
    '#[error("{0:?} {1:?}")] struct Twice<T>(Vec<T>, __none(Vec<T>));',
    '#[error("x")] struct S<T, U>(T, U) where T: Copy __none(, U: Clone);',
    '#[error("x")] struct S __none(where) u8: Copy;',
    '#[error("{r#type} {0}")] struct S { r#type: u8 }',
    '#[error("{x} {x:?}")] struct S { x: u8 }',
    '#[error("{x:?} {x}")] struct S { x: u8 }',
    '#[error("{x}", x = 5)] struct S { x: u8 }',
    '#[error("{x} {}", a,)] struct S { x: u8 }',
    '#[error("{4294967296}")] struct S(u8);',
    '#[error("{x")] struct S { x: u8 }',
    '#[error("{r#}")] struct S(u8);',
]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    items = list(FIXED)
    while len(items) < count:
        items.append(make_struct() if rng.random() < 0.45 else make_enum())
    lines = [item.replace("\n", " ") for item in items]
    out = pathlib.Path(__file__).with_name("items.rs")
    out.write_text("".join(line + "\n" for line in lines))


if __name__ == "__main__":
    main()
