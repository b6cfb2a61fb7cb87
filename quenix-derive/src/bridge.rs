//! The road between the compiler's tokens and the C++ core.
//!
//! The input `TokenStream` is written into the wire encoding of
//! `core/include/quenix/wire.h`, while every input span goes into a table
//! (index 0 is the call site; one id per token, three per group: whole, open,
//! close) and every input literal into a list. One C call runs the derive;
//! its output is decoded back into a `TokenStream` whose span ids index that
//! table. The encoder and the decoder each walk their side with a stack of
//! their own (the decoder's stops at `MAX_DEPTH`), so no nesting can
//! overflow the stack.
//!
//! Proc macros are compiled without optimisation in every profile, so the
//! per-token work here is kept to a minimum: input identifiers and literals
//! go back as copies of the input's tokens, identifiers the core made arrive
//! once in a table and are checked and made once each, literals the core made
//! arrive as values for `Literal::string` and `Literal::u32_unsuffixed`. The
//! per-token loops are written for unoptimised code: one `match` per token,
//! fields read with slice patterns (no bounds check, no call), numbers made
//! with `as` casts, tables as statics (a `const` array is copied each time it
//! is indexed), slices rather than vectors indexed, no iterator adapters.
//!
//! The output is checked before anything is built from it (bounds, tags, span
//! ids, table indexes, UTF-8, identifier and punctuation validity), so no
//! `proc_macro` constructor can panic on it. A failure anywhere becomes
//! `::core::compile_error!` at the call site, never a crash.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::fmt::Write as _;
use std::panic::{self, AssertUnwindSafe};

const MAGIC: &[u8; 3] = b"QNX";
const VERSION: u8 = 2;
/// The literal index of a literal that is not one of the input's.
const NOT_INPUT: u32 = u32::MAX;
const INTERNAL_ERROR: &str = "internal error in the Error derive: ";

const TAG_GROUP: u8 = 0;
const TAG_IDENT: u8 = 1;
const TAG_PUNCT: u8 = 2;
const TAG_SOURCE_LITERAL: u8 = 3;
const TAG_STRING_LITERAL: u8 = 4;
const TAG_INTEGER_LITERAL: u8 = 5;
const TAG_END: u8 = 6;
const TAG_INPUT_IDENT: u8 = 7;

// The tables are statics: unoptimised code copies a `const` array onto the
// stack each time it is indexed.

/// The characters that `Punct::new` accepts, by byte.
static PUNCT: [bool; 256] = byte_set(b"=<>!~+-*/%^&|@.,;:#$?'");
/// The bytes that may start an ASCII identifier, and continue one.
static IDENT_START: [bool; 256] =
    byte_set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_");
static IDENT_CONTINUE: [bool; 256] =
    byte_set(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789");

const fn byte_set(bytes: &[u8]) -> [bool; 256] {
    let mut set = [false; 256];
    let mut i = 0;
    while i < bytes.len() {
        set[bytes[i] as usize] = true;
        i += 1;
    }
    set
}

pub fn derive_error(input: TokenStream) -> TokenStream {
    // Everything is checked before use; catching a panic is the last resort.
    match panic::catch_unwind(AssertUnwindSafe(|| expand(input))) {
        Ok(Ok(output)) => output,
        Ok(Err(error)) => compile_error(&format!("{INTERNAL_ERROR}{error}")),
        Err(_) => compile_error(&format!("{INTERNAL_ERROR}panic in the bridge")),
    }
}

fn expand(input: TokenStream) -> Result<TokenStream, String> {
    let encoded = encode(input)?;
    let output = ffi::derive_error(&encoded.bytes)?;
    let build = ProcMacro {
        spans: &encoded.spans,
        idents: &encoded.idents,
        literals: &encoded.literals,
    };
    decode(output.bytes(), &build).map_err(|e| format!("bad output: {e}"))
}

/// The input as the core sees it, and what the output refers back to.
struct Encoded {
    bytes: Vec<u8>,
    spans: Vec<Span>,
    idents: Vec<Ident>,
    literals: Vec<Literal>,
}

/// The little-endian bytes of `v` (`as` casts: no call in unoptimised code).
macro_rules! le {
    ($v:expr) => {{
        let v = $v;
        [v as u8, (v >> 8) as u8, (v >> 16) as u8, (v >> 24) as u8]
    }};
}

/// Appends to a byte buffer.
struct Bytes(Vec<u8>);

impl Bytes {
    /// A length-prefixed text written by `Display`, without a copy: the length
    /// is patched in after the text (and checked with the buffer's size).
    fn display(&mut self, value: &dyn std::fmt::Display) -> Result<(), String> {
        let at = self.0.len();
        self.0.extend_from_slice(&[0, 0, 0, 0]);
        if write!(self, "{value}").is_err() {
            return Err("cannot write a token's text".to_string());
        }
        let [l0, l1, l2, l3] = le!(self.0.len() - at - 4);
        let b = &mut self.0;
        b[at] = l0;
        b[at + 1] = l1;
        b[at + 2] = l2;
        b[at + 3] = l3;
        Ok(())
    }
}

impl std::fmt::Write for Bytes {
    fn write_str(&mut self, s: &str) -> std::fmt::Result {
        self.0.extend_from_slice(s.as_bytes());
        Ok(())
    }
}

fn encode(input: TokenStream) -> Result<Encoded, String> {
    let mut bytes = Bytes(Vec::with_capacity(4096));
    // The identifier table is empty: the input's identifiers are written in
    // place.
    bytes
        .0
        .extend_from_slice(&[MAGIC[0], MAGIC[1], MAGIC[2], VERSION, 0, 0, 0, 0]);
    let mut spans = vec![Span::call_site()];
    let mut idents = Vec::new();
    let mut literals = Vec::new();
    let mut stack = vec![input.into_iter()];
    while let Some(top) = stack.last_mut() {
        let Some(tree) = top.next() else {
            bytes.0.push(TAG_END);
            stack.pop();
            continue;
        };
        // One record per token, written with one call, and span ids and
        // indexes as `as` casts: the sizes are checked once at the end.
        let [s0, s1, s2, s3] = le!(spans.len());
        match tree {
            TokenTree::Group(group) => {
                let delimiter = match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                };
                let [o0, o1, o2, o3] = le!(spans.len() + 1);
                let [c0, c1, c2, c3] = le!(spans.len() + 2);
                spans.push(group.span());
                spans.push(group.span_open());
                spans.push(group.span_close());
                bytes.0.extend_from_slice(&[
                    TAG_GROUP, delimiter, s0, s1, s2, s3, o0, o1, o2, o3, c0, c1, c2, c3,
                ]);
                stack.push(group.stream().into_iter());
            }
            TokenTree::Ident(ident) => {
                spans.push(ident.span());
                let [i0, i1, i2, i3] = le!(idents.len());
                // The raw flag is patched once the text (`r#` and all, as
                // `Display` writes it) is known.
                let flag_at = bytes.0.len() + 9;
                bytes
                    .0
                    .extend_from_slice(&[TAG_INPUT_IDENT, s0, s1, s2, s3, i0, i1, i2, i3, 0]);
                bytes.display(&ident)?;
                let text = flag_at + 5;
                let end = bytes.0.len();
                if end - text >= 2 && bytes.0[text] == b'r' && bytes.0[text + 1] == b'#' {
                    // Raw: the flag set, the `r#` taken out of the text.
                    let b = &mut bytes.0;
                    b[flag_at] = 1;
                    let mut i = text;
                    while i + 2 < end {
                        b[i] = b[i + 2];
                        i += 1;
                    }
                    b.truncate(end - 2);
                    let [l0, l1, l2, l3] = le!(end - 2 - text);
                    b[flag_at + 1] = l0;
                    b[flag_at + 2] = l1;
                    b[flag_at + 3] = l2;
                    b[flag_at + 4] = l3;
                }
                idents.push(ident);
            }
            TokenTree::Punct(punct) => {
                spans.push(punct.span());
                let ch = punct.as_char();
                if !ch.is_ascii() {
                    return Err("non-ASCII punctuation".to_string());
                }
                let joint = (punct.spacing() == Spacing::Joint) as u8;
                bytes
                    .0
                    .extend_from_slice(&[TAG_PUNCT, s0, s1, s2, s3, ch as u8, joint]);
            }
            TokenTree::Literal(literal) => {
                spans.push(literal.span());
                let [i0, i1, i2, i3] = le!(literals.len());
                bytes
                    .0
                    .extend_from_slice(&[TAG_SOURCE_LITERAL, s0, s1, s2, s3, i0, i1, i2, i3]);
                bytes.display(&literal)?;
                literals.push(literal);
            }
        }
    }
    // Every id and index is below the span count, and every length below
    // the buffer's.
    if bytes.0.len() > u32::MAX as usize || spans.len() > u32::MAX as usize {
        return Err("input too large".to_string());
    }
    Ok(Encoded {
        bytes: bytes.0,
        spans,
        idents,
        literals,
    })
}

/// What the decoder makes trees with, given checked parts: `proc_macro`
/// tokens in the macro, text in unit tests (`proc_macro` works only inside a
/// macro call). Span ids and input indexes are below `limits()`.
trait Build {
    type Tree;
    type Stream;
    type Ident;
    /// (span table size, input identifier count, input literal count).
    fn limits(&self) -> (usize, usize, usize);
    /// An identifier of the output's table, already checked.
    fn ident(&self, text: &str, raw: bool) -> Self::Ident;
    fn made_ident(&self, ident: &Self::Ident, span: usize) -> Self::Tree;
    fn input_ident(&self, index: usize, span: usize) -> Self::Tree;
    /// The stream of `trees`, which are taken out.
    fn stream(&self, trees: &mut Vec<Self::Tree>) -> Self::Stream;
    fn group(&self, delimiter: Delimiter, span: usize, stream: Self::Stream) -> Self::Tree;
    fn punct(&self, ch: char, spacing: Spacing, span: usize) -> Self::Tree;
    fn input_literal(&self, index: usize, span: usize) -> Self::Tree;
    fn string_literal(&self, value: &str, span: usize) -> Self::Tree;
    fn integer_literal(&self, value: u32, span: usize) -> Self::Tree;
}

const TRUNCATED: &str = "truncated buffer";
/// How deeply output groups may nest: the core nests its output only a few
/// levels deeper than the input, which it refuses past 256.
const MAX_DEPTH: usize = 300;

/// The delimiters by their byte.
static DELIMITERS: [Delimiter; 4] = [
    Delimiter::Parenthesis,
    Delimiter::Brace,
    Delimiter::Bracket,
    Delimiter::None,
];

/// Reads a u32 index from four byte references and checks it against a
/// length, returning the error from the enclosing function. A macro, not a
/// function: this code runs unoptimised, and it runs for every token. (The
/// fields are bound by slice patterns, which need no bounds checks.)
macro_rules! index {
    ($b0:expr, $b1:expr, $b2:expr, $b3:expr, $len:expr, $what:literal) => {{
        let i = u32::from_le_bytes([*$b0, *$b1, *$b2, *$b3]) as usize;
        if i >= $len {
            return Err(out_of_range($what, i));
        }
        i
    }};
}

// Messages are made out of line: each `format!` is a fair amount of
// unoptimised code, and these run only on bad output.

fn out_of_range(what: &str, index: usize) -> String {
    format!("{what} {index} out of range")
}

fn bad(what: &str, byte: u8) -> String {
    format!("bad {what} {byte}")
}

/// A length-prefixed UTF-8 text at the front of `bytes`, and what follows.
fn text(bytes: &[u8]) -> Result<(&str, &[u8]), String> {
    let (text, rest) = skip_text(bytes)?;
    let text = std::str::from_utf8(text).map_err(|_| "text is not UTF-8".to_string())?;
    Ok((text, rest))
}

/// The bytes of a length-prefixed text at the front of `bytes`, unchecked,
/// and what follows.
fn skip_text(bytes: &[u8]) -> Result<(&[u8], &[u8]), String> {
    let [l0, l1, l2, l3, rest @ ..] = bytes else {
        return Err(TRUNCATED.to_string());
    };
    let len = u32::from_le_bytes([*l0, *l1, *l2, *l3]) as usize;
    let Some(text) = rest.get(..len) else {
        return Err(TRUNCATED.to_string());
    };
    Ok((text, &rest[len..]))
}

/// Decodes and checks the core's output: one loop over the records, with a
/// stack of the groups open (their delimiter, span, and the trees read so
/// far around them). No call per field (slice patterns), no iterator
/// adapters: this code runs unoptimised, once per output token.
fn decode<B: Build>(bytes: &[u8], build: &B) -> Result<B::Stream, String> {
    let [m0, m1, m2, version, c0, c1, c2, c3, after_header @ ..] = bytes else {
        return Err(TRUNCATED.to_string());
    };
    if [*m0, *m1, *m2] != *MAGIC {
        return Err("bad magic".to_string());
    }
    if *version != VERSION {
        return Err(format!("unsupported wire version {version}"));
    }
    let count = u32::from_le_bytes([*c0, *c1, *c2, *c3]) as usize;
    let mut rest = after_header;
    if count > rest.len() / 5 {
        return Err(format!("identifier count {count} does not fit"));
    }
    let mut idents = Vec::with_capacity(count);
    for _ in 0..count {
        let [raw, tail @ ..] = rest else {
            return Err(TRUNCATED.to_string());
        };
        let raw = match raw {
            0 => false,
            1 => true,
            f => return Err(bad("raw flag", *f)),
        };
        let (text, tail) = text(tail)?;
        if !is_ascii_ident(text.as_bytes()) {
            let written = if raw { "r#" } else { "" };
            return Err(format!("invalid identifier \"{written}{text}\""));
        }
        if raw && !can_be_raw(text) {
            return Err(format!("`{text}` cannot be a raw identifier"));
        }
        idents.push(build.ident(text, raw));
        rest = tail;
    }
    let idents = &idents[..];
    let (spans, input_idents, literals) = build.limits();

    let mut trees: Vec<B::Tree> = Vec::new();
    let mut outer: Vec<(Delimiter, usize, Vec<B::Tree>)> = Vec::new();
    loop {
        let [tag, after_tag @ ..] = rest else {
            return Err(TRUNCATED.to_string());
        };
        let tree = match *tag {
            TAG_END => {
                rest = after_tag;
                let stream = build.stream(&mut trees);
                let Some((delimiter, span, up)) = outer.pop() else {
                    if !rest.is_empty() {
                        return Err("trailing bytes after the token stream".to_string());
                    }
                    return Ok(stream);
                };
                trees = up;
                build.group(delimiter, span, stream)
            }
            TAG_GROUP => {
                let [d, w0, w1, w2, w3, o0, o1, o2, o3, c0, c1, c2, c3, tail @ ..] = after_tag
                else {
                    return Err(TRUNCATED.to_string());
                };
                if *d > 3 {
                    return Err(bad("delimiter", *d));
                }
                let span = index!(w0, w1, w2, w3, spans, "span id");
                // Open and close: only the whole span is set.
                index!(o0, o1, o2, o3, spans, "span id");
                index!(c0, c1, c2, c3, spans, "span id");
                if outer.len() == MAX_DEPTH {
                    return Err("output nested too deeply".to_string());
                }
                rest = tail;
                outer.push((DELIMITERS[*d as usize], span, std::mem::take(&mut trees)));
                continue;
            }
            TAG_IDENT => {
                let [s0, s1, s2, s3, i0, i1, i2, i3, tail @ ..] = after_tag else {
                    return Err(TRUNCATED.to_string());
                };
                rest = tail;
                let span = index!(s0, s1, s2, s3, spans, "span id");
                let i = index!(i0, i1, i2, i3, idents.len(), "identifier");
                build.made_ident(&idents[i], span)
            }
            TAG_INPUT_IDENT => {
                let [s0, s1, s2, s3, i0, i1, i2, i3, _raw, tail @ ..] = after_tag else {
                    return Err(TRUNCATED.to_string());
                };
                let span = index!(s0, s1, s2, s3, spans, "span id");
                let i = index!(i0, i1, i2, i3, input_idents, "input identifier");
                rest = skip_text(tail)?.1; // the text is the input identifier's
                build.input_ident(i, span)
            }
            TAG_PUNCT => {
                let [s0, s1, s2, s3, ch, spacing, tail @ ..] = after_tag else {
                    return Err(TRUNCATED.to_string());
                };
                rest = tail;
                let span = index!(s0, s1, s2, s3, spans, "span id");
                if !PUNCT[*ch as usize] {
                    return Err(bad("punctuation character", *ch));
                }
                let spacing = match spacing {
                    0 => Spacing::Alone,
                    1 => Spacing::Joint,
                    s => return Err(bad("spacing", *s)),
                };
                build.punct(*ch as char, spacing, span)
            }
            TAG_SOURCE_LITERAL => {
                let [s0, s1, s2, s3, i0, i1, i2, i3, tail @ ..] = after_tag else {
                    return Err(TRUNCATED.to_string());
                };
                let span = index!(s0, s1, s2, s3, spans, "span id");
                let i = u32::from_le_bytes([*i0, *i1, *i2, *i3]);
                rest = skip_text(tail)?.1; // the text is the input literal's
                if i == NOT_INPUT || i as usize >= literals {
                    return Err(format!("no input literal #{i}"));
                }
                build.input_literal(i as usize, span)
            }
            TAG_STRING_LITERAL => {
                let [s0, s1, s2, s3, tail @ ..] = after_tag else {
                    return Err(TRUNCATED.to_string());
                };
                let span = index!(s0, s1, s2, s3, spans, "span id");
                let (value, tail) = text(tail)?;
                rest = tail;
                build.string_literal(value, span)
            }
            TAG_INTEGER_LITERAL => {
                let [s0, s1, s2, s3, v0, v1, v2, v3, tail @ ..] = after_tag else {
                    return Err(TRUNCATED.to_string());
                };
                rest = tail;
                let span = index!(s0, s1, s2, s3, spans, "span id");
                build.integer_literal(u32::from_le_bytes([*v0, *v1, *v2, *v3]), span)
            }
            t => return Err(bad("token tag", t)),
        };
        trees.push(tree);
    }
}

/// Builds the compiler's tokens, with the spans, identifiers and literals of
/// the input. Slices rather than the vectors: indexing a slice is a builtin
/// operation, indexing a vector a call, in unoptimised code.
struct ProcMacro<'a> {
    spans: &'a [Span],
    idents: &'a [Ident],
    literals: &'a [Literal],
}

impl Build for ProcMacro<'_> {
    type Tree = TokenTree;
    type Stream = TokenStream;
    type Ident = Ident;

    fn limits(&self) -> (usize, usize, usize) {
        (self.spans.len(), self.idents.len(), self.literals.len())
    }

    fn ident(&self, text: &str, raw: bool) -> Ident {
        if raw {
            Ident::new_raw(text, Span::call_site())
        } else {
            Ident::new(text, Span::call_site())
        }
    }

    fn made_ident(&self, ident: &Ident, span: usize) -> TokenTree {
        let mut ident = ident.clone();
        ident.set_span(self.spans[span]);
        TokenTree::Ident(ident)
    }

    fn input_ident(&self, index: usize, span: usize) -> TokenTree {
        let mut ident = self.idents[index].clone();
        ident.set_span(self.spans[span]);
        TokenTree::Ident(ident)
    }

    fn stream(&self, trees: &mut Vec<TokenTree>) -> TokenStream {
        TokenStream::from_iter(std::mem::take(trees))
    }

    fn group(&self, delimiter: Delimiter, span: usize, stream: TokenStream) -> TokenTree {
        let mut group = Group::new(delimiter, stream);
        group.set_span(self.spans[span]);
        TokenTree::Group(group)
    }

    fn punct(&self, ch: char, spacing: Spacing, span: usize) -> TokenTree {
        let mut punct = Punct::new(ch, spacing);
        punct.set_span(self.spans[span]);
        TokenTree::Punct(punct)
    }

    fn input_literal(&self, index: usize, span: usize) -> TokenTree {
        let mut literal = self.literals[index].clone();
        literal.set_span(self.spans[span]);
        TokenTree::Literal(literal)
    }

    fn string_literal(&self, value: &str, span: usize) -> TokenTree {
        let mut literal = Literal::string(value);
        literal.set_span(self.spans[span]);
        TokenTree::Literal(literal)
    }

    fn integer_literal(&self, value: u32, span: usize) -> TokenTree {
        let mut literal = Literal::u32_unsuffixed(value);
        literal.set_span(self.spans[span]);
        TokenTree::Literal(literal)
    }
}

/// What `Ident::new` accepts among ASCII texts.
fn is_ascii_ident(text: &[u8]) -> bool {
    if text.is_empty() || !IDENT_START[text[0] as usize] {
        return false;
    }
    let mut i = 1;
    while i < text.len() {
        if !IDENT_CONTINUE[text[i] as usize] {
            return false;
        }
        i += 1;
    }
    true
}

/// What `Ident::new_raw` refuses beyond `Ident::new`.
fn can_be_raw(text: &str) -> bool {
    !matches!(text, "_" | "self" | "super" | "crate" | "Self")
}

/// `::core::compile_error! { "message" }` at the call site.
fn compile_error(message: &str) -> TokenStream {
    let literal = vec![TokenTree::Literal(Literal::string(message))];
    let body = Group::new(Delimiter::Brace, TokenStream::from_iter(literal));
    let trees = vec![
        TokenTree::Punct(Punct::new(':', Spacing::Joint)),
        TokenTree::Punct(Punct::new(':', Spacing::Alone)),
        TokenTree::Ident(Ident::new("core", Span::call_site())),
        TokenTree::Punct(Punct::new(':', Spacing::Joint)),
        TokenTree::Punct(Punct::new(':', Spacing::Alone)),
        TokenTree::Ident(Ident::new("compile_error", Span::call_site())),
        TokenTree::Punct(Punct::new('!', Spacing::Alone)),
        TokenTree::Group(body),
    ];
    TokenStream::from_iter(trees)
}

/// The C ABI of the core (`core/include/quenix/lib.h`). This module holds the
/// crate's only `unsafe` code.
mod ffi {
    use std::os::raw::c_int;

    /// `QuenixBuffer`: bytes allocated by the core.
    #[repr(C)]
    #[derive(Clone, Copy)]
    struct Buffer {
        data: *mut u8,
        len: usize,
    }

    // The C++ side asserts the same layout.
    const _: () = assert!(std::mem::size_of::<Buffer>() == 2 * std::mem::size_of::<usize>());

    extern "C" {
        fn quenix_v2_derive_error(
            input: *const u8,
            input_len: usize,
            options: u32,
            output: *mut Buffer,
        ) -> c_int;
        fn quenix_v2_free(buffer: Buffer);
    }

    /// `kQuenixCoreError` with the `core-error` feature: the generated code
    /// names `::core::error::Error` and `::core::error::Request`.
    const OPTIONS: u32 = cfg!(feature = "core-error") as u32;

    /// The core's output; given back to the core exactly once, on drop.
    pub struct Output(Buffer);

    impl Output {
        pub fn bytes(&self) -> &[u8] {
            if self.0.data.is_null() {
                return &[];
            }
            // SAFETY: the core allocated `len` initialised bytes at `data`;
            // they stay alive and unchanged until `drop`, and the borrow of
            // `self` keeps the slice from outliving that.
            unsafe { std::slice::from_raw_parts(self.0.data, self.0.len) }
        }
    }

    impl Drop for Output {
        fn drop(&mut self) {
            // SAFETY: the buffer came from quenix_v2_derive_error and is freed
            // only here, once; freeing an empty buffer does nothing.
            unsafe { quenix_v2_free(self.0) }
        }
    }

    pub fn derive_error(input: &[u8]) -> Result<Output, String> {
        let mut buffer = Buffer {
            data: std::ptr::null_mut(),
            len: 0,
        };
        // SAFETY: `input` is valid for reads of `input.len()` bytes during the
        // call and the core keeps no pointer into it; `buffer` is a valid
        // place for the result. The function is noexcept and never unwinds.
        let status =
            unsafe { quenix_v2_derive_error(input.as_ptr(), input.len(), OPTIONS, &mut buffer) };
        let output = Output(buffer);
        if status != 0 {
            return Err("the derive could not make its output (out of memory)".to_string());
        }
        Ok(output)
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Builds the test's summary text instead of tokens.
    struct Text;

    /// Trees joined by spaces.
    struct Joined(String);

    impl Build for Text {
        type Tree = String;
        type Stream = Joined;
        type Ident = String;

        fn limits(&self) -> (usize, usize, usize) {
            (8, 3, 2)
        }
        fn ident(&self, text: &str, raw: bool) -> String {
            format!("{}{text}", if raw { "r#" } else { "" })
        }
        fn made_ident(&self, ident: &String, span: usize) -> String {
            format!("ident({ident})@{span}")
        }
        fn input_ident(&self, index: usize, span: usize) -> String {
            format!("input_ident(#{index})@{span}")
        }
        fn stream(&self, trees: &mut Vec<String>) -> Joined {
            let joined = Joined(trees.join(" "));
            trees.clear();
            joined
        }
        fn group(&self, delimiter: Delimiter, span: usize, stream: Joined) -> String {
            format!("group({delimiter:?}@{span})[{}]", stream.0)
        }
        fn punct(&self, ch: char, spacing: Spacing, span: usize) -> String {
            format!("punct({ch},{spacing:?})@{span}")
        }
        fn input_literal(&self, index: usize, span: usize) -> String {
            format!("input_lit(#{index})@{span}")
        }
        fn string_literal(&self, value: &str, span: usize) -> String {
            format!("string_lit({value:?})@{span}")
        }
        fn integer_literal(&self, value: u32, span: usize) -> String {
            format!("int_lit({value})@{span}")
        }
    }

    /// Wire bytes written by hand.
    #[derive(Default)]
    struct Wire(Vec<u8>);

    impl Wire {
        /// The header and an identifier table of (raw, text) entries.
        fn header(idents: &[(u8, &str)]) -> Wire {
            let mut w = Wire(b"QNX\x02".to_vec()).u32(idents.len() as u32);
            for &(raw, text) in idents {
                w = w.u8(raw).text(text);
            }
            w
        }
        fn u8(mut self, v: u8) -> Wire {
            self.0.push(v);
            self
        }
        fn u32(mut self, v: u32) -> Wire {
            self.0.extend_from_slice(&v.to_le_bytes());
            self
        }
        fn text(self, text: &str) -> Wire {
            let mut w = self.u32(text.len() as u32);
            w.0.extend_from_slice(text.as_bytes());
            w
        }
        fn ident(self, span: u32, index: u32) -> Wire {
            self.u8(TAG_IDENT).u32(span).u32(index)
        }
        fn input_ident(self, span: u32, index: u32, text: &str) -> Wire {
            self.u8(TAG_INPUT_IDENT)
                .u32(span)
                .u32(index)
                .u8(0)
                .text(text)
        }
        fn punct(self, span: u32, ch: u8, spacing: u8) -> Wire {
            self.u8(TAG_PUNCT).u32(span).u8(ch).u8(spacing)
        }
        fn source_literal(self, span: u32, index: u32, text: &str) -> Wire {
            self.u8(TAG_SOURCE_LITERAL).u32(span).u32(index).text(text)
        }
        fn group(self, delimiter: u8, span: u32) -> Wire {
            self.u8(TAG_GROUP)
                .u8(delimiter)
                .u32(span)
                .u32(span)
                .u32(span)
        }
        fn end(self) -> Wire {
            self.u8(TAG_END)
        }
    }

    fn decode_text(bytes: &Wire) -> Result<String, String> {
        decode(&bytes.0, &Text).map(|trees| trees.0)
    }

    #[test]
    fn decodes_every_kind_of_tree() {
        // The layout that the core's wire test pins from its side.
        let bytes = Wire::header(&[(1, "x"), (0, "y")])
            .ident(1, 0)
            .group(3, 2)
            .punct(5, b',', 1)
            .source_literal(6, 0, "1")
            .u8(TAG_STRING_LITERAL)
            .u32(7)
            .text("a \"b\" é")
            .u8(TAG_INTEGER_LITERAL)
            .u32(3)
            .u32(4_000_000_000)
            .input_ident(0, 2, "größe")
            .ident(5, 1)
            .ident(6, 1)
            .end()
            .end();
        assert_eq!(
            decode_text(&bytes),
            Ok(
                "ident(r#x)@1 group(None@2)[punct(,,Joint)@5 input_lit(#0)@6 \
                string_lit(\"a \\\"b\\\" é\")@7 int_lit(4000000000)@3 input_ident(#2)@0 \
                ident(y)@5 ident(y)@6]"
                    .to_string()
            )
        );
        let nested = Wire::header(&[])
            .group(0, 1)
            .group(1, 2)
            .group(2, 3)
            .end()
            .end()
            .end()
            .end();
        assert_eq!(
            decode_text(&nested),
            Ok("group(Parenthesis@1)[group(Brace@2)[group(Bracket@3)[]]]".to_string())
        );
        assert_eq!(decode_text(&Wire::header(&[]).end()), Ok(String::new()));
    }

    #[test]
    fn refuses_malformed_output() {
        let x = &[(0, "x")][..];
        #[rustfmt::skip]
        let cases = [
            (line!(), Wire(b"QNY\x02".to_vec()).u32(0).end(), "bad magic"),
            (line!(), Wire(b"QNX\x01".to_vec()).u32(0).end(), "unsupported wire version 1"),
            (line!(), Wire::header(&[]).end().u8(0), "trailing bytes after the token stream"),
            (line!(), Wire::header(&[]).u8(8).end(), "bad token tag 8"),
            (line!(), Wire::header(&[]).group(4, 0).end().end(), "bad delimiter 4"),
            (line!(), Wire::header(x).ident(8, 0).end(), "span id 8 out of range"),
            (line!(), Wire::header(x).ident(u32::MAX, 0).end(), "span id 4294967295 out of range"),
            (line!(), Wire::header(&[]).group(0, 9).end().end(), "span id 9 out of range"),
            (line!(), Wire::header(x).ident(0, 1).end(), "identifier 1 out of range"),
            (line!(), Wire::header(&[]).input_ident(0, 3, "x").end(), "input identifier 3 out of range"),
            (line!(), Wire::header(&[(2, "x")]).end(), "bad raw flag 2"),
            (line!(), Wire::header(&[(0, "")]).end(), "invalid identifier \"\""),
            (line!(), Wire::header(&[(0, "a-b")]).end(), "invalid identifier \"a-b\""),
            (line!(), Wire::header(&[(0, "ähm")]).end(), "invalid identifier \"ähm\""),
            (line!(), Wire::header(&[(1, "größe")]).end(), "invalid identifier \"r#größe\""),
            (line!(), Wire::header(&[(1, "self")]).end(), "`self` cannot be a raw identifier"),
            (line!(), Wire(b"QNX\x02".to_vec()).u32(u32::MAX).end(), "identifier count 4294967295 does not fit"),
            (line!(), Wire(b"QNX\x02".to_vec()).u32(1).u8(0).u32(1).u8(0xff).end(), "text is not UTF-8"),
            (line!(), Wire::header(&[]).punct(0, b'a', 0).end(), "bad punctuation character 97"),
            (line!(), Wire::header(&[]).punct(0, b',', 2).end(), "bad spacing 2"),
            (line!(), Wire::header(&[]).source_literal(0, 2, "1").end(), "no input literal #2"),
            (line!(), Wire::header(&[]).source_literal(0, NOT_INPUT, "1").end(), "no input literal #4294967295"),
            (line!(), Wire::header(x).ident(0, 0), "truncated buffer"),
            (line!(), Wire::header(&[]).group(0, 0).end(), "truncated buffer"),
        ];
        for (line, bytes, message) in cases {
            assert_eq!(
                decode_text(&bytes),
                Err(message.to_string()),
                "case at line {line}"
            );
        }
    }

    #[test]
    fn refuses_every_truncation() {
        let valid = Wire::header(&[(1, "x")])
            .ident(1, 0)
            .group(3, 2)
            .punct(5, b',', 1)
            .source_literal(6, 0, "1")
            .input_ident(7, 0, "y")
            .end()
            .end();
        assert!(decode_text(&valid).is_ok());
        for len in 0..valid.0.len() {
            let prefix = Wire(valid.0[..len].to_vec());
            let decoded = decode_text(&prefix);
            assert!(
                decoded == Err("truncated buffer".to_string())
                    || decoded
                        .as_ref()
                        .is_err_and(|e| e.starts_with("identifier count")),
                "first {len} bytes: {decoded:?}"
            );
        }
    }

    #[test]
    fn refuses_output_nested_too_deeply() {
        let mut wire = Wire::header(&[]);
        for _ in 0..=MAX_DEPTH {
            wire = wire.group(0, 0);
        }
        assert_eq!(
            decode_text(&wire),
            Err("output nested too deeply".to_string())
        );
    }

    #[test]
    fn texts_are_checked() {
        assert_eq!(
            text(&[0xff, 0xff, 0xff, 0xff, b'x']),
            Err("truncated buffer".to_string())
        );
        assert_eq!(
            text(&[2, 0, 0, 0, 0xc3, 0x28]),
            Err("text is not UTF-8".to_string())
        );
        assert_eq!(text(&[2, 0, 0, 0, 0xc3, 0xa9, 7]), Ok(("é", &[7u8][..])));
    }

    #[test]
    fn identifier_checks_match_the_compiler() {
        for text in ["a", "_", "_x", "Z9", "r", "self", "match"] {
            assert!(is_ascii_ident(text.as_bytes()), "{text}");
        }
        for text in ["", "9a", "a-b", "a b", "r#a", "'a", "a\0", "é"] {
            assert!(!is_ascii_ident(text.as_bytes()), "{text:?}");
        }
        for text in ["_", "self", "super", "crate", "Self"] {
            assert!(!can_be_raw(text), "{text}");
        }
        assert!(can_be_raw("type") && can_be_raw("match"));
    }

    #[test]
    fn punctuation_checks_match_the_compiler() {
        let accepted = "=<>!~+-*/%^&|@.,;:#$?'";
        for byte in 0..=255u8 {
            assert_eq!(
                PUNCT[usize::from(byte)],
                accepted.as_bytes().contains(&byte),
                "byte {byte}"
            );
        }
    }
}
