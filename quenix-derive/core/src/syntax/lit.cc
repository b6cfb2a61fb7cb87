#include "quenix/syntax/lit.h"

#include <string>

#include "quenix/chars.h"

namespace quenix::syntax {
namespace {

using chars::hex_value;
using chars::is_ascii_digit;
using chars::is_ident_continue_byte;

// The position just after the closing quote of a raw string (`r#"…"#` with
// `prefix` already skipped), or npos.
std::size_t raw_string_end(std::string_view repr, std::size_t pos, std::size_t* hashes,
                           std::size_t* body_begin, std::size_t* body_end) {
  std::size_t n = 0;
  while (pos < repr.size() && repr[pos] == '#') {
    ++n;
    ++pos;
  }
  if (pos >= repr.size() || repr[pos] != '"') return std::string_view::npos;
  std::size_t begin = pos + 1;
  std::string closing = "\"" + std::string(n, '#');
  std::size_t close = repr.find(closing, begin);
  if (close == std::string_view::npos) return std::string_view::npos;
  *hashes = n;
  *body_begin = begin;
  *body_end = close;
  return close + closing.size();
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Processes the escapes of a (non-raw) string body; nothing when malformed.
std::optional<std::string> unescape(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size();) {
    char c = body[i];
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= body.size()) return std::nullopt;
    char e = body[i + 1];
    i += 2;
    if (std::optional<char> simple = chars::simple_escape(e)) {
      out += *simple;
      continue;
    }
    switch (e) {
      case 'x': {
        if (i + 2 > body.size()) return std::nullopt;
        int hi = hex_value(body[i]), lo = hex_value(body[i + 1]);
        if (hi < 0 || hi > 7 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      case 'u': {
        if (i >= body.size() || body[i] != '{') return std::nullopt;
        std::uint32_t cp = 0;
        int digits = 0;
        ++i;
        for (; i < body.size() && body[i] != '}'; ++i) {
          if (body[i] == '_') continue;
          int v = hex_value(body[i]);
          if (v < 0 || ++digits > 6) return std::nullopt;
          cp = cp * 16 + static_cast<std::uint32_t>(v);
        }
        if (i >= body.size() || digits == 0) return std::nullopt;
        ++i;  // the `}`
        if (!chars::is_unicode_scalar(cp)) return std::nullopt;
        append_utf8(out, cp);
        break;
      }
      case '\n':
      case '\r':
        // A line continuation: the newline and the whitespace after it go.
        while (i < body.size() && chars::is_continuation_space(body[i])) ++i;
        break;
      default: return std::nullopt;
    }
  }
  return out;
}

bool is_float_suffix(std::string_view suffix) { return suffix == "f32" || suffix == "f64"; }

}  // namespace

LitKind literal_kind(std::string_view repr) {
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
  if (!is_ascii_digit(c)) return LitKind::Other;
  if (repr.size() > 1 && c == '0' && (repr[1] == 'x' || repr[1] == 'o' || repr[1] == 'b')) {
    return LitKind::Int;
  }
  std::size_t i = 0;
  while (i < repr.size() && (is_ascii_digit(repr[i]) || repr[i] == '_')) ++i;
  if (i < repr.size() && (repr[i] == '.' || repr[i] == 'e' || repr[i] == 'E')) {
    return LitKind::Float;
  }
  return is_float_suffix(repr.substr(i)) ? LitKind::Float : LitKind::Int;
}

LitKind literal_kind(const Literal& literal) {
  switch (literal.kind()) {
    case Literal::Kind::String: return LitKind::Str;
    case Literal::Kind::Integer: return LitKind::Int;
    case Literal::Kind::Source: break;
  }
  return literal_kind(literal.text());
}

std::optional<LitStr> lit_str(const Literal& literal) {
  if (literal.kind() == Literal::Kind::String) {
    return LitStr{literal, std::string(literal.text()), std::string()};
  }
  std::string_view repr = literal.text();
  if (literal_kind(literal) != LitKind::Str) return std::nullopt;
  std::string value;
  std::size_t end;
  if (repr[0] == 'r') {
    std::size_t hashes = 0, begin = 0, stop = 0;
    end = raw_string_end(repr, 1, &hashes, &begin, &stop);
    if (end == std::string_view::npos) return std::nullopt;
    value = std::string(repr.substr(begin, stop - begin));
  } else {
    // The closing quote: the first `"` not escaped.
    std::size_t i = 1;
    while (i < repr.size() && repr[i] != '"') i += repr[i] == '\\' ? 2 : 1;
    if (i >= repr.size()) return std::nullopt;
    auto body = unescape(repr.substr(1, i - 1));
    if (!body) return std::nullopt;
    value = std::move(*body);
    end = i + 1;
  }
  std::string suffix(repr.substr(end));
  for (char ch : suffix) {
    if (!is_ident_continue_byte(ch)) return std::nullopt;
  }
  return LitStr{literal, std::move(value), std::move(suffix)};
}

Result<LitStr> parse_lit_str(ParseStream& input) {
  auto step = input.cursor().literal();
  if (step) {
    if (auto lit = lit_str(step->literal)) {
      input.advance_to(step->rest);
      return std::move(*lit);
    }
  }
  return input.error("expected string literal");
}

std::optional<LitInt> lit_int(const Literal& literal) {
  std::string_view repr = literal.text();
  if (literal_kind(literal) != LitKind::Int) return std::nullopt;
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
  // Decimal digits, least significant first, grown as digits arrive.
  std::string decimal = "0";
  bool any_digit = false;
  for (; i < repr.size(); ++i) {
    char c = repr[i];
    if (c == '_') continue;
    int v = hex_value(c);
    if (v < 0 || static_cast<unsigned>(v) >= base) break;
    any_digit = true;
    unsigned carry = static_cast<unsigned>(v);
    for (char& d : decimal) {
      unsigned x = static_cast<unsigned>(d - '0') * base + carry;
      d = static_cast<char>('0' + x % 10);
      carry = x / 10;
    }
    while (carry > 0) {
      decimal += static_cast<char>('0' + carry % 10);
      carry /= 10;
    }
  }
  if (!any_digit) return std::nullopt;
  std::string suffix(repr.substr(i));
  for (char ch : suffix) {
    if (!is_ident_continue_byte(ch)) return std::nullopt;
  }
  std::string digits(decimal.rbegin(), decimal.rend());
  return LitInt{std::move(digits), std::move(suffix)};
}

std::optional<std::uint32_t> parse_u32(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> LitInt::to_u32() const { return parse_u32(digits); }

}  // namespace quenix::syntax
