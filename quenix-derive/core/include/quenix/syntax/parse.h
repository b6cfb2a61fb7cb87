// Parse streams, the kinds of token that parsers peek for, and one-token
// lookahead: the mechanics that every parser of the syntax layer is written
// with.
//
// A ParseStream wraps a cursor and the span of its scope's closing delimiter,
// so that "unexpected end of input, …" lands on the closing parenthesis.
// fork() gives a disposable copy; advance_to() commits one. Every parse_*
// consumes what it names or fails (returns false with the call's error set).
#pragma once

#include <cstdint>

#include "quenix/base.h"
#include "quenix/error.h"
#include "quenix/syntax/cursor.h"
#include "quenix/token.h"

namespace quenix::syntax {

struct Tree;

// The cursor after the punctuation `op` (`::`, `..=`), each of its
// characters but the last joined to the next, in `*rest`; false when it is
// not there. The spacing after the last is not looked at: `<` matches the
// first punct of `<<`.
bool match_punct(Cursor cursor, TextView op, Cursor* rest = nullptr);

// A kind of token that a parser peeks for, with its name in messages.
class Peek {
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

  constexpr Peek() : Peek(Test::Ident) {}
  constexpr explicit Peek(Test test, TextView text = {}) : test_(test), text_(text) {}
  static constexpr Peek keyword(TextView word) { return Peek(Test::Keyword, word); }
  static constexpr Peek punct(TextView op) { return Peek(Test::Punct, op); }

  Test test() const { return test_; }
  TextView text() const { return text_; }
  bool matches(Cursor cursor) const;
  // "identifier", "`where`", "`::`", "lifetime", "literal", "string literal",
  // "integer literal", "parentheses", "curly braces", "square brackets"; in
  // `arena` when it quotes a text.
  TextView display(Arena& arena) const;

 private:
  Test test_;
  TextView text_;
};

inline constexpr Peek kIdent{Peek::Test::Ident};
inline constexpr Peek kAnyIdent{Peek::Test::AnyIdent};
inline constexpr Peek kLifetime{Peek::Test::Lifetime};
inline constexpr Peek kLiteral{Peek::Test::Literal};
inline constexpr Peek kLitStr{Peek::Test::LitStr};
inline constexpr Peek kLitInt{Peek::Test::LitInt};
inline constexpr Peek kParen{Peek::Test::Paren};
inline constexpr Peek kBrace{Peek::Test::Brace};
inline constexpr Peek kBracket{Peek::Test::Bracket};

// `'a`, `'static`, `'_`: the indexes of its two tokens in the tree's buffer.
struct Lifetime {
  std::uint32_t apostrophe = kNone;
  std::uint32_t ident = kNone;
};

struct Delimited;

class ParseStream {
 public:
  // An empty stream of no tree, to be assigned (a Delimited's content).
  ParseStream() = default;
  // `scope_end`: the span for errors at the end of this input (the closing
  // delimiter of the group whose content this is).
  ParseStream(Tree& tree, Cursor cursor, Span scope_end, std::uint32_t depth = 0)
      : tree_(&tree), cursor_(cursor), scope_end_(scope_end), depth_(depth) {}

  Tree& tree() const { return *tree_; }
  Call& call() const;
  Cursor cursor() const { return cursor_; }
  void advance_to(Cursor cursor) { cursor_ = cursor; }
  ParseStream fork() const { return *this; }
  bool is_empty() const { return cursor_.eof(); }
  Span scope_end() const { return scope_end_; }
  // The next token's span; the scope end's when the input is empty.
  Span span() const { return is_empty() ? scope_end_ : cursor_.span(); }
  // The index of the next token in the tree's buffer.
  std::uint32_t position() const;

  // Fails with `message` at the next token, or with "unexpected end of
  // input, <message>" at the scope end when the input is empty.
  [[nodiscard]] bool error(TextView message) const;

  bool peek(const Peek& kind) const { return kind.matches(cursor_); }
  // The token after the next one (a group counts as one token).
  bool peek2(const Peek& kind) const;
  bool peek3(const Peek& kind) const;

  // Each consumes what it names or fails with "expected <kind>" (through
  // error(), so at the end of input it says so). `out`, when given, gets the
  // token consumed.
  [[nodiscard]] bool parse_ident(const Token** out = nullptr);      // kIdent
  [[nodiscard]] bool parse_any_ident(const Token** out = nullptr);  // kAnyIdent
  [[nodiscard]] bool parse_keyword(TextView word, const Token** out = nullptr);
  // The punctuation tokens of `op` ("," "::" "->" "..="); `last` gets the
  // last of them.
  [[nodiscard]] bool parse_punct(TextView op, const Token** last = nullptr);
  // Lifetime → LIFETIME_OR_LABEL | 'static | '_
  [[nodiscard]] bool parse_lifetime(Lifetime* out = nullptr);
  [[nodiscard]] bool parse_literal(const Token** out = nullptr);
  // TokenTree → Token except delimiters | DelimTokenTree
  // "unexpected end of input, expected token tree" when empty.
  [[nodiscard]] bool parse_token_tree();
  [[nodiscard]] bool parse_group(Delimiter delimiter, Delimited* out);  // not None
  [[nodiscard]] bool parse_any_group(Delimited* out);                   // None included

  // Consumes the next token, which the caller has peeked: a punct (the `<`
  // of `<<`, the `&` of `&&`) or an identifier, looking through invisible
  // groups as peek() does.
  const Token* take_punct();
  const Token* take_ident();

  // Succeeds when nothing is left; otherwise "unexpected token" at the first
  // token left over.
  [[nodiscard]] bool expect_empty() const;

  // The tokens consumed since `start` (an earlier cursor of this stream).
  Range since(Cursor start) const { return start.until(cursor_); }

  // Nesting guard. A group's content is one level deeper by itself; call
  // enter() before the other levels (a `<…>` list, the type behind `&`, `*`,
  // `->` or an unsafe binder) and leave() after it. Both fail past
  // kMaxNesting levels.
  [[nodiscard]] bool enter();
  void leave() { --depth_; }
  std::uint32_t depth() const { return depth_; }

 private:
  [[nodiscard]] bool enter_group(const GroupStep& step, Delimited* out);

  Tree* tree_ = nullptr;
  Cursor cursor_;
  Span scope_end_;
  std::uint32_t depth_ = 0;
};

struct Delimited {
  const Token* group = nullptr;
  ParseStream content;  // scope end: the group's closing delimiter
};

// One-token lookahead that remembers what it tried and words the error:
// "expected A", "expected A or B", "expected one of: A, B, C" (and
// "unexpected end of input, …" at the end). With nothing tried, the error is
// "unexpected token" (or "unexpected end of input").
class Lookahead1 {
 public:
  explicit Lookahead1(const ParseStream& input) : input_(input) {}

  bool peek(const Peek& kind);
  [[nodiscard]] bool error() const;

 private:
  static constexpr int kMaxTried = 8;
  const ParseStream& input_;
  Peek tried_[kMaxTried];
  int count_ = 0;
};

}  // namespace quenix::syntax
