// The token model: a mirror of the compiler's proc_macro token types.
//
// Token trees are values. A group shares its (immutable) content stream, so
// copying a tree or a stream never copies more than one level of tokens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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

// An identifier or keyword. A raw identifier (`r#type`) keeps its text
// without the prefix and a raw flag.
class Ident {
 public:
  Ident() = default;  // empty: no identifier (for nodes still being parsed)
  Ident(std::string text, Span span, bool raw = false)
      : text_(std::move(text)), span_(span), raw_(raw) {}

  // `name` or `r#name`: a leading `r#` makes the identifier raw.
  static Ident parse_text(std::string_view text, Span span);

  const std::string& text() const { return text_; }  // without `r#`
  bool is_raw() const { return raw_; }
  std::string to_string() const { return raw_ ? "r#" + text_ : text_; }
  Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }

  // Compares the identifier as written: `r#type` equals "r#type", not "type".
  bool operator==(std::string_view written) const;
  bool operator!=(std::string_view written) const { return !(*this == written); }
  // Same text and rawness; spans play no part.
  friend bool operator==(const Ident& a, const Ident& b) {
    return a.raw_ == b.raw_ && a.text_ == b.text_;
  }
  friend bool operator!=(const Ident& a, const Ident& b) { return !(a == b); }

 private:
  std::string text_;
  Span span_;
  bool raw_ = false;
};

// One punctuation character. Multi-character operators are several puncts,
// each but the last `Joint`.
class Punct {
 public:
  Punct() = default;
  Punct(char ch, Spacing spacing, Span span = Span::call_site())
      : ch_(ch), spacing_(spacing), span_(span) {}

  char as_char() const { return ch_; }
  Spacing spacing() const { return spacing_; }
  bool is_joint() const { return spacing_ == Spacing::Joint; }
  Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }

 private:
  char ch_ = '\0';
  Spacing spacing_ = Spacing::Alone;
  Span span_;
};

// A literal, kept as its source text (`"a\n"`, `r#"x"#`, `0x1fu8`, `'c'`).
// A literal that came from the compiler remembers which input literal it is,
// so that it goes back as exactly that token.
class Literal {
 public:
  static constexpr std::uint32_t kMade = UINT32_MAX;

  Literal(std::string repr, Span span, std::uint32_t input_index = kMade)
      : repr_(std::move(repr)), span_(span), input_index_(input_index) {}

  // A plain string literal whose value is `value`, escaped as Rust's
  // `Literal::string` escapes it.
  static Literal string(std::string_view value, Span span = Span::call_site());
  // An integer literal without suffix: `0`, `17`.
  static Literal unsuffixed(std::uint64_t value, Span span = Span::call_site());

  const std::string& repr() const { return repr_; }
  Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }
  // Index among the literals of the macro input, or kMade.
  std::uint32_t input_index() const { return input_index_; }

 private:
  std::string repr_;
  Span span_;
  std::uint32_t input_index_;
};

class TokenStream;
class TokenTree;

// A delimited token stream. `span` covers the whole group; `span_open` and
// `span_close` are its delimiters. A group made here has all three equal.
class Group {
 public:
  Group(Delimiter delimiter, TokenStream stream, Span span = Span::call_site());
  Group(Delimiter delimiter, TokenStream stream, Span span, Span open, Span close);

  Delimiter delimiter() const { return delimiter_; }
  const TokenStream& stream() const { return *stream_; }
  Span span() const { return span_; }
  Span span_open() const { return open_; }
  Span span_close() const { return close_; }
  // Like proc_macro: sets the span of the delimiters, not of the content.
  void set_span(Span span) { span_ = open_ = close_ = span; }

 private:
  Delimiter delimiter_;
  std::shared_ptr<const TokenStream> stream_;
  Span span_, open_, close_;
};

class TokenTree {
 public:
  TokenTree(Group g) : v_(std::move(g)) {}
  TokenTree(Ident i) : v_(std::move(i)) {}
  TokenTree(Punct p) : v_(p) {}
  TokenTree(Literal l) : v_(std::move(l)) {}

  const Group* group() const { return std::get_if<Group>(&v_); }
  const Ident* ident() const { return std::get_if<Ident>(&v_); }
  const Punct* punct() const { return std::get_if<Punct>(&v_); }
  const Literal* literal() const { return std::get_if<Literal>(&v_); }

  bool is_punct(char ch) const {
    const Punct* p = punct();
    return p && p->as_char() == ch;
  }
  bool is_ident(std::string_view written) const {
    const Ident* i = ident();
    return i && *i == written;
  }

  // For a group, the span of the whole group.
  Span span() const;
  void set_span(Span span);

  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) const {
    return std::visit(std::forward<Visitor>(visitor), v_);
  }

 private:
  std::variant<Group, Ident, Punct, Literal> v_;
};

class TokenStream {
 public:
  using const_iterator = std::vector<TokenTree>::const_iterator;

  TokenStream() = default;
  TokenStream(std::initializer_list<TokenTree> trees) : trees_(trees) {}
  TokenStream(const_iterator first, const_iterator last) : trees_(first, last) {}

  bool empty() const { return trees_.empty(); }
  std::size_t size() const { return trees_.size(); }
  const_iterator begin() const { return trees_.begin(); }
  const_iterator end() const { return trees_.end(); }
  const TokenTree& operator[](std::size_t i) const { return trees_[i]; }
  const TokenTree& front() const { return trees_.front(); }
  const TokenTree& back() const { return trees_.back(); }

  void push(TokenTree tree) { trees_.push_back(std::move(tree)); }
  void append(const TokenStream& other) {
    trees_.insert(trees_.end(), other.trees_.begin(), other.trees_.end());
  }
  void append(TokenStream&& other);
  void reserve(std::size_t n) { trees_.reserve(n); }

 private:
  std::vector<TokenTree> trees_;
};

// The words of reserved_words.def (52 of them): keywords of every edition,
// `_`, `true` and `false`. Such a word is never a plain identifier.
bool is_reserved_word(std::string_view text);

// Whether `text` is an identifier that proc_macro accepts: plain, or raw when
// `raw` is set (raw forbids `_`, `self`, `super`, `crate`, `Self`).
bool is_valid_ident(std::string_view text, bool raw);

}  // namespace quenix
