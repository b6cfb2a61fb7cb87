// The token model of the tests and tools: a mirror of the compiler's
// proc_macro token types, built of the core's handles (quenix/token.h). The
// lexer makes it from source text, the printer turns it back into text, and
// the wire codec (codec.h) carries it through the C ABI as the bridge does.
//
// Token trees are small values that are cheap to copy: the text of an
// identifier or literal and the content of a group are shared, never copied.
// Text from static storage is only referred to; other text lives in blocks
// counted by their holders (not atomically: a stream belongs to one thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quenix/token.h"

namespace quenix {

// Immutable text: a view of static storage, or a counted heap block.
class Text {
 public:
  Text() = default;
  // Refers to `text`, which must live as long as the program (a literal).
  static Text from_static(std::string_view text) { return Text(text.data(), text.size()); }
  // A copy of `text` in a block of its own.
  explicit Text(std::string_view text);

  Text(const Text& other) noexcept
      : data_(other.data_), size_(other.size_), counted_(other.counted_) {
    if (counted_) ++block()->holders;
  }
  Text(Text&& other) noexcept : data_(other.data_), size_(other.size_), counted_(other.counted_) {
    other.counted_ = false;
  }
  Text& operator=(Text other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(counted_, other.counted_);
    return *this;
  }
  ~Text() {
    if (counted_) release();
  }

  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  struct Block {
    std::uint32_t holders;
  };
  Text(const char* data, std::size_t size) : data_(data), size_(static_cast<std::uint32_t>(size)) {}
  Block* block() const { return reinterpret_cast<Block*>(const_cast<char*>(data_) - kHeader); }
  void release() noexcept;

  // The text follows its block's header, aligned for it.
  static constexpr std::size_t kHeader = alignof(std::max_align_t);

  const char* data_ = "";
  std::uint32_t size_ = 0;
  bool counted_ = false;
};

// An identifier or keyword. A raw identifier (`r#type`) keeps its text
// without the prefix and a raw flag. One that came from the compiler
// remembers which input identifier it is, so that it goes back as a copy of
// exactly that token (its text need not be made again, nor be ASCII).
class Ident {
 public:
  static constexpr std::uint32_t kNotInput = UINT32_MAX;

  Ident() = default;  // empty: no identifier (for nodes still being parsed)
  Ident(Text text, Span span, bool raw = false, std::uint32_t input_index = kNotInput)
      : text_(std::move(text)), span_(span), input_index_(input_index), raw_(raw) {}
  // Text from a string literal of this code (static storage): not copied.
  template <std::size_t N>
  Ident(const char (&text)[N], Span span, bool raw = false)
      : Ident(Text::from_static(std::string_view(text, N - 1)), span, raw) {}

  std::string_view text() const { return text_; }  // without `r#`
  bool is_raw() const { return raw_; }
  std::string to_string() const;  // as written: `name` or `r#name`
  // The index among the identifiers of the macro input, or kNotInput.
  std::uint32_t input_index() const { return input_index_; }
  Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }

  // Compares the identifier as written: `r#type` equals "r#type", not "type".
  bool operator==(std::string_view written) const;
  bool operator!=(std::string_view written) const { return !(*this == written); }
  // Same text and rawness; spans play no part.
  friend bool operator==(const Ident& a, const Ident& b) {
    return a.raw_ == b.raw_ && a.text() == b.text();
  }
  friend bool operator!=(const Ident& a, const Ident& b) { return !(a == b); }

 private:
  Text text_;
  Span span_;
  std::uint32_t input_index_ = kNotInput;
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

// A literal. One the compiler gave us (or the lexer read) is kept as its
// source text (`"a\n"`, `r#"x"#`, `0x1fu8`, `'c'`) and, when it came from
// the compiler, its place among the input literals, so that it goes back as
// exactly that token. One made here is a string with a value or an
// unsuffixed integer, which the compiler's side builds from the value.
class Literal {
 public:
  enum class Kind : std::uint8_t { Source, String, Integer };
  static constexpr std::uint32_t kNotInput = UINT32_MAX;

  // A literal as written in the source; `input_index` is below kInputLimit
  // or kNotInput.
  Literal(Text source, Span span, std::uint32_t input_index = kNotInput)
      : text_(std::move(source)), span_(span), word_(input_index) {}
  // Text from a string literal of this code (static storage): not copied.
  template <std::size_t N>
  Literal(const char (&source)[N], Span span, std::uint32_t input_index = kNotInput)
      : Literal(Text::from_static(std::string_view(source, N - 1)), span, input_index) {}

  // A plain string literal whose value is `value`.
  static Literal string(Text value, Span span = Span::call_site());
  static Literal string(std::string_view value, Span span = Span::call_site()) {
    return string(Text(value), span);
  }
  // An integer literal without suffix: `0`, `17`.
  static Literal unsuffixed(std::uint32_t value, Span span = Span::call_site());

  Kind kind() const;
  // Source: the source text. String: the value. Integer: its decimal digits.
  std::string_view text() const { return text_; }
  Span span() const { return span_; }
  void set_span(Span span) { span_ = span; }
  // Source: the index among the literals of the macro input, or kNotInput.
  std::uint32_t input_index() const { return kind() == Kind::Source ? word_ : kNotInput; }

  // Input indexes are below this; the values from here on mark made literals.
  static constexpr std::uint32_t kInputLimit = UINT32_MAX - 2;

 private:
  static constexpr std::uint32_t kMadeInteger = UINT32_MAX - 2;
  static constexpr std::uint32_t kMadeString = UINT32_MAX - 1;

  Literal(Text text, Span span, std::uint32_t word, int)
      : text_(std::move(text)), span_(span), word_(word) {}

  Text text_;
  Span span_;
  // Source: the input index (or kNotInput); else kMadeString or kMadeInteger.
  std::uint32_t word_;
};

class TokenTree;

// A sequence of token trees. Copies and slices share one storage; a stream
// that shares its storage copies its trees before it changes, so no stream
// ever sees another one's changes.
class TokenStream {
 public:
  using const_iterator = const TokenTree*;

  TokenStream() = default;
  TokenStream(std::initializer_list<TokenTree> trees);
  TokenStream(const_iterator first, const_iterator last);
  TokenStream(const TokenStream& other) noexcept
      : storage_(other.storage_), begin_(other.begin_), end_(other.end_) {
    if (storage_) ++storage_->holders;
  }
  TokenStream(TokenStream&& other) noexcept
      : storage_(std::exchange(other.storage_, nullptr)),
        begin_(std::exchange(other.begin_, 0)),
        end_(std::exchange(other.end_, 0)) {}
  TokenStream& operator=(TokenStream other) noexcept {
    std::swap(storage_, other.storage_);
    std::swap(begin_, other.begin_);
    std::swap(end_, other.end_);
    return *this;
  }
  ~TokenStream() {
    if (storage_ && --storage_->holders == 0) release();
  }

  bool empty() const { return begin_ == end_; }
  std::size_t size() const { return end_ - begin_; }
  const_iterator begin() const;
  const_iterator end() const;
  const TokenTree& operator[](std::size_t i) const;
  const TokenTree& front() const;
  const TokenTree& back() const;

  // The trees [from, to) of this stream, sharing its storage.
  TokenStream slice(std::size_t from, std::size_t to) const;

  void push(TokenTree tree);
  void append(const TokenStream& other);
  void append(TokenStream&& other);
  void reserve(std::size_t n);

 private:
  // A header and room for `capacity` trees, in one allocation.
  struct alignas(8) Storage {
    std::uint32_t holders;
    std::uint32_t size;
    std::uint32_t capacity;
    TokenTree* trees();
  };
  // Whether `more` trees can be added in place: the storage is this
  // stream's alone, the stream reaches its end and it has the room.
  bool has_room(std::size_t more) const {
    return storage_ && storage_->holders == 1 && end_ == storage_->size &&
           storage_->capacity - storage_->size >= more;
  }
  // Makes room for `more` trees at the end: a storage of this stream's own
  // that holds exactly its trees (a shared one is left to its other holders).
  void make_room(std::size_t more);
  void release() noexcept;

  Storage* storage_ = nullptr;
  std::uint32_t begin_ = 0;
  std::uint32_t end_ = 0;
};

// A delimited token stream. `span` covers the whole group; `span_open` and
// `span_close` are its delimiters. A group made here has all three equal.
class Group {
 public:
  Group(Delimiter delimiter, TokenStream stream, Span span = Span::call_site())
      : Group(delimiter, std::move(stream), span, span, span) {}
  Group(Delimiter delimiter, TokenStream stream, Span span, Span open, Span close)
      : stream_(std::move(stream)),
        span_(span),
        open_(open),
        close_(close),
        delimiter_(delimiter) {}

  Delimiter delimiter() const { return delimiter_; }
  const TokenStream& stream() const { return stream_; }
  Span span() const { return span_; }
  Span span_open() const { return open_; }
  Span span_close() const { return close_; }
  // Like proc_macro: sets the span of the delimiters, not of the content.
  void set_span(Span span) { span_ = open_ = close_ = span; }

 private:
  TokenStream stream_;
  Span span_, open_, close_;
  Delimiter delimiter_;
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

inline TokenTree* TokenStream::Storage::trees() { return reinterpret_cast<TokenTree*>(this + 1); }
inline TokenStream::const_iterator TokenStream::begin() const {
  return storage_ ? storage_->trees() + begin_ : nullptr;
}
inline TokenStream::const_iterator TokenStream::end() const { return begin() + size(); }
inline const TokenTree& TokenStream::operator[](std::size_t i) const { return begin()[i]; }
inline const TokenTree& TokenStream::front() const { return *begin(); }
inline const TokenTree& TokenStream::back() const { return end()[-1]; }

inline void TokenStream::push(TokenTree tree) {
  if (!has_room(1)) make_room(1);
  new (storage_->trees() + storage_->size) TokenTree(std::move(tree));
  ++storage_->size;
  ++end_;
}

}  // namespace quenix

namespace quenix::test {

// How deeply the derive follows nested input: a group nested deeper is
// answered with kTooDeep at its span. The lexer stops there too.
inline constexpr std::uint32_t kMaxNesting = 256;
inline constexpr std::string_view kTooDeep =
    "too deeply nested: the Error derive reads at most 256 levels of nesting";

// The words of quenix/reserved_words.def: keywords of every edition, `_`,
// `true` and `false`.
bool is_reserved(std::string_view text);

// Whether the identifier `text` may be written raw: all but `_`, `self`,
// `super`, `crate` and `Self`.
bool can_be_raw(std::string_view text);

}  // namespace quenix::test
