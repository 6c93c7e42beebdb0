/*
 * Checks how thesaurus bytes are parsed, how words and their meanings are looked up, and which
 * file serves a language. The parsing tests build TThesData straight from strings, while the file
 * test asks TThesaurusCache for a source path and then loads it. In that test the order matters,
 * since each descriptor or data file written changes the answers that follow. The helpers turn the
 * UTF-16 results into UTF-8 so that they compare with plain literals.
 */
#include "proofing/thesaurus/ThesData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/system/Folders.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace fs = std::filesystem;

namespace {

// The UTF-8 byte-order mark, one of the two openings the parser takes; the other is a first line
// naming the encoding.
const std::string Bom = "\xEF\xBB\xBF";

// Keeps the index order of the data, so comparing the result also checks the sorting.
std::vector<std::string> Words(const TThesData& data) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < data.Count(); ++i) out.push_back(Utf16ToUtf8(data.Word(i)));
  return out;
}

std::vector<std::string> MeaningsOf(const TThesData& data, const char* word) {
  std::vector<std::string> out;
  // The index from Find goes straight to Meanings, so this is meant for words the data holds; for
  // others Find answers -1.
  for (const std::u16string& line : data.Meanings(data.Find(Utf8ToUtf16(word)))) out.push_back(Utf16ToUtf8(line));
  return out;
}

class Thesaurus : public TSpellingFixture {
 protected:
  // A new cache for each test, so no data loaded by another test is found in it.
  TThesaurusCache Cache;
};

}  // namespace

TEST_F(Thesaurus, EntriesAreReadSortedWithTheirMeanings) {
  // CR LF, empty lines between meanings, an entry in capitals.
  const TThesData data(Bom +
                       "sad|2\r\n(adj)|unhappy|sorry (similar term)\r\n\r\n(adj)|deplorable\r\n"
                       "Happy|1\n(adj)|glad|felicitous\n\n\n"
                       "glad|1\n(adj)|happy\n");
  EXPECT_FALSE(data.Invalid);
  // The order ignores case while the head word keeps its capital; by byte values "Happy" would
  // come before "glad".
  EXPECT_EQ(Words(data), (std::vector<std::string>{"glad", "Happy", "sad"}));
  EXPECT_EQ(MeaningsOf(data, "sad"),
            (std::vector<std::string>{"(adj)|unhappy|sorry (similar term)", "(adj)|deplorable"}));
  EXPECT_EQ(data.Find(u"happy"), data.Find(u"HAPPY"));
  EXPECT_EQ(MeaningsOf(data, "happy"), (std::vector<std::string>{"(adj)|glad|felicitous"}));
  // The beginning of a word is not a match.
  EXPECT_EQ(data.Find(u"hap"), -1);
  EXPECT_EQ(data.Find(u""), -1);
}

// A fault sets Invalid and ends the reading, yet entries completed before it stay. With "sad|3"
// and one meaning line left, "sad" is dropped and "glad" remains. The count 99999999999 does not
// fit in 32 bits and must fail the same way. No bytes, or just two, make an empty thesaurus and
// not an invalid one.
TEST_F(Thesaurus, MalformedFilesKeepWhatCameBefore) {
  const struct {
    const char* Title;
    std::string Bytes;
    std::vector<std::string> Words;
    bool Invalid;
  } cases[] = {
      {"empty", "", {}, false},
      {"two bytes", "ab", {}, false},
      {"no mark and no encoding line", "happy|1\n(adj)|glad\n", {}, true},
      {"a count of 0", Bom + "glad|1\n(adj)|happy\nsad|0\n(adj)|unhappy\n", {"glad"}, true},
      {"a count that is no number", Bom + "glad|1\n(adj)|happy\nsad|x\n(adj)|unhappy\n", {"glad"}, true},
      {"a count past the end", Bom + "glad|1\n(adj)|happy\nsad|3\n(adj)|unhappy\n", {"glad"}, true},
      {"a huge count", Bom + "glad|1\n(adj)|happy\nsad|99999999999\n(adj)|unhappy\n", {"glad"}, true},
      {"a head without a count", Bom + "glad|1\n(adj)|happy\nsad\n", {"glad"}, true},
      {"an empty head word", Bom + "|1\n(adj)|happy\n", {}, true},
      {"a megabyte line", Bom + "glad|1\n(adj)|happy\nsad|1\n" + std::string(1 << 20, 'x') + "\n", {"glad"}, true},
      // The system's form: the encoding on the first line.
      {"system form", "UTF-8\nglad|1\n(adj)|happy\n", {"glad"}, false},
      {"system form in Latin-1", "ISO8859-1\ncaf\xE9|1\n(noun)|bistro\n", {"caf\xC3\xA9"}, false},
      {"an unknown encoding", "EBCDIC\nglad|1\n(adj)|happy\n", {}, true},
  };
  for (const auto& c : cases) {
    const TThesData data(c.Bytes);
    EXPECT_EQ(Words(data), c.Words) << c.Title;
    EXPECT_EQ(data.Invalid, c.Invalid) << c.Title;
  }
}

TEST_F(Thesaurus, FilesOfTheLanguages) {
  // English of any country is "English (American)"; other languages take
  // their spellchecker's name; some have no thesaurus at all.
  EXPECT_EQ(ThesaurusFileName(0x0C09), Folder + "English (American).thes");
  EXPECT_EQ(ThesaurusFileName(1036), "");
  WriteDescriptor("francais.ksc", 1036, {});
  // The manager is dropped so that the next question finds the descriptor just written; until then
  // 1036 had no file name.
  FreeSpellcheckManager();
  EXPECT_EQ(ThesaurusFileName(1036), Folder + "francais.thes");
  // 0x0814 and 0x0414 share the low ten bits, 0x14, so the answer has to come from the whole
  // identifier and not from the primary language alone.
  EXPECT_FALSE(LanguageHasThesaurus(0x0814));
  EXPECT_TRUE(LanguageHasThesaurus(0x0414));
  EXPECT_FALSE(LanguageHasThesaurus(1041));
  EXPECT_EQ(ThesaurusFileName(1041), "");
  // Without its own file a language takes the system's data.
  const std::string mythes = GetSystemDataFolders().front() + "mythes/";
  fs::create_directories(mythes);
  WriteFileBytes(mythes + "th_en_US_v2.dat", "UTF-8\nglad|1\n(adj)|happy\n");
  // The literal is split after the escape because a hex escape takes in every hex digit that
  // follows, and the c of "cklich" is one.
  WriteFileBytes(mythes + "th_de_DE_v2.dat",
                 "UTF-8\nfroh|1\n(adj)|gl\xC3\xBC"
                 "cklich\n");
  EXPECT_EQ(Cache.SourceOf(2057), mythes + "th_en_US_v2.dat");
  EXPECT_EQ(Cache.SourceOf(1031), mythes + "th_de_DE_v2.dat");
  EXPECT_EQ(Cache.SourceOf(1036), "");
  WriteFileBytes(Folder + "English (American).thes", Bom + "sad|1\n(adj)|unhappy\n");
  // The program's own file goes before the system's as soon as it exists.
  EXPECT_EQ(Cache.SourceOf(1033), Folder + "English (American).thes");
  // Loaded once and kept.
  bool fresh = false;
  TThesData* data = Cache.Get(Cache.SourceOf(1033), &fresh);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(fresh);
  // The same pointer and a cleared flag show that the second call did not load the file again.
  EXPECT_EQ(Cache.Get(Cache.SourceOf(1033), &fresh), data);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(Cache.Get(Folder + "missing.thes"), nullptr);
}

TEST_F(Thesaurus, TheSystemsEnglishData) {
  const std::string system = "/usr/share/mythes/th_en_US_v2.dat";
  if (!fs::exists(system)) GTEST_SKIP() << "mythes-en-us is not installed";
  const TThesData data(ReadFileBytes(system));
  EXPECT_FALSE(data.Invalid);
  EXPECT_GT(data.Count(), 100000);
  const std::vector<std::string> happy = MeaningsOf(data, "happy");
  // Fatal, since front() below needs at least one meaning.
  ASSERT_FALSE(happy.empty());
  EXPECT_NE(happy.front().find("glad"), std::string::npos);
}
