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
// The input is what the bridge writes and nothing else: an empty identifier
// table, every identifier as tag 7 and every literal as tag 3, each numbered
// in order among its kind from 0, span ids handed out in order from 1 (one
// per token, three per group: whole, open, close), texts in UTF-8. The core
// refuses any other input, so that nothing it echoes back can fail the
// bridge's checks.
//
// In the output, identifiers made by the core are written once in the table
// and referred to by their place: the side that builds compiler tokens
// validates and makes each distinct one once. An identifier of the input goes
// back as a copy of input identifier #index (its text is there for readers
// that lack it), a literal of the input as a copy of input literal #index;
// made literals are built by the compiler's own constructors from their
// values, which do the escaping. The Rust side only reads `span` of an output
// group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quenix/base.h"
#include "quenix/error.h"
#include "quenix/token.h"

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

// Reads an input buffer into `out`, whose texts refer to `data` (which must
// outlive the call). False, with the call's error set, for a buffer the
// bridge would not write: kTooDeep at the span of a group nested past
// kMaxNesting, otherwise what is wrong ("truncated buffer", "bad token tag 4",
// …) at the call site.
[[nodiscard]] bool decode_input(Call& call, const std::uint8_t* data, std::size_t size,
                                TokenBuffer* out);

// Trees already encoded (what Tokens::encoded() gave), as a plain view that
// records can hold.
struct Encoded {
  std::string_view bytes;
};

// Token trees in the wire encoding, written as they are made: the core's
// output is built as such pieces, and putting pieces together is appending
// bytes, whatever trees they hold. Inside a piece an identifier that the core
// made carries its text (a tag of its own); finish() gathers those texts
// into the buffer's table. The bytes live in the call's arena.
class Tokens {
 public:
  explicit Tokens(Arena& arena) : arena_(&arena) {}
  Tokens(const Tokens&) = delete;
  Tokens& operator=(const Tokens&) = delete;
  Tokens(Tokens&& other) noexcept
      : arena_(other.arena_), data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  Tokens& operator=(Tokens&& other) noexcept {
    arena_ = other.arena_;
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    return *this;
  }

  Arena& arena() const { return *arena_; }
  bool empty() const { return size_ == 0; }
  std::string_view bytes() const { return {data_, size_}; }
  Encoded encoded() const { return Encoded{bytes()}; }

  void append(const Tokens& other) { write(other.data_, other.size_); }
  void append(Encoded trees) { write(trees.bytes.data(), trees.bytes.size()); }
  // One token: a leaf, or a group's opening record (its content and End to
  // follow).
  void token(const Token& token);
  // The trees of `range`, groups with their content.
  void range(Range range);
  // The trees of a whole buffer.
  void buffer(TokenBuffer buffer) { range(Range{buffer.tokens, buffer.tokens + buffer.size - 1}); }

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
  void string_literal(std::string_view value, Span span);
  void integer_literal(std::uint32_t value, Span span);

  // Room for `n` more bytes at the end, to be written by the caller.
  char* grow(std::size_t n) {
    if (capacity_ - size_ < n) expand(n);
    char* p = data_ + size_;
    size_ += static_cast<std::uint32_t>(n);
    return p;
  }
  void write(const char* bytes, std::size_t n) {
    if (n != 0) std::memcpy(grow(n), bytes, n);
  }
  static void store_u32(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v);
    p[1] = static_cast<char>(v >> 8);
    p[2] = static_cast<char>(v >> 16);
    p[3] = static_cast<char>(v >> 24);
  }

 private:
  void expand(std::size_t more);

  Arena* arena_;
  char* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

// Bytes in memory from std::malloc: the C ABI hands them on as they are.
struct MallocBytes {
  std::uint8_t* data;
  std::size_t size;
};

// The buffer for `trees`: the header, the table of the identifiers the core
// made, the trees. Throws std::bad_alloc when memory runs out.
MallocBytes finish(const Tokens& trees);

}  // namespace quenix::wire
