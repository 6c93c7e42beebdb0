// The small Word helpers: OfficeArt record trees, DTTM date-times, page
// number formats and sprm lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/doc/EscherRecords.h"
#include "filters/doc/WordDates.h"
#include "filters/doc/WordLists.h"
#include "filters/doc/WordReader.h"
#include "filters/doc/WordStories.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/core/Memory.h"

namespace {

// Each record costs an 8-byte header plus its body, and a container's Length covers its children
// with their headers. The children take 8 + 6 = 14 and 8 + 10 = 18 bytes, so the root's Length is
// 32 and its whole size 40.
TEST(EscherRecords, LengthsCountBodiesAndChildrenWithTheirHeaders) {
  TEscherRecord root(0x000F, ertDgContainer);
  root.AddChild(0x0000, ertDg)->Body = std::string(6, 'a');
  root.AddChild(0x0000, ertSp)->Body = std::string(10, 'b');
  TMemory out;
  root.Write(out);
  ASSERT_EQ(out.Length(), 40);
  EXPECT_EQ(root.Length, 32u);
  EXPECT_EQ(root.TotalSize(), 40u);
  // Read back: the same tree.
  TEscherRecord read(0, 0);
  // The reader hangs the top-level records under the record it is given, so the written root comes
  // back as child 0 of a mere holder.
  ReadEscherRecords(out.AsStringView(), read);
  ASSERT_EQ(read.ChildCount(), 1);
  const TEscherRecord& container = *read.Child(0);
  EXPECT_TRUE(container.IsContainer());
  ASSERT_EQ(container.ChildCount(), 2);
  EXPECT_EQ(container.Child(1)->Type, ertSp);
  EXPECT_EQ(container.Child(1)->Body, std::string(10, 'b'));
  // Offset is where the record's header starts in the bytes read: behind the root's 8-byte header
  // and the whole 14-byte first child.
  EXPECT_EQ(container.Child(1)->Offset, 8u + 14u);
}

TEST(EscherRecords, PropertiesCountThemselvesInTheInstance) {
  TEscherRecord opt(0, ertOpt);
  opt.AddProperty(0x0080, 7);
  opt.AddProperty(0x0181, 0x00FF00);
  opt.AddProperty(0x01BF, 0x00100010);
  // The low four bits hold the version 3 and the upper twelve the number of properties, so three
  // of them give 3 << 4 | 3 = 0x33. The record began with 0 here, so AddProperty sets both parts.
  EXPECT_EQ(opt.VersionAndInstance, 0x0033);
  uint32_t value = 0;
  ASSERT_TRUE(EscherPropertyValue(opt, 0x0181, value));
  EXPECT_EQ(value, 0x00FF00u);
  EXPECT_FALSE(EscherPropertyValue(opt, 0x0182, value));
}

TEST(EscherRecords, DamagedTreesAreRefused) {
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  // Builds a bare 8-byte little-endian header whose length may be a lie, which TEscherRecord would
  // not write.
  auto header = [](uint16_t verInst, uint16_t type, uint32_t length) {
    std::string h(8, '\0');
    h[0] = static_cast<char>(verInst & 0xFF), h[1] = static_cast<char>(verInst >> 8);
    h[2] = static_cast<char>(type & 0xFF), h[3] = static_cast<char>(type >> 8);
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>(length >> (8 * i) & 0xFF);
    return h;
  };
  std::string deep;
  // The header at i claims exactly the headers behind it, down to 0 for the innermost. The lengths
  // are therefore all right, and only the depth is left as a reason to refuse the chain.
  for (int i = 0; i < MaxEscherDepth + 2; ++i) deep += header(0xF, ertSpContainer, 8 * (MaxEscherDepth + 1 - i));
  // In the second case the container's 12 bytes (a header and "abcd") do fit the data. Only the
  // child's claim of 20 is wrong, so the check has to be made against the parent too.
  const std::vector<TCase> cases = {
      {"atom longer than the data", header(0, ertDg, 100) + "abc"},
      {"child longer than its container", header(0xF, ertDgContainer, 12) + header(0, ertSp, 20) + "abcd"},
      {"containers nested too deep", deep},
  };
  for (const TCase& c : cases) {
    TEscherRecord root(0, 0);
    EXPECT_THROW(ReadEscherRecords(c.Bytes, root), EBadInput) << c.Name;
  }
}

TEST(WordDates, DttmConvertsBothWaysAndImpossibleDatesAreUnknown) {
  // Zero means "no date" on both sides, so it has to survive both conversions.
  EXPECT_EQ(DttmToDateTime(0), 0.0);
  EXPECT_EQ(DateTimeToDttm(0.0), 0u);
  // A DTTM has no room for seconds, so they are zero here; otherwise the way back could not give
  // the same time.
  const TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 0, 0);
  const uint32_t dttm = DateTimeToDttm(when);
  // From the top: years since 1900 (2024 - 1900 = 124), month, day, hour and minute. The three
  // bits above the year, for the weekday, stay 0.
  EXPECT_EQ(dttm, (124u << 20) | (2u << 16) | (29u << 11) | (13u << 6) | 45u);
  EXPECT_DOUBLE_EQ(DttmToDateTime(dttm), when);
  // Impossible dates are unknown (0.0), never the current time.
  struct TCase {
    const char* Name;
    uint32_t Dttm;
  };
  // Year 100 is 2000 and 101 is 2001. Each value fits its bit field, so a range check of the
  // calendar has to refuse it, not the unpacking.
  const std::vector<TCase> impossible = {
      {"31 April", (100u << 20) | (4u << 16) | (31u << 11)},
      {"29 February of a common year", (101u << 20) | (2u << 16) | (29u << 11)},
      {"month 13", (100u << 20) | (13u << 16) | (1u << 11)},
      {"day 0", (100u << 20) | (1u << 16)},
      {"hour 25", (100u << 20) | (1u << 16) | (1u << 11) | (25u << 6)},
  };
  for (const TCase& c : impossible) EXPECT_EQ(DttmToDateTime(c.Dttm), 0.0) << c.Name;
}

TEST(WordDates, PageNumberFormatsMapBothWays) {
  const std::pair<int32_t, uint8_t> pairs[] = {{0, 0}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {23, 0}, {-1, 0}};
  for (auto [nfc, format] : pairs) EXPECT_EQ(WordNfcToPageNumberFormat(nfc), format) << nfc;
  // Formats 1 to 4 must survive the round trip. Format 0 is left out because several Word numbers
  // (0, 23, -1) lead to it.
  for (int32_t format = 1; format <= 4; ++format)
    EXPECT_EQ(WordNfcToPageNumberFormat(PageNumberFormatToWordNfc(format)), format);
  EXPECT_EQ(PageNumberFormatToWordNfc(9), 0);
}

TEST(WordSprms, LengthsFollowTheOperandKinds) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Word97;
    uint32_t Length;
  };
  // The length covers the opcode, the length field and the operand. In Word 97 the top three bits
  // of the two-byte opcode (spra) choose the operand's size; Word 6 opcodes are one byte. A row
  // definition's length word counts one byte too many: 2 + 2 + 0x120 - 1 = 0x123. Tab changes with
  // length 255 are counted instead: two deleted tabs of 4 bytes and one added tab of 3.
  const std::vector<TCase> cases = {
      {"toggle (spra 0)", {0x35, 0x08, 1}, true, 3},
      {"word operand (spra 2)", {0x43, 0x4A, 24, 0}, true, 4},
      {"three-byte operand (spra 7)", {0x03, 0xF2, 0, 0, 0}, true, 5},
      {"long operand (spra 3)", {0x70, 0x68, 0, 0, 0, 0}, true, 6},
      {"variable with a byte length", {0x4D, 0xC6, 10}, true, 13},
      {"row definition with a word length", {0x08, 0xD6, 0x20, 0x01}, true, 0x123},
      {"tab changes with a length byte", {0x15, 0xC6, 4}, true, 7},
      {"tab changes counted", {0x15, 0xC6, 255, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true, 2 + 1 + 1 + 8 + 1 + 3},
      {"Word 6 byte operand", {85, 1}, false, 2},
      {"Word 6 word operand", {99, 24, 0}, false, 3},
      {"Word 6 variable", {68, 4}, false, 6},
      {"Word 6 row definition", {190, 0x10, 0x00}, false, 0x12},
      {"Word 6 unknown sprm", {230, 0}, false, 0},
  };
  // The result may pass the bytes given: the "byte length" case has 3 bytes and yields 13. A
  // caller must compare it with what is left before stepping on.
  for (const TCase& c : cases) EXPECT_EQ(WordSprmLength(c.Bytes.data(), c.Bytes.size(), c.Word97), c.Length) << c.Name;
  EXPECT_EQ(WordSprmOfPieceIndex(0x55), 0x0835);
  EXPECT_EQ(WordSprmOfPieceIndex(0), 0);
}

TEST(WordStories, PlcCpsAndTheirEntries) {
  auto plc = [](std::vector<uint32_t> cps, std::string data) {
    std::string s;
    for (uint32_t cp : cps)
      for (int k = 0; k < 4; ++k) s += static_cast<char>(cp >> (8 * k) & 0xFF);
    return s + data;
  };
  std::vector<std::string_view> data;
  // Three CPs of 4 bytes and two entries of 2 make 16 bytes; n entries always have n + 1 CPs. The
  // views in data own nothing, so the table stays in a named string.
  const std::string two = plc({3, 9, 20}, std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(ReadPlcCps(two, 2, &data), (std::vector<int32_t>{3, 9, 20}));
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[1], std::string_view("\x00\x00", 2));
  // CPs without entries, CPs out of order, tables too short for one entry.
  EXPECT_EQ(ReadPlcCps(plc({0, 5, 7}, ""), 0), (std::vector<int32_t>{0, 5, 7}));
  // Reading stops at the first CP that goes backwards: 4 after 8 ends the list, and the later 9 is
  // not taken up again.
  EXPECT_EQ(ReadPlcCps(plc({0, 8, 4, 9}, ""), 0), (std::vector<int32_t>{0, 8}));
  EXPECT_TRUE(ReadPlcCps("abc", 2).empty());
  EXPECT_EQ(ReadPlcCps(plc({7}, "x"), 2), (std::vector<int32_t>{7}));
}

TEST(WordLists, CutTablesKeepWhatWasRead) {
  // One definition (simple) with its level, and two overrides, the second
  // naming a list that does not exist; then the same cut at every length.
  std::string lst("\x01\x00", 2);
  std::string lstf(28, '\0');
  lstf[0] = 7;   // lsid 7
  lstf[26] = 1;  // simple
  lst += lstf;
  std::string lvl(28, '\0');
  lvl[0] = 3;                                         // start at 3
  lvl[4] = 4;                                         // lower-case letters
  lvl += std::string("\x02\x00\x00\x00\x29\x00", 6);  // "\0)"
  const std::string table = lst + lvl;
  std::string lfo("\x02\x00\x00\x00", 4);
  std::string entry(16, '\0');
  entry[0] = 7;
  lfo += entry;
  entry[0] = 9;
  lfo += entry;
  lfo += std::string(8, '\0');  // the overrides' data: a CP each
  const std::string all = table + lfo;
  // The levels lie behind the definitions and are not counted in the length passed for them: 30
  // bytes of definitions, then 34 of level data, so the overrides start at 64.
  const auto fcLfo = static_cast<uint32_t>(table.size());
  const TWordLists lists =
      ReadWordLists(all, 0, static_cast<uint32_t>(lst.size()), fcLfo, static_cast<uint32_t>(lfo.size()));
  ASSERT_EQ(lists.Lists.size(), 1u);
  ASSERT_EQ(lists.Lists[0].Levels.size(), 1u);
  EXPECT_EQ(lists.Lists[0].Levels[0].StartAt, 3);
  EXPECT_EQ(lists.Lists[0].Levels[0].Nfc, 4);
  EXPECT_EQ(lists.Lists[0].Levels[0].Text, std::u16string(u"\0)", 2));
  EXPECT_EQ(lists.ListOfIndex(1), 0);
  // Override numbers start at 1. Number 2 exists but names list 9, which is not defined; number 3
  // has no override at all.
  EXPECT_EQ(lists.ListOfIndex(2), -1);
  EXPECT_EQ(lists.ListOfIndex(3), -1);
  // The offsets and lengths passed stay those of the whole table, so they point past the end of
  // each cut copy, and the reader has to check them against the data.
  for (size_t cut = 0; cut < all.size(); ++cut) {
    const std::string part = all.substr(0, cut);
    EXPECT_NO_THROW(ReadWordLists(part, 0, static_cast<uint32_t>(lst.size()), fcLfo, static_cast<uint32_t>(lfo.size())))
        << cut;
  }
  // Counts far beyond the data.
  EXPECT_NO_THROW(ReadWordLists(std::string("\xFF\xFF\xFF\xFF", 4), 0, 4, 0, 4));
}

}  // namespace
