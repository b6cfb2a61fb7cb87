// Reading literal tokens: what kind a literal is and what value it denotes.
#pragma once

#include <cstdint>

#include "quenix/base.h"
#include "quenix/syntax/parse.h"
#include "quenix/token.h"

namespace quenix::syntax {

enum class LitKind : std::uint8_t { Str, ByteStr, CStr, Byte, Char, Int, Float, Bool, Other };

// The kind of a literal from its source text (`"a"`, `r#"a"#`, `b'x'`, `1u8`,
// `1.5e3`, `0x1f`). A literal token is never `true`/`false`: Bool is for
// callers that treat those identifiers as literals.
LitKind literal_kind(TextView repr);
// The kind of a literal token: of its source text, or of what was made.
LitKind literal_kind(const Token& literal);

// The value of a plain or raw string literal (`"a\n"`, `r#"a"#`), escapes
// processed (in `arena` when they change it); false for any other literal or
// a malformed one.
[[nodiscard]] bool lit_str(const Token& literal, Arena& arena, TextView* value);
// Consumes a string literal: "expected string literal".
[[nodiscard]] bool parse_lit_str(ParseStream& input, const Token** literal, TextView* value);

// An integer literal read: whether it is one (digits of its base, then an
// optional suffix of identifier characters), whether it has a suffix, and its
// value when that fits in 32 bits. Linear in the literal's length.
struct LitInt {
  bool is_int = false;
  bool suffixed = false;
  bool fits = false;
  std::uint32_t value = 0;
};
LitInt lit_int(const Token& literal);

// Decimal digits (and nothing else, not even a sign) as a 32-bit value;
// false when empty, not all digits, or too large.
[[nodiscard]] bool parse_u32(TextView digits, std::uint32_t* value);

// The standard message for an integer that does not fit its target type.
inline constexpr TextView kNumberTooLarge = "number too large to fit in target type";

}  // namespace quenix::syntax
