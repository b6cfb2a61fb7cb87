/*
 * Classifies the source text of literal tokens and decodes string and integer literals into plain
 * values. Classification goes by the first bytes, and decoding starts from it: lit_str and lit_int
 * refuse a token of another kind before they look at its text. Tokens that already hold a decoded
 * string or integer skip the text work. Decoded strings are views, either into the token's own
 * text or, when escapes had to be processed, into the arena. parse_lit_str joins this to a
 * ParseStream, while parse_u32 works on bare digits.
 */
#include "quenix/syntax/lit.h"

#include "quenix/chars.h"

namespace quenix::syntax {
namespace {

using chars::hex_value;
using chars::is_ascii_digit;
using chars::is_ident_continue_byte;

bool is_float_suffix(TextView suffix) { return suffix == "f32" || suffix == "f64"; }

// An empty suffix passes, so callers can hand over whatever remains after the literal's digits or
// closing quote without a check of their own.
bool is_suffix(TextView suffix) {
  for (char ch : suffix) {
    if (!is_ident_continue_byte(ch)) return false;
  }
  return true;
}

// Appends the UTF-8 bytes of `cp` at `out`; returns the end.
char* put_utf8(char* out, std::uint32_t cp) {
  // Example: U+00E9 takes the two-byte branch and gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
  // Surrogates and values above U+10FFFF are not caught here; unescape rejects them first.
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Processes the escapes of a (non-raw) string body into `out`, which has
// room for the body (an escape never grows: `\u{…}` takes at least as many
// bytes as its UTF-8); false when malformed.
bool unescape(TextView body, char* out, std::size_t* size) {
  char* w = out;
  for (std::size_t i = 0; i < body.size();) {
    char c = body[i];
    if (c != '\\') {
      *w++ = c;
      ++i;
      continue;
    }
    if (i + 1 >= body.size()) return false;
    char e = body[i + 1];
    i += 2;
    if (int simple = chars::simple_escape(static_cast<unsigned char>(e)); simple >= 0) {
      *w++ = static_cast<char>(simple);
      continue;
    }
    switch (e) {
      case 'x': {
        if (i + 2 > body.size()) return false;
        int hi = hex_value(static_cast<unsigned char>(body[i]));
        int lo = hex_value(static_cast<unsigned char>(body[i + 1]));
        // A first digit of at most 7 keeps the value in ASCII, so the single byte written is valid
        // UTF-8 by itself: `\x41` gives 4 * 16 + 1 = 65, `A`, while `\x80` is malformed.
        if (hi < 0 || hi > 7 || lo < 0) return false;
        *w++ = static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      case 'u': {
        if (i >= body.size() || body[i] != '{') return false;
        std::uint32_t cp = 0;
        int digits = 0;
        ++i;
        for (; i < body.size() && body[i] != '}'; ++i) {
          if (body[i] == '_') continue;
          int v = hex_value(static_cast<unsigned char>(body[i]));
          if (v < 0 || ++digits > 6) return false;
          cp = cp * 16 + static_cast<std::uint32_t>(v);
        }
        if (i >= body.size() || digits == 0) return false;
        ++i;  // the `}`
        if (!chars::is_unicode_scalar(cp)) return false;
        w = put_utf8(w, cp);
        break;
      }
      case '\n':
      case '\r':
        // A line continuation: the newline and the whitespace after it go.
        while (i < body.size() &&
               chars::is_continuation_space(static_cast<unsigned char>(body[i]))) {
          ++i;
        }
        break;
      default: return false;
    }
  }
  *size = static_cast<std::size_t>(w - out);
  return true;
}

}  // namespace

// Decides from the prefix alone where it can, and does not check that the literal is well formed;
// the decoders do that for the kinds they accept. A leading minus sign is no digit, so `-1` comes
// out as Other.
LitKind literal_kind(TextView repr) {
  if (repr.empty()) return LitKind::Other;
  if (repr == "true" || repr == "false") return LitKind::Bool;
  char c = repr[0];
  if (c == '"') return LitKind::Str;
  if (c == '\'') return LitKind::Char;
  if (c == 'r' && repr.size() > 1 && (repr[1] == '"' || repr[1] == '#')) return LitKind::Str;
  if (c == 'b' && repr.size() > 1) {
    if (repr[1] == '\'') return LitKind::Byte;
    if (repr[1] == '"' || repr[1] == 'r') return LitKind::ByteStr;
  }
  if (c == 'c' && repr.size() > 1 && (repr[1] == '"' || repr[1] == 'r')) return LitKind::CStr;
  if (!is_ascii_digit(static_cast<unsigned char>(c))) return LitKind::Other;
  if (repr.size() > 1 && c == '0' && (repr[1] == 'x' || repr[1] == 'o' || repr[1] == 'b')) {
    return LitKind::Int;
  }
  // For a decimal number the first byte after the digits and underscores decides: `1_000u8` stops
  // at `u` and is Int, `1e3` stops at `e` and is Float, and `1f32` is Float only because of its
  // suffix.
  std::size_t i = 0;
  while (i < repr.size() &&
         (is_ascii_digit(static_cast<unsigned char>(repr[i])) || repr[i] == '_')) {
    ++i;
  }
  if (i < repr.size() && (repr[i] == '.' || repr[i] == 'e' || repr[i] == 'E')) {
    return LitKind::Float;
  }
  return is_float_suffix(repr.substr(i)) ? LitKind::Float : LitKind::Int;
}

// Tokens with a decoded value are classified without their text, which matters for String: its
// text is the content itself, without quotes, and would be misread by the overload above.
LitKind literal_kind(const Token& literal) {
  switch (literal.literal_kind()) {
    case LiteralKind::String: return LitKind::Str;
    case LiteralKind::Integer: return LitKind::Int;
    case LiteralKind::Source: break;
  }
  return literal_kind(literal.text_view());
}

// `*value` may already be written when this returns false, since the suffix is checked last;
// callers should use it only on success.
bool lit_str(const Token& literal, Arena& arena, TextView* value) {
  if (literal.literal_kind() == LiteralKind::String) {
    *value = literal.text_view();
    return true;
  }
  TextView repr = literal.text_view();
  if (literal_kind(literal) != LitKind::Str) return false;
  std::size_t end;
  if (repr[0] == 'r') {
    std::size_t hashes = 0, pos = 1;
    while (pos < repr.size() && repr[pos] == '#') {
      ++hashes;
      ++pos;
    }
    // The kind check accepts `r#` without seeing a quote, so the quote after the hashes has to be
    // confirmed here.
    if (pos >= repr.size() || repr[pos] != '"') return false;
    std::size_t begin = pos + 1;
    // The closing quote: the first `"` followed by as many `#`.
    std::size_t close = begin;
    // With `r#"a"b"#`, the quote at 4 is followed by `b` and has 0 of the 1 needed hashes, so the
    // search resumes at 5; the quote at 6 has its hash. The value is `a"b` and `end` is 8.
    for (;; ++close) {
      close = repr.find('"', close);
      if (close == TextView::npos) return false;
      std::size_t n = 0;
      while (n < hashes && close + 1 + n < repr.size() && repr[close + 1 + n] == '#') ++n;
      if (n == hashes) break;
    }
    *value = repr.substr(begin, close - begin);
    end = close + 1 + hashes;
  } else {
    // The closing quote: the first `"` not escaped.
    std::size_t i = 1;
    while (i < repr.size() && repr[i] != '"') i += repr[i] == '\\' ? 2 : 1;
    // A backslash makes the scan jump two bytes, so an escaped quote does not end the string.
    // Running off the end means there was no closing quote.
    if (i >= repr.size()) return false;
    TextView body = repr.substr(1, i - 1);
    // Without a backslash the body is its own value, so it is returned as a view and nothing is
    // allocated.
    if (body.find('\\') == TextView::npos) {
      *value = body;
    } else {
      char* out = arena.allocate_array<char>(body.size());
      std::size_t size = 0;
      if (!unescape(body, out, &size)) return false;
      *value = TextView(out, size);
    }
    end = i + 1;
  }
  return is_suffix(repr.substr(end));
}

bool parse_lit_str(ParseStream& input, const Token** literal, TextView* value) {
  Step step = input.cursor().literal();
  // The stream advances only after the literal has decoded, so a wrong kind or a bad escape is
  // reported at the literal itself.
  if (step && lit_str(*step.token, input.call().arena, value)) {
    input.advance_to(step.rest);
    *literal = step.token;
    return true;
  }
  return input.error("expected string literal");
}

// Returns a default LitInt when the token is no integer or its text is malformed. Example:
// `0xffu8` starts at index 2 in base 16, reads 255 and stops at `u`, so the result is marked as
// having a suffix.
LitInt lit_int(const Token& literal) {
  LitInt out;
  if (literal_kind(literal) != LitKind::Int) return out;
  if (literal.literal_kind() == LiteralKind::Integer) {
    return LitInt{true, false, true, literal.integer_value()};
  }
  TextView repr = literal.text_view();
  unsigned base = 10;
  std::size_t i = 0;
  if (repr.size() > 1 && repr[0] == '0') {
    switch (repr[1]) {
      case 'x':
        base = 16;
        i = 2;
        break;
      case 'o':
        base = 8;
        i = 2;
        break;
      case 'b':
        base = 2;
        i = 2;
        break;
      default: break;
    }
  }
  bool any_digit = false;
  bool fits = true;
  std::uint64_t value = 0;
  for (; i < repr.size(); ++i) {
    char c = repr[i];
    if (c == '_') continue;
    int v = hex_value(static_cast<unsigned char>(c));
    // A hex digit too large for the base ends the number instead of failing; the rest must then
    // pass as a suffix.
    if (v < 0 || static_cast<unsigned>(v) >= base) break;
    any_digit = true;
    // After an overflow the loop still runs, because the end of the digits must be known to find
    // the suffix. While `fits` holds, `value` is at most UINT32_MAX, so the next multiplication
    // stays within 64 bits.
    if (fits) {
      value = value * base + static_cast<unsigned>(v);
      if (value > UINT32_MAX) fits = false;
    }
  }
  // Rejects a bare prefix such as `0x`, which has no digit after it.
  if (!any_digit || !is_suffix(repr.substr(i))) return out;
  return LitInt{true, i < repr.size(), fits, fits ? static_cast<std::uint32_t>(value) : 0};
}

// Takes ASCII digits only, with no sign, underscore or suffix, and leaves `*value` untouched on
// failure. Testing the limit after each digit keeps long input from wrapping: `4294967295` passes,
// `4294967296` does not.
bool parse_u32(TextView digits, std::uint32_t* value) {
  if (digits.empty()) return false;
  std::uint64_t v = 0;
  for (char c : digits) {
    if (!is_ascii_digit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > UINT32_MAX) return false;
  }
  *value = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace quenix::syntax
