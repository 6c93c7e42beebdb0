/*
 * Pins the byte format of menu records and the text form from which translated menus are made. In
 * the bytes an item is a length byte, the caption and a four-byte id; 0xFE opens a submenu under
 * the item before it and 0xFF closes a level. Texts are converted to these bytes and then read
 * back, so the text tests exercise the converter and the reader together. The last test runs the
 * reader over the built-in menus.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Resources.h"
#include "ui/commands/menus/MenuRecords.h"

namespace {

// The size is passed along because ids contain zero bytes, which must not end the data.
TMenuRecords Read(const std::string& bytes) {
  return ReadMenuRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The id is written low byte first: 300 (0x12C) becomes 2C 01 00 00.
std::string Item(const std::string& caption, uint32_t id) {
  std::string s(1, static_cast<char>(caption.size()));
  s += caption;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((id >> (8 * i)) & 0xFF));
  return s;
}

TMenuRecords FromText(const std::string& text) {
  std::string records, error;
  EXPECT_TRUE(MenuTextToRecords(text, records, &error)) << error;
  return Read(records);
}

TEST(MenuRecords, RoundTripKeepsCaptionsIdsAndNesting) {
  // The id 0xFFFFFFFF consists of four bytes equal to the mark that closes a level, so it shows
  // that the reader takes id bytes by count and does not look for marks in them.
  const TMenuRecords tree = {
      {"&File", 0, {{"&New", 0, {{"&Document", 100, {}}, {"-", 0, {}}}}, {"&Open...", 120, {}}}},
      {"-", 151200, {}},
      {"E&xit", 360, {}},
      {"Id", 0xFFFFFFFFu, {}},
  };
  const std::string bytes = WriteMenuRecords(tree);
  EXPECT_EQ(Read(bytes), tree);
  // Levels still open end with the data.
  const std::string open = Item("A", 1) + "\xFE" + Item("B", 2) + "\xFE" + Item("C", 3);
  EXPECT_EQ(Read(open), (TMenuRecords{{"A", 1, {{"B", 2, {{"C", 3, {}}}}}}}));
  EXPECT_TRUE(Read("").empty());
}

TEST(MenuRecords, DamagedRecordsAreRejected) {
  const std::string deep = [] {
    std::string s = Item("x", 1);
    // Runs MaxMenuDepth + 1 times, so it opens one level more than allowed.
    for (int i = 0; i <= MaxMenuDepth; ++i) s += "\xFE" + Item("x", 1);
    return s;
  }();
  // The literal "\x05" stands apart from "ab" because a and b are hex digits and would otherwise
  // join the escape. The length 5 then has two bytes after it. Item("A", 1) has six bytes, so
  // cutting it to four leaves half of the id.
  const struct {
    const char* What;
    std::string Bytes;
  } cases[] = {
      {"caption past the end", std::string("\x05"
                                           "ab",
                                           3)},
      {"id cut short", Item("A", 1).substr(0, 4)},
      {"level closed at the top", Item("A", 1) + "\xFF" + Item("B", 2)},
      {"submenu before any item", std::string("\xFE") + Item("A", 1)},
      {"nesting too deep", deep},
  };
  for (const auto& c : cases) EXPECT_THROW(Read(c.Bytes), EMenuRecordError) << c.What;
}

TEST(MenuRecords, TextGivesLevelsByBlanksAndIdsAfterTilde) {
  const TMenuRecords tree = FromText(
      "\xEF\xBB\xBF; a comment line\n"
      "&File\n"
      " &Open...~120   ; open a document\r\n"
      "\n"
      " Recent\n"
      "  ?~ 1300\n"
      " -~151200\n"
      "&Help ~ 100000\n");
  // The byte order mark, comments, empty lines and the carriage return leave no trace. A blank
  // before the number is skipped, but one before the tilde belongs to the caption, as in "&Help ".
  const TMenuRecords expected = {
      {"&File", 0, {{"&Open...", 120, {}}, {"Recent", 0, {{"?", 1300, {}}}}, {"-", 151200, {}}}},
      {"&Help ", 100000, {}},
  };
  EXPECT_EQ(tree, expected);
}

TEST(MenuRecords, AJumpOfTwoBlanksOpensOneLevelAndClosesInOneStep) {
  // Translators indent by one blank per level; a jump of two opens a single
  // level, and going back to the top closes it without losing the items
  // after it.
  const TMenuRecords tree = FromText("A\n  B~1\n  C~2\nD~3\n E~4\n");
  // B lies two blanks deep but just one level below A. D at blank 0 closes that one level; closing
  // one per blank would close a level too many.
  const TMenuRecords expected = {
      {"A", 0, {{"B", 1, {}}, {"C", 2, {}}}},
      {"D", 3, {{"E", 4, {}}}},
  };
  EXPECT_EQ(tree, expected);
  // A line between the two depths stays in the level that was opened.
  EXPECT_EQ(FromText("A\n  B~1\n C~2\nD~3\n"), (TMenuRecords{{"A", 0, {{"B", 1, {}}, {"C", 2, {}}}}, {"D", 3, {}}}));
}

TEST(MenuRecords, InvalidTextsAreRefused) {
  const char* cases[] = {
      "&File\n ~120\n",        // no caption
      "&Open~12x\n",           // id not a number
      "&Open~\n",              // empty id
      "&Open~99999999999\n",   // id out of range
      "; only a comment\n\n",  // no item
  };
  for (const char* text : cases) {
    std::string records;
    EXPECT_FALSE(MenuTextToRecords(text, records)) << text;
  }
  std::string records;
  // The caption length shares its byte with the level marks: 254 is 0xFE and would read as the
  // start of a submenu, so 253 is the longest caption.
  EXPECT_FALSE(MenuTextToRecords(std::string(254, 'x') + "~1\n", records));
  EXPECT_TRUE(MenuTextToRecords(std::string(253, 'x') + "~1\n", records));
}

TEST(MenuRecords, EveryBuiltInMenuReads) {
  const std::vector<std::string> names = ResourceNames("_MENU");
  // A menu resource added or removed changes this count, and the test has to be updated with it.
  EXPECT_EQ(names.size(), 66u);
  for (const std::string& name : names) {
    const TResourceData data = FindResource("_MENU", name);
    TMenuRecords tree;
    EXPECT_NO_THROW(tree = ReadMenuRecords(data.Data, data.Size)) << name;
    EXPECT_FALSE(tree.empty()) << name;
  }
  const TResourceData main = FindResource("_MENU", "MAIN");
  const TMenuRecords tree = ReadMenuRecords(main.Data, main.Size);
  // Stops here on a wrong count, since the lines below index into the tree.
  ASSERT_EQ(tree.size(), 7u);
  EXPECT_EQ(tree[0].Caption, "&File");
  EXPECT_EQ(tree[6].Caption, "&Help");
  EXPECT_EQ(tree[0].Children[2], (TMenuRecord{"&Open...", 120, {}}));
}

}  // namespace
