// The lexer: Rust source text to token trees, as the compiler would hand them
// to a procedural macro. It serves the golden tests, the fuzzers and the
// tools; the derive itself receives its tokens from rustc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testing/expected.h"
#include "testing/tokens.h"

namespace quenix {

// 1-based line and column (column counted in Unicode scalar values).
struct SourcePos {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  friend bool operator==(SourcePos a, SourcePos b) {
    return a.line == b.line && a.column == b.column;
  }
};

struct Lexed {
  TokenStream stream;
  // Indexed by span id. Every token gets a fresh id, a group three (whole,
  // open, close: whole and open share the opening delimiter's position).
  // Entry 0 stands for the call site and has line 0.
  std::vector<SourcePos> positions;
};

struct LexError {
  std::string message;            // "unterminated string literal", …
  SourcePos pos;                  // where the offending token starts
  std::string to_string() const;  // "3:14: unterminated string literal"
};

// Lexes `source`. Comments are dropped; doc comments become `#[doc = r"…"]`
// (`#![doc = …]` for inner ones); a punct is Joint when the next character is
// also punctuation, as the compiler reports it. Lifetimes are `'` (Joint) and
// an identifier. Groups nest at most test::kMaxNesting deep (kTooDeep).
test::Expected<Lexed, LexError> lex(std::string_view source);

}  // namespace quenix
