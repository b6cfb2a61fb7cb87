//! The road between the compiler's tokens and the C++ core.
//!
//! The input `TokenStream` is written into the wire encoding of
//! `core/include/quenix/wire.h`, while every input span goes into a table
//! (index 0 is the call site; one id per token, three per group: whole, open,
//! close) and every input literal into a list. One C call runs the derive;
//! its output is decoded back into a `TokenStream` whose span ids index that
//! table. Both walks are iterative, so deep nesting cannot overflow the stack.
//!
//! The output is checked before anything is built from it (bounds, tags, span
//! ids, literal indexes, UTF-8, identifier and punctuation validity), so no
//! `proc_macro` constructor can panic on it. A failure anywhere becomes
//! `::core::compile_error!` at the call site, never a crash.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::collections::HashMap;
use std::panic::{self, AssertUnwindSafe};

const MAGIC: &[u8; 3] = b"QNX";
const VERSION: u8 = 1;
/// The core's `wire::kMaxGroupDepth`: deeper input is refused here already.
const MAX_GROUP_DEPTH: usize = 256;
/// The literal index of a literal made by the core.
const MADE_LITERAL: u32 = u32::MAX;
/// The characters that `Punct::new` accepts.
const PUNCT_CHARS: &str = "=<>!~+-*/%^&|@.,;:#$?'";
const INTERNAL_ERROR: &str = "internal error in the Error derive: ";
/// The same words as the syntax layer's nesting limit (`syntax::kTooDeep`).
const TOO_DEEP: &str = "too deeply nested: the Error derive reads at most 256 levels of nesting";

const TAG_GROUP: u8 = 0;
const TAG_IDENT: u8 = 1;
const TAG_PUNCT: u8 = 2;
const TAG_LITERAL: u8 = 3;

pub fn derive_error(input: TokenStream) -> TokenStream {
    // Everything is checked before use; catching a panic is the last resort.
    match panic::catch_unwind(AssertUnwindSafe(|| expand(input))) {
        Ok(Ok(output)) => output,
        Ok(Err(error)) => compile_error(&error.message, error.span),
        Err(_) => internal_error("panic in the bridge"),
    }
}

/// A compile error to report instead of the output.
struct Failure {
    message: String,
    span: Span,
}

impl Failure {
    fn internal(detail: impl std::fmt::Display) -> Failure {
        Failure {
            message: format!("{INTERNAL_ERROR}{detail}"),
            span: Span::call_site(),
        }
    }
}

fn expand(input: TokenStream) -> Result<TokenStream, Failure> {
    let encoded = encode(input)?;
    let output = ffi::derive_error(&encoded.bytes).map_err(Failure::internal)?;
    let limits = Limits {
        spans: encoded.spans.len(),
        literals: encoded.literals.len(),
    };
    let trees = decode(output.bytes(), &limits, &ProcMacro { input: &encoded })
        .map_err(|e| Failure::internal(format!("bad output: {e}")))?;
    Ok(trees.into_iter().collect())
}

/// The input as the core sees it, and what the output refers back to.
struct Encoded {
    bytes: Vec<u8>,
    spans: Vec<Span>,
    literals: Vec<Literal>,
    /// The input identifiers that are not plain ASCII ones (`größe`,
    /// `$crate`), by their written text: the output may only copy them.
    unusual_idents: HashMap<String, Ident>,
}

impl Encoded {
    fn u8(&mut self, v: u8) {
        self.bytes.push(v);
    }

    fn u32(&mut self, v: u32) {
        self.bytes.extend_from_slice(&v.to_le_bytes());
    }

    fn len(&mut self, n: usize) -> Result<(), Failure> {
        let n = u32::try_from(n).map_err(|_| Failure::internal("input too large"))?;
        self.u32(n);
        Ok(())
    }

    fn text(&mut self, text: &str) -> Result<(), Failure> {
        self.len(text.len())?;
        self.bytes.extend_from_slice(text.as_bytes());
        Ok(())
    }

    /// Records `span` in the table and writes its id.
    fn span(&mut self, span: Span) -> Result<(), Failure> {
        let id = self.spans.len();
        self.spans.push(span);
        self.len(id)
    }

    /// Writes a placeholder count and returns where it is, for `patch_count`.
    fn count_placeholder(&mut self) -> usize {
        self.u32(0);
        self.bytes.len() - 4
    }

    fn patch_count(&mut self, at: usize, count: u32) {
        self.bytes[at..at + 4].copy_from_slice(&count.to_le_bytes());
    }
}

/// A stream being written: its remaining trees, where its count goes and how
/// many trees it had so far.
struct Pending {
    trees: proc_macro::token_stream::IntoIter,
    count_at: usize,
    count: u32,
}

fn encode(input: TokenStream) -> Result<Encoded, Failure> {
    let mut out = Encoded {
        bytes: Vec::new(),
        spans: vec![Span::call_site()],
        literals: Vec::new(),
        unusual_idents: HashMap::new(),
    };
    out.bytes.extend_from_slice(MAGIC);
    out.u8(VERSION);
    let count_at = out.count_placeholder();
    let mut stack = vec![Pending {
        trees: input.into_iter(),
        count_at,
        count: 0,
    }];
    while let Some(top) = stack.last_mut() {
        let Some(tree) = top.trees.next() else {
            let (at, count) = (top.count_at, top.count);
            out.patch_count(at, count);
            stack.pop();
            continue;
        };
        top.count = top
            .count
            .checked_add(1)
            .ok_or_else(|| Failure::internal("input too large"))?;
        match tree {
            TokenTree::Group(group) => {
                if stack.len() > MAX_GROUP_DEPTH {
                    return Err(Failure {
                        message: TOO_DEEP.to_string(),
                        span: group.span(),
                    });
                }
                out.u8(TAG_GROUP);
                out.u8(match group.delimiter() {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                out.span(group.span())?;
                out.span(group.span_open())?;
                out.span(group.span_close())?;
                let count_at = out.count_placeholder();
                stack.push(Pending {
                    trees: group.stream().into_iter(),
                    count_at,
                    count: 0,
                });
            }
            TokenTree::Ident(ident) => {
                out.u8(TAG_IDENT);
                out.span(ident.span())?;
                let written = ident.to_string();
                let (raw, text) = match written.strip_prefix("r#") {
                    Some(text) => (true, text),
                    None => (false, written.as_str()),
                };
                out.u8(u8::from(raw));
                out.text(text)?;
                if !is_ascii_ident(text) {
                    out.unusual_idents.entry(written).or_insert(ident);
                }
            }
            TokenTree::Punct(punct) => {
                out.u8(TAG_PUNCT);
                out.span(punct.span())?;
                let ch = u8::try_from(punct.as_char())
                    .map_err(|_| Failure::internal("non-ASCII punctuation"))?;
                out.u8(ch);
                out.u8(match punct.spacing() {
                    Spacing::Alone => 0,
                    _ => 1,
                });
            }
            TokenTree::Literal(literal) => {
                out.u8(TAG_LITERAL);
                out.span(literal.span())?;
                out.len(out.literals.len())?;
                out.text(&literal.to_string())?;
                out.literals.push(literal);
            }
        }
    }
    Ok(out)
}

/// What the decoder makes trees with, given checked parts: `proc_macro`
/// tokens in the macro, text in unit tests (`proc_macro` works only inside a
/// macro call). Span ids and literal indexes are within `Limits`.
trait Build {
    type Tree;
    fn group(&self, delimiter: Delimiter, span: usize, trees: Vec<Self::Tree>) -> Self::Tree;
    fn ident(&self, text: &str, raw: bool, span: usize) -> Self::Tree;
    /// A copy of the input identifier written `written`, if there is one.
    fn input_ident(&self, written: &str, span: usize) -> Option<Self::Tree>;
    fn punct(&self, ch: char, spacing: Spacing, span: usize) -> Self::Tree;
    /// An input literal (`Some(index)`) or one rebuilt from its text.
    fn literal(&self, text: &str, index: Option<usize>, span: usize) -> Result<Self::Tree, String>;
}

/// What the output may refer to.
struct Limits {
    spans: usize,
    literals: usize,
}

/// A stream being read: the trees so far, how many are still to come, and
/// for a group's content the group's delimiter and span.
struct Frame<T> {
    trees: Vec<T>,
    remaining: u32,
    group: Option<(Delimiter, usize)>,
}

/// Decodes and checks the core's output.
fn decode<B: Build>(bytes: &[u8], limits: &Limits, build: &B) -> Result<Vec<B::Tree>, String> {
    let mut r = Reader::new(bytes);
    if r.take(MAGIC.len())? != MAGIC {
        return Err("bad magic".to_string());
    }
    let version = r.u8()?;
    if version != VERSION {
        return Err(format!("unsupported wire version {version}"));
    }
    let mut stack = vec![Frame {
        trees: Vec::new(),
        remaining: r.u32()?,
        group: None,
    }];
    // No depth limit: the output may nest the input's deepest groups a few
    // levels deeper, and this walk has no recursion.
    loop {
        let top = stack.last_mut().ok_or("empty stack")?;
        if top.remaining == 0 {
            let done = stack.pop().ok_or("empty stack")?;
            let Some((delimiter, span)) = done.group else {
                if !r.is_empty() {
                    return Err("trailing bytes after the token stream".to_string());
                }
                return Ok(done.trees);
            };
            let group = build.group(delimiter, span, done.trees);
            stack.last_mut().ok_or("empty stack")?.trees.push(group);
            continue;
        }
        top.remaining -= 1;
        let tag = r.u8()?;
        if tag == TAG_GROUP {
            let delimiter = match r.u8()? {
                0 => Delimiter::Parenthesis,
                1 => Delimiter::Brace,
                2 => Delimiter::Bracket,
                3 => Delimiter::None,
                d => return Err(format!("bad delimiter {d}")),
            };
            let span = span_id(&mut r, limits)?;
            span_id(&mut r, limits)?; // open and close: only the whole span is set
            span_id(&mut r, limits)?;
            let remaining = r.u32()?;
            stack.push(Frame {
                trees: Vec::new(),
                remaining,
                group: Some((delimiter, span)),
            });
            continue;
        }
        if ![TAG_IDENT, TAG_PUNCT, TAG_LITERAL].contains(&tag) {
            return Err(format!("bad token tag {tag}"));
        }
        let span = span_id(&mut r, limits)?;
        let tree = match tag {
            TAG_IDENT => {
                let raw = match r.u8()? {
                    0 => false,
                    1 => true,
                    f => return Err(format!("bad raw flag {f}")),
                };
                let text = r.text()?;
                if is_ascii_ident(text) {
                    if raw && !can_be_raw(text) {
                        return Err(format!("`{text}` cannot be a raw identifier"));
                    }
                    build.ident(text, raw, span)
                } else {
                    // Only ASCII is checked here; any other identifier must
                    // be one of the input's.
                    let written = if raw {
                        format!("r#{text}")
                    } else {
                        text.to_string()
                    };
                    build
                        .input_ident(&written, span)
                        .ok_or_else(|| format!("invalid identifier {written:?}"))?
                }
            }
            TAG_PUNCT => {
                let ch = punct_char(r.u8()?)?;
                let spacing = match r.u8()? {
                    0 => Spacing::Alone,
                    1 => Spacing::Joint,
                    s => return Err(format!("bad spacing {s}")),
                };
                build.punct(ch, spacing, span)
            }
            TAG_LITERAL => {
                let index = r.u32()?;
                let text = r.text()?;
                let index = if index == MADE_LITERAL {
                    None
                } else {
                    let found = usize::try_from(index).ok().filter(|&i| i < limits.literals);
                    Some(found.ok_or_else(|| format!("no input literal #{index}"))?)
                };
                build.literal(text, index, span)?
            }
            t => return Err(format!("bad token tag {t}")),
        };
        stack.last_mut().ok_or("empty stack")?.trees.push(tree);
    }
}

fn span_id(r: &mut Reader<'_>, limits: &Limits) -> Result<usize, String> {
    let id = r.u32()?;
    usize::try_from(id)
        .ok()
        .filter(|&i| i < limits.spans)
        .ok_or_else(|| format!("span id {id} out of range"))
}

/// Builds the compiler's tokens, with the spans and literals of the input.
struct ProcMacro<'a> {
    input: &'a Encoded,
}

impl ProcMacro<'_> {
    fn span(&self, id: usize) -> Span {
        self.input
            .spans
            .get(id)
            .copied()
            .unwrap_or_else(Span::call_site)
    }
}

impl Build for ProcMacro<'_> {
    type Tree = TokenTree;

    fn group(&self, delimiter: Delimiter, span: usize, trees: Vec<TokenTree>) -> TokenTree {
        let mut group = Group::new(delimiter, trees.into_iter().collect());
        group.set_span(self.span(span));
        group.into()
    }

    fn ident(&self, text: &str, raw: bool, span: usize) -> TokenTree {
        if raw {
            Ident::new_raw(text, self.span(span)).into()
        } else {
            Ident::new(text, self.span(span)).into()
        }
    }

    fn input_ident(&self, written: &str, span: usize) -> Option<TokenTree> {
        let mut ident = self.input.unusual_idents.get(written)?.clone();
        ident.set_span(self.span(span));
        Some(ident.into())
    }

    fn punct(&self, ch: char, spacing: Spacing, span: usize) -> TokenTree {
        let mut punct = Punct::new(ch, spacing);
        punct.set_span(self.span(span));
        punct.into()
    }

    fn literal(&self, text: &str, index: Option<usize>, span: usize) -> Result<TokenTree, String> {
        let mut literal = match index.and_then(|i| self.input.literals.get(i)) {
            Some(literal) => literal.clone(),
            None => text
                .parse::<Literal>()
                .map_err(|_| format!("not a literal: {text:?}"))?,
        };
        literal.set_span(self.span(span));
        Ok(literal.into())
    }
}

/// Reads the wire encoding from the front of a byte slice; nothing is read
/// past its end.
struct Reader<'a> {
    bytes: &'a [u8],
}

impl<'a> Reader<'a> {
    fn new(bytes: &'a [u8]) -> Self {
        Reader { bytes }
    }

    fn is_empty(&self) -> bool {
        self.bytes.is_empty()
    }

    fn take(&mut self, n: usize) -> Result<&'a [u8], String> {
        if n > self.bytes.len() {
            return Err("truncated buffer".to_string());
        }
        let (head, rest) = self.bytes.split_at(n);
        self.bytes = rest;
        Ok(head)
    }

    fn u8(&mut self) -> Result<u8, String> {
        Ok(self.take(1)?[0])
    }

    fn u32(&mut self) -> Result<u32, String> {
        let b = self.take(4)?;
        Ok(u32::from_le_bytes([b[0], b[1], b[2], b[3]]))
    }

    /// A length-prefixed UTF-8 text.
    fn text(&mut self) -> Result<&'a str, String> {
        let len = self.u32()?;
        let len = usize::try_from(len).map_err(|_| "truncated buffer".to_string())?;
        std::str::from_utf8(self.take(len)?).map_err(|_| "text is not UTF-8".to_string())
    }
}

/// What `Ident::new` accepts among ASCII texts.
fn is_ascii_ident(text: &str) -> bool {
    let mut bytes = text.bytes();
    let Some(first) = bytes.next() else {
        return false;
    };
    (first.is_ascii_alphabetic() || first == b'_')
        && bytes.all(|b| b.is_ascii_alphanumeric() || b == b'_')
}

/// What `Ident::new_raw` refuses beyond `Ident::new`.
fn can_be_raw(text: &str) -> bool {
    !matches!(text, "_" | "self" | "super" | "crate" | "Self")
}

fn punct_char(byte: u8) -> Result<char, String> {
    let ch = char::from(byte);
    if byte != 0 && PUNCT_CHARS.contains(ch) {
        Ok(ch)
    } else {
        Err(format!("bad punctuation character {byte}"))
    }
}

fn internal_error(detail: &str) -> TokenStream {
    compile_error(&format!("{INTERNAL_ERROR}{detail}"), Span::call_site())
}

/// `::core::compile_error! { "message" }`, every token at `span`.
fn compile_error(message: &str, span: Span) -> TokenStream {
    let punct = |ch, spacing| {
        let mut p = Punct::new(ch, spacing);
        p.set_span(span);
        TokenTree::from(p)
    };
    let ident = |text| TokenTree::from(Ident::new(text, span));
    let mut literal = Literal::string(message);
    literal.set_span(span);
    let mut body = Group::new(Delimiter::Brace, TokenTree::from(literal).into());
    body.set_span(span);
    [
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        ident("core"),
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        ident("compile_error"),
        punct('!', Spacing::Alone),
        body.into(),
    ]
    .into_iter()
    .collect()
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
        fn quenix_v1_derive_error(input: *const u8, input_len: usize, output: *mut Buffer)
            -> c_int;
        fn quenix_v1_free(buffer: Buffer);
    }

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
            // SAFETY: the buffer came from quenix_v1_derive_error and is freed
            // only here, once; freeing an empty buffer does nothing.
            unsafe { quenix_v1_free(self.0) }
        }
    }

    pub fn derive_error(input: &[u8]) -> Result<Output, &'static str> {
        let mut buffer = Buffer {
            data: std::ptr::null_mut(),
            len: 0,
        };
        // SAFETY: `input` is valid for reads of `input.len()` bytes during the
        // call and the core keeps no pointer into it; `buffer` is a valid
        // place for the result. The function is noexcept and never unwinds.
        let status = unsafe { quenix_v1_derive_error(input.as_ptr(), input.len(), &mut buffer) };
        let output = Output(buffer);
        if status != 0 {
            return Err("the derive could not make its output (out of memory)");
        }
        Ok(output)
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Builds the test's summary text instead of tokens.
    struct Text;

    impl Build for Text {
        type Tree = String;

        fn group(&self, delimiter: Delimiter, span: usize, trees: Vec<String>) -> String {
            format!("group({delimiter:?}@{span})[{}]", trees.join(" "))
        }
        fn ident(&self, text: &str, raw: bool, span: usize) -> String {
            format!("ident({}{text})@{span}", if raw { "r#" } else { "" })
        }
        fn input_ident(&self, written: &str, span: usize) -> Option<String> {
            // The input of these tests has these two unusual identifiers.
            ["größe", "$crate"]
                .contains(&written)
                .then(|| format!("input({written})@{span}"))
        }
        fn punct(&self, ch: char, spacing: Spacing, span: usize) -> String {
            format!("punct({ch},{spacing:?})@{span}")
        }
        fn literal(&self, text: &str, index: Option<usize>, span: usize) -> Result<String, String> {
            Ok(format!("lit({text},{index:?})@{span}"))
        }
    }

    /// Wire bytes written by hand.
    #[derive(Default)]
    struct Bytes(Vec<u8>);

    impl Bytes {
        fn header(count: u32) -> Bytes {
            Bytes(b"QNX\x01".to_vec()).u32(count)
        }
        fn u8(mut self, v: u8) -> Bytes {
            self.0.push(v);
            self
        }
        fn u32(mut self, v: u32) -> Bytes {
            self.0.extend_from_slice(&v.to_le_bytes());
            self
        }
        fn text(self, text: &str) -> Bytes {
            let mut b = self.u32(text.len() as u32);
            b.0.extend_from_slice(text.as_bytes());
            b
        }
        fn ident(self, span: u32, raw: u8, text: &str) -> Bytes {
            self.u8(TAG_IDENT).u32(span).u8(raw).text(text)
        }
        fn punct(self, span: u32, ch: u8, spacing: u8) -> Bytes {
            self.u8(TAG_PUNCT).u32(span).u8(ch).u8(spacing)
        }
        fn literal(self, span: u32, index: u32, text: &str) -> Bytes {
            self.u8(TAG_LITERAL).u32(span).u32(index).text(text)
        }
        fn group(self, delimiter: u8, span: u32, count: u32) -> Bytes {
            self.u8(TAG_GROUP)
                .u8(delimiter)
                .u32(span)
                .u32(span)
                .u32(span)
                .u32(count)
        }
    }

    fn decode_text(bytes: &Bytes) -> Result<String, String> {
        let limits = Limits {
            spans: 8,
            literals: 2,
        };
        decode(&bytes.0, &limits, &Text).map(|trees| trees.join(" "))
    }

    #[test]
    fn decodes_every_kind_of_tree() {
        // The layout that the core's wire test pins from its side.
        let bytes = Bytes::header(2)
            .ident(1, 1, "x")
            .group(3, 2, 5)
            .punct(5, b',', 1)
            .literal(6, 0, "1")
            .literal(7, MADE_LITERAL, "\"é\"")
            .ident(0, 0, "größe")
            .ident(4, 0, "$crate");
        assert_eq!(
            decode_text(&bytes),
            Ok(
                "ident(r#x)@1 group(None@2)[punct(,,Joint)@5 lit(1,Some(0))@6 lit(\"é\",None)@7 \
                input(größe)@0 input($crate)@4]"
                    .to_string()
            )
        );
        let nested = Bytes::header(1)
            .group(0, 1, 1)
            .group(1, 2, 1)
            .group(2, 3, 0);
        assert_eq!(
            decode_text(&nested),
            Ok("group(Parenthesis@1)[group(Brace@2)[group(Bracket@3)[]]]".to_string())
        );
        assert_eq!(decode_text(&Bytes::header(0)), Ok(String::new()));
    }

    #[test]
    fn refuses_malformed_output() {
        #[rustfmt::skip]
        let cases = [
            (line!(), Bytes(b"QNY\x01".to_vec()).u32(0), "bad magic"),
            (line!(), Bytes(b"QNX\x02".to_vec()).u32(0), "unsupported wire version 2"),
            (line!(), Bytes::header(0).u8(0), "trailing bytes after the token stream"),
            (line!(), Bytes::header(1).u8(4).u32(0), "bad token tag 4"),
            (line!(), Bytes::header(1).group(4, 0, 0), "bad delimiter 4"),
            (line!(), Bytes::header(1).ident(8, 0, "x"), "span id 8 out of range"),
            (line!(), Bytes::header(1).ident(u32::MAX, 0, "x"), "span id 4294967295 out of range"),
            (line!(), Bytes::header(1).group(0, 9, 0), "span id 9 out of range"),
            (line!(), Bytes::header(1).ident(0, 2, "x"), "bad raw flag 2"),
            (line!(), Bytes::header(1).ident(0, 0, ""), "invalid identifier \"\""),
            (line!(), Bytes::header(1).ident(0, 0, "a-b"), "invalid identifier \"a-b\""),
            (line!(), Bytes::header(1).ident(0, 0, "ähm"), "invalid identifier \"ähm\""),
            (line!(), Bytes::header(1).ident(0, 1, "größe"), "invalid identifier \"r#größe\""),
            (line!(), Bytes::header(1).ident(0, 1, "self"), "`self` cannot be a raw identifier"),
            (line!(), Bytes::header(1).u8(TAG_IDENT).u32(0).u8(0).u32(1).u8(0xff), "text is not UTF-8"),
            (line!(), Bytes::header(1).punct(0, b'a', 0), "bad punctuation character 97"),
            (line!(), Bytes::header(1).punct(0, b',', 2), "bad spacing 2"),
            (line!(), Bytes::header(1).literal(0, 2, "1"), "no input literal #2"),
            (line!(), Bytes::header(2).ident(0, 0, "x"), "truncated buffer"),
            (line!(), Bytes::header(1).group(0, 0, 1), "truncated buffer"),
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
        let valid = Bytes::header(2)
            .ident(1, 1, "x")
            .group(3, 2, 2)
            .punct(5, b',', 1)
            .literal(6, 0, "1");
        assert!(decode_text(&valid).is_ok());
        for len in 0..valid.0.len() {
            let prefix = Bytes(valid.0[..len].to_vec());
            assert_eq!(
                decode_text(&prefix),
                Err("truncated buffer".to_string()),
                "first {len} bytes"
            );
        }
    }

    #[test]
    fn reader_checks_lengths_and_utf8() {
        assert_eq!(
            Reader::new(&[0xff, 0xff, 0xff, 0xff, b'x']).text(),
            Err("truncated buffer".to_string())
        );
        assert_eq!(
            Reader::new(&[2, 0, 0, 0, 0xc3, 0x28]).text(),
            Err("text is not UTF-8".to_string())
        );
        assert_eq!(Reader::new(&[2, 0, 0, 0, 0xc3, 0xa9]).text(), Ok("é"));
    }

    #[test]
    fn identifier_checks_match_the_compiler() {
        for text in ["a", "_", "_x", "Z9", "r", "self", "match"] {
            assert!(is_ascii_ident(text), "{text}");
        }
        for text in ["", "9a", "a-b", "a b", "r#a", "'a", "a\0"] {
            assert!(!is_ascii_ident(text), "{text:?}");
        }
        for text in ["_", "self", "super", "crate", "Self"] {
            assert!(!can_be_raw(text), "{text}");
        }
        assert!(can_be_raw("type") && can_be_raw("match"));
    }

    #[test]
    fn punctuation_checks_match_the_compiler() {
        for byte in 0..=255u8 {
            let expected = PUNCT_CHARS.as_bytes().contains(&byte);
            assert_eq!(punct_char(byte).is_ok(), expected, "byte {byte}");
        }
        assert_eq!(PUNCT_CHARS.len(), 22);
    }
}
