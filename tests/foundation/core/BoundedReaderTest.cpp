/*
 * Checks a cursor over a fixed byte range whose reads either fit in what is left or throw
 * EBadInput. Several tests read kBytes, where each value is its offset plus one, so an expected
 * integer shows which bytes were taken and in what order. The failure tests also compare
 * positions, since a caller that catches the exception relies on the reader standing where the bad
 * read began.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/core/BoundedReader.h"

namespace {
const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
}

TEST(BoundedReader, ReadsIntegersInBothByteOrders) {
  TBoundedReader r(kBytes, sizeof kBytes);
  EXPECT_EQ(r.U8(), 0x01);
  // U8 took offset 0, so this joins 02 and 03, low byte first. The big-endian read then takes 04
  // 05, and the last four bytes bring the reader exactly to the end.
  EXPECT_EQ(r.U16LE(), 0x0302);
  EXPECT_EQ(r.U16BE(), 0x0405);
  EXPECT_EQ(r.U32LE(), 0x09080706u);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.Peek(), -1);
  r.Seek(1);
  EXPECT_EQ(r.U32BE(), 0x02030405u);
  r.Seek(0);
  EXPECT_EQ(r.U64LE(), 0x0807060504030201ull);
  EXPECT_EQ(r.Left(), 1u);
}

TEST(BoundedReader, EveryReadPastTheEndThrowsAndLeavesThePosition) {
  const std::vector<std::pair<const char*, std::function<void(TBoundedReader&)>>> reads = {
      {"U8 twice", [](TBoundedReader& r) { r.U8(), r.U8(); }},
      {"U16LE", [](TBoundedReader& r) { r.U16LE(); }},
      {"U32LE", [](TBoundedReader& r) { r.U32LE(); }},
      {"U32BE", [](TBoundedReader& r) { r.U32BE(); }},
      {"U64LE", [](TBoundedReader& r) { r.U64LE(); }},
      {"Block", [](TBoundedReader& r) { r.Block(2); }},
      {"Skip", [](TBoundedReader& r) { r.Skip(SIZE_MAX); }},
      {"Seek", [](TBoundedReader& r) { r.Seek(10); }},
  };
  for (const auto& [name, read] : reads) {
    TBoundedReader r(kBytes, sizeof kBytes);
    // One byte is left here, so even a two-byte read has to fail.
    r.Seek(8);
    try {
      read(r);
      ADD_FAILURE() << name << " read past the end";
    } catch (const EBadInput& e) {
      EXPECT_EQ(e.Offset, r.Position()) << name;
    }
    // The first of the two U8 calls succeeds and moves from 8 to 9; only the second throws.
    EXPECT_EQ(r.Position(), name == std::string("U8 twice") ? 9u : 8u) << name;
  }
}

TEST(BoundedReader, HostileCountsAreRefusedBeforeAnyAllocation) {
  TBoundedReader r(kBytes, sizeof kBytes);
  r.Skip(1);
  // Eight bytes are left after the skip: 2 * 4 just fits, 3 * 4 = 12 does not.
  EXPECT_EQ(r.CheckCount(2, 4), 2u);
  EXPECT_THROW(r.CheckCount(3, 4), EBadInput);
  EXPECT_THROW(r.CheckCount(UINT64_MAX, 1), EBadInput);
  EXPECT_EQ(r.CheckCount(UINT64_MAX, 0), SIZE_MAX);  // items of no size take no room
}

TEST(BoundedReader, SubRangesAreCheckedAndReportOuterOffsets) {
  TBoundedReader r(kBytes, sizeof kBytes);
  TBoundedReader sub = r.Sub(4, 3);
  EXPECT_EQ(sub.Size(), 3u);
  EXPECT_EQ(sub.U8(), 0x05);
  sub.Skip(2);
  try {
    sub.U8();
    ADD_FAILURE();
  } catch (const EBadInput& e) {
    // The sub-reader starts at outer offset 4 and ends after 3 bytes, so the error names 4 + 3 =
    // 7, not 3.
    EXPECT_EQ(e.Offset, 7u);
  }
  EXPECT_THROW(r.Sub(8, 2), EBadInput);
  // SIZE_MAX + 2 would wrap round to 1 and seem to fit if the two were simply added.
  EXPECT_THROW(r.Sub(SIZE_MAX, 2), EBadInput);
  EXPECT_NO_THROW(r.Sub(9, 0));
}

TEST(BoundedReader, NestingStopsAtTheLimit) {
  TBoundedReader r("{{{{");
  r.SetMaxDepth(3);
  {
    TBoundedReader::TLevel a(r), b(r), c(r);
    EXPECT_EQ(r.Depth(), 3);
    EXPECT_FALSE(r.CanEnter());
    EXPECT_THROW(r.Enter(), EBadInput);
    EXPECT_EQ(r.Depth(), 3);
  }
  EXPECT_EQ(r.Depth(), 0);
  r.Leave();  // an extra leave does not go below zero
  EXPECT_EQ(r.Depth(), 0);
}

TEST(BoundedReader, StringsAndBlocksAreCopiedExactly) {
  // The length is given because the zero byte would otherwise end the text at "ab".
  TBoundedReader r(std::string_view("ab\0cd", 5));
  EXPECT_EQ(r.String(3), std::string("ab\0", 3));
  char out[2];
  r.Read(out, 2);
  EXPECT_EQ(std::string(out, 2), "cd");
  EXPECT_EQ(r.String(0), "");
}
