// The containers the core is built with: the call's arena, the growable
// array over it, the text table and its hash.
#include "quenix/base.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "quenix/wire.h"
#include "testing/view.h"

namespace quenix {
namespace {

// Allocations of every size and alignment, across many chunks, never
// overlap, keep what was written into them, and are aligned as asked.
TEST(Arena, AllocationsAreAlignedAndDisjoint) {
  struct Block {
    unsigned char* data;
    std::size_t size;
    unsigned char fill;
  };
  Arena arena;
  std::vector<Block> blocks;
  const std::size_t sizes[] = {0, 1, 3, 8, 17, 100, 4096, 16 * 1024, 100000, 1024 * 1024 + 1};
  for (int round = 0; round < 40; ++round) {
    for (std::size_t align : {1, 2, 4, 8, 16, 64}) {
      std::size_t size = sizes[(round + align) % (sizeof sizes / sizeof sizes[0])];
      auto* data = static_cast<unsigned char*>(arena.allocate(size, align));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(data) % align, 0u) << size << " by " << align;
      auto fill = static_cast<unsigned char>(blocks.size());
      std::memset(data, fill, size);
      blocks.push_back({data, size, fill});
    }
  }
  for (const Block& block : blocks) {
    for (std::size_t i = 0; i < block.size; ++i) {
      ASSERT_EQ(block.data[i], block.fill) << "a later allocation overwrote an earlier one";
    }
  }
}

TEST(Arena, CopiesAndJoinsText) {
  Arena arena;
  std::string source = "reading";
  TextView copy = arena.copy(test::view(source));
  source[0] = 'X';
  EXPECT_EQ(copy, "reading");
  EXPECT_EQ(arena.concat("a", "", "bc"), "abc");
  EXPECT_EQ(arena.concat("", ""), "");
  EXPECT_TRUE(arena.copy("").empty());
  std::string big(100000, 'z');
  EXPECT_EQ(test::std_view(arena.concat(test::view(big), "!")), big + "!");
}

// What the array holds stays in place, in order, as it grows in the arena.
TEST(Array, GrowsKeepingItsElements) {
  Arena arena;
  Array<std::uint32_t> values(arena);
  EXPECT_TRUE(values.empty());
  for (std::uint32_t i = 0; i < 100000; ++i) ASSERT_EQ(values.push(i * 3), i);
  ASSERT_EQ(values.size(), 100000u);
  for (std::uint32_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i * 3);
  EXPECT_EQ(values.back(), 99999u * 3);
  values.pop();
  values.truncate(10);
  EXPECT_EQ(values.size(), 10u);
  EXPECT_EQ(values.back(), 27u);
  values.reserve(1000);
  const std::uint32_t* data = values.data();
  for (std::uint32_t i = 10; i < 1000; ++i) values.push(i);
  EXPECT_EQ(values.data(), data) << "pushing up to the reserved size moved the elements";
  std::uint64_t sum = 0;
  for (std::uint32_t v : values) sum += v;
  EXPECT_EQ(sum, 3u * 45 + (10u + 999) * 990 / 2);
}

TEST(Decimal, WritesEveryDigit) {
  char buffer[kMaxDecimalDigits];
  for (std::uint32_t value : {0u, 7u, 10u, 1203u, 4294967295u}) {
    EXPECT_EQ(test::std_view(decimal(value, buffer + sizeof buffer)), std::to_string(value));
  }
}

TEST(TextMap, FindsWhatWasInserted) {
  Arena arena;
  TextMap map(arena);
  EXPECT_EQ(map.find("a"), kNone);
  bool inserted = false;
  EXPECT_EQ(map.insert("a", 1, &inserted), 1u);
  EXPECT_TRUE(inserted);
  // Inserting again keeps the first value.
  EXPECT_EQ(map.insert("a", 2, &inserted), 1u);
  EXPECT_FALSE(inserted);
  // Keys are whole texts: no prefix, no other case, and the empty key too.
  EXPECT_EQ(map.find("ab"), kNone);
  EXPECT_EQ(map.find("A"), kNone);
  EXPECT_EQ(map.find(""), kNone);
  EXPECT_EQ(map.insert("", 7), 7u);
  EXPECT_EQ(map.find(""), 7u);
  EXPECT_EQ(map.find("a"), 1u);
  EXPECT_EQ(map.size(), 2u);
  // A hash that mixes in more than the text keeps keys of one text apart,
  // as the output's table keeps `r#a` from `a`.
  EXPECT_EQ(map.find("a", wire::ident_hash("a", true)), kNone);
  EXPECT_EQ(map.insert("a", wire::ident_hash("a", true), 3), 3u);
  EXPECT_EQ(map.find("a", wire::ident_hash("a", false)), 1u);
  EXPECT_EQ(map.find("a", wire::ident_hash("a", true)), 3u);
}

// Keys that share long beginnings and ends, as made identifiers do, all
// stay apart and are found after the table has grown many times.
TEST(TextMap, KeepsKeysThatShareTheirEndsApart) {
  Arena arena;
  TextMap map(arena);
  std::vector<std::string> keys;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    keys.push_back(std::string(40, 'a') + std::to_string(i) + std::string(40, 'z'));
  }
  for (std::uint32_t i = 0; i < keys.size(); ++i) ASSERT_EQ(map.insert(test::view(keys[i]), i), i);
  EXPECT_EQ(map.size(), keys.size());
  for (std::uint32_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(map.find(test::view(keys[i])), i) << keys[i];
  const std::string absent = std::string(40, 'a') + "x" + std::string(40, 'z');
  EXPECT_EQ(map.find(test::view(absent)), kNone);
}

// The hash sees every byte: a change of one bit anywhere in a key changes
// it, and keys that differ only in their middle spread over the low bits
// that a table indexes with.
TEST(HashText, SeesEveryByte) {
  const std::string base = std::string(32, 'a') + "0123456789" + std::string(32, 'z');
  const std::uint64_t hash = hash_text(test::view(base));
  for (std::size_t i = 0; i < base.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string changed = base;
      changed[i] = static_cast<char>(changed[i] ^ (1 << bit));
      ASSERT_NE(hash_text(test::view(changed)), hash) << "byte " << i << " bit " << bit;
    }
  }
  EXPECT_NE(hash_text(""), hash_text(TextView("", 1)));
  EXPECT_NE(hash_text("ab"), hash_text("ba"));

  std::set<std::uint64_t> low_bits;
  for (int i = 0; i < 4096; ++i) {
    std::string key = std::string(64, 'p') + std::to_string(i) + std::string(64, 's');
    low_bits.insert(hash_text(test::view(key)) & 4095);
  }
  // 4096 random values in 4096 slots fill about 63% of them.
  EXPECT_GT(low_bits.size(), 2300u);
}

}  // namespace
}  // namespace quenix
