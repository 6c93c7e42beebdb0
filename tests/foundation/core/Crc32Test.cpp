/*
 * Checks CRC-32 against known values, whole and in pieces, and spot-checks the byte table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/core/Crc32.h"

namespace {

TEST(Crc32, GivesTheStandardCheckValue) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
  EXPECT_EQ(Crc32("a", 1), 0xE8B7BE43u);
  const std::string text = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(Crc32(text.data(), text.size()), 0x414FA339u);
  // Continued chunk by chunk it gives the same value.
  uint32_t crc = 0;
  // The 43 characters make eight chunks of 5 and a last one of 3, which std::min cuts to size.
  for (size_t i = 0; i < text.size(); i += 5) crc = UpdateCrc32(crc, text.data() + i, std::min<size_t>(5, text.size() - i));
  EXPECT_EQ(crc, 0x414FA339u);
}

TEST(Crc32, ExposesItsByteTable) {
  const TConstTableView<uint32_t> table = Crc32Table();
  ASSERT_EQ(table.Count(), 256);
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x77073096u);
  // Entry 128 equals the bit-reversed CRC-32 polynomial itself.
  EXPECT_EQ(table[128], 0xEDB88320u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
}

}  // namespace
