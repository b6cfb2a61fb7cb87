"""The error types of the benchmark crate, drawn once from a seeded generator.

Every flavour renders this same model, so their crates differ only in how
the impls are written. The mix: structs (named, tuple, unit), enums of 5 to 12
variants, sources named `source` or marked `#[source]`, `#[from]` fields,
transparent forwarding, `{field:?}` next to `{field}`, messages that pass
their fields as arguments, `PathBuf` fields printed with `.display()`, and one
generic type every 20 (four kinds, each with its own bounds to infer).

The draws are fixed by the seed and by their order: changing either changes
the crate, and with it every figure measured on it.
"""

import random
from dataclasses import dataclass, field
from typing import List, Optional, Union

SEED = 20240601


@dataclass(frozen=True)
class Plain:
    """A field type that is not an error, with a sample value and its texts."""

    ty: str
    sample: str
    display: Optional[str]  # None: the type has no Display
    debug: str
    via_display_call: bool = False  # Display through `.display()` (paths)


PLAIN = [
    Plain("String", '"alpha".to_string()', "alpha", '"alpha"'),
    Plain("u16", "404", "404", "404"),
    Plain("u32", "7", "7", "7"),
    Plain("u64", "9001", "9001", "9001"),
    Plain("i64", "-3", "-3", "-3"),
    Plain("usize", "12", "12", "12"),
    Plain("char", "'x'", "x", "'x'"),
    Plain("bool", "true", "true", "true"),
    Plain("&'static str", '"gamma"', "gamma", '"gamma"'),
    Plain("std::path::PathBuf", 'std::path::PathBuf::from("data/in.txt")', "data/in.txt",
          '"data/in.txt"', True),
    Plain("Vec<u8>", "vec![1, 2]", None, "[1, 2]"),
    Plain("Option<String>", 'Some("beta".to_string())', None, 'Some("beta")'),
]
PLAIN_WEIGHTS = [24, 8, 8, 4, 3, 5, 3, 2, 4, 10, 3, 3]


@dataclass(frozen=True)
class Leaf:
    """A standard library error type used as a source."""

    ty: str
    variant: str  # the name of an enum variant that converts from it
    make: str  # an expression that builds one


LEAVES = [
    Leaf("std::io::Error", "Io", 'std::io::Error::new(std::io::ErrorKind::Other, "disk on fire")'),
    Leaf("std::fmt::Error", "Fmt", "std::fmt::Error"),
    Leaf("std::num::ParseIntError", "ParseInt", '"x".parse::<u8>().unwrap_err()'),
    Leaf("std::num::ParseFloatError", "ParseFloat", '"x".parse::<f64>().unwrap_err()'),
    Leaf("std::str::Utf8Error", "Utf8", "std::str::from_utf8(&[0xffu8][..]).unwrap_err()"),
    Leaf("std::string::FromUtf8Error", "FromUtf8", "String::from_utf8(vec![0xffu8]).unwrap_err()"),
    Leaf("std::str::ParseBoolError", "ParseBool", '"x".parse::<bool>().unwrap_err()'),
    Leaf("std::char::ParseCharError", "ParseChar", '"xy".parse::<char>().unwrap_err()'),
    Leaf("std::net::AddrParseError", "AddrParse", '"x".parse::<std::net::IpAddr>().unwrap_err()'),
    Leaf("std::num::TryFromIntError", "TryFromInt", "u8::try_from(300u32).unwrap_err()"),
]

WORDS = ["Config", "Fetch", "Parse", "Load", "Store", "Auth", "Net", "Db", "Cache", "Queue",
         "Render", "Plugin", "Schema", "Index", "Session", "Upload", "Codec", "Router",
         "Ledger", "Mailer", "Scheduler", "Archive", "Sync", "Report"]
VARIANT_WORDS = ["NotFound", "Timeout", "Denied", "Busy", "Closed", "Corrupt", "LimitExceeded",
                 "Conflict", "Unsupported", "InvalidInput", "Missing", "Overflow", "Expired",
                 "Rejected", "Malformed", "Unavailable", "Interrupted", "Duplicate",
                 "OutOfRange", "Mismatch", "Unauthorized", "Stale", "Locked", "Truncated"]
FIELD_WORDS = ["path", "code", "url", "name", "line", "column", "offset", "limit", "actual",
               "expected", "key", "id", "attempt", "reason", "host", "port", "kind", "len",
               "index", "user", "table", "version"]
SOURCE_NAMES = ["cause", "inner", "err"]


@dataclass
class Field:
    """A field. Tuple fields are named `_0`, `_1`, … here."""

    name: Optional[str]
    ty: str
    kind: str  # 'plain' | 'leaf' | 'crate' (an earlier error type) | 'param'
    role: Optional[str] = None  # None | 'source' | 'from'
    marked_source: bool = False  # written `#[source]` (otherwise named `source`)
    plain: Optional[Plain] = None
    leaf: Optional[int] = None  # index into LEAVES
    item: Optional[int] = None  # index of the crate error type

    @property
    def positional(self):
        return self.name.startswith("_")


@dataclass
class Ph:
    """A placeholder in a message: a field by position, Display or Debug."""

    index: int
    spec: str  # '' or '?'


@dataclass
class Msg:
    parts: List[Union[str, Ph]]
    style: str = "inline"  # 'inline' ({field}) or 'args' ("{}", .field)

    @property
    def placeholders(self):
        return [p for p in self.parts if isinstance(p, Ph)]


@dataclass
class Body:
    """A struct's body or an enum's variant."""

    name: Optional[str]  # the variant's name; None for a struct
    shape: str  # 'unit' | 'tuple' | 'named'
    fields: List[Field]
    msg: Optional[Msg] = None
    transparent: bool = False

    def source(self):
        return next((k for k, f in enumerate(self.fields) if f.role in ("source", "from")), None)

    def from_field(self):
        return next((k for k, f in enumerate(self.fields) if f.role == "from"), None)

    def used_positions(self):
        return sorted({p.index for p in self.msg.placeholders}) if self.msg else []


@dataclass
class Item:
    idx: int
    name: str
    kind: str  # 'struct' | 'enum'
    bodies: List[Body]
    generics: List[str] = field(default_factory=list)

    @property
    def module(self):
        return "m%04d" % self.idx

    @property
    def path(self):
        return "crate::%s::%s" % (self.module, self.name)


def words_of(camel):
    """`LimitExceeded` -> `limit exceeded`."""
    out, cur = [], ""
    for ch in camel:
        if ch.isupper() and cur:
            out.append(cur)
            cur = ""
        cur += ch.lower()
    out.append(cur)
    return " ".join(out)


class Model:
    def __init__(self, n, seed=SEED):
        self.rng = random.Random(seed)
        self.items = []
        for i in range(n):
            self.items.append(self._item(i))

    def stats(self):
        enums = [it for it in self.items if it.kind == "enum"]
        return {"types": len(self.items), "structs": len(self.items) - len(enums),
                "enums": len(enums), "variants": sum(len(it.bodies) for it in enums),
                "generic": sum(1 for it in self.items if it.generics)}

    def describe(self):
        s = self.stats()
        return ("%(types)d error types: %(structs)d structs, %(enums)d enums with %(variants)d "
                "variants, %(generic)d generic" % s)

    # -- fields and messages ---------------------------------------------------
    def _plain_field(self, name):
        while True:
            p = self.rng.choices(PLAIN, PLAIN_WEIGHTS)[0]
            if p.display is not None:
                return Field(name, p.ty, "plain", plain=p)

    def _error_field(self, i, exclude):
        """A source: an earlier non-generic error type of the crate, or a std error."""
        rng = self.rng
        earlier = [it for it in self.items[max(0, i - 40):i] if not it.generics]
        for _ in range(20):
            if earlier and rng.random() < 0.45:
                it = rng.choice(earlier)
                if it.path not in exclude:
                    return Field(None, it.path, "crate", item=it.idx)
            else:
                k = rng.randrange(len(LEAVES))
                if LEAVES[k].ty not in exclude:
                    return Field(None, LEAVES[k].ty, "leaf", leaf=k)
        for k, leaf in enumerate(LEAVES):
            if leaf.ty not in exclude:
                return Field(None, leaf.ty, "leaf", leaf=k)
        raise RuntimeError("no source type left")

    def _variant_name_for(self, f):
        if f.kind == "leaf":
            return LEAVES[f.leaf].variant
        return self.items[f.item].name.replace("Error", "")

    def _message(self, phrase, fields, positions):
        """`phrase` followed by `label {field}` for the fields at `positions`."""
        rng = self.rng
        style = "args" if rng.random() < 0.12 else "inline"
        parts = [phrase]
        for n, pos in enumerate(positions):
            f = fields[pos]
            debug = f.plain.display is None or rng.random() < 0.2
            label = f.name if f.name and not f.positional else "value"
            parts.append((": " if n == 0 else ", ") + label + " ")
            parts.append(Ph(pos, "?" if debug else ""))
        return Msg(parts, style)

    # -- bodies ----------------------------------------------------------------
    def _plain_body(self, name, shape, nfields):
        rng = self.rng
        names = rng.sample(FIELD_WORDS, nfields)
        fields = [self._plain_field(names[k] if shape == "named" else "_%d" % k)
                  for k in range(nfields)]
        used = [k for k in range(nfields) if rng.random() < 0.85] or [0]
        phrase = words_of(name) if name else "operation failed"
        return Body(name, shape, fields, self._message(phrase, fields, used))

    def _source_body(self, name, i):
        rng = self.rng
        names = rng.sample(FIELD_WORDS, rng.randint(1, 2))
        fields = [self._plain_field(nm) for nm in names]
        src = self._error_field(i, set())
        if rng.random() < 0.5:
            src.name = "source"
        else:
            src.name, src.marked_source = rng.choice(SOURCE_NAMES), True
        src.role = "source"
        fields.insert(rng.randint(0, len(fields)), src)
        plain = [k for k, f in enumerate(fields) if f.kind == "plain"]
        phrase = words_of(name) if name else "cannot complete request"
        return Body(name, "named", fields, self._message(phrase, fields, plain))

    # -- items -----------------------------------------------------------------
    def _item(self, i):
        rng = self.rng
        word = WORDS[i % len(WORDS)]
        r = rng.random()
        if i >= 8 and i % 20 == 7:
            return self._generic_item(i)
        if r < 0.52:
            return self._enum_item(i, word)
        name = "%sError%d" % (word, i)
        r = rng.random()
        if r < 0.30:
            body = self._plain_body(None, "named", rng.randint(1, 3))
        elif r < 0.46:
            body = self._plain_body(None, "tuple", rng.randint(1, 2))
        elif r < 0.68:
            body = self._source_body(None, i)
        elif r < 0.84:
            src = self._error_field(i, set())
            src.name, src.role = "source", "from"
            body = Body(None, "named", [src], Msg(["failed to " + words_of(word)]))
        elif r < 0.93 and i > 0:
            src = self._error_field(i, set())
            src.name, src.role = "_0", "from"
            body = Body(None, "tuple", [src], transparent=True)
        else:
            body = Body(None, "unit", [], Msg([words_of(word) + " timed out"]))
        return Item(i, name, "struct", [body])

    def _enum_item(self, i, word):
        rng = self.rng
        nvariants = rng.randint(5, 12)
        names_pool = rng.sample(VARIANT_WORDS, len(VARIANT_WORDS))
        used_names, from_types, bodies = set(), set(), []
        # two plain variants in every enum, so each has a variant without a source
        kinds = ["plain", "plain"] + rng.choices(
            ["unit", "plain", "tuple", "from", "source", "transparent"],
            [18, 22, 14, 22, 14, 6], k=nvariants - 2)
        rng.shuffle(kinds)
        for kind in kinds:
            if kind in ("from", "transparent"):
                src = self._error_field(i, from_types)
                vname = self._variant_name_for(src)
                if vname in used_names:
                    vname += "Other"
                if vname in used_names:
                    continue
                converts = kind == "from" or rng.random() < 0.5
                if converts:
                    from_types.add(src.ty)
                src.name, src.role = "_0", ("from" if converts else "source")
                if kind == "transparent":
                    body = Body(vname, "tuple", [src], transparent=True)
                else:
                    body = Body(vname, "tuple", [src], Msg([words_of(vname) + " failed"]))
            else:
                vname = names_pool.pop()
                if kind == "unit":
                    body = Body(vname, "unit", [], Msg([words_of(vname)]))
                elif kind == "plain":
                    body = self._plain_body(vname, "named", rng.randint(1, 3))
                elif kind == "tuple":
                    body = self._plain_body(vname, "tuple", rng.randint(1, 2))
                else:
                    body = self._source_body(vname, i)
            used_names.add(vname)
            bodies.append(body)
        return Item(i, "%sError%d" % (word, i), "enum", bodies)

    @staticmethod
    def _generic_item(i):
        kind = (i // 20) % 4
        if kind == 0:
            ctx = Field("context", "String", "plain", plain=PLAIN[0])
            inner = Field("inner", "E", "param", role="source", marked_source=True)
            body = Body(None, "named", [ctx, inner], Msg([Ph(0, "")]))
            return Item(i, "WithContext%d" % i, "struct", [body], ["E"])
        if kind == 1:
            left = Body("Left", "tuple", [Field("_0", "L", "param", role="source")],
                        transparent=True)
            right = Body("Right", "tuple", [Field("_0", "R", "param")],
                         Msg(["right side: ", Ph(0, "?")]))
            return Item(i, "Either%d" % i, "enum", [left, right], ["L", "R"])
        if kind == 2:
            tagged = Body("Tagged", "named",
                          [Field("tag", "u32", "plain", plain=PLAIN[2]),
                           Field("inner", "E", "param", role="source", marked_source=True)],
                          Msg(["tag ", Ph(0, "")]))
            untagged = Body("Untagged", "unit", [], Msg(["untagged"]))
            return Item(i, "Tagged%d" % i, "enum", [tagged, untagged], ["E"])
        body = Body(None, "named", [Field("value", "T", "param")],
                    Msg(["value ", Ph(0, ""), " rejected"]))
        return Item(i, "Rejected%d" % i, "struct", [body], ["T"])
