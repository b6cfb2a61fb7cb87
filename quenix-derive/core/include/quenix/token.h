// The token model: one flat array of small records per token buffer.
//
// A buffer mirrors the compiler's token trees flattened: a group's record is
// followed by the records of its content and then an End record, and each of
// the two knows its distance to the other, so skipping a group is one step.
// The buffer itself ends with an End record that belongs to no group. Texts are
// views: of the wire buffer the compiler's tokens arrived in, of static
// storage, or of the call's arena.
//
// The same record also serves as a token value (a field's member, a made
// identifier) outside of any buffer; only buffers use the links.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quenix/base.h"

namespace quenix {

// A location in the user's source: an opaque 4-byte handle into the span
// table that the Rust side keeps for one macro call. Id 0 is the call site.
class Span {
 public:
  constexpr Span() = default;
  constexpr explicit Span(std::uint32_t id) : id_(id) {}
  static constexpr Span call_site() { return Span(); }

  constexpr std::uint32_t id() const { return id_; }
  constexpr bool is_call_site() const { return id_ == 0; }
  friend constexpr bool operator==(Span a, Span b) { return a.id_ == b.id_; }
  friend constexpr bool operator!=(Span a, Span b) { return a.id_ != b.id_; }

 private:
  std::uint32_t id_ = 0;
};

enum class Delimiter : std::uint8_t { Parenthesis, Brace, Bracket, None };
enum class Spacing : std::uint8_t { Alone, Joint };

enum class TokenKind : std::uint8_t { Group, Ident, Punct, Literal, End };

// How a literal goes back to the compiler: as the input literal it is (its
// source text is kept for reading), or built from a value by the compiler's
// own constructors, which do the escaping.
enum class LiteralKind : std::uint8_t { Source, String, Integer };

struct Token {
  static constexpr std::uint32_t kNotInput = UINT32_MAX;
  static constexpr std::uint8_t kRaw = 1;    // Ident: written `r#name`
  static constexpr std::uint8_t kJoint = 2;  // Punct: joined to the next token
  // Ident: not raw, and one of the reserved words (is_reserved_word), read
  // once when the token is made.
  static constexpr std::uint8_t kReserved = 4;

  // Ident: the text without `r#`. Literal: the source text, a made string's
  // value; nothing for a made integer.
  const char* text = nullptr;
  std::uint32_t size = 0;
  // Group: the whole group. End: the group's closing delimiter (the call site
  // for the End of a buffer).
  Span span;
  // Group: the distance to its End. End: the distance back to its Group, or
  // 0 for the End of a buffer.
  std::uint32_t link = 0;

 private:
  // One payload whose meaning depends on the kind: read and written only
  // through the accessors below, which say which.
  std::uint32_t aux_ = kNotInput;

 public:
  TokenKind kind = TokenKind::End;
  std::uint8_t flags = 0;
  char ch = '\0';  // Punct: the character
  // Group, End: the delimiter. Literal: its LiteralKind.
  std::uint8_t sub = 0;

  QUENIX_INLINE TextView text_view() const { return {text, size}; }
  QUENIX_INLINE bool is_raw() const { return (flags & kRaw) != 0; }
  // An identifier that is a reserved word (never a raw one).
  QUENIX_INLINE bool is_reserved() const { return (flags & kReserved) != 0; }
  QUENIX_INLINE bool is_joint() const { return (flags & kJoint) != 0; }
  QUENIX_INLINE Spacing spacing() const { return is_joint() ? Spacing::Joint : Spacing::Alone; }
  QUENIX_INLINE Delimiter delimiter() const { return static_cast<Delimiter>(sub); }
  QUENIX_INLINE LiteralKind literal_kind() const { return static_cast<LiteralKind>(sub); }

  // Ident, Source literal: its place among the input's identifiers or
  // literals (the wire's index), or kNotInput for one the core made.
  QUENIX_INLINE std::uint32_t input_index() const {
    QUENIX_CHECK(kind == TokenKind::Ident ||
                     (kind == TokenKind::Literal && literal_kind() == LiteralKind::Source),
                 "an input index read off a token that has none");
    return aux_;
  }
  QUENIX_INLINE void set_input_index(std::uint32_t index) {
    QUENIX_CHECK(kind == TokenKind::Ident ||
                     (kind == TokenKind::Literal && literal_kind() == LiteralKind::Source),
                 "an input index given to a token that has none");
    aux_ = index;
  }
  // Integer literal: its value.
  QUENIX_INLINE std::uint32_t integer_value() const {
    QUENIX_CHECK(kind == TokenKind::Literal && literal_kind() == LiteralKind::Integer,
                 "an integer value read off a token that is no made integer");
    return aux_;
  }
  QUENIX_INLINE void set_integer_value(std::uint32_t value) {
    QUENIX_CHECK(kind == TokenKind::Literal && literal_kind() == LiteralKind::Integer,
                 "an integer value given to a token that is no made integer");
    aux_ = value;
  }
  // Group: the span of its opening delimiter.
  QUENIX_INLINE Span open_span() const {
    QUENIX_CHECK(kind == TokenKind::Group, "an opening span read off a token that is no group");
    return Span(aux_);
  }
  QUENIX_INLINE void set_open_span(Span open) {
    QUENIX_CHECK(kind == TokenKind::Group, "an opening span given to a token that is no group");
    aux_ = open.id();
  }

  QUENIX_INLINE bool is_punct(char c) const { return kind == TokenKind::Punct && ch == c; }
  // Group: its End. End: its Group (null for the End of a buffer).
  QUENIX_INLINE const Token* group_end() const { return this + link; }
  QUENIX_INLINE const Token* group_start() const { return link == 0 ? nullptr : this - link; }
  // An identifier as written: `r#type` equals "r#type", not "type".
  bool is_ident(TextView written) const;
};
// The input costs a buffer of these: a token stays at 32 bytes.
static_assert(sizeof(Token) == 32, "a token is 32 bytes");

// Made tokens, at `span`. An identifier's text must live as long as the
// token.
Token make_ident(TextView text, Span span, bool raw = false);
Token make_punct(char ch, Spacing spacing, Span span);
// A string literal whose value is `value` (which must live as long as the token).
Token make_string(TextView value, Span span);
// An unsuffixed integer literal: `0`, `17`.
Token make_integer(std::uint32_t value, Span span);

// Same identifier text and rawness; spans play no part.
bool same_ident(const Token& a, const Token& b);
// The identifier as written: `name` or `r#name`, in `arena` when raw.
TextView written_ident(const Token& ident, Arena& arena);

// The tokens of one buffer: `tokens[size - 1]` is its End.
struct TokenBuffer {
  const Token* tokens = nullptr;
  std::uint32_t size = 0;
};

// The trees from `first` up to `end`, two places in one buffer. A range that
// begins outside an invisible group and ends inside it (or the other way
// round) holds the tokens inside as if the group were not there: what a
// parse of a macro fragment token by token leaves.
struct Range {
  const Token* first = nullptr;
  const Token* end = nullptr;
  bool empty() const { return first == end; }
};

// Whether the Group or End record `delimiter` of `range` opens or closes one
// of its trees: a group that lies whole within the range. Otherwise the
// range begins or ends inside that group, and its tokens in the range count
// as if the group were not there. Every walk over a range asks this.
bool delimits_tree(Range range, const Token* delimiter);

// The first and the last tree of `range` (a group stands for itself), or null
// when there is none.
const Token* first_tree(Range range);
const Token* last_tree(Range range);

// Where an error at the tree `tree` starts and ends: a group's opening and
// closing delimiters, else the token's own span. Every host of the macro
// gives those as they are, where some give a group's own span as its
// closing delimiter alone; for rustc the range is the same.
Span start_span(const Token& tree);
Span end_span(const Token& tree);

// Where an error over `range` starts: at its first tree (call site when
// empty); and where it ends: at its last one (its start when empty).
Span first_span(Range range);
Span last_span(Range range);

// The token text of `range`: a canonical form of its trees that depends only
// on the tokens, never on spans: identifiers as written, punctuation with its
// spacing where that shows in print (before a punct it could join, and a
// lifetime's `'`; never after the last tree, which the token after the range
// decides), literals by their source text, delimiters; invisible groups
// leave only their content. Two ranges print the same exactly when their
// texts are equal (a made string is never equal to an input literal: types
// and bounds, which are compared, hold none). In `arena`.
TextView token_text(Range range, Arena& arena);
// The token text of the identifier `Self` alone (`i`, the text and a NUL, as
// token_text writes an identifier). Bound inference files the bounds it puts
// on `Self` under it: the key a type written `Self` has, and no other type.
inline constexpr TextView kSelfTokenText{"iSelf\0", 6};

// Appends the End of the group at `tokens[group]`, with the closing
// delimiter's span, and links the two.
void close_group(Array<Token>& tokens, std::uint32_t group, Span close);

// Builds a buffer in an arena: leaves, groups opened and closed, copies of
// whole trees.
class TokenWriter {
 public:
  explicit TokenWriter(Arena& arena) : tokens_(arena), open_(arena) {}

  void push(const Token& leaf) { tokens_.push(leaf); }
  void open(Delimiter delimiter, Span span, Span open, Span close);
  void close();
  // A copy of the tree at `tree` (a group with all its content).
  void copy_tree(const Token* tree);
  // Ends the buffer (every group closed) and gives it.
  TokenBuffer finish();

 private:
  struct OpenGroup {
    std::uint32_t index;
    Span close;
  };
  Array<Token> tokens_;
  Array<OpenGroup> open_;
};

// The words of reserved_words.def: keywords of every edition,
// `_`, `true` and `false`. Such a word is never a plain identifier.
bool is_reserved_word(TextView text);

// Whether `text` is an identifier that proc_macro accepts: plain, or raw when
// `raw` is set (raw forbids `_`, `self`, `super`, `crate`, `Self`).
bool is_valid_ident(TextView text, bool raw);

}  // namespace quenix
