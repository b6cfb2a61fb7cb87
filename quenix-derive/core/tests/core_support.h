// What the core's unit tests, fuzzers and benchmarks share to reach into the
// core itself: Rust source text turned into the token buffer and syntax tree
// the core works on, span labels through the input's span table, the core's
// tokens and wire output read back as the test library's model, and the
// golden test's reader of a derive's output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quenix/error.h"
#include "quenix/syntax/tree.h"
#include "quenix/token.h"
#include "quenix/wire.h"
#include "testing/codec.h"
#include "testing/lex.h"
#include "testing/tokens.h"

namespace quenix::test {

// Replaces each `__none(…)` by an invisible group around the tokens inside,
// with the spans of the parentheses, as the fragments of a macro (`$t:ty`,
// `$vis`, `$lt`, `$e`) arrive.
TokenStream invisible(const TokenStream& tokens);
// The inverse: each invisible group as `__none(…)` with the group's spans,
// for texts that must show where the groups are.
TokenStream visible(const TokenStream& tokens);

// The trees of `range` in the test model, as the core's wire writer sees
// them (a group the range ends inside leaves its content only). Spans are
// the tokens' own ids, or with `table` the spans it holds at those ids;
// identifiers and literals of the input keep their index.
TokenStream to_stream(Range range, const std::vector<Span>* table = nullptr);
// The trees of a whole buffer.
TokenStream to_stream(TokenBuffer buffer, const std::vector<Span>* table = nullptr);

// The trees the core wrote into `tokens`, every detail of the records kept:
// span ids as written (a group's three each), made identifiers from the
// output's table, identifiers and literals of the input with their index
// and the text their record carries. Throws std::logic_error for bytes that
// do not read.
TokenStream read_output(const wire::Tokens& tokens);
// The same of a whole output buffer (what the C ABI answers).
TokenStream read_output(const std::uint8_t* data, std::size_t size);

// Rust source text (or tokens) as the core receives them: lexed (with
// `__none(…)` made invisible), encoded as the bridge encodes them, decoded
// by the core into a token buffer, with a syntax tree over that buffer. The
// call is the core's, for parsers run on the tree.
class Source {
 public:
  explicit Source(std::string_view rust);
  // Tokens built by hand; labels name their spans as `lexed` does.
  explicit Source(const TokenStream& tokens, Lexed lexed = Lexed{{}, {SourcePos{}}});
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  // False when the core refused the buffer (the call's error says why, such
  // as kTooDeep): there is no tree then.
  bool decoded() const { return decoded_; }

  // `line:col` of the source token that a core span stands for, `call_site`
  // for the call site.
  std::string label(Span span) const;
  // The call's error: `message @ start`, and `..end` after it when the two
  // differ.
  std::string error() const;
  // The call's error as `message @ start-end`.
  std::string error_range() const;

  // The tokens of `range`, with the spans of the source.
  TokenStream stream(Range range) const { return to_stream(range, &encoded.spans); }
  // test::summary of those tokens.
  std::string summary(Range range) const;
  // Canonical text with `@line:col` after every token not at the call site.
  std::string positions(Range range) const;
  std::string positions(const TokenStream& tokens) const;

  // The core's output for this input as the bridge reads it: the spans of
  // the source, input tokens as the compiler's. Throws std::logic_error when
  // the bridge would refuse it.
  TokenStream output(const wire::Tokens& out) const;

  Range whole() const { return Range{buffer.tokens, buffer.tokens + buffer.size - 1}; }
  // The token at `index` in the buffer.
  const Token* at(std::uint32_t index) const { return buffer.tokens + index; }

  Call call;
  Lexed lexed;
  EncodedInput encoded;
  TokenBuffer buffer;
  syntax::Tree tree;

 private:
  void decode();
  bool decoded_ = false;
};

// What read_item_skeletons found wrong: the message, and the span of the
// token of the read tokens it is at.
struct SkeletonError {
  std::string message;
  Span span;
};

// Reads `tokens` as a derive's output with the syntax layer's parsers: a
// sequence of items, each either `::core::compile_error! { "…" }` or
// `#[attr]… impl<…> Path for Type where … { … }` (the body one brace group,
// kept as tokens). True when every token is read so; otherwise false with
// the first parse error in `*error`, also when a token is left over.
bool read_item_skeletons(const TokenStream& tokens, SkeletonError* error = nullptr);

}  // namespace quenix::test
