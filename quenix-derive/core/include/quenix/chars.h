// Character classes of Rust source text and the escapes of its quoted
// literals: the one definition of a digit, an identifier character,
// whitespace or punctuation that the lexer, the literal reader, the
// identifier check and the format-string reader share.
//
// The predicates take a code point. A `char` of UTF-8 text may be passed to
// the ASCII ones as it is: the bytes of a non-ASCII code point fall outside
// them. is_whitespace and is_ident_start/is_ident_continue, which know
// non-ASCII characters, want a decoded code point (decode_utf8);
// is_ident_continue_byte is for text read a byte at a time.
#pragma once

#include <cstdint>

#include "quenix/base.h"

namespace quenix::chars {

constexpr bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

constexpr bool is_ascii_alpha(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool is_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a hex digit (`7`, `b`, `B`), or -1.
constexpr int hex_value(char32_t c) {
  if (is_ascii_digit(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a') + 10;
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A') + 10;
  return -1;
}

constexpr bool is_ascii_ident_start(char32_t c) { return is_ascii_alpha(c) || c == '_'; }
constexpr bool is_ascii_ident_continue(char32_t c) {
  return is_ascii_ident_start(c) || is_ascii_digit(c);
}

// An identifier character of UTF-8 text read a byte at a time: an ASCII one,
// or any byte of a non-ASCII code point, as identifiers that the compiler
// hands over may be Unicode.
constexpr bool is_ident_continue_byte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return is_ascii_ident_continue(byte) || byte >= 0x80;
}

// Rust's identifier characters: Unicode's XID_Start (and `_`) to begin one,
// XID_Continue after it, as rustc reads identifiers. Beyond ASCII, a binary
// search of the ranges in xid_ranges.def (made from the Unicode Character
// Database by make_xid_ranges.py). A newer compiler may know characters that
// the table's Unicode version does not; no character leaves either set.
bool is_ident_start(char32_t c);
bool is_ident_continue(char32_t c);

// The code point that UTF-8 `text` begins with, and in `*length` its bytes
// (1 to 4); for an empty text 0 and a length of 0. A malformed sequence
// reads as U+FFFD, one byte long, and never past the end of the text.
char32_t decode_utf8(TextView text, std::size_t* length);

// Rust's whitespace: Pattern_White_Space.
constexpr bool is_whitespace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x200E || c == 0x200F ||
         c == 0x2028 || c == 0x2029;
}

// The characters that Rust's punctuation tokens are made of, and the same
// as a bit set by ASCII code, which a test reads in a few instructions.
inline constexpr TextView kPunctChars = "=<>!~+-*/%^&|@.,;:#$?";
constexpr std::uint64_t punct_bits(unsigned half) {
  std::uint64_t bits = 0;
  for (char c : kPunctChars) {
    auto code = static_cast<unsigned>(c);
    if (code >> 6 == half) bits |= std::uint64_t{1} << (code & 63);
  }
  return bits;
}
inline constexpr std::uint64_t kPunctBits[2] = {punct_bits(0), punct_bits(1)};
constexpr bool is_punct_char(char32_t c) {
  return c < 0x80 && ((kPunctBits[c >> 6] >> (c & 63)) & 1) != 0;
}

// The character that the escape `\c` stands for, for the escapes of one
// character (`n`, `r`, `t`, `\`, `0`, `'`, `"`); -1 for `x` and `u`, which
// take digits, and for an unknown escape.
constexpr int simple_escape(char32_t c) {
  switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '\\': return '\\';
    case '0': return '\0';
    case '\'': return '\'';
    case '"': return '"';
    default: return -1;
  }
}

// What a line continuation (a `\` before a newline in a string) skips after
// the `\`: the newline and the spaces, tabs and newlines that follow it.
constexpr bool is_continuation_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether `\u{…}` may name `code`: a Unicode scalar value, at most U+10FFFF
// and no surrogate.
constexpr bool is_unicode_scalar(std::uint32_t code) {
  return code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

}  // namespace quenix::chars
