#include "testing/lex.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quenix/chars.h"
#include "testing/utf8.h"

// The lexer follows rustc's own lexer (edition 2021): the same token
// boundaries, the same decisions between lifetimes and character literals, and
// the same literal checks, so that a snippet lexed here gives the tokens a
// procedural macro would receive, and a snippet rustc rejects is rejected.
//
// One approximation: every non-ASCII code point that is not whitespace counts
// as an identifier character (rustc uses XID_Start / XID_Continue). The
// derive's real input is tokenized by rustc; this lexer serves tests, tools
// and token templates.

namespace quenix {
namespace {

constexpr char32_t kEof = 0x110000;  // past the last code point
constexpr std::size_t kMaxRawStringHashes = 255;

constexpr std::string_view kInvalidUtf8 = "invalid UTF-8";
constexpr std::string_view kUnknownStart = "unknown start of token: ";
constexpr std::string_view kUnknownPrefix = "prefix `";
constexpr std::string_view kUnknownPrefixEnd = "` is unknown";
constexpr std::string_view kNotRawIdent = "` cannot be a raw identifier";
constexpr std::string_view kNotRawLifetime = "` cannot be a raw lifetime";
constexpr std::string_view kLifetimeNumber = "lifetimes cannot start with a number";
constexpr std::string_view kUnterminatedBlockComment = "unterminated block comment";
constexpr std::string_view kUnterminatedBlockDoc = "unterminated block doc comment";
constexpr std::string_view kBareCrDoc = "bare CR not allowed in doc comment";
constexpr std::string_view kUnterminatedChar = "unterminated character literal";
constexpr std::string_view kUnterminatedByte = "unterminated byte literal";
constexpr std::string_view kUnterminatedStr = "unterminated string literal";
constexpr std::string_view kUnterminatedByteStr = "unterminated byte string literal";
constexpr std::string_view kUnterminatedCStr = "unterminated C string literal";
constexpr std::string_view kUnterminatedRawStr = "unterminated raw string literal";
constexpr std::string_view kRawStrBadStart =
    "found invalid character; only `#` is allowed in raw string delimitation: ";
constexpr std::string_view kRawStrTooManyHashes =
    "too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols";
constexpr std::string_view kNoDigits = "no valid digits found for number";
constexpr std::string_view kEmptyExponent = "expected at least one digit in exponent";
constexpr std::string_view kInvalidDigit = "invalid digit for a base ";
constexpr std::string_view kInvalidDigitEnd = " literal";
constexpr std::string_view kFloatBase = " float literal is not supported";
constexpr std::string_view kUnexpectedClose = "unexpected closing delimiter: ";
constexpr std::string_view kMismatchedClose = "mismatched closing delimiter: ";
constexpr std::string_view kUnclosed = "unclosed delimiter: ";
constexpr std::string_view kTooManyTokens = "too many tokens";

// Messages of the escape checks inside literals.
constexpr std::string_view kEmptyChar = "empty character literal";
constexpr std::string_view kCharTooLong = "character literal may only contain one codepoint";
constexpr std::string_view kCharMustEscape = "character constant must be escaped: ";
constexpr std::string_view kByteMustEscape = "byte constant must be escaped: ";
constexpr std::string_view kBareCrStr = "bare CR not allowed in string, use `\\r` instead";
constexpr std::string_view kBareCrRawStr = "bare CR not allowed in raw string";
constexpr std::string_view kLoneSlash = "invalid trailing slash in literal";
constexpr std::string_view kUnknownEscape = "unknown character escape: ";
constexpr std::string_view kHexTooShort = "numeric character escape is too short";
constexpr std::string_view kHexBadChar = "invalid character in numeric character escape: ";
constexpr std::string_view kHexOutOfRange = "out of range hex escape";
constexpr std::string_view kUnicodeNoBrace = "incorrect unicode escape sequence";
constexpr std::string_view kUnicodeUnclosed = "unterminated unicode escape";
constexpr std::string_view kUnicodeEmpty = "empty unicode escape";
constexpr std::string_view kUnicodeUnderscore = "invalid start of unicode escape: `_`";
constexpr std::string_view kUnicodeBadChar = "invalid character in unicode escape: ";
constexpr std::string_view kUnicodeOverlong = "overlong unicode escape";
constexpr std::string_view kUnicodeInvalid = "invalid unicode character escape";
constexpr std::string_view kUnicodeInByte = "unicode escape in byte string";
constexpr std::string_view kNonAsciiByte = "non-ASCII character in byte literal";
constexpr std::string_view kNonAsciiByteStr = "non-ASCII character in byte string literal";
constexpr std::string_view kNonAsciiRawByteStr = "non-ASCII character in raw byte string literal";
constexpr std::string_view kNulInCStr = "null characters in C string literals are not supported";

// ---------------------------------------------------------------------------
// Characters

using chars::is_ascii_digit;
using chars::is_hex_digit;
using chars::is_punct_char;
using chars::is_whitespace;

// A hex digit's value; `c` is one.
std::uint32_t digit_value(char32_t c) { return static_cast<std::uint32_t>(chars::hex_value(c)); }

// Unicode spaces that are not Rust whitespace (no-break space, em space, …)
// and the byte-order mark: rustc rejects them rather than reading them as
// part of an identifier.
bool is_foreign_space(char32_t c) {
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

bool is_id_start(char32_t c) {
  if (c < 0x80) return chars::is_ascii_ident_start(c);
  return c < kEof && !is_whitespace(c) && !is_foreign_space(c);
}

bool is_id_continue(char32_t c) { return is_id_start(c) || is_ascii_digit(c); }

// `c` as a message shows it: printable ASCII as itself, anything else as an
// escape (`\n`, `\u{a0}`).
std::string describe(char32_t c) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  for (char32_t v = c; v != 0 || digits.empty(); v >>= 4)
    digits.insert(digits.begin(), kHex[v & 0xF]);
  return "\\u{" + digits + "}";
}

std::string quoted(char32_t c) { return "`" + describe(c) + "`"; }

// ---------------------------------------------------------------------------
// UTF-8

using test::utf8_length;

// Decodes the sequence at `text[i]`, which utf8_length has accepted.
char32_t decode(std::string_view text, std::size_t i, std::size_t length) {
  auto b0 = static_cast<unsigned char>(text[i]);
  if (length == 1) return b0;
  char32_t c = b0 & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  return c;
}

// rustc reads a file with `\r\n` line ends as if they were `\n`.
std::string normalize_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// ---------------------------------------------------------------------------
// Reading code points with their positions

// The source text as the lexer reads it: one code point at a time, with the
// line and column where each begins.
class SourceReader {
 public:
  explicit SourceReader(std::string_view text) : text_(text) {}

  bool eof() const { return offset_ >= text_.size(); }
  std::size_t offset() const { return offset_; }
  SourcePos pos() const { return pos_; }

  // The code point `n` places ahead (0: the current one), or kEof.
  char32_t peek(std::size_t n = 0) const {
    std::size_t i = offset_;
    for (; n > 0 && i < text_.size(); --n) i += length_at(i);
    if (i >= text_.size()) return kEof;
    return decode(text_, i, length_at(i));
  }

  void bump() {
    if (eof()) return;
    if (text_[offset_] == '\n') {
      ++pos_.line;
      pos_.column = 1;
    } else {
      ++pos_.column;
    }
    offset_ += length_at(offset_);
  }

  void bump(std::size_t n) {
    for (; n > 0; --n) bump();
  }

  template <class Pred>
  void eat_while(Pred pred) {
    while (!eof() && pred(peek())) bump();
  }

  // The text from `start` to the current offset.
  std::string_view since(std::size_t start) const { return slice(start, offset_); }
  std::string_view slice(std::size_t from, std::size_t to) const {
    return text_.substr(from, to - from);
  }

 private:
  // The text was validated as UTF-8 up front; the guard keeps a broken
  // sequence from ever stalling the reader.
  std::size_t length_at(std::size_t i) const {
    std::size_t length = utf8_length(text_, i);
    return length == 0 ? 1 : length;
  }

  std::string_view text_;
  std::size_t offset_ = 0;
  SourcePos pos_{1, 1};
};

// The code points of a literal's content, in order.
class CodePoints {
 public:
  explicit CodePoints(std::string_view text) : text_(text) {}
  bool done() const { return i_ >= text_.size(); }
  char32_t peek() const {
    if (done()) return kEof;
    return decode(text_, i_, length());
  }
  char32_t next() {
    char32_t c = peek();
    if (!done()) i_ += length();
    return c;
  }

 private:
  std::size_t length() const {
    std::size_t n = utf8_length(text_, i_);
    return n == 0 ? 1 : n;
  }
  std::string_view text_;
  std::size_t i_ = 0;
};

// ---------------------------------------------------------------------------
// Escapes inside quoted literals

enum class Quoted : std::uint8_t { Char, Byte, Str, ByteStr, CStr };

bool is_byte_mode(Quoted mode) { return mode == Quoted::Byte || mode == Quoted::ByteStr; }

using Message = std::optional<std::string>;

// Reads the escape after a `\`: its value, or the message for a bad one.
// `value` is a code point, or a byte in byte and C string modes.
Message scan_escape(CodePoints& points, Quoted mode, std::uint32_t& value) {
  if (points.done()) return std::string(kLoneSlash);
  char32_t c = points.next();
  if (int simple = chars::simple_escape(c); simple >= 0) {
    value = static_cast<unsigned char>(simple);
    return std::nullopt;
  }
  switch (c) {
    case 'x': {
      std::uint32_t digits = 0;
      for (int k = 0; k < 2; ++k) {
        if (points.done()) return std::string(kHexTooShort);
        char32_t d = points.next();
        if (!is_hex_digit(d)) return std::string(kHexBadChar) + quoted(d);
        digits = digits * 16 + digit_value(d);
      }
      bool high_bytes_allowed = is_byte_mode(mode) || mode == Quoted::CStr;
      if (!high_bytes_allowed && digits > 0x7F) return std::string(kHexOutOfRange);
      value = digits;
      return std::nullopt;
    }
    case 'u': {
      if (points.next() != '{') return std::string(kUnicodeNoBrace);
      if (points.done()) return std::string(kUnicodeUnclosed);
      char32_t first = points.next();
      if (first == '_') return std::string(kUnicodeUnderscore);
      if (first == '}') return std::string(kUnicodeEmpty);
      if (!is_hex_digit(first)) return std::string(kUnicodeBadChar) + quoted(first);
      std::uint32_t code = digit_value(first);
      int digit_count = 1;
      while (true) {
        if (points.done()) return std::string(kUnicodeUnclosed);
        char32_t d = points.next();
        if (d == '_') continue;
        if (d == '}') break;
        if (!is_hex_digit(d)) return std::string(kUnicodeBadChar) + quoted(d);
        // Past six digits the escape is wrong anyway; stop growing the value.
        if (++digit_count <= 6) code = code * 16 + digit_value(d);
      }
      if (digit_count > 6) return std::string(kUnicodeOverlong);
      if (is_byte_mode(mode)) return std::string(kUnicodeInByte);
      if (!chars::is_unicode_scalar(code)) return std::string(kUnicodeInvalid);
      value = code;
      return std::nullopt;
    }
    default: return std::string(kUnknownEscape) + quoted(c);
  }
}

// Checks the content of a character or byte literal (between the quotes).
Message check_char_content(std::string_view content, Quoted mode) {
  CodePoints points(content);
  if (points.done()) return std::string(kEmptyChar);
  char32_t c = points.next();
  std::string_view must_escape = mode == Quoted::Byte ? kByteMustEscape : kCharMustEscape;
  if (c == '\\') {
    std::uint32_t value = 0;
    if (Message m = scan_escape(points, mode, value)) return m;
  } else if (c == '\n' || c == '\t' || c == '\'' || c == '\r') {
    return std::string(must_escape) + quoted(c);
  } else if (mode == Quoted::Byte && c >= 0x80) {
    return std::string(kNonAsciiByte);
  }
  if (!points.done()) return std::string(kCharTooLong);
  return std::nullopt;
}

// Checks the content of a string, byte string or C string literal.
Message check_string_content(std::string_view content, Quoted mode) {
  CodePoints points(content);
  while (!points.done()) {
    char32_t c = points.next();
    std::uint32_t value = c;
    if (c == '\\') {
      if (points.peek() == '\n') {
        // A line continuation: the newline and the whitespace after it vanish.
        while (chars::is_continuation_space(points.peek())) points.next();
        continue;
      }
      if (Message m = scan_escape(points, mode, value)) return m;
    } else if (c == '\r') {
      return std::string(kBareCrStr);
    } else if (mode == Quoted::ByteStr && c >= 0x80) {
      return std::string(kNonAsciiByteStr);
    }
    if (mode == Quoted::CStr && value == 0) return std::string(kNulInCStr);
  }
  return std::nullopt;
}

// Checks the content of a raw string (`r`, `br` or `cr` by `mode`).
Message check_raw_content(std::string_view content, Quoted mode) {
  CodePoints points(content);
  while (!points.done()) {
    char32_t c = points.next();
    if (c == '\r') return std::string(kBareCrRawStr);
    if (mode == Quoted::ByteStr && c >= 0x80) return std::string(kNonAsciiRawByteStr);
    if (mode == Quoted::CStr && c == 0) return std::string(kNulInCStr);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The lexer

std::string delimiter_text(char32_t c) { return "`" + std::string(1, static_cast<char>(c)) + "`"; }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : reader_(text) {
    positions_.push_back(SourcePos{});  // id 0: the call site
    groups_.push_back(OpenGroup{});     // the top level
  }

  test::Expected<Lexed, LexError> run() {
    if (reader_.peek() == 0xFEFF) reader_.bump();  // a byte-order mark at the very start
    while (!reader_.eof()) {
      if (auto failure = next()) return std::move(*failure);
    }
    if (groups_.size() > 1) {
      const OpenGroup& open = groups_.back();
      return LexError{std::string(kUnclosed) + delimiter_text(open.open_char), open.pos};
    }
    return Lexed{std::move(groups_.front().stream), std::move(positions_)};
  }

 private:
  struct OpenGroup {
    Delimiter delimiter = Delimiter::None;
    char32_t open_char = 0;
    char32_t close_char = 0;
    SourcePos pos;
    Span whole, open, close;
    TokenStream stream;
  };

  using Failure = std::optional<LexError>;

  Failure fail(std::string_view message, SourcePos pos) const {
    return LexError{std::string(message), pos};
  }

  // A fresh span id for a token starting at `pos`; nothing when the ids run
  // out (an input of gigabytes).
  std::optional<Span> new_span(SourcePos pos) {
    if (positions_.size() >= UINT32_MAX) return std::nullopt;
    positions_.push_back(pos);
    return Span(static_cast<std::uint32_t>(positions_.size() - 1));
  }

  TokenStream& out() { return groups_.back().stream; }

  // Lexes one token (or skips whitespace or a comment).
  Failure next() {
    SourcePos pos = reader_.pos();
    char32_t c = reader_.peek();
    if (is_whitespace(c)) {
      reader_.bump();
      return std::nullopt;
    }
    if (c == '/' && reader_.peek(1) == '/') return line_comment(pos);
    if (c == '/' && reader_.peek(1) == '*') return block_comment(pos);
    switch (c) {
      case '(': return open_group(Delimiter::Parenthesis, '(', ')', pos);
      case '[': return open_group(Delimiter::Bracket, '[', ']', pos);
      case '{': return open_group(Delimiter::Brace, '{', '}', pos);
      case ')':
      case ']':
      case '}': return close_group(c, pos);
      case '\'': return lifetime_or_char(pos);
      case '"': return quoted_string(pos, 0, Quoted::Str);
      default: break;
    }
    if (is_ascii_digit(c)) return number(pos);
    if (c == 'r' && reader_.peek(1) == '#' && is_id_start(reader_.peek(2))) return raw_ident(pos);
    if (c == 'r' && (reader_.peek(1) == '"' || reader_.peek(1) == '#')) {
      return raw_string(pos, 1, Quoted::Str);
    }
    if (c == 'b' || c == 'c') {
      Quoted string_mode = c == 'b' ? Quoted::ByteStr : Quoted::CStr;
      char32_t c1 = reader_.peek(1);
      if (c == 'b' && c1 == '\'') return char_literal(pos, 1, Quoted::Byte);
      if (c1 == '"') return quoted_string(pos, 1, string_mode);
      if (c1 == 'r' && (reader_.peek(2) == '"' || reader_.peek(2) == '#')) {
        return raw_string(pos, 2, string_mode);
      }
    }
    if (is_id_start(c)) return ident(pos);
    if (is_punct_char(c)) return punct(pos);
    return fail(std::string(kUnknownStart) + describe(c), pos);
  }

  Failure push_ident(std::string text, bool raw, SourcePos pos) {
    auto span = new_span(pos);
    if (!span) return fail(kTooManyTokens, pos);
    out().push(Ident(Text(text), *span, raw));
    return std::nullopt;
  }

  Failure push_punct(char ch, Spacing spacing, SourcePos pos) {
    auto span = new_span(pos);
    if (!span) return fail(kTooManyTokens, pos);
    out().push(Punct(ch, spacing, *span));
    return std::nullopt;
  }

  Failure push_literal(std::string repr, SourcePos pos) {
    auto span = new_span(pos);
    if (!span) return fail(kTooManyTokens, pos);
    out().push(Literal(Text(repr), *span));
    return std::nullopt;
  }

  // --- identifiers and punctuation ---

  Failure ident(SourcePos pos) {
    std::size_t start = reader_.offset();
    reader_.eat_while(is_id_continue);
    std::string text(reader_.since(start));
    char32_t after = reader_.peek();
    // Edition 2021 reserves `name#`, `name"…"` and `name'…'` for prefixes.
    if (after == '#' || after == '"' || after == '\'') {
      return fail(std::string(kUnknownPrefix) + text + std::string(kUnknownPrefixEnd), pos);
    }
    return push_ident(std::move(text), false, pos);
  }

  Failure raw_ident(SourcePos pos) {
    reader_.bump(2);  // r#
    std::size_t start = reader_.offset();
    reader_.eat_while(is_id_continue);
    std::string text(reader_.since(start));
    if (!test::can_be_raw(text)) {
      return fail("`" + text + std::string(kNotRawIdent), pos);
    }
    return push_ident(std::move(text), true, pos);
  }

  // A punct is Joint when the very next character starts another punct (not a
  // comment, a lifetime or a literal), as the compiler reports it.
  Failure punct(SourcePos pos) {
    auto ch = static_cast<char>(reader_.peek());
    reader_.bump();
    char32_t next = reader_.peek();
    bool starts_comment = next == '/' && (reader_.peek(1) == '/' || reader_.peek(1) == '*');
    bool joint = is_punct_char(next) && !starts_comment;
    return push_punct(ch, joint ? Spacing::Joint : Spacing::Alone, pos);
  }

  // --- lifetimes and character literals ---

  Failure lifetime_or_char(SourcePos pos) {
    char32_t first = reader_.peek(1);
    char32_t second = reader_.peek(2);
    bool can_be_lifetime = second != '\'' && (is_id_start(first) || is_ascii_digit(first));
    if (!can_be_lifetime) return char_literal(pos, 0, Quoted::Char);

    bool raw = first == 'r' && second == '#' && is_id_start(reader_.peek(3));
    std::size_t start = reader_.offset();
    reader_.bump();  // '
    SourcePos ident_pos = reader_.pos();
    if (raw) {
      reader_.bump(2);  // r#
      std::size_t name_start = reader_.offset();
      reader_.eat_while(is_id_continue);
      std::string name(reader_.since(name_start));
      if (reader_.peek() == '\'') return fail(kCharTooLong, pos);
      if (!test::can_be_raw(name)) return fail("`" + name + std::string(kNotRawLifetime), pos);
      return push_lifetime(std::move(name), true, pos, ident_pos);
    }
    bool starts_with_number = is_ascii_digit(first);
    reader_.bump();
    reader_.eat_while(is_id_continue);
    if (reader_.peek() == '\'') {
      // `'ab'`: a character literal with too many characters.
      reader_.bump();
      return finish_quoted(pos, start, start + 1, reader_.offset() - 1, Quoted::Char);
    }
    std::string name(reader_.since(start + 1));
    if (reader_.peek() == '#' && !starts_with_number) {
      return fail(std::string(kUnknownPrefix) + "'" + name + std::string(kUnknownPrefixEnd), pos);
    }
    if (starts_with_number) return fail(kLifetimeNumber, pos);
    return push_lifetime(std::move(name), false, pos, ident_pos);
  }

  Failure push_lifetime(std::string name, bool raw, SourcePos pos, SourcePos ident_pos) {
    if (auto failure = push_punct('\'', Spacing::Joint, pos)) return failure;
    return push_ident(std::move(name), raw, ident_pos);
  }

  // A character (`'a'`) or byte (`b'a'`) literal; `prefix` is the length of
  // `b`. Finds the end the way rustc does, so that an unterminated literal is
  // reported where rustc reports it.
  Failure char_literal(SourcePos pos, std::size_t prefix, Quoted mode) {
    std::size_t start = reader_.offset();
    reader_.bump(prefix + 1);
    std::size_t content_start = reader_.offset();
    if (reader_.peek(1) == '\'' && reader_.peek() != '\\') {
      reader_.bump(2);
      return finish_quoted(pos, start, content_start, reader_.offset() - 1, mode);
    }
    while (true) {
      char32_t c = reader_.peek();
      if (c == '\'') {
        reader_.bump();
        return finish_quoted(pos, start, content_start, reader_.offset() - 1, mode);
      }
      if (c == '/' || c == kEof || (c == '\n' && reader_.peek(1) != '\'')) break;
      if (c == '\\') reader_.bump();
      reader_.bump();
    }
    return fail(std::string(mode == Quoted::Byte ? kUnterminatedByte : kUnterminatedChar), pos);
  }

  // A string literal (`"…"`, `b"…"`, `c"…"`); `prefix` is the length of `b`
  // or `c`.
  Failure quoted_string(SourcePos pos, std::size_t prefix, Quoted mode) {
    std::size_t start = reader_.offset();
    reader_.bump(prefix + 1);
    std::size_t content_start = reader_.offset();
    while (!reader_.eof()) {
      char32_t c = reader_.peek();
      reader_.bump();
      if (c == '"') return finish_quoted(pos, start, content_start, reader_.offset() - 1, mode);
      if (c == '\\' && (reader_.peek() == '\\' || reader_.peek() == '"')) reader_.bump();
    }
    std::string_view message = mode == Quoted::Str       ? kUnterminatedStr
                               : mode == Quoted::ByteStr ? kUnterminatedByteStr
                                                         : kUnterminatedCStr;
    return fail(std::string(message), pos);
  }

  // Checks the content of a terminated quoted literal, takes its suffix and
  // pushes it.
  Failure finish_quoted(SourcePos pos, std::size_t start, std::size_t content_start,
                        std::size_t content_end, Quoted mode) {
    std::string_view content = reader_.slice(content_start, content_end);
    Message message = mode == Quoted::Char || mode == Quoted::Byte
                          ? check_char_content(content, mode)
                          : check_string_content(content, mode);
    if (message) return fail(std::move(*message), pos);
    eat_suffix();
    return push_literal(std::string(reader_.since(start)), pos);
  }

  // A raw string (`r#"…"#`); `prefix` is the length of `r`, `br` or `cr`.
  Failure raw_string(SourcePos pos, std::size_t prefix, Quoted mode) {
    std::size_t start = reader_.offset();
    reader_.bump(prefix);
    std::size_t hashes = 0;
    while (reader_.peek() == '#') {
      ++hashes;
      reader_.bump();
    }
    if (hashes > kMaxRawStringHashes) return fail(kRawStrTooManyHashes, pos);
    if (reader_.eof()) return fail(kUnterminatedRawStr, pos);
    if (reader_.peek() != '"')
      return fail(std::string(kRawStrBadStart) + describe(reader_.peek()), pos);
    reader_.bump();
    std::size_t content_start = reader_.offset();
    while (true) {
      reader_.eat_while([](char32_t c) { return c != '"'; });
      if (reader_.eof()) return fail(kUnterminatedRawStr, pos);
      std::size_t content_end = reader_.offset();
      reader_.bump();
      std::size_t closing = 0;
      while (closing < hashes && reader_.peek() == '#') {
        ++closing;
        reader_.bump();
      }
      if (closing == hashes) {
        if (Message m = check_raw_content(reader_.slice(content_start, content_end), mode)) {
          return fail(std::move(*m), pos);
        }
        eat_suffix();
        return push_literal(std::string(reader_.since(start)), pos);
      }
    }
  }

  // A literal's suffix: an identifier right after it (`1u8`, `"a"suffix`).
  void eat_suffix() {
    if (is_id_start(reader_.peek())) reader_.eat_while(is_id_continue);
  }

  // --- numbers ---

  // Digits and underscores; whether there was at least one digit.
  bool eat_digits(bool hex) {
    bool any = false;
    while (true) {
      char32_t c = reader_.peek();
      if (c == '_') {
        reader_.bump();
      } else if (hex ? is_hex_digit(c) : is_ascii_digit(c)) {
        any = true;
        reader_.bump();
      } else {
        return any;
      }
    }
  }

  // After `e` or `E`: an optional sign and digits; whether there were digits.
  bool eat_exponent() {
    reader_.bump();  // e
    if (reader_.peek() == '-' || reader_.peek() == '+') reader_.bump();
    return eat_digits(false);
  }

  Failure number(SourcePos pos) {
    std::size_t start = reader_.offset();
    int base = 10;
    char32_t first = reader_.peek();
    reader_.bump();
    bool empty_int = false;
    if (first == '0') {
      char32_t c = reader_.peek();
      if (c == 'b' || c == 'o' || c == 'x') {
        base = c == 'b' ? 2 : c == 'o' ? 8 : 16;
        reader_.bump();
        empty_int = !eat_digits(base == 16);
      } else if (is_ascii_digit(c) || c == '_') {
        eat_digits(false);
      }
    } else {
      eat_digits(false);
    }

    bool is_float = false;
    bool empty_exponent = false;
    if (!empty_int) {
      char32_t c = reader_.peek();
      char32_t c1 = reader_.peek(1);
      // `1.foo()` and `0..2` keep the integer; `1.` and `1.5` are floats.
      if (c == '.' && c1 != '.' && !is_id_start(c1)) {
        is_float = true;
        reader_.bump();
        if (is_ascii_digit(reader_.peek())) {
          eat_digits(false);
          if (reader_.peek() == 'e' || reader_.peek() == 'E') empty_exponent = !eat_exponent();
        }
      } else if (c == 'e' || c == 'E') {
        is_float = true;
        empty_exponent = !eat_exponent();
      }
    }
    std::size_t suffix_start = reader_.offset();
    eat_suffix();
    std::string repr(reader_.since(start));

    if (empty_int) return fail(kNoDigits, pos);
    if (empty_exponent) return fail(kEmptyExponent, pos);
    if (is_float && base != 10) {
      std::string_view name = base == 2 ? "binary" : base == 8 ? "octal" : "hexadecimal";
      return fail(std::string(name) + std::string(kFloatBase), pos);
    }
    if (base == 2 || base == 8) {
      for (char ch : repr.substr(2, suffix_start - start - 2)) {
        if (ch != '_' && ch - '0' >= base) {
          return fail(
              std::string(kInvalidDigit) + std::to_string(base) + std::string(kInvalidDigitEnd),
              pos);
        }
      }
    }
    return push_literal(std::move(repr), pos);
  }

  // --- comments ---

  Failure line_comment(SourcePos pos) {
    std::size_t start = reader_.offset();
    char32_t c2 = reader_.peek(2);
    bool inner = c2 == '!';
    bool outer = c2 == '/' && reader_.peek(3) != '/';
    reader_.eat_while([](char32_t c) { return c != '\n'; });
    if (!inner && !outer) return std::nullopt;
    return doc_comment(reader_.since(start).substr(3), inner, pos);
  }

  Failure block_comment(SourcePos pos) {
    std::size_t start = reader_.offset();
    char32_t c2 = reader_.peek(2);
    char32_t c3 = reader_.peek(3);
    bool inner = c2 == '!';
    bool outer = c2 == '*' && c3 != '*' && c3 != '/';
    reader_.bump(2);
    std::size_t depth = 1;
    while (!reader_.eof()) {
      char32_t c = reader_.peek();
      reader_.bump();
      if (c == '/' && reader_.peek() == '*') {
        reader_.bump();
        ++depth;
      } else if (c == '*' && reader_.peek() == '/') {
        reader_.bump();
        if (--depth == 0) break;
      }
    }
    if (depth != 0) {
      return fail(std::string(inner || outer ? kUnterminatedBlockDoc : kUnterminatedBlockComment),
                  pos);
    }
    if (!inner && !outer) return std::nullopt;
    std::string_view text = reader_.since(start);
    return doc_comment(text.substr(3, text.size() - 5), inner, pos);
  }

  // A doc comment as the attribute the compiler turns it into: `#[doc =
  // r"…"]`, or `#![doc = r"…"]` for an inner one, every token at the
  // comment's position. As in rustc, no punct of it is Joint.
  Failure doc_comment(std::string_view content, bool inner, SourcePos pos) {
    if (content.find('\r') != std::string_view::npos) return fail(kBareCrDoc, pos);
    if (groups_.size() > test::kMaxNesting) return fail(test::kTooDeep, pos);
    // Enough `#`s that no `"` followed by them ends the string early.
    std::size_t hashes = 0;
    std::size_t run = 0;
    for (char ch : content) {
      run = ch == '"' ? 1 : (ch == '#' && run > 0) ? run + 1 : 0;
      hashes = std::max(hashes, run);
    }
    std::string fence(hashes, '#');
    std::string repr = "r" + fence + "\"" + std::string(content) + "\"" + fence;

    if (auto failure = push_punct('#', Spacing::Alone, pos)) return failure;
    if (inner) {
      if (auto failure = push_punct('!', Spacing::Alone, pos)) return failure;
    }
    auto whole = new_span(pos);
    auto open = new_span(pos);
    auto close = new_span(pos);
    auto doc = new_span(pos);
    auto eq = new_span(pos);
    auto lit = new_span(pos);
    if (!whole || !open || !close || !doc || !eq || !lit) {
      return fail(kTooManyTokens, pos);
    }
    TokenStream body{Ident("doc", *doc), Punct('=', Spacing::Alone, *eq),
                     Literal(Text(repr), *lit)};
    out().push(Group(Delimiter::Bracket, std::move(body), *whole, *open, *close));
    return std::nullopt;
  }

  // --- groups ---

  Failure open_group(Delimiter delimiter, char32_t open_char, char32_t close_char, SourcePos pos) {
    // groups_ holds the top level and every open group.
    if (groups_.size() > test::kMaxNesting) return fail(test::kTooDeep, pos);
    auto whole = new_span(pos);
    auto open = new_span(pos);
    auto close = new_span(SourcePos{});  // its position is known at the close
    if (!whole || !open || !close) return fail(kTooManyTokens, pos);
    reader_.bump();
    groups_.push_back(OpenGroup{delimiter, open_char, close_char, pos, *whole, *open, *close, {}});
    return std::nullopt;
  }

  Failure close_group(char32_t close_char, SourcePos pos) {
    if (groups_.size() == 1)
      return fail(std::string(kUnexpectedClose) + delimiter_text(close_char), pos);
    if (groups_.back().close_char != close_char) {
      return fail(std::string(kMismatchedClose) + delimiter_text(close_char), pos);
    }
    reader_.bump();
    OpenGroup group = std::move(groups_.back());
    groups_.pop_back();
    positions_[group.close.id()] = pos;
    out().push(
        Group(group.delimiter, std::move(group.stream), group.whole, group.open, group.close));
    return std::nullopt;
  }

  SourceReader reader_;
  std::vector<SourcePos> positions_;
  std::vector<OpenGroup> groups_;
};

// The position of the first byte that is not valid UTF-8, if any.
std::optional<SourcePos> invalid_utf8(std::string_view text) {
  SourcePos pos{1, 1};
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = utf8_length(text, i);
    if (length == 0) return pos;
    if (text[i] == '\n') {
      ++pos.line;
      pos.column = 1;
    } else {
      ++pos.column;
    }
    i += length;
  }
  return std::nullopt;
}

}  // namespace

std::string LexError::to_string() const {
  return std::to_string(pos.line) + ":" + std::to_string(pos.column) + ": " + message;
}

test::Expected<Lexed, LexError> lex(std::string_view source) {
  if (auto pos = invalid_utf8(source)) return LexError{std::string(kInvalidUtf8), *pos};
  if (source.find("\r\n") == std::string_view::npos) return Lexer(source).run();
  std::string normalized = normalize_newlines(source);
  return Lexer(normalized).run();
}

}  // namespace quenix
