/*
 * Implements the shared storage behind the token model, along with the reserved-word lookup. Text
 * and TokenStream keep a holder count at the front of a single allocation, which the last holder
 * frees. A stream is a window from begin_ to end_ on its storage. It grows in place only as sole
 * holder with a window that reaches the last tree; otherwise make_room first gives it a storage of
 * its own. Growth keeps one order: make room, construct the new trees past the old size, then
 * raise size and end_.
 */
#include "testing/tokens.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

namespace quenix {
namespace {

// The count must match the .def file: an extra word does not compile, and a missing one leaves an
// empty entry at the end, which the order check rejects.
constexpr std::array<std::string_view, 52> kReservedWords = {
#define QUENIX_RESERVED_WORD(text) text,
#include "quenix/reserved_words.def"
#undef QUENIX_RESERVED_WORD
};

constexpr bool is_sorted_table() {
  for (std::size_t i = 1; i < kReservedWords.size(); ++i) {
    // Strictly less, so duplicates fail as well; is_reserved relies on this order for its binary
    // search.
    if (!(kReservedWords[i - 1] < kReservedWords[i])) return false;
  }
  return true;
}
static_assert(is_sorted_table(), "reserved_words.def must be in byte order");

}  // namespace

bool test::is_reserved(std::string_view text) {
  return std::binary_search(kReservedWords.begin(), kReservedWords.end(), text);
}

bool test::can_be_raw(std::string_view text) {
  return text != "_" && text != "self" && text != "super" && text != "crate" && text != "Self";
}

Text::Text(std::string_view text) : size_(static_cast<std::uint32_t>(text.size())) {
  if (text.empty()) return;  // the empty text needs no block
  auto* memory = static_cast<char*>(::operator new(kHeader + text.size()));
  new (memory) Block{1};
  std::memcpy(memory + kHeader, text.data(), text.size());
  // Points past the header; block() steps back by kHeader to find the count.
  data_ = memory + kHeader;
  counted_ = true;
}

void Text::release() noexcept {
  Block* b = block();
  if (--b->holders == 0) ::operator delete(b);
}

std::string Ident::to_string() const {
  std::string written = raw_ ? "r#" : "";
  written += text();
  return written;
}

bool Ident::operator==(std::string_view written) const {
  if (!raw_) return text() == written;
  // The length test comes first, so substr(2) cannot start past the end. For raw `type`, only the
  // six characters `r#type` match.
  return written.size() == text_.size() + 2 && written.substr(0, 2) == "r#" &&
         written.substr(2) == text();
}

Literal Literal::string(Text value, Span span) {
  // The trailing 0 picks the private constructor, which may store a marker where an input index
  // would go.
  return Literal(std::move(value), span, kMadeString, 0);
}

Literal Literal::unsuffixed(std::uint32_t value, Span span) {
  // Positions of tuple fields are mostly small: their digits are static.
  static constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  Text digits = value < 10 ? Text::from_static(kDigits[value]) : Text(std::to_string(value));
  return Literal(std::move(digits), span, kMadeInteger, 0);
}

Literal::Kind Literal::kind() const {
  switch (word_) {
    case kMadeString: return Kind::String;
    case kMadeInteger: return Kind::Integer;
    // Covers real input indexes and kNotInput, which lies above both markers.
    default: return Kind::Source;
  }
}

Span TokenTree::span() const {
  return visit([](const auto& token) { return token.span(); });
}

void TokenTree::set_span(Span span) {
  // Calls std::visit directly because the member visit() is const and would pass a const token.
  std::visit([span](auto& token) { token.set_span(span); }, v_);
}

TokenStream::TokenStream(std::initializer_list<TokenTree> trees)
    : TokenStream(trees.begin(), trees.end()) {}

TokenStream::TokenStream(const_iterator first, const_iterator last) {
  auto n = static_cast<std::size_t>(last - first);
  if (n == 0) return;
  make_room(n);
  std::uninitialized_copy(first, last, storage_->trees());
  storage_->size = end_ = static_cast<std::uint32_t>(n);
}

void TokenStream::release() noexcept {
  // Counts by the storage's size, not this stream's window, because the last holder may be a slice
  // of a few trees.
  std::destroy_n(storage_->trees(), storage_->size);
  ::operator delete(storage_);
}

TokenStream TokenStream::slice(std::size_t from, std::size_t to) const {
  TokenStream out;
  if (from >= to) return out;
  out.storage_ = storage_;
  ++storage_->holders;
  // Positions are relative to this stream: slice(1, 3) of a stream that begins at 2 covers storage
  // positions 3 to 5, end excluded. `to` must not exceed size().
  out.begin_ = begin_ + static_cast<std::uint32_t>(from);
  out.end_ = begin_ + static_cast<std::uint32_t>(to);
  return out;
}

void TokenStream::make_room(std::size_t more) {
  bool alone = storage_ && storage_->holders == 1 && end_ == storage_->size;
  std::size_t capacity = storage_ ? storage_->capacity : 0;
  // Doubling when a stream of its own grows; exactly what is asked otherwise.
  std::size_t wanted = size() + more;
  // A full storage of 4 that needs one more tree grows to 8, while a shared stream of 6 gets
  // exactly 7.
  if (alone) wanted = std::max(wanted, 2 * capacity);
  wanted = std::max<std::size_t>(wanted, 4);
  auto* fresh = static_cast<Storage*>(::operator new(sizeof(Storage) + wanted * sizeof(TokenTree)));
  fresh->holders = 1;
  fresh->capacity = static_cast<std::uint32_t>(wanted);
  TokenTree* from = storage_ ? storage_->trees() + begin_ : nullptr;
  // Trees may be moved out only when no other stream can see them; otherwise they are copied.
  if (alone) {
    std::uninitialized_move(from, from + size(), fresh->trees());
  } else {
    std::uninitialized_copy(from, from + size(), fresh->trees());
  }
  fresh->size = static_cast<std::uint32_t>(size());
  // Comes after the transfer, since release destroys the old trees, including moved-from ones and
  // those outside the window.
  if (storage_ && --storage_->holders == 0) release();
  storage_ = fresh;
  begin_ = 0;
  end_ = fresh->size;
}

void TokenStream::append(const TokenStream& other) {
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  if (!has_room(other.size())) make_room(other.size());
  // begin() and end() are read after make_room, so a stream can be appended to itself even when
  // its storage was just replaced.
  std::uninitialized_copy(other.begin(), other.end(), storage_->trees() + storage_->size);
  storage_->size += static_cast<std::uint32_t>(other.size());
  end_ = storage_->size;
}

void TokenStream::append(TokenStream&& other) {
  if (other.empty()) return;
  if (empty()) {
    *this = std::move(other);
    return;
  }
  // Other holders still read these trees, so they are copied rather than moved.
  if (other.storage_->holders != 1) {
    append(static_cast<const TokenStream&>(other));
    other = TokenStream();
    return;
  }
  if (!has_room(other.size())) make_room(other.size());
  TokenTree* from = other.storage_->trees() + other.begin_;
  std::uninitialized_move(from, from + other.size(), storage_->trees() + storage_->size);
  storage_->size += static_cast<std::uint32_t>(other.size());
  end_ = storage_->size;
  other = TokenStream();
}

void TokenStream::reserve(std::size_t n) {
  // `n` is the total wanted, not an addition. Testing it against size() first keeps the unsigned
  // subtraction from wrapping.
  if (n > size() && !has_room(n - size())) make_room(n - size());
}

}  // namespace quenix
