// The bytes that carry token streams between the Rust bridge and the core.
// Both directions use one encoding; integers are little-endian u32.
//
//   buffer := "QNX" version:u8 idents:u32 ident{idents} tree* end
//   ident  := raw:u8 len:u32 byte{len}
//   tree   := 0 delimiter:u8 span open close tree* end       a group and its content
//           | 1 span ident:u32                                an identifier of the table
//           | 7 span index:u32 raw:u8 len:u32 byte{len}       input identifier #index
//           | 2 span char:u8 spacing:u8                       a punct
//           | 3 span index:u32 len:u32 byte{len}              a literal as written (input #index)
//           | 4 span len:u32 byte{len}                        a string literal made here: its value
//           | 5 span value:u32                                an unsuffixed integer made here
//   end    := 6
//   span   := u32
//   delimiter: 0 parenthesis, 1 brace, 2 bracket, 3 none (invisible)
//   spacing:   0 alone, 1 joint
//
// Identifiers made by the core are written once in the table and referred to
// by their place: the side that builds compiler tokens validates and makes
// each distinct one once. An identifier of the input goes back as a copy of
// input identifier #index (its text is there for readers that lack it). A
// span is an index into the span table that the Rust side
// keeps for one call: 0 is the call site; each input token has one, each
// input group three (whole, open, close). The Rust side only reads `span` of
// an output group. A literal's index is its place among the input literals
// (u32 max when it has none): an output literal with an input index goes
// back as that very token; made literals are built by the compiler's own
// constructors from their values, which do the escaping.
//
// Decoding is defensive: every length, tag and table index is checked,
// nesting is bounded, and nothing is read past the end. A bad buffer is an
// error, never UB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "quenix/error.h"
#include "quenix/token_tree.h"

namespace quenix::wire {

inline constexpr std::uint8_t kVersion = 2;

// The tags of the encoding's records.
enum Tag : std::uint8_t {
  kGroupTag = 0,
  kIdentTag = 1,
  kPunctTag = 2,
  kSourceLiteralTag = 3,
  kStringLiteralTag = 4,
  kIntegerLiteralTag = 5,
  kEndTag = 6,
  kInputIdentTag = 7,
  // Only inside Tokens: an identifier the core made, with its text.
  kMadeIdentTag = 8,
};

// The bytes of each record, or of its head before the text it carries.
inline constexpr std::size_t kGroupRecordSize = 14;    // tag delimiter span open close
inline constexpr std::size_t kIdentRecordSize = 9;     // tag span ident
inline constexpr std::size_t kPunctRecordSize = 7;     // tag span char spacing
inline constexpr std::size_t kSourceLiteralHead = 13;  // tag span index len
inline constexpr std::size_t kStringLiteralHead = 9;   // tag span len
inline constexpr std::size_t kIntegerRecordSize = 9;   // tag span value
inline constexpr std::size_t kEndRecordSize = 1;       // tag
inline constexpr std::size_t kInputIdentHead = 14;     // tag span index raw len
inline constexpr std::size_t kMadeIdentHead = 10;      // tag span raw len

// Token trees in the wire encoding, written as they are made: the core's
// output is built as such pieces, and putting pieces together is appending
// bytes, whatever trees they hold. Inside a piece an identifier that the core
// made carries its text (a tag of its own); finish() gathers those texts
// into the buffer's table. Small pieces keep their bytes inline.
class Tokens {
 public:
  Tokens() = default;
  Tokens(const Tokens& other) { append(other); }
  Tokens(Tokens&& other) noexcept { steal(other); }
  Tokens& operator=(Tokens other) noexcept {
    release();
    steal(other);
    return *this;
  }
  ~Tokens() { release(); }

  bool empty() const { return size_ == 0; }
  std::string_view bytes() const { return {data_, size_}; }
  void reserve(std::size_t bytes) {
    if (capacity_ < bytes) expand(bytes - size_);
  }

  void append(const Tokens& other) { write(other.data_, other.size_); }
  void append(Tokens&& other);
  // The trees of `stream` (or `tree`), encoded.
  void append(const TokenStream& stream);
  void append(const TokenTree& tree);

  void ident(std::string_view text, bool raw, Span span);
  void punct(char ch, Spacing spacing, Span span) {
    char* p = grow(kPunctRecordSize);
    p[0] = static_cast<char>(kPunctTag);
    store_u32(p + 1, span.id());
    p[5] = ch;
    p[6] = spacing == Spacing::Joint ? 1 : 0;
  }
  // A group: open(), its content, close(). All its spans are `span`.
  void open(Delimiter delimiter, Span span) { group(delimiter, span, span, span); }
  void group(Delimiter delimiter, Span span, Span open, Span close) {
    char* p = grow(kGroupRecordSize);
    p[0] = static_cast<char>(kGroupTag);
    p[1] = static_cast<char>(delimiter);
    store_u32(p + 2, span.id());
    store_u32(p + 6, open.id());
    store_u32(p + 10, close.id());
  }
  void close() { *grow(kEndRecordSize) = static_cast<char>(kEndTag); }

  // Room for `n` more bytes at the end, to be written by the caller.
  char* grow(std::size_t n) {
    if (capacity_ - size_ < n) expand(n);
    char* p = data_ + size_;
    size_ += static_cast<std::uint32_t>(n);
    return p;
  }
  void write(const char* bytes, std::size_t n);
  static void store_u32(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v);
    p[1] = static_cast<char>(v >> 8);
    p[2] = static_cast<char>(v >> 16);
    p[3] = static_cast<char>(v >> 24);
  }

 private:
  static constexpr std::uint32_t kInline = 48;
  void expand(std::size_t more);
  void release() {
    if (data_ != inline_) std::free(data_);
    data_ = inline_;
    size_ = 0;
    capacity_ = kInline;
  }
  void steal(Tokens& other) noexcept;

  char* data_ = inline_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInline;
  char inline_[kInline];
};

// Bytes in memory from std::malloc: the C ABI hands them on as they are.
struct MallocBytes {
  std::uint8_t* data;
  std::size_t size;
};

// The buffer for `trees`: the header, the table of the identifiers the core
// made, the trees. Throws std::bad_alloc when memory runs out.
MallocBytes finish(const Tokens& trees);
// The buffer for a token stream, in a vector (for tests and tools).
std::vector<std::uint8_t> encode(const TokenStream& tokens);

// The message says what is wrong ("truncated buffer", "bad token tag 7", …);
// groups nested deeper than kMaxNesting give the nesting limit's own error,
// at the span of the group that is too deep.
Result<TokenStream> decode(const std::uint8_t* data, std::size_t size);

}  // namespace quenix::wire
