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

// Reads an input buffer into `out`, whose texts refer to `data` (which must
// outlive the call). False, with the call's error set, for a buffer the
// bridge would not write: kTooDeep from the opening to the closing delimiter
// of a group nested past kMaxNesting, otherwise what is wrong ("truncated
// buffer", "bad token tag 4", …) at the call site.
[[nodiscard]] bool decode_input(Call& call, const std::uint8_t* data, std::size_t size,
                                TokenBuffer* out);

// Trees already encoded (what Tokens::encoded() gave), as a plain view that
// records can hold.
struct Encoded {
  TextView bytes;
};

// What the output of one derive call shares: the arena its pieces live in,
// the table of the identifiers the core made, each (text, rawness) once, in
// the order first written, and the paths its templates name.
class Output {
 public:
  // Room for the identifiers of a small item's impls before the table grows.
  explicit Output(Arena& arena) : arena_(arena), places_(arena, 64), entries_(arena) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  Arena& arena() const { return arena_; }
  // Whether the templates' `std::error` paths are written `::core::error`
  // (quote.h): the derive's kQuenixCoreError option.
  bool core_error() const { return core_error_; }
  void set_core_error(bool on) { core_error_ = on; }
  // The place of the identifier in the table; `hash` is ident_hash(text, raw).
  QUENIX_INLINE std::uint32_t ident_index(TextView text, bool raw, std::uint64_t hash) {
    bool fresh = false;
    std::uint32_t place = places_.insert(text, hash, entries_.size(), &fresh);
    if (fresh) entries_.push(Entry{text.data(), static_cast<std::uint32_t>(text.size()), raw});
    return place;
  }
  // The table as the buffer's header writes it.
  std::size_t table_size() const;
  char* write_table(char* p) const;

 private:
  struct Entry {
    const char* text;
    std::uint32_t size;
    bool raw;
  };

  Arena& arena_;
  TextMap places_;  // the text, by ident_hash -> its place in entries_
  Array<Entry> entries_;
  bool core_error_ = false;
};

// The hash an identifier is looked up with: of its text and rawness (a
// TextMap key that tells `r#a` from `a`).
std::uint64_t ident_hash(TextView text, bool raw);

// Token trees in the wire encoding, written as they are made: the core's
// output is built as such pieces, and putting pieces together is appending
// bytes, whatever trees they hold. An identifier the core made is written as
// its place in the output's table, so pieces are put together only with
// pieces of the same Output (there is one per call). The bytes live in the
// call's arena.
class Tokens {
 public:
  explicit Tokens(Output& output) : output_(&output) {}
  Tokens(const Tokens&) = delete;
  Tokens& operator=(const Tokens&) = delete;
  Tokens(Tokens&& other) noexcept
      : output_(other.output_), data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  Tokens& operator=(Tokens&& other) noexcept {
    output_ = other.output_;
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    return *this;
  }

  Output& output() const { return *output_; }
  bool empty() const { return size_ == 0; }
  TextView bytes() const { return {data_, size_}; }
  Encoded encoded() const { return Encoded{bytes()}; }

  // Room for `bytes` in all, so that writing up to that makes no copy.
  void reserve(std::size_t bytes) {
    if (bytes > capacity_) expand(bytes - size_);
  }
  void append(const Tokens& other) { write(other.data_, other.size_); }
  void append(Encoded trees) { write(trees.bytes.data(), trees.bytes.size()); }
  // One token: a leaf, or a group's opening record (its content and End to
  // follow).
  void token(const Token& token);
  // The trees of `range`, groups with their content.
  void range(Range range);

  // An identifier the core made; `hash` is ident_hash(text, raw).
  QUENIX_INLINE void ident(TextView text, bool raw, Span span, std::uint64_t hash) {
    char* p = grow(kIdentRecordSize);
    p[0] = static_cast<char>(kIdentTag);
    store_u32(p + 1, span.id());
    store_u32(p + 5, output_->ident_index(text, raw, hash));
  }
  void ident(TextView text, bool raw, Span span) { ident(text, raw, span, ident_hash(text, raw)); }
  QUENIX_INLINE void punct(char ch, Spacing spacing, Span span) {
    char* p = grow(kPunctRecordSize);
    p[0] = static_cast<char>(kPunctTag);
    store_u32(p + 1, span.id());
    p[5] = ch;
    p[6] = spacing == Spacing::Joint ? 1 : 0;
  }
  // A group: open(), its content, close(). All its spans are `span`.
  QUENIX_INLINE void open(Delimiter delimiter, Span span) { group(delimiter, span, span, span); }
  QUENIX_INLINE void group(Delimiter delimiter, Span span, Span open, Span close) {
    char* p = grow(kGroupRecordSize);
    p[0] = static_cast<char>(kGroupTag);
    p[1] = static_cast<char>(delimiter);
    store_u32(p + 2, span.id());
    store_u32(p + 6, open.id());
    store_u32(p + 10, close.id());
  }
  QUENIX_INLINE void close() { *grow(kEndRecordSize) = static_cast<char>(kEndTag); }
  void string_literal(TextView value, Span span);
  void integer_literal(std::uint32_t value, Span span);

  // Room for `n` more bytes at the end, to be written by the caller.
  QUENIX_INLINE char* grow(std::size_t n) {
    if (capacity_ - size_ < n) expand(n);
    char* p = data_ + size_;
    size_ += static_cast<std::uint32_t>(n);
    return p;
  }
  QUENIX_INLINE void write(const char* bytes, std::size_t n) {
    if (n != 0) std::memcpy(grow(n), bytes, n);
  }
  QUENIX_INLINE static void store_u32(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v);
    p[1] = static_cast<char>(v >> 8);
    p[2] = static_cast<char>(v >> 16);
    p[3] = static_cast<char>(v >> 24);
  }

 private:
  void expand(std::size_t more);

  Output* output_;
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
