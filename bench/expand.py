"""The `expanded` flavour: the quenix crate with each derive replaced by its output.

The crate is what quenix generates, written out as source and compiled with no
proc macro at all: the limit for a derive whose output is quenix's. Against
it, `quenix - expanded` is what running the macro costs a build (building the
derive and the core, and expanding), and `expanded - handwritten` what the
generated impls cost to compile over hand-written ones.

A nightly compiler prints the expansion (`-Zunpretty=expanded`). From it this
module drops the prelude that the printing adds, the derive's helper
attributes and `use quenix::Error;`, and puts `#[derive(Debug)]` back in place
of the printed Debug impls (they call unstable helpers), so Debug costs the
same in every flavour. The crate depends on a copy of `quenix::__private`
alone, the runtime the generated code calls, as a crate named `quenix`.
"""

import os
import re
import shutil
import subprocess

PRINTED_PRELUDE = re.compile(
    r"^(#!\[feature\(prelude_import\)\]|extern crate std;|#\[prelude_import\]"
    r"|use std::prelude::rust_20\d\d::\*;)$")
HELPER_ATTR = re.compile(r"#\[(error|from|source|backtrace)\b")
DEBUG_IMPL = re.compile(r"#\[automatically_derived\]\s*impl\b[^{;]*?::core::fmt::Debug for\b")
TYPE_DEF = re.compile(r"^([ \t]*)(pub (?:enum|struct) \w+)", re.M)
RAW_STRING = re.compile(r'b?r(#*)"')
CHAR_LITERAL = re.compile(r"b?'(\\.[^']*|[^'\\])'")

RUNTIME_LIB = """\
//! The runtime support of quenix alone, without the derive.
#![allow(unexpected_cfgs)]
#[path = "private.rs"]
#[doc(hidden)]
pub mod __private;
"""
RUNTIME_TOML = """\
[package]
name = "quenix"
version = "0.0.0"
edition = "2021"
publish = false

[features]
default = ["std"]
std = []
"""


class ExpandError(Exception):
    pass


def literal_end(text, i):
    """The index just past the string, raw string or char literal at text[i], else i."""
    m = RAW_STRING.match(text, i)
    if m:
        return text.index('"' + m.group(1), m.end()) + 1 + len(m.group(1))
    if text.startswith('"', i) or text.startswith('b"', i):
        j = text.index('"', i) + 1
        while text[j] != '"':
            j += 2 if text[j] == "\\" else 1
        return j + 1
    m = CHAR_LITERAL.match(text, i)
    return m.end() if m else i


def group_end(text, i):
    """The index just past the bracket that closes the one at text[i]."""
    depth = 0
    while i < len(text):
        j = literal_end(text, i)
        if j != i:
            i = j
            continue
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    raise ExpandError("unbalanced brackets in the printed expansion")


def strip_expansion(text):
    """The printed expansion as a crate that builds on stable without the derive."""
    text = "\n".join(line for line in text.splitlines()
                     if not PRINTED_PRELUDE.match(line.strip())) + "\n"
    out, i, debug_impls = [], 0, 0
    while i < len(text):
        j = literal_end(text, i)
        if j != i:
            out.append(text[i:j])
            i = j
        elif HELPER_ATTR.match(text, i):
            i = group_end(text, i + 1)
        elif DEBUG_IMPL.match(text, i):
            i = group_end(text, text.index("{", DEBUG_IMPL.match(text, i).end()))
            debug_impls += 1
        else:
            out.append(text[i])
            i += 1
    text = re.sub(r"^\s*use quenix::Error;\n", "", "".join(out), flags=re.M)
    text, types = TYPE_DEF.subn(r"\1#[derive(Debug)]\n\1\2", text)
    if types != debug_impls:
        raise ExpandError("%d types but %d printed Debug impls" % (types, debug_impls))
    # lints rustc skips in macro output (`source: source`) would fire on the text
    return "#![allow(warnings)]\n" + text, types


def nightly_version(nightly_cargo, env):
    """`rustc -V` of the nightly toolchain, or None when there is none."""
    cmd = nightly_cargo.split()
    if cmd[0] == "cargo" and len(cmd) > 1 and cmd[1].startswith("+"):
        cmd = ["rustc", cmd[1], "-V"]
    else:
        cmd = cmd + ["-V"]
    try:
        r = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=120)
    except (OSError, subprocess.TimeoutExpired):
        return None
    first = r.stdout.strip().splitlines()[:1]
    return first[0] if r.returncode == 0 and first and "nightly" in first[0] else None


def write_expanded(quenix_crate, quenix_dir, out, nightly_cargo, target_dir, env, cargo_args=()):
    """Write the expansion of the quenix flavour's crate as the crate `out`.

    Returns the number of types whose derives were written out.
    """
    r = subprocess.run(nightly_cargo.split() + ["rustc", "--lib", "-q", *cargo_args, "--",
                                                "-Zunpretty=expanded"],
                       cwd=quenix_crate, capture_output=True, text=True,
                       env=dict(env, CARGO_TARGET_DIR=target_dir))
    if r.returncode != 0:
        raise ExpandError("the nightly expansion failed:\n" + r.stderr[-3000:])
    text, types = strip_expansion(r.stdout)
    if os.path.exists(out):
        shutil.rmtree(out)
    shutil.copytree(quenix_crate, out, ignore=shutil.ignore_patterns("target", "Cargo.lock"))
    with open(os.path.join(out, "src", "lib.rs"), "w") as fh:
        fh.write(text)
    runtime = os.path.join(out, "runtime")
    os.makedirs(os.path.join(runtime, "src"))
    shutil.copy(os.path.join(quenix_dir, "src", "private.rs"), os.path.join(runtime, "src"))
    with open(os.path.join(runtime, "src", "lib.rs"), "w") as fh:
        fh.write(RUNTIME_LIB)
    with open(os.path.join(runtime, "Cargo.toml"), "w") as fh:
        fh.write(RUNTIME_TOML)
    toml = os.path.join(out, "Cargo.toml")
    with open(toml) as fh:
        text, n = re.subn(r"^quenix = .*$", 'quenix = { path = "runtime" }', fh.read(), flags=re.M)
    if n != 1:
        raise ExpandError("no quenix dependency in " + toml)
    with open(toml, "w") as fh:
        fh.write(text)
    return types
