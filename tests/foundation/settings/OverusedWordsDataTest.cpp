/*
 * Tests how user word groups, inflection files and older settings become the per-language data for
 * related words. Helpers build the binary formats byte by byte, so that damaged records can be
 * made as easily as good ones. A test hands the store a compressed blob or writes an inflection
 * file, and then asks for a language, which gives the parsed entry. A recording service stands in
 * for the spelling support and notes which languages were reported missing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings/OverusedWordsData.h"
#include "foundation/settings/SettingsBlobs.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/files/FolderUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/support/FolderFixture.h"

namespace overusedwordsdatatest {

namespace {

// Copies the bytes as they lie in memory, so the numbers have the byte order of the machine that
// runs the test.
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

// The stored value: per language its id and the four texts.
std::string CustomData(uint32_t language, const std::vector<std::string>& texts) {
  // Each text follows its 32-bit byte count and has no terminator, so an empty text still takes
  // four bytes.
  std::string raw = U32(language);
  for (const std::string& t : texts) raw += U32(static_cast<uint32_t>(t.size())) + t;
  return raw;
}

// An inflection file: form lines, then words with their line numbers.
std::string InflectionFile(const std::vector<std::string>& lines,
                           const std::vector<std::pair<std::string, uint32_t>>& words) {
  std::string raw = U32(0) + U32(static_cast<uint32_t>(lines.size()));
  // Length fields differ by part: 16 bits for a form line here, but a single byte for a word
  // below, which limits test words to 255 bytes.
  for (const auto& l : lines) raw += U16(static_cast<uint16_t>(l.size())) + l;
  raw += U32(static_cast<uint32_t>(words.size()));
  // The number after a word is the zero-based index of its form line, so several words can share
  // one line.
  for (const auto& [w, line] : words) raw += std::string(1, static_cast<char>(w.size())) + w + U32(line);
  // The settings blob is hex text while the file holds the compressed bytes themselves, so the hex
  // is undone here.
  return DecodeHex(DeflateSettingsBlob(raw));
}

struct TRecordingServices : TOverusedWordsServices {
  std::vector<uint32_t> Missing;
  void AddWordForms(uint32_t, std::string_view word, TStringList& forms) override {
    // Adds a form that is easy to recognise, so a test can tell this fallback from the forms read
    // from a file.
    forms.Add(std::string(word) + "s");
  }
  void ProofingModuleMissing(uint32_t language) override { Missing.push_back(language); }
};

class OverusedWordsTest : public TFolderFixture {
 protected:
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    SetOverusedWordsServices(&Services);
  }
  void TearDown() override {
    // The service is a member of the fixture, so the global pointer is cleared before the fixture
    // is destroyed.
    SetOverusedWordsServices(nullptr);
    TFolderFixture::TearDown();
  }
  std::string SpellingFile(const std::string& name) { return GetProgramFolder(5) + name; }
  TRecordingServices Services;
  TOverusedWordsStore Store;
};

TEST_F(OverusedWordsTest, GroupsSharingAWordMerge) {
  // The third line shares "large" with the first when case is ignored, so its words join that
  // group, and both spellings stay. "huge,vast" has no word in common and remains separate.
  Store.SetStoredData(DeflateSettingsBlob(CustomData(9, {"big,large\r\nhuge,vast\r\nLarge,great\r\n", "a,b\r\n", "", ""})),
                      40405006);
  TOverusedWords_LangData* en = Store.GetLangData(0x0809);  // any English
  ASSERT_EQ(en->UserGroups1.Count(), 2);
  EXPECT_EQ(en->UserGroups1[0], "big,large,Large,great");
  EXPECT_EQ(en->UserGroups1[1], "huge,vast");
  EXPECT_TRUE(en->SameGroup("GREAT", "big", en->GroupMap1)) << "words compare ignoring case";
  EXPECT_FALSE(en->SameGroup("great", "vast", en->GroupMap1));
  EXPECT_TRUE(en->SameGroup("a", "b", en->GroupMap2));
  // 0x0809 has 9 in its low bits, and both ids lead to the same entry rather than to two copies.
  EXPECT_EQ(Store.GetLangData(9), en);
}

TEST_F(OverusedWordsTest, RelatedFormsComeFromTheGroupsAndTheInflections) {
  WriteFileBytes(SpellingFile("infl9.dat"), InflectionFile({"go,goes,went,gone", "run,ran"},
                                                     {{"go", 0}, {"went", 0}, {"ran", 1}}));
  Store.SetStoredData(DeflateSettingsBlob(CustomData(9, {"went,departed\r\n", "", "", ""})), 40405006);
  TOverusedWords_LangData* en = Store.GetLangData(9);
  TStringList list;
  int user = 0, infl = 0;
  // Never dereferenced, only attached to the entries and compared, so an arbitrary pointer value
  // will do.
  void* tag = reinterpret_cast<void*>(7);
  en->AddRelatedForms("went", tag, user, infl, list);
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(user, 1);
  EXPECT_EQ(infl, 5);
  EXPECT_EQ(list[1], "departed");
  EXPECT_EQ(list[5], "gone");
  EXPECT_EQ(list.Objects(3), tag);
  // No inflections: the spelling support is asked instead.
  list.Clear();
  en->AddRelatedForms("cat", tag, user, infl, list);
  // -1 means that no user group contributed; the one form from the service then sits at index 0.
  EXPECT_EQ(user, -1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], "cats");
  EXPECT_EQ(infl, 0);
  EXPECT_TRUE(Services.Missing.empty());
}

TEST_F(OverusedWordsTest, ADamagedInflectionFileCountsAsMissing) {
  // One word with a line number out of range discards the whole file, and the language is reported
  // as if there were no file.
  WriteFileBytes(SpellingFile("infl9.dat"), InflectionFile({"go,went"}, {{"go", 5}}));  // line 5 of 1
  TOverusedWords_LangData* en = Store.GetLangData(9);
  EXPECT_EQ(en->InflectedForms.Count(), 0);
  EXPECT_EQ(Services.Missing, std::vector<uint32_t>{9});
  // A new English entry starts with the built-in pairs as its first word list.
  ASSERT_EQ(en->UserWords1.Count(), 7);
  EXPECT_EQ(en->UserWords1[1], "a,an");
}

TEST_F(OverusedWordsTest, OldSettingsInTheLanguagesCodePageBecomeUtf8) {
  // Czech, written by a version before texts were UTF-8: Windows-1250.
  const std::string cp1250 = "\xE8" "aj,k\xE1va\r\n";
  // The version number passed with the data decides how the texts are read: this one has them
  // converted, so the byte E8 becomes C4 8D and E1 becomes C3 A1.
  Store.SetStoredData(DeflateSettingsBlob(CustomData(5, {cp1250, "", "", ""})), 40402001);
  // The literal is split after the escape because "a" is a hex digit and would otherwise be read
  // as part of it.
  EXPECT_EQ(Store.GetLangData(5)->UserGroups1[0], "\xC4\x8D" "aj,k\xC3\xA1va");
  std::string saved;
  ASSERT_TRUE(InflateSettingsBlob(Store.StoredDataForSaving(), saved));
  // The converted text is what gets saved, which matters because data with the later version
  // number is read without conversion.
  EXPECT_EQ(saved, CustomData(5, {"\xC4\x8D" "aj,k\xC3\xA1va\r\n", "", "", ""}));
  // The same bytes from a later version are UTF-8 already.
  Store.SetStoredData(DeflateSettingsBlob(CustomData(5, {"\xC4\x8D" "aj\r\n", "", "", ""})), 40405006);
  EXPECT_EQ(Store.GetLangData(5)->UserGroups1[0], "\xC4\x8D" "aj");
}

TEST_F(OverusedWordsTest, DamagedDataIsDropped) {
  std::string raw = CustomData(9, {"a,b\r\n", "", "", ""}) + CustomData(12, {"x", "y"});  // second record cut off
  Store.SetStoredData(DeflateSettingsBlob(raw), 40405006);
  // The record for language 9 is complete, yet it is dropped too: one broken record invalidates
  // the whole value.
  EXPECT_EQ(Store.GetLangData(9)->UserGroups1.Count(), 0);
  // "zz" is not even hex, so nothing can be unpacked, and saving gives an empty value instead of
  // passing the bad text on.
  Store.SetStoredData("zz", 40405006);
  EXPECT_EQ(Store.StoredDataForSaving(), "");
}

}  // namespace

}  // namespace overusedwordsdatatest
