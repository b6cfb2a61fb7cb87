#!/usr/bin/env python3
"""Writes starting inputs for the fuzz targets into <out>/<target>/, from the
repository's own error types and test tables. The committed corpus is these,
grown by the fuzzer and minimised with -merge=1; derive_wire's seeds are made
from derive_text's by quenix_fuzz_to_wire.

    make_seeds.py <repository root> <out directory>
"""
import hashlib
import pathlib
import re
import sys

DERIVE = re.compile(r"^\s*#\[derive\(.*\)\]\s*$")
STRING = r'"((?:[^"\\]|\\.)*)"'
ROW = re.compile(r'\{__LINE__,\s*(?:R"\((.*?)\)"|' + STRING + ")", re.S)
ERROR_ATTR = re.compile(r"#\[error\(" + STRING + r"(.*?)\)\]", re.S)


def items(text):
    """The derived items of a Rust file: from the line after a derive
    attribute to the end of the item (braces balanced, then `}` or `;`)."""
    lines = text.splitlines()
    for start, line in enumerate(lines):
        if not DERIVE.match(line):
            continue
        depth, item = 0, []
        for line in lines[start + 1:]:
            item.append(line)
            depth += line.count("{") + line.count("(") - line.count("}") - line.count(")")
            if depth <= 0 and line.rstrip().endswith(("}", ";")):
                break
        body = "\n".join(item)
        if "$" not in body:  # macro_rules templates are no items
            yield body


def unescape(value):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m[1], m[1]), value)


def write(out, target, data):
    if isinstance(data, str):
        data = data.encode()
    directory = out / target
    directory.mkdir(parents=True, exist_ok=True)
    (directory / hashlib.sha1(data).hexdigest()).write_bytes(data)


def main(root, out):
    root, out = pathlib.Path(root), pathlib.Path(out)
    core = root / "quenix-derive/core"
    sources = [root / "quenix/tests/data/shapes.rs", *(root / "quenix/tests").glob("*.rs"),
               *(root / "quenix/tests/ui").glob("*/*.rs"), *(root / "quenix/examples").glob("*.rs")]
    derived = []
    for path in (core / "tests/data/expand").glob("*.rs"):
        derived.append(path.read_text())
    for path in sources:
        derived.extend(items(path.read_text()))
    for item in derived:
        write(out, "derive_text", item)
        for value, arguments in ERROR_ATTR.findall(item):
            write(out, "shorthand", unescape(value) + "\0" + arguments)
            if arguments.strip():
                write(out, "named_args", arguments)

    # Table rows: the scanner's inputs, and the format tests' items or
    # argument lists.
    for raw, plain in ROW.findall((core / "tests/scan_expr_test.cc").read_text()):
        write(out, "named_args", raw or unescape(plain))
    for raw, plain in ROW.findall((core / "tests/fmt_test.cc").read_text()):
        row = raw or unescape(plain)
        found = ERROR_ATTR.findall(row)
        for value, arguments in found:
            write(out, "shorthand", unescape(value) + "\0" + arguments)
        if not found:
            write(out, "named_args", row)

if __name__ == "__main__":
    main(*sys.argv[1:])
