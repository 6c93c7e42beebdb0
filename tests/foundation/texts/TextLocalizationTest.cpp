/*
 * Checks the interface texts that are looked up by id, the reading of translation files that
 * replace them, and the binary tables of built-in names. A translation file is parsed by
 * InstallTranslatedTexts and its effect is then seen through Txt, which falls back to English
 * where nothing usable was installed. Installed texts are shared by the whole program, so the
 * tests that change them also reset them. The name tables are built byte by byte here, which lets
 * a test damage a chosen field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"
#include "platform/base/StringList.h"

namespace {

TEST(InterfaceTexts, ReadThroughTheirIdAtTheMomentOfUse) {
  EXPECT_STREQ(Txt(txtUninstallKestrane), "Uninstall Kestrane");
  // Static, so that the pointer handed to SetTxt stays valid for as long as the program runs.
  static const std::string translated = "Kestrane deinstallieren";
  SetTxt(txtUninstallKestrane, translated.c_str());
  EXPECT_STREQ(Txt(246), "Kestrane deinstallieren");
  EXPECT_STREQ(EnglishTxt(246), "Uninstall Kestrane");
  ResetTxts();
  EXPECT_STREQ(Txt(246), "Uninstall Kestrane");
  // Ids outside the runs, or without a text, give an empty text.
  for (uint16_t id : {0, 99, 102, 2502, 65535}) EXPECT_STREQ(Txt(id), "") << id;
  // Setting an id outside the runs has no effect and must not write anywhere.
  SetTxt(99, "x");
  EXPECT_STREQ(Txt(99), "");
}

class TranslatedTexts : public ::testing::Test {
 protected:
  void TearDown() override { ResetTxts(); }
  // The text id 246 gets from a "General.txt".
  static std::string Read(const std::string& general) {
    // Without this reset a file that is refused would show the text of the case before and not the
    // English one.
    ResetTxts();
    InstallTranslatedTexts(general);
    return Txt(246);
  }
};

TEST_F(TranslatedTexts, EntriesAndTheirLines) {
  struct TCase {
    const char* What;
    const char* File;
    const char* Text;
  };
  // An entry is an id and the lines up to the next blank or comment line, once its text has begun.
  // Names in brackets are replaced only when known: in [[br] the first bracket opens no name and
  // is copied, then [br] is read as a carriage return.
  const TCase cases[] = {
      {"text on the next line, with an escape", "246\nHello[br]World\n", "Hello\rWorld"},
      {"text on the id's line", "246   Hello\r\n", "Hello"},
      {"lines joined without a separator", "246 Hello\nWorld\n\n", "HelloWorld"},
      {"CR LF and LF CR are one line end", "246 a\r\nb\n\rc\r\n", "abc"},
      {"an empty line ends the entry", "246 first\n\nsecond\n", "first"},
      {"a comment line ends the entry", "246 first\n ; note\nsecond\n", "first"},
      {"comments, blanks and a byte order mark before", "\xEF\xBB\xBF; head\n\n  ; more\n\t246 x\n", "x"},
      {"a comment after the id", "246 ; note\nText\n", "Text"},
      {"comment and blank lines between id and text", "246\n; note\n   \nText\n", "Text"},
      {"the later of two entries wins", "246 one\n\n246 two\n", "two"},
      {"letters where an id belongs end the reading", "246 one\n\nabc\n\n246 two\n", "one"},
      {"an id the program does not know is dropped", "120 unknown\n\n246 known\n", "known"},
      {"escapes regardless of case", "246 [TAB][tab][Br][;][[]", "\t\t\r;["},
      {"not escapes: unknown names, too long, empty", "246 [tabs][x][abcdefghijklmnopqrs][]", "[tabs][x][abcdefghijklmnopqrs][]"},
      {"an opening bracket is copied and reading goes on after it", "246 [[br]", "[\r"},
      {"hypertext bytes", "246 [a]x[acmdprm]y[b][indent][ralign]", "\x01x:y\x0c\x14\x17"},
  };
  // The 19-letter name in the table is one letter too long to be read as a name; the 18-letter one
  // checked below is the longest tried that still works.
  for (const TCase& c : cases) EXPECT_EQ(Read(c.File), c.Text) << c.What;
  // An 18-character name is read as a name (and this one is an escape).
  EXPECT_EQ(Read("246 [collapseexpandstub]"), "\x0b");
}

TEST_F(TranslatedTexts, MissingEmptyOrUnusableFilesLeaveTheEnglishTexts) {
  // The last number does not fit in 32 bits and must not wrap round to a valid id.
  for (const char* file : {"", "   \n", "; only a comment\n", "x246 Text\n", "99999999999 Text\n"})
    EXPECT_EQ(Read(file), "Uninstall Kestrane") << file;
  // A translation whose placeholders differ from the English text's is not used.
  EXPECT_EQ(Read("246 Deinstallieren: %s\n"), "Uninstall Kestrane");
  // A doubled percent sign is no placeholder, so this text is accepted although the English one
  // has none. It is stored with both signs.
  EXPECT_EQ(Read("246 100%% Kestrane entfernen\n"), "100%% Kestrane entfernen");
}

TEST_F(TranslatedTexts, TextsStayValidAfterLaterPacks) {
  InstallTranslatedTexts("246 Erster\n");
  // Txt hands out a bare pointer that a caller may still hold, so installing another pack must not
  // free or overwrite the texts of the one before.
  const char* first = Txt(246);
  InstallTranslatedTexts("246 Zweiter\n");
  EXPECT_STREQ(first, "Erster");
  EXPECT_STREQ(Txt(246), "Zweiter");
}

// A built-in name table: count, ids, packed references, texts.
std::vector<uint8_t> NameTable(const std::vector<std::pair<int32_t, std::string>>& items) {
  std::vector<uint8_t> t;
  auto put = [&](uint32_t v) {
    // Numbers are stored with the lowest byte first, whatever the machine's own order.
    for (int i = 0; i < 4; ++i) t.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(static_cast<uint32_t>(items.size()));
  // The ids are written in the order given, so the caller must pass them ascending for the binary
  // search to work.
  for (auto& [id, text] : items) put(static_cast<uint32_t>(id));
  // The texts start after the count and two four-byte numbers per item: with four items at 4 + 8 *
  // 4 = 36.
  uint32_t offset = static_cast<uint32_t>(4 + 8 * items.size());
  for (auto& [id, text] : items) {
    // The low ten bits hold the size and the rest the offset, so a text must be shorter than 1024
    // bytes. New at offset 36 gives 36 * 1024 + 3 = 36867.
    put(offset << 10 | static_cast<uint32_t>(text.size()));
    offset += static_cast<uint32_t>(text.size());
  }
  for (auto& [id, text] : items) t.insert(t.end(), text.begin(), text.end());
  return t;
}

TEST(NameTables, BuiltInTextsByBinarySearch) {
  ResetNameLists();  // no pack: no translations
  const auto bytes = NameTable({{100, "New"}, {120, "Open..."}, {130, ""}, {5000, "Last"}});
  const TResourceData table{bytes.data(), bytes.size()};
  EXPECT_EQ(LookupNameText(table, 120, nlCommands), "Open...");
  EXPECT_EQ(LookupNameText(table, 5000, nlBuiltInOnly), "Last");
  EXPECT_EQ(LookupNameText(table, 100, nlEvents), "New");
  // These ids lie before, between and after those of the table, except 130, which is present with
  // an empty text and cannot be told from a missing one.
  for (int32_t id : {99, 121, 130, 6000}) EXPECT_EQ(LookupNameText(table, id, nlCommands), "") << id;
  TStringList list;
  list.Add("old");
  FillNameList(table, list, nlCommands);
  // The old line is replaced, and the item with the empty text keeps its place, so positions match
  // those in the table.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[1], "Open...");
  EXPECT_EQ(reinterpret_cast<intptr_t>(list.Objects(3)), 5000);

  // A table whose counts or references run past its end gives nothing there.
  auto broken = bytes;
  // A count of 200 would need 1604 bytes for ids and references alone, but the table has 50.
  broken[0] = 200;
  EXPECT_EQ(LookupNameText(TResourceData{broken.data(), broken.size()}, 120, nlCommands), "");
  broken = bytes;
  // The index passes the count, four ids and the first reference, and lands on the top byte of the
  // second. The offset 39 becomes 2080807 while the size stays 7.
  broken[4 + 16 + 4 + 3] = 0x7F;  // the reference of id 120 points far away
  EXPECT_EQ(LookupNameText(TResourceData{broken.data(), broken.size()}, 120, nlCommands), "");
  EXPECT_EQ(LookupNameText(TResourceData{}, 120, nlCommands), "");
}

}  // namespace
