// Helpers shared by the core's tests: lexing snippets of Rust, naming spans
// by their source position, and compact summaries of token streams.
#pragma once

#include <string>
#include <string_view>

#include "quenix/error.h"
#include "quenix/lex.h"
#include "quenix/quote.h"
#include "quenix/token.h"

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

// The same tokens, spans ignored: identifier text and rawness, punct char and
// spacing, literal text, delimiters and group contents.
bool same_tokens(const TokenStream& a, const TokenStream& b);

// The same tokens as the compiler reads them: like same_tokens, except that a
// punct's spacing only counts when another punct follows it.
bool equivalent_tokens(const TokenStream& a, const TokenStream& b);

// The derive's output as a token stream: what the bridge would build, with
// input spans and input indexes as the output's records give them.
TokenStream derive(const TokenStream& input);
// Generated tokens read back as a token stream.
TokenStream to_stream(const wire::Tokens& tokens);

// Reads `tokens` as a derive's output with the syntax layer's parsers: a
// sequence of items, each either `::core::compile_error! { "…" }` or
// `#[attr]… impl<…> Path for Type where … { … }` (the body one brace group,
// kept as tokens). Fails with the first parse error, so also when a token is
// left over.
Status read_item_skeletons(const TokenStream& tokens);

// The token builder on a template tokenized at run time, for tests that make
// templates up as they go; throws std::logic_error as the compile-time
// tokenizer refuses what is no template.
TokenStream quote(Span span, std::string_view rust, std::initializer_list<Hole> holes = {});

}  // namespace quenix::test
