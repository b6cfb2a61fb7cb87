// Helpers shared by the tests, fuzzers and benchmarks: lexing snippets of
// Rust, naming spans by their source position, compact summaries of token
// streams, and the derive through the C ABI, as the compiler runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testing/lex.h"
#include "testing/tokens.h"

namespace quenix::test {

// Lexes a snippet that must lex. When it does not, the running test fails: an
// exception carrying the lexer's message and the snippet ends it.
Lexed lex_or_die(std::string_view source);

// Just the tokens of lex_or_die(source).
TokenStream tokens_or_die(std::string_view source);

// `line:col` of a span made by the lexer (`3:14`), `call_site` for the call
// site, `?id` for an id the lexer never handed out.
std::string span_label(const Lexed& lexed, Span span);

// The canonical text with `@line:col` after every token that is not at the
// call site, positions taken from `lexed` (the form of golden files).
std::string text_with_positions(const TokenStream& tokens, const Lexed& lexed);

// One line that shows every token with its kind, for table-driven tests:
// tokens are separated by a space, except that a Joint punct is written right
// against the next token (`::` is Joint `:` + Alone `:`, `: :` two Alone ones,
// `'a` a lifetime). Identifiers print as written (`r#type`), literals as their
// source text (`'a'`, `b"x"`, `1u8`), groups as `(…)`, `[…]`, `{…}`, and an
// invisible group as `«…»`.
//   `#[a = 'b']` → `# [a = 'b']`      `x.0.1` → `x . 0.1`
std::string summary(const TokenStream& tokens);

// Everything the bridge sees of the tokens: kind, text, raw flag, spacing,
// delimiter, every span id, input indexes, and whether a literal was made
// (a string from its value, an unsuffixed integer) or is one as written.
//   ident(r#type,#0)@1 punct(:,joint)@2 lit("a",#0)@3 string("b")@0
//   integer(7)@0 group(paren@4/5/6)[ident(x)@7]
std::string dump(const TokenStream& tokens);

// The same tokens, spans ignored: identifier text and rawness, punct char and
// spacing, literal text, delimiters and group contents.
bool same_tokens(const TokenStream& a, const TokenStream& b);

// The same tokens as the compiler reads them: like same_tokens, except that a
// punct's spacing only counts when another punct follows it.
bool equivalent_tokens(const TokenStream& a, const TokenStream& b);

// The core's answer to an input buffer through the C ABI
// (quenix_v2_derive_error, with `options`), copied out of the core's memory,
// which is given back. Throws std::runtime_error when the core could not make
// one.
std::vector<std::uint8_t> call_core(const std::uint8_t* data, std::size_t size,
                                    std::uint32_t options = 0);

// The derive as the compiler runs it: the bridge's encode_input, the C ABI
// (with `options`, kQuenixCoreError for the bridge's `core-error` feature),
// the bridge's decode_output. The output's spans are those of `input`.
// Throws std::runtime_error when the output fails the bridge's checks (the
// bridge would answer an internal error instead).
TokenStream derive(const TokenStream& input, std::uint32_t options = 0);

}  // namespace quenix::test
