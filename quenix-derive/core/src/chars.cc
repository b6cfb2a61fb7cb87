/*
 * Classifies code points as identifier characters and decodes UTF-8 one character at a time. ASCII
 * is answered directly; anything above it is looked up by binary search in two range tables built
 * from one list. The order the search depends on is asserted at compile time.
 */
#include "quenix/chars.h"

namespace quenix::chars {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

constexpr CodeRange kXidStart[] = {
#define QUENIX_XID_START(first, last) {first, last},
#define QUENIX_XID_CONTINUE(first, last)
#include "quenix/xid_ranges.def"
#undef QUENIX_XID_CONTINUE
#undef QUENIX_XID_START
};
// XID_Continue without XID_Start.
constexpr CodeRange kXidContinueOnly[] = {
#define QUENIX_XID_START(first, last)
#define QUENIX_XID_CONTINUE(first, last) {first, last},
#include "quenix/xid_ranges.def"
#undef QUENIX_XID_CONTINUE
#undef QUENIX_XID_START
};
constexpr std::size_t kXidStartCount = sizeof kXidStart / sizeof kXidStart[0];
constexpr std::size_t kXidContinueOnlyCount = sizeof kXidContinueOnly / sizeof kXidContinueOnly[0];
static_assert(kXidStartCount == 664 && kXidContinueOnlyCount == 373, "xid_ranges.def of 15.0.0");

// Ascending, disjoint and beyond ASCII: what the search relies on.
constexpr bool is_sorted(const CodeRange* ranges, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (ranges[i].first < 0x80 || ranges[i].last < ranges[i].first) return false;
    if (i > 0 && ranges[i].first <= ranges[i - 1].last) return false;
  }
  return true;
}
static_assert(is_sorted(kXidStart, kXidStartCount), "xid_ranges.def must be sorted");
static_assert(is_sorted(kXidContinueOnly, kXidContinueOnlyCount), "xid_ranges.def must be sorted");

// Searches the half-open span [low, high) of table indexes and ends with false once it is empty.
bool in_ranges(const CodeRange* ranges, std::size_t count, char32_t c) {
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    std::size_t mid = low + (high - low) / 2;
    if (c < ranges[mid].first) {
      high = mid;
    } else if (c > ranges[mid].last) {
      low = mid + 1;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace

bool is_ident_start(char32_t c) {
  if (c < 0x80) return is_ascii_ident_start(c);
  return in_ranges(kXidStart, kXidStartCount, c);
}

bool is_ident_continue(char32_t c) {
  if (c < 0x80) return is_ascii_ident_continue(c);
  return in_ranges(kXidStart, kXidStartCount, c) ||
         in_ranges(kXidContinueOnly, kXidContinueOnlyCount, c);
}

// Malformed input yields U+FFFD with length 1, so a caller can step over one byte; a genuine
// U+FFFD has length 3. Length 0 means the text was empty.
char32_t decode_utf8(TextView text, std::size_t* length) {
  *length = 0;
  if (text.empty()) return 0;
  auto lead = static_cast<unsigned char>(text[0]);
  *length = 1;
  if (lead < 0x80) return lead;
  // A continuation byte, an overlong lead (C0, C1) or one from F5 up gets size 0.
  std::size_t size = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (size == 0 || size > text.size()) return 0xFFFD;
  // Keeps the lead's payload bits. For E2 82 AC the size is 3 and the mask 0x0F, giving 2, then
  // 0x82, then 0x20AC.
  char32_t c = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | (byte & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[size] || !is_unicode_scalar(c)) return 0xFFFD;
  *length = size;
  return c;
}

}  // namespace quenix::chars
