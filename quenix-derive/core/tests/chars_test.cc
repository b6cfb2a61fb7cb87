// Character classes: Rust's identifier characters in every script, as the
// format-string reader finds placeholder names, and the UTF-8 decoding it
// reads them with.
#include "quenix/chars.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testing/view.h"

namespace quenix {
namespace {

TEST(Chars, IdentifierCharactersOfEveryScript) {
  struct Row {
    int line;
    char32_t c;
    bool start;
    bool continues;
  };
  const Row rows[] = {
      {__LINE__, 'a', true, true},         // ASCII
      {__LINE__, '_', true, true},         // a start in Rust, not in XID_Start
      {__LINE__, '7', false, true},        // ASCII digit
      {__LINE__, '-', false, false},       // ASCII punctuation
      {__LINE__, 0x7F, false, false},      // DEL
      {__LINE__, 0xAA, true, true},        // ª
      {__LINE__, 0xB7, false, true},       // ·
      {__LINE__, 0xD7, false, false},      // ×
      {__LINE__, 0xDF, true, true},        // ß
      {__LINE__, 0xE9, true, true},        // é
      {__LINE__, 0x0308, false, true},     // combining diaeresis
      {__LINE__, 0x03BB, true, true},      // λ
      {__LINE__, 0x0436, true, true},      // ж
      {__LINE__, 0x0661, false, true},     // Arabic-Indic one
      {__LINE__, 0x4E2D, true, true},      // 中
      {__LINE__, 0x3042, true, true},      // あ
      {__LINE__, 0xAC00, true, true},      // 가
      {__LINE__, 0x1D465, true, true},     // mathematical italic x
      {__LINE__, 0x2F800, true, true},     // CJK compatibility
      {__LINE__, 0x00A0, false, false},    // no-break space
      {__LINE__, 0x20AC, false, false},    // €
      {__LINE__, 0x1F600, false, false},   // an emoji
      {__LINE__, 0xFFFD, false, false},    // replacement character
      {__LINE__, 0x10FFFF, false, false},  // the last code point
      {__LINE__, 0xE0100, false, true},    // a variation selector
      {__LINE__, 0x2E80, false, false},    // a CJK radical
      {__LINE__, 0x3099, false, true},     // combining voiced sound mark
      {__LINE__, 0x309B, false, false},    // ID_Start, but NFKC takes it apart
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    EXPECT_EQ(chars::is_ident_start(row.c), row.start);
    EXPECT_EQ(chars::is_ident_continue(row.c), row.continues);
  }
}

TEST(Chars, DecodesUtf8NeverPastTheEnd) {
  struct Row {
    int line;
    std::string_view text;
    char32_t c;
    std::size_t length;
  };
  const Row rows[] = {
      {__LINE__, "", 0, 0},
      {__LINE__, "a", 'a', 1},
      {__LINE__, "\xC3\xA9x", 0xE9, 2},
      {__LINE__, "\xE4\xB8\xAD", 0x4E2D, 3},
      {__LINE__, "\xF0\x9D\x91\xA5", 0x1D465, 4},
      {__LINE__, "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      // Malformed: one byte of U+FFFD.
      {__LINE__, "\x80", 0xFFFD, 1},
      {__LINE__, "\xC3", 0xFFFD, 1},
      {__LINE__, "\xE4\xB8", 0xFFFD, 1},
      {__LINE__, "\xC3x", 0xFFFD, 1},
      {__LINE__, "\xC0\x80", 0xFFFD, 1},
      {__LINE__, "\xE0\x80\x80", 0xFFFD, 1},
      {__LINE__, "\xED\xA0\x80", 0xFFFD, 1},
      {__LINE__, "\xF4\x90\x80\x80", 0xFFFD, 1},
      {__LINE__, "\xF5\x80\x80\x80", 0xFFFD, 1},
      {__LINE__, "\xFF", 0xFFFD, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    std::size_t length = 99;
    EXPECT_EQ(chars::decode_utf8(test::view(row.text), &length), row.c);
    EXPECT_EQ(length, row.length);
  }
}

}  // namespace
}  // namespace quenix
