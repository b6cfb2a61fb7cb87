// Token handles that every layer of the core shares: spans, delimiters,
// spacing, and the identifier rules of the compiler. The token model built of
// them is quenix/token_tree.h.
#pragma once

#include <cstdint>
#include <string_view>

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

// The words of reserved_words.def (52 of them): keywords of every edition,
// `_`, `true` and `false`. Such a word is never a plain identifier.
bool is_reserved_word(std::string_view text);

// Whether `text` is an identifier that proc_macro accepts: plain, or raw when
// `raw` is set (raw forbids `_`, `self`, `super`, `crate`, `Self`).
bool is_valid_ident(std::string_view text, bool raw);

}  // namespace quenix
