"""The benchmark crate written once per flavour, with a test of its behaviour.

    handwritten  Display, Error and From impls written out by hand, as quenix
                 would generate them (bounds included): no macro at all
    quenix       #[derive(Debug, Error)] from this repository's `quenix` crate
    snafu        #[derive(Debug, Snafu)] with #[snafu(display(...))]   (snafu 0.7)
    derive_more  #[derive(Debug, Display, Error, From)]                 (derive_more 0.99)
    nothing      the hand-written impls, and #[derive(Debug, nothing::Error)] from a
                 derive that generates nothing (graph.py writes its crates)

(`expanded`, quenix's output written out as source, is made from the quenix
crate by expand.py.)

Each crate gets tests/chain.rs: it builds a value of every struct and of every
variant (through `From` where the type converts), formats it, walks its
`source()` chain and compares with what the model says the texts are. The std
errors' own messages are read at run time, so the test holds on any
toolchain. Where a peer cannot say what a flavour says, the test expects what
the peer does (see `transparent_chain`).
"""

import os

from model import LEAVES, Model

FLAVOURS = ("handwritten", "quenix", "snafu", "derive_more")
PEERS = ("derive_more", "snafu")
# Flavours that depend on a crate of this machine by path, named as the flavour.
BY_PATH = ("quenix", "nothing")
CRATE = "bench_errors"

# The peer versions the crates ask for: those Debian packages, and the ones
# the figures in the README were taken with.
PEER_REQUIREMENTS = {
    "snafu": 'snafu = "0.7"',
    "derive_more": 'derive_more = { version = "0.99", default-features = false, '
                   'features = ["display", "error", "from"] }',
}


def rlit(s):
    """A Rust string literal."""
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def member(f, k):
    """How `self.<member>` names the field."""
    return str(k) if f.positional else f.name


def binding(f, k):
    """The variable a pattern binds the field to."""
    return "_%d" % k if f.positional else f.name


def snafu_name(f, k):
    """snafu 0.7 derives named fields only: tuple fields become f0, f1, ..."""
    return "f%d" % k if f.positional else f.name


def needs_display_call(body, ph):
    f = body.fields[ph.index]
    return ph.spec == "" and f.kind == "plain" and f.plain.via_display_call


def render_fmt(body, style, name_of, display_call):
    """(format string, [argument expressions]) of a message for `write!`.

    'inline' captures `name_of(field)` in the placeholder; 'positional' writes
    `{}` and passes the field as an argument. With `display_call`, a field whose
    Display goes through `.display()` is always passed as an argument.
    """
    fmt, args = "", []
    for p in body.msg.parts:
        if isinstance(p, str):
            fmt += p
            continue
        name = name_of(body.fields[p.index], p.index)
        spec = (":" + p.spec) if p.spec else ""
        if display_call and needs_display_call(body, p):
            fmt += "{}"
            args.append("%s.display()" % name)
        elif style == "inline":
            fmt += "{%s%s}" % (name, spec)
        else:
            fmt += "{%s}" % spec
            args.append(name)
    return fmt, args


def add_bound(bounds, ty, trait):
    for bounded, traits in bounds:
        if bounded == ty:
            if trait not in traits:
                traits.append(trait)
            return
    bounds.append((ty, [trait]))


def where_clause(bounds):
    if not bounds:
        return ""
    return " where " + ", ".join("%s: %s" % (ty, " + ".join(ts)) for ty, ts in bounds)


class Renderer:
    def __init__(self, model):
        self.model = model

    def generics(self, item):
        return "<%s>" % ", ".join(item.generics) if item.generics else ""

    def fields_text(self, body, attrs_of, vis):
        if body.shape == "unit":
            return ""
        pieces = []
        for k, f in enumerate(body.fields):
            attrs = " ".join(attrs_of(f, k))
            attrs = attrs + " " if attrs else ""
            if body.shape == "named":
                pieces.append("%s%s%s: %s" % (attrs, vis, f.name, f.ty))
            else:
                pieces.append("%s%s%s" % (attrs, vis, f.ty))
        if body.shape == "named":
            return " { " + ", ".join(pieces) + " }" if pieces else " {}"
        return "(" + ", ".join(pieces) + ")"

    def module_prelude(self, item):
        return []

    def item_text(self, item):
        raise NotImplementedError

    # -- what the test builds and expects ----------------------------------------
    def struct_literal(self, path, body, values):
        if body.shape == "unit":
            return path
        if body.shape == "tuple":
            return "%s(%s)" % (path, ", ".join(values))
        return "%s { %s }" % (path, ", ".join(
            "%s: %s" % (f.name, v) for f, v in zip(body.fields, values)))

    def transparent_chain(self, inner_chain, item, body):
        """A transparent error forwards Display and source() to its field."""
        return list(inner_chain)

    def either_left_chain(self):
        """Source chain of the generic `Either::Left(io_error)`, as message variables."""
        return ["leaf_msg.clone()"]


class Handwritten(Renderer):
    def item_text(self, item):
        g = self.generics(item)
        out = ["#[derive(Debug)]"]
        if item.kind == "struct":
            body = item.bodies[0]
            semi = ";" if body.shape in ("unit", "tuple") else ""
            out.append("pub struct %s%s%s%s" % (
                item.name, g, self.fields_text(body, lambda f, k: [], "pub "), semi))
        else:
            out.append("pub enum %s%s {" % (item.name, g))
            for b in item.bodies:
                out.append("    %s%s," % (b.name, self.fields_text(b, lambda f, k: [], "")))
            out.append("}")
        return out + self.display_impl(item) + self.error_impl(item) + self.from_impls(item)

    # The bounds the derive infers: Display or Debug on a parameter a message
    # prints, Error on a parameter that is a source or forwarded.
    @staticmethod
    def display_bounds(item):
        bounds = []
        for b in item.bodies:
            if b.transparent:
                pairs = [(0, "")]
            elif b.msg:
                pairs = sorted({(p.index, p.spec) for p in b.msg.placeholders})
            else:
                pairs = []
            for k, spec in pairs:
                f = b.fields[k]
                if f.kind == "param":
                    add_bound(bounds, f.ty, "::core::fmt::Debug" if spec == "?"
                              else "::core::fmt::Display")
        return bounds

    @staticmethod
    def error_bounds(item):
        bounds = []
        for b in item.bodies:
            if b.transparent:
                if b.fields[0].kind == "param":
                    add_bound(bounds, b.fields[0].ty, "std::error::Error")
            else:
                s = b.source()
                if s is not None and b.fields[s].kind == "param":
                    add_bound(bounds, b.fields[s].ty, "std::error::Error + 'static")
        if item.generics:
            add_bound(bounds, "Self", "::core::fmt::Debug")
            add_bound(bounds, "Self", "::core::fmt::Display")
        return bounds

    @staticmethod
    def display_expr(body):
        if not body.msg.placeholders:
            return "__formatter.write_str(%s)" % rlit("".join(body.msg.parts))
        style = "inline" if body.msg.style == "inline" else "positional"
        fmt, args = render_fmt(body, style, binding, True)
        return "write!(__formatter, %s)" % ", ".join([rlit(fmt)] + args)

    @staticmethod
    def pattern(path, body, bind):
        """A pattern binding the fields at the positions in `bind` (position -> name)."""
        if body.shape == "unit":
            return path
        if body.shape == "tuple":
            return "%s(%s)" % (path, ", ".join(bind.get(k, "_") for k in range(len(body.fields))))
        named = []
        for k, f in enumerate(body.fields):
            if k in bind:
                named.append(f.name if bind[k] == f.name else "%s: %s" % (f.name, bind[k]))
        if len(named) < len(body.fields):
            named.append("..")
        return "%s { %s }" % (path, ", ".join(named))

    def display_impl(self, item):
        g = self.generics(item)
        out = ["impl%s ::core::fmt::Display for %s%s%s {" % (
                   g, item.name, g, where_clause(self.display_bounds(item))),
               "    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter)"
               " -> ::core::fmt::Result {"]
        if item.kind == "struct":
            b = item.bodies[0]
            if b.transparent:
                out.append("        ::core::fmt::Display::fmt(&self.%s, __formatter)"
                           % member(b.fields[0], 0))
            else:
                used = b.used_positions()
                if used:
                    out.append("        let %s = self;" % self.pattern(
                        "Self", b, {k: binding(b.fields[k], k) for k in used}))
                out.append("        " + self.display_expr(b))
        else:
            out.append("        match self {")
            for b in item.bodies:
                path = "%s::%s" % (item.name, b.name)
                if b.transparent:
                    pat = self.pattern(path, b, {0: binding(b.fields[0], 0)})
                    expr = "::core::fmt::Display::fmt(%s, __formatter)" % binding(b.fields[0], 0)
                else:
                    pat = self.pattern(path, b, {k: binding(b.fields[k], k)
                                                 for k in b.used_positions()})
                    expr = self.display_expr(b)
                out.append("            %s => %s," % (pat, expr))
            out.append("        }")
        return out + ["    }", "}"]

    def error_impl(self, item):
        g = self.generics(item)
        head = "impl%s std::error::Error for %s%s%s" % (
            g, item.name, g, where_clause(self.error_bounds(item)))
        if not any(b.transparent or b.source() is not None for b in item.bodies):
            return [head + " {}"]
        out = [head + " {",
               "    fn source(&self)"
               " -> ::core::option::Option<&(dyn std::error::Error + 'static)> {"]
        if item.kind == "struct":
            b = item.bodies[0]
            if b.transparent:
                out.append("        std::error::Error::source(&self.%s)" % member(b.fields[0], 0))
            else:
                out.append("        ::core::option::Option::Some(&self.%s)"
                           % member(b.fields[b.source()], b.source()))
        else:
            out.append("        match self {")
            for b in item.bodies:
                path = "%s::%s" % (item.name, b.name)
                if b.transparent:
                    out.append("            %s => std::error::Error::source(transparent),"
                               % self.pattern(path, b, {0: "transparent"}))
                elif b.source() is not None:
                    out.append("            %s => ::core::option::Option::Some(source),"
                               % self.pattern(path, b, {b.source(): "source"}))
                else:
                    pat = {"unit": path, "tuple": "%s(..)" % path}.get(b.shape, "%s { .. }" % path)
                    out.append("            %s => ::core::option::Option::None," % pat)
            out.append("        }")
        return out + ["    }", "}"]

    def from_impls(self, item):
        out = []
        g = self.generics(item)
        for b in item.bodies:
            k = b.from_field()
            if k is None:
                continue
            f = b.fields[k]
            path = item.name if b.name is None else "%s::%s" % (item.name, b.name)
            if b.shape == "tuple":
                init = "%s(source)" % path
            else:
                named = "source" if f.name == "source" else "%s: source" % f.name
                init = "%s { %s }" % (path, named)
            out += ["impl%s ::core::convert::From<%s> for %s%s {" % (g, f.ty, item.name, g),
                    "    fn from(source: %s) -> Self {" % f.ty,
                    "        %s" % init,
                    "    }",
                    "}"]
        return out


class Quenix(Renderer):
    def module_prelude(self, item):
        return ["use quenix::Error;"]

    @staticmethod
    def field_attrs(f, k):
        if f.role == "from":
            return ["#[from]"]
        if f.role == "source" and f.marked_source:
            return ["#[source]"]
        return []

    @staticmethod
    def msg_attr(body):
        if body.transparent:
            return "#[error(transparent)]"
        fmt, args = "", []
        for p in body.msg.parts:
            if isinstance(p, str):
                fmt += p
                continue
            f = body.fields[p.index]
            spec = (":" + p.spec) if p.spec else ""
            if body.msg.style == "inline":
                fmt += "{%s%s}" % (member(f, p.index), spec)
            else:
                fmt += "{%s}" % spec
                # an explicit argument gets no `.display()` adapter from the derive
                arg = "." + member(f, p.index)
                args.append(arg + ".display()" if needs_display_call(body, p) else arg)
        return "#[error(%s)]" % ", ".join([rlit(fmt)] + args)

    def item_text(self, item):
        g = self.generics(item)
        out = ["#[derive(Debug, Error)]"]
        if item.kind == "struct":
            body = item.bodies[0]
            out.append(self.msg_attr(body))
            semi = ";" if body.shape in ("unit", "tuple") else ""
            out.append("pub struct %s%s%s%s" % (
                item.name, g, self.fields_text(body, self.field_attrs, "pub "), semi))
        else:
            out.append("pub enum %s%s {" % (item.name, g))
            for b in item.bodies:
                out.append("    %s" % self.msg_attr(b))
                out.append("    %s%s," % (b.name, self.fields_text(b, self.field_attrs, "")))
            out.append("}")
        return out


class Snafu(Renderer):
    """snafu 0.7: enums of struct-like and unit variants, named structs, opaque newtypes."""

    def module_prelude(self, item):
        return ["use snafu::Snafu;"]

    @staticmethod
    def display(body):
        if body.transparent:
            return 'display("{source}")'
        style = "inline" if body.msg.style == "inline" else "positional"
        fmt, args = render_fmt(body, style, snafu_name, True)
        return "display(%s)" % ", ".join([rlit(fmt)] + args)

    def variant_attr(self, body, struct=False):
        opts = ["context(false)"] if body.from_field() is not None else []
        opts.append(self.display(body))
        if struct:
            opts.append("visibility(pub)")
        return "#[snafu(%s)]" % ", ".join(opts)

    @staticmethod
    def field_names(body):
        return ["source" if (body.transparent or (f.role and f.name == "_0")) else snafu_name(f, k)
                for k, f in enumerate(body.fields)]

    def snafu_fields(self, body, vis):
        if body.shape == "unit":
            return ""
        pieces = []
        for f, name in zip(body.fields, self.field_names(body)):
            attr = "#[snafu(source)] " if (f.role and name != "source") else ""
            pieces.append("%s%s%s: %s" % (attr, vis, name, f.ty))
        return " { " + ", ".join(pieces) + " }"

    def item_text(self, item):
        g = self.declared_generics(item)
        out = ["#[derive(Debug, Snafu)]"]
        if item.kind == "struct":
            body = item.bodies[0]
            if self.opaque(body):
                out.append("pub struct %s%s(%s);" % (item.name, g, body.fields[0].ty))
                return out
            out.append(self.variant_attr(body, struct=True))
            fields = self.snafu_fields(body, "pub ")
            out.append("pub struct %s%s%s%s" % (item.name, g, fields, "" if fields else ";"))
        else:
            out.append("#[snafu(visibility(pub))]")
            out.append("pub enum %s%s {" % (item.name, g))
            for b in item.bodies:
                out.append("    %s" % self.variant_attr(b))
                out.append("    %s%s," % (b.name, self.snafu_fields(b, "")))
            out.append("}")
        return out

    @staticmethod
    def declared_generics(item):
        """snafu infers no bounds: the type declares them."""
        if not item.generics:
            return ""
        need = {}
        for b in item.bodies:
            for k, f in enumerate(b.fields):
                if f.kind != "param":
                    continue
                bs = need.setdefault(f.ty, [])
                if f.role or b.transparent:
                    bs += ["std::error::Error", "'static"]
                for p in (b.msg.placeholders if b.msg else []):
                    if p.index == k:
                        bs.append("std::fmt::Debug" if p.spec == "?" else "std::fmt::Display")
                bs.append("std::fmt::Debug")
        parts = []
        for name in item.generics:
            bs = list(dict.fromkeys(need.get(name, [])))
            parts.append(name + (": " + " + ".join(bs) if bs else ""))
        return "<%s>" % ", ".join(parts)

    @staticmethod
    def opaque(body):
        """snafu's opaque newtype forwards exactly, but wraps snafu errors only."""
        return body.transparent and body.name is None and body.fields[0].kind == "crate"

    def struct_literal(self, path, body, values):
        if self.opaque(body):
            return "%s::from(%s)" % (path, values[0])
        if body.shape == "unit":
            return path
        return "%s { %s }" % (path, ", ".join(
            "%s: %s" % (n, v) for n, v in zip(self.field_names(body), values)))

    def transparent_chain(self, inner_chain, item, body):
        if self.opaque(body):
            return list(inner_chain)
        # elsewhere a `{source}` message: Display forwards, and source() is the field itself
        return [inner_chain[0]] + list(inner_chain)

    def either_left_chain(self):
        return ["leaf_msg.clone()", "leaf_msg.clone()"]


class DeriveMore(Renderer):
    """derive_more 0.99: the Display, Error and From derives."""

    def module_prelude(self, item):
        return ["use derive_more::{Display, Error%s};" % (", From" if self.uses_from(item) else "")]

    @staticmethod
    def uses_from(item):
        return any(b.from_field() is not None for b in item.bodies)

    @staticmethod
    def field_attrs(f, k, body):
        if f.role in ("source", "from"):
            if body.shape == "named" and f.name != "source":
                return ["#[error(source)]"]
            return []
        # a lone tuple field is taken as the source unless told otherwise
        if body.shape == "tuple" and len(body.fields) == 1:
            return ["#[error(not(source))]"]
        return []

    @staticmethod
    def display_attr(body):
        if body.transparent:
            return None  # one field and no attribute: Display forwards to it
        fmt, args = render_fmt(body, "positional", binding, False)
        rendered = []
        for p, a in zip(body.msg.placeholders, args):
            rendered.append(rlit("%s.display()" % a) if needs_display_call(body, p) else a)
        return "#[display(fmt = %s)]" % ", ".join([rlit(fmt)] + rendered)

    def item_text(self, item):
        g = self.generics(item)
        out = ["#[derive(Debug, Display, Error%s)]" % (", From" if self.uses_from(item) else "")]
        if item.kind == "struct":
            body = item.bodies[0]
            attr = self.display_attr(body)
            if attr:
                out.append(attr)
            semi = ";" if body.shape in ("unit", "tuple") else ""
            out.append("pub struct %s%s%s%s" % (item.name, g, self.fields_text(
                body, lambda f, k: self.field_attrs(f, k, body), "pub "), semi))
        else:
            out.append("pub enum %s%s {" % (item.name, g))
            for b in item.bodies:
                attr = self.display_attr(b)
                if attr:
                    out.append("    " + attr)
                if b.from_field() is not None:
                    out.append("    #[from]")
                out.append("    %s%s," % (b.name, self.fields_text(
                    b, lambda f, k, b=b: self.field_attrs(f, k, b), "")))
            out.append("}")
        return out

    def transparent_chain(self, inner_chain, item, body):
        # no transparent errors: Display forwards, and source() is the field itself
        return [inner_chain[0]] + list(inner_chain)

    def either_left_chain(self):
        return ["leaf_msg.clone()", "leaf_msg.clone()"]


class Nothing(Handwritten):
    """The hand-written impls, with a derive that adds nothing to them."""

    def item_text(self, item):
        out = super().item_text(item)
        assert out[0] == "#[derive(Debug)]"
        return ["#[derive(Debug, nothing::Error)]"] + out[1:]


RENDERERS = {"handwritten": Handwritten, "quenix": Quenix, "snafu": Snafu,
             "derive_more": DeriveMore, "nothing": Nothing}


# ---------------------------------------------------------------------------
# The test: every struct and variant, formatted and its chain walked
# ---------------------------------------------------------------------------

def expected_message(body):
    out = ""
    for p in body.msg.parts:
        if isinstance(p, str):
            out += p
        else:
            plain = body.fields[p.index].plain
            out += plain.debug if p.spec == "?" else plain.display
    return out


def simple_body(item):
    """The item's first body without a source: the easiest value to build."""
    return next((b for b in item.bodies if not b.transparent and b.source() is None),
                item.bodies[0])


def has_leaf_source(body):
    return not body.transparent and body.source() is not None \
        and body.fields[body.source()].kind == "leaf"


class Values:
    """Rust statements and expressions that build values, with their expected chains."""

    def __init__(self, model, renderer):
        self.model = model
        self.renderer = renderer
        self.lines = []
        self.leaves = 0

    def leaf(self, k):
        self.leaves += 1
        var = "leaf%d" % self.leaves
        self.lines.append("let %s = %s;" % (var, LEAVES[k].make))
        self.lines.append("let %s_msg = %s.to_string();" % (var, var))
        return var, ["%s_msg.clone()" % var]

    def of_field(self, f, under_transparent):
        if f.kind == "plain":
            return f.plain.sample, None
        if f.kind == "leaf":
            return self.leaf(f.leaf)
        item = self.model.items[f.item]
        body = simple_body(item)
        if under_transparent:
            # an inner value with a source of its own tells whether the wrapper
            # forwards source() or returns the inner value itself
            body = next((b for b in item.bodies if has_leaf_source(b)), body)
        return self.of(item, body)

    def of(self, item, body, via_from=False):
        """(expression of `item` built as `body`, its chain as Rust String expressions)."""
        path = "%s::%s::%s" % (CRATE, item.module, item.name)
        vpath = path if body.name is None else "%s::%s" % (path, body.name)
        values, inner = [], None
        for f in body.fields:
            v, chain = self.of_field(f, body.transparent)
            values.append(v)
            if f.role in ("source", "from"):
                inner = chain
        k = body.from_field()
        if via_from and k is not None:
            ty = body.fields[k].ty.replace("crate::", CRATE + "::")
            expr = "<%s as ::core::convert::From<%s>>::from(%s)" % (path, ty, values[k])
        else:
            expr = self.renderer.struct_literal(vpath, body, values)
        if body.transparent:
            return expr, self.renderer.transparent_chain(inner, item, body)
        return expr, ["String::from(%s)" % rlit(expected_message(body))] + (inner or [])


TEST_PRELUDE = """\
//! Generated by bench/flavours.py: builds a value of every struct and variant,
//! formats it and walks its source chain.
#![allow(clippy::all)]

fn chain(e: &dyn std::error::Error) -> Vec<String> {
    let mut out = vec![e.to_string()];
    let mut cur = e.source();
    while let Some(s) = cur {
        out.push(s.to_string());
        cur = s.source();
    }
    out
}
"""


def test_text(model, renderer):
    out = [TEST_PRELUDE]
    for item in model.items:
        if item.generics:
            continue
        out.append("#[test]")
        out.append("fn %s() {" % item.module)
        for body in item.bodies:
            values = Values(model, renderer)
            expr, chain = values.of(item, body, via_from=True)
            out.append("    {")
            out += ["        " + line for line in values.lines]
            out.append("        let value = %s;" % expr)
            out.append("        let want: Vec<String> = vec![%s];" % ", ".join(chain))
            what = item.name if body.name is None else "%s::%s" % (item.name, body.name)
            out.append("        assert_eq!(chain(&value), want, %s);" % rlit(what))
            out.append("    }")
        out.append("}")
        out.append("")
    out += generic_tests(model, renderer)
    return "\n".join(out) + "\n"


def generic_tests(model, renderer):
    """One test per kind of generic type, with std::io::Error and plain types as arguments."""
    out, done = [], set()
    snafu = isinstance(renderer, Snafu)
    for item in model.items:
        kind = item.name.rstrip("0123456789")
        if not item.generics or kind in done:
            continue
        done.add(kind)
        path = "%s::%s::%s" % (CRATE, item.module, item.name)
        out += ["#[test]", "fn generic_%s() {" % kind.lower(),
                "    let leaf = %s;" % LEAVES[0].make,
                "    let leaf_msg = leaf.to_string();"]
        if kind == "WithContext":
            out.append('    let value: %s<std::io::Error> = %s {' % (path, path))
            out.append('        context: "while syncing".to_string(),')
            out.append("        inner: leaf,")
            out.append("    };")
            out.append('    let want = vec!["while syncing".to_string(), leaf_msg];')
            out.append("    assert_eq!(chain(&value), want);")
        elif kind == "Either":
            left = ("%s::Left { source: leaf }" if snafu else "%s::Left(leaf)") % path
            right = ("%s::Right { f0: 5u8 }" if snafu else "%s::Right(5u8)") % path
            out.append("    let value: %s<std::io::Error, u8> = %s;" % (path, left))
            out.append("    assert_eq!(chain(&value), vec![%s]);"
                       % ", ".join(renderer.either_left_chain()))
            out.append("    let value: %s<std::io::Error, u8> = %s;" % (path, right))
            out.append('    assert_eq!(chain(&value), vec!["right side: 5".to_string()]);')
        elif kind == "Tagged":
            out.append("    let value: %s<std::io::Error> = %s::Tagged { tag: 3, inner: leaf };"
                       % (path, path))
            out.append('    assert_eq!(chain(&value), vec!["tag 3".to_string(), leaf_msg]);')
            out.append("    let value: %s<std::io::Error> = %s::Untagged;" % (path, path))
            out.append('    assert_eq!(chain(&value), vec!["untagged".to_string()]);')
        else:
            out.append("    drop((leaf, leaf_msg));")
            out.append("    let value = %s { value: 42u16 };" % path)
            out.append('    assert_eq!(chain(&value), vec!["value 42 rejected".to_string()]);')
        out += ["}", ""]
    return out


# ---------------------------------------------------------------------------
# The crate
# ---------------------------------------------------------------------------

def cargo_toml(dependency):
    return "\n".join([
        "[package]",
        'name = "%s"' % CRATE,
        'version = "0.0.0"',
        'edition = "2021"',
        "publish = false",
        "",
        "[dependencies]",
        dependency,
        "",
        "# a crate of its own, never a member of an enclosing workspace",
        "[workspace]",
        "",
        "# Dependencies by path (quenix's crates, the do-nothing chain) built as cargo builds",
        "# those from a registry, the peers among them: not incrementally.",
        '[profile.dev.package."*"]',
        "incremental = false",
        "[profile.dev.build-override]",
        "incremental = false",
        ""])


def lib_text(model, flavour):
    renderer = RENDERERS[flavour](model)
    lines = ["//! Generated by bench/flavours.py (flavour %s, %s)." % (flavour, model.describe()),
             "#![allow(clippy::all)]", ""]
    for item in model.items:
        lines.append("pub mod %s {" % item.module)
        lines += ["    " + line for line in renderer.module_prelude(item)]
        lines += ["    " + line if line else "" for line in renderer.item_text(item)]
        lines += ["}", ""]
    return "\n".join(lines)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as fh:
        fh.write(text)


def write_crate(model, flavour, out, dependency_dir=None):
    """Write the flavour's crate to `out`.

    The quenix and nothing flavours need the directory of the crate they
    depend on (the quenix crate; the do-nothing runtime).
    """
    out = os.path.abspath(out)
    if flavour in BY_PATH:
        rel = os.path.relpath(os.path.abspath(dependency_dir), out)
        dependency = "%s = { path = %s }" % (flavour, rlit(rel))
    else:
        dependency = PEER_REQUIREMENTS.get(flavour, "")
    write(os.path.join(out, "Cargo.toml"), cargo_toml(dependency))
    write(os.path.join(out, "src", "lib.rs"), lib_text(model, flavour))
    write(os.path.join(out, "tests", "chain.rs"), test_text(model, RENDERERS[flavour](model)))


if __name__ == "__main__":
    import argparse

    ap = argparse.ArgumentParser(description="Write one flavour of the benchmark crate.")
    ap.add_argument("flavour", choices=FLAVOURS)
    ap.add_argument("out")
    ap.add_argument("-n", type=int, default=400)
    ap.add_argument("--quenix-dir", default=os.path.join(os.path.dirname(__file__), "..", "quenix"))
    args = ap.parse_args()
    m = Model(args.n)
    write_crate(m, args.flavour, args.out, args.quenix_dir)
    print("%s: %s -> %s" % (args.flavour, m.describe(), args.out))
