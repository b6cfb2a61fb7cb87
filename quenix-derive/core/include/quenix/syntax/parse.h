// Parse streams, token kinds and one-token lookahead: the mechanics that
// every parser of the syntax layer is written with.
//
// A ParseStream wraps a cursor and the span of its scope's closing delimiter,
// so that "unexpected end of input, …" lands on the closing parenthesis.
// fork() gives a disposable copy; advance_to() commits one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quenix/error.h"
#include "quenix/syntax/buffer.h"
#include "quenix/token_tree.h"

namespace quenix::syntax {

// The cursor after the punctuation `op` (`::`, `..=`), each of its
// characters but the last joined to the next, or nothing. The spacing after
// the last is not looked at: `<` matches the first punct of `<<`.
std::optional<Cursor> match_punct(Cursor cursor, std::string_view op);

// A kind of token that lookahead asks for, with its name in messages.
class TokenKind {
 public:
  enum class Test : std::uint8_t {
    Ident,     // an identifier that is not a reserved word (raw ones are fine)
    AnyIdent,  // any identifier, keywords included
    Keyword,   // exactly the plain identifier `text` (also custom keywords)
    Punct,     // the punctuation `text`, its characters joined
    Lifetime,  // `'` joined to an identifier
    Literal,   // any literal
    LitStr,    // a string literal, plain or raw
    LitInt,    // an integer literal
    Paren,     // a group in parentheses
    Brace,     // a group in braces
    Bracket,   // a group in brackets
  };

  constexpr explicit TokenKind(Test test, std::string_view text = {}) : test_(test), text_(text) {}
  static constexpr TokenKind keyword(std::string_view word) {
    return TokenKind(Test::Keyword, word);
  }
  static constexpr TokenKind punct(std::string_view op) { return TokenKind(Test::Punct, op); }

  Test test() const { return test_; }
  std::string_view text() const { return text_; }
  bool matches(Cursor cursor) const;
  // "identifier", "`where`", "`::`", "lifetime", "literal", "string literal",
  // "integer literal", "parentheses", "curly braces", "square brackets".
  std::string display() const;

 private:
  Test test_;
  std::string_view text_;
};

inline constexpr TokenKind kIdent{TokenKind::Test::Ident};
inline constexpr TokenKind kAnyIdent{TokenKind::Test::AnyIdent};
inline constexpr TokenKind kLifetime{TokenKind::Test::Lifetime};
inline constexpr TokenKind kLiteral{TokenKind::Test::Literal};
inline constexpr TokenKind kLitStr{TokenKind::Test::LitStr};
inline constexpr TokenKind kLitInt{TokenKind::Test::LitInt};
inline constexpr TokenKind kParen{TokenKind::Test::Paren};
inline constexpr TokenKind kBrace{TokenKind::Test::Brace};
inline constexpr TokenKind kBracket{TokenKind::Test::Bracket};

// `'a`, `'static`, `'_`.
struct Lifetime {
  Punct apostrophe;
  Ident ident;
  TokenStream tokens() const;
};

class ParseStream;

// A parsed delimited group and a stream over its content.
struct Delimited;

class ParseStream {
 public:
  // `scope_end`: the span for errors at the end of this input (the closing
  // delimiter of the group whose content this is).
  ParseStream(Cursor cursor, Span scope_end, std::uint32_t depth = 0)
      : cursor_(cursor), scope_end_(scope_end), depth_(depth) {}

  Cursor cursor() const { return cursor_; }
  void advance_to(Cursor cursor) { cursor_ = cursor; }
  ParseStream fork() const { return *this; }
  bool is_empty() const { return cursor_.eof(); }
  Span scope_end() const { return scope_end_; }
  // The next token's span; the scope end's when the input is empty.
  Span span() const { return is_empty() ? scope_end_ : cursor_.span(); }

  // An error at the next token, or "unexpected end of input, <message>" at
  // the scope end when the input is empty.
  Error error(std::string_view message) const;

  bool peek(const TokenKind& kind) const { return kind.matches(cursor_); }
  // The token after the next one (a group counts as one token).
  bool peek2(const TokenKind& kind) const;
  bool peek3(const TokenKind& kind) const;

  // Each parse consumes what it names or fails with "expected <kind>"
  // (through error(), so at the end of input it says so).
  Result<Ident> parse_ident();      // kIdent
  Result<Ident> parse_any_ident();  // kAnyIdent
  Result<Ident> parse_keyword(std::string_view word);
  // The punctuation tokens of `op` ("," "::" "->" "..="), as consumed.
  Result<TokenStream> parse_punct(std::string_view op);
  Result<Lifetime> parse_lifetime();
  Result<Literal> parse_literal();
  // One token tree: "unexpected end of input, expected token tree" when empty.
  Result<TokenTree> parse_token_tree();
  Result<Delimited> parse_group(Delimiter delimiter);  // not None
  Result<Delimited> parse_any_group();                 // None included

  // Succeeds when nothing is left; otherwise "unexpected token" at the first
  // token left over.
  Status expect_empty() const;

  // The tokens consumed since `start` (an earlier cursor of this stream).
  TokenStream tokens_since(Cursor start) const { return start.tokens_until(cursor_); }

  // Nesting guard. A group's content is one level deeper by itself; call
  // enter() before the other levels (a `<…>` list, the type behind `&`, `*`,
  // `->` or an unsafe binder) and leave() after it. Both fail past kMaxNesting levels.
  Status enter();
  void leave() { --depth_; }
  std::uint32_t depth() const { return depth_; }

 private:
  Result<Delimited> enter_group(const GroupStep& step);

  Cursor cursor_;
  Span scope_end_;
  std::uint32_t depth_;
};

struct Delimited {
  const Group& group;
  ParseStream content;  // scope end: the group's closing delimiter
};

// One-token lookahead that remembers what it tried and words the error:
// "expected A", "expected A or B", "expected one of: A, B, C" (and
// "unexpected end of input, …" at the end). With nothing tried, the error is
// "unexpected token" (or "unexpected end of input").
class Lookahead1 {
 public:
  explicit Lookahead1(const ParseStream& input) : input_(input) {}

  bool peek(const TokenKind& kind);
  Error error() const;

 private:
  const ParseStream& input_;
  std::vector<std::string> tried_;
};

// A stream over the content of `group`, for group trees held outside a
// buffer (an attribute's argument list, for instance). The buffer must live
// as long as the stream is used.
ParseStream parse_content(const TokenBuffer& buffer, const Group& group, std::uint32_t depth = 0);

}  // namespace quenix::syntax
