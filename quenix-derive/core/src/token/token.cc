/*
 * Answers whether a text is a reserved word or a usable identifier, and builds identifiers,
 * literals and groups from plain values. The reserved words sit in one constant table, which the
 * compiler checks for order because the lookup is a binary search. Literals are turned into source
 * form when they are made, escapes and quotes included. Streams are joined by moving their trees.
 */
#include "quenix/token.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace quenix {
namespace {

constexpr std::array<std::string_view, 52> kReservedWords = {
#define QUENIX_RESERVED_WORD(text) text,
#include "quenix/reserved_words.def"
#undef QUENIX_RESERVED_WORD
};

// The strict comparison refuses duplicates as well as misplaced words. A list of fewer than 52
// words fails too, as the entries left over are empty and sort before any word.
constexpr bool is_sorted_table() {
  for (std::size_t i = 1; i < kReservedWords.size(); ++i) {
    if (!(kReservedWords[i - 1] < kReservedWords[i])) return false;
  }
  return true;
}
static_assert(is_sorted_table(), "reserved_words.def must be in byte order");

bool is_ascii_ident_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_ascii_ident_continue(unsigned char c) {
  return is_ascii_ident_start(c) || (c >= '0' && c <= '9');
}

void escape_into(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u{";
  bool started = false;
  for (int shift = 20; shift >= 0; shift -= 4) {
    unsigned digit = (c >> shift) & 0xF;
    if (digit != 0 || started || shift == 0) {
      out += kHex[digit];
      started = true;
    }
  }
  out += '}';
}

}  // namespace

bool is_reserved_word(std::string_view text) {
  return std::binary_search(kReservedWords.begin(), kReservedWords.end(), text);
}

bool is_valid_ident(std::string_view text, bool raw) {
  if (text.empty()) return false;
  // Non-ASCII bytes are accepted as identifier characters: identifiers that
  // the compiler gave us may be Unicode, and the ones made here are ASCII.
  auto start = static_cast<unsigned char>(text[0]);
  if (!is_ascii_ident_start(start) && start < 0x80) return false;
  for (char ch : text.substr(1)) {
    auto c = static_cast<unsigned char>(ch);
    if (!is_ascii_ident_continue(c) && c < 0x80) return false;
  }
  if (raw) {
    // These words have no raw form. Other reserved words pass in both forms, since the table is
    // not consulted here.
    return text != "_" && text != "self" && text != "super" && text != "crate" && text != "Self";
  }
  return true;
}

Ident Ident::parse_text(std::string_view text, Span span) {
  // "r#type" becomes the text "type" with the raw flag set; a bare "r#" has nothing after the
  // prefix and stays as it is.
  if (text.size() > 2 && text.substr(0, 2) == "r#") {
    return Ident(std::string(text.substr(2)), span, true);
  }
  return Ident(std::string(text), span, false);
}

bool Ident::operator==(std::string_view written) const {
  if (!raw_) return text_ == written;
  // The size test comes first, so `written` has at least two characters when substr(2) runs. A raw
  // `type` equals "r#type" but not "type".
  return written.size() == text_.size() + 2 && written.substr(0, 2) == "r#" &&
         written.substr(2) == text_;
}

Literal Literal::string(std::string_view value, Span span) {
  std::string repr;
  repr.reserve(value.size() + 2);
  repr += '"';
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': repr += "\\\""; break;
      case '\\': repr += "\\\\"; break;
      case '\n': repr += "\\n"; break;
      case '\r': repr += "\\r"; break;
      case '\t': repr += "\\t"; break;
      case '\0': repr += "\\0"; break;
      default:
        // Tests the unsigned copy: where char is signed, UTF-8 bytes would be negative and count
        // as below 0x20.
        if (c < 0x20 || c == 0x7f) {
          escape_into(repr, c);
        } else {
          repr += ch;  // UTF-8 passes through unchanged
        }
    }
  }
  repr += '"';
  return Literal(std::move(repr), span);
}

Literal Literal::unsuffixed(std::uint64_t value, Span span) {
  return Literal(std::to_string(value), span);
}

Group::Group(Delimiter delimiter, TokenStream stream, Span span)
    : Group(delimiter, std::move(stream), span, span, span) {}

Group::Group(Delimiter delimiter, TokenStream stream, Span span, Span open, Span close)
    : delimiter_(delimiter),
      stream_(std::make_shared<const TokenStream>(std::move(stream))),
      span_(span),
      open_(open),
      close_(close) {}

Span TokenTree::span() const {
  return visit([](const auto& token) { return token.span(); });
}

void TokenTree::set_span(Span span) {
  std::visit([span](auto& token) { token.set_span(span); }, v_);
}

void TokenStream::append(TokenStream&& other) {
  // An empty stream takes over the other's storage whole instead of moving tree by tree.
  if (trees_.empty()) {
    trees_ = std::move(other.trees_);
    return;
  }
  trees_.insert(trees_.end(), std::make_move_iterator(other.trees_.begin()),
                std::make_move_iterator(other.trees_.end()));
}

}  // namespace quenix
