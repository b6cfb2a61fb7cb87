// Reading literal tokens: what kind a literal is and what value it denotes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quenix/error.h"
#include "quenix/syntax/parse.h"
#include "quenix/token_tree.h"

namespace quenix::syntax {

enum class LitKind : std::uint8_t { Str, ByteStr, CStr, Byte, Char, Int, Float, Bool, Other };

// The kind of a literal from its source text (`"a"`, `r#"a"#`, `b'x'`, `1u8`,
// `1.5e3`, `0x1f`). A literal token is never `true`/`false`: Bool is for
// callers that treat those identifiers as literals.
LitKind literal_kind(std::string_view repr);
// The kind of a literal token: of its source text, or of what was made.
LitKind literal_kind(const Literal& literal);

// A string literal and its value.
struct LitStr {
  Literal token;
  std::string value;  // after escape processing
  std::string suffix;
};

// The value of a plain or raw string literal (`"a\n"`, `r#"a"#`), escapes
// processed; nothing for any other literal or a malformed one.
std::optional<LitStr> lit_str(const Literal& literal);
// Consumes a string literal: "expected string literal".
Result<LitStr> parse_lit_str(ParseStream& input);

// An integer literal: its value in decimal digits (any base converted, `_`
// dropped) and its suffix (`u8`, or empty).
struct LitInt {
  std::string digits;
  std::string suffix;
  // The value when it fits in 32 bits.
  std::optional<std::uint32_t> to_u32() const;
};
std::optional<LitInt> lit_int(const Literal& literal);

// Decimal digits (and nothing else, not even a sign) as a 32-bit value;
// nothing when empty, not all digits, or too large.
std::optional<std::uint32_t> parse_u32(std::string_view digits);

// The standard message for an integer that does not fit its target type.
inline constexpr std::string_view kNumberTooLarge = "number too large to fit in target type";

}  // namespace quenix::syntax
