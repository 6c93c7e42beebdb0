#include "proofing/hyphenation/HyphPatterns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Folders.h"
#include "tests/proofing/spelling/SpellingFixture.h"

namespace hyphpatternstest {

namespace fs = std::filesystem;

namespace {

constexpr const char* SystemEnglishPatterns = "/usr/share/hyphen/hyph_en_US.dic";

std::string Broken(const TLangHyphData& data, const std::string& word) {
  return Utf16ToUtf8(data.BreakByPatterns(Utf8ToUtf16(word)));
}

std::vector<int32_t> Points(const TLangHyphData& data, const std::string& word) {
  std::vector<int32_t> points{-1};
  data.HyphenateWord(Utf8ToUtf16(word), points);
  return points;
}

// A settings store in memory, one section at a time.
class TMapStore : public TSettingsStorage {
 public:
  void SelectSection(std::string_view name) override { Section = std::string(name); }
  std::string ReadValue(std::string_view name, const std::string& def) override {
    auto it = Values.find(Section + "/" + std::string(name));
    return it == Values.end() ? def : it->second;
  }
  void WriteValue(std::string_view name, std::string_view value) override {
    Values[Section + "/" + std::string(name)] = std::string(value);
  }
  std::string Section;
  std::map<std::string, std::string> Values;
};

class HyphPatterns : public TSpellingFixture {
 protected:
  void SetUp() override {
    TSpellingFixture::SetUp();
    FreeHyphManager();
    System = GetSystemDataFolders().front() + "hyphen/";
  }
  void TearDown() override {
    FreeHyphManager();
    CloseSettingsStorage();
    TSpellingFixture::TearDown();
  }
  // The settings file of the run, with a section "Hyphenation".
  void UseSettings(const std::string& hyphenation) {
    fs::create_directories(fs::path(SettingsFilePath()).parent_path());
    WriteFileBytes(SettingsFilePath(), "[Hyphenation]\n" + hyphenation);
    OpenSettingsStorage();
  }
  std::string System;
};

}  // namespace

TEST_F(HyphPatterns, BreaksFollowTheWeightsWithinTheMinimums) {
  const struct {
    const char* File;
    const char* Word;
    const char* Expected;
  } cases[] = {
      // Odd weights everywhere: only the gaps the minimums allow are taken.
      {"LEFTHYPHENMIN 2\nRIGHTHYPHENMIN 3\n1a1\n1b1\n1c1\n1d1\n1e1\n", "abcde", "ab-cde"},
      {"1a1\n1b1\n1c1\n1d1\n1e1\n", "abcde", "ab-c-de"},
      // The limits in either order of the first two lines, not later.
      {"RIGHTHYPHENMIN 1\nLEFTHYPHENMIN 1\n1a1\n1b1\n1c1\n", "abc", "a-b-c"},
      {"1a1\n1b1\nLEFTHYPHENMIN 1\n1c1\n", "abcab", "ab-c-ab"},
      // A word of three letters with minimums 2 and 2 is never broken.
      {"a1b1c\n", "abc", "abc"},
      // An anchored pattern applies at the word's start only; the same
      // pattern without the anchor applies everywhere.
      {".ab1c\n", "abcdabcd", "ab-cdabcd"},
      {"ab1c\n", "abcdabcd", "ab-cdab-cd"},
      {"LEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\nc1d.\n", "cdcd", "cdc-d"},
      // "?" matches any one character.
      {"LEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\na1?c\n", "abc", "a-bc"},
      {"LEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\na1?c\n", "axc", "a-xc"},
      {"LEFTHYPHENMIN 1\nRIGHTHYPHENMIN 1\na1?c\n", "abd", "abd"},
      // The larger weight wins; an even weight forbids the break.
      {"b1c\nb2c\n", "abcd", "abcd"},
      {"b2c\nab3c\n", "abcd", "ab-cd"},
      // Two digits in a row weigh the same gap.
      {"b21c\n", "abcd", "abcd"},
      // Comments, the part after "/", and lines of digits alone.
      {"# b1c\n% b1c\n\n12345\nc1d/c=c,1,2\n", "abcdef", "abc-def"},
      // Limits that are no number, or out of range, stay 2.
      {"LEFTHYPHENMIN x\nRIGHTHYPHENMIN -1\n1a1\n1b1\n1c1\n1d1\n", "abcd", "ab-cd"},
      {"LEFTHYPHENMIN 99\nRIGHTHYPHENMIN 0\n1a1\n1b1\n1c1\n1d1\n", "abcd", "ab-cd"},
  };
  for (const auto& c : cases) {
    TLangHyphData data(1033, c.File);
    EXPECT_EQ(Broken(data, c.Word), c.Expected) << c.File << " / " << c.Word;
  }
}

TEST_F(HyphPatterns, BadPatternFilesStayUsable) {
  // A line of 10,000 characters is no pattern; the others still work.
  TLangHyphData longLine(1033, std::string(10000, 'a') + "1b\nb1c\n");
  EXPECT_EQ(Broken(longLine, "abcd"), "ab-cd");
  // A file of digits and comments alone has no patterns.
  TLangHyphData nothing(1033, "0123\n%\n#\n\n");
  EXPECT_FALSE(nothing.HasPatterns());
  EXPECT_EQ(Broken(nothing, "abcdef"), "abcdef");
  EXPECT_TRUE(Points(nothing, "abcdef").empty());
  // UTF-8 with a byte order mark; without one, the ANSI code page.
  TLangHyphData utf(1036,
                    "\xEF\xBB\xBF\xC3\xA9"
                    "1t\n");
  EXPECT_EQ(Broken(utf, "a\xC3\xA9tat"), "a\xC3\xA9-tat");
  TLangHyphData ansi(1036,
                     "\xE9"
                     "1t\n");
  EXPECT_EQ(Broken(ansi, "a\xC3\xA9tat"), "a\xC3\xA9-tat");
}

TEST_F(HyphPatterns, ExceptionsWinInAnyCase) {
  TLangHyphData data(1033, "1a1\n1b1\n1l1\n1e1\n1t1\n");
  EXPECT_EQ(Points(data, "table"), (std::vector<int32_t>{2, 3}));
  // Typed with capitals, stored as typed, found whatever the case of the
  // word in the text.
  data.SetExceptions({u"Ta-ble", u"", u"hy-phen-ation"});
  ASSERT_EQ(data.Exceptions, (std::vector<std::u16string>{u"hy-phen-ation", u"Ta-ble"}));
  EXPECT_EQ(data.ExceptionKeys, (std::vector<std::u16string>{u"hyphenation", u"table"}));
  for (const char* word : {"table", "Table", "TABLE"}) EXPECT_EQ(Points(data, word), (std::vector<int32_t>{2})) << word;
  EXPECT_EQ(Points(data, "hyphenation"), (std::vector<int32_t>{2, 6}));
  // A word without hyphens as exception is never broken.
  data.SetExceptions({u"table"});
  EXPECT_TRUE(Points(data, "table").empty());
}

TEST_F(HyphPatterns, ExceptionsComeFromTheSettingsAndGoBack) {
  // Empty items of "||" runs and spaces are passed over; keys are lower-case.
  UseSettings("1033=||Ta-ble||||  com-bi-na-tion ||\n1036=ta-bleau\n2057=co-lour\n");
  TLangHyphData& english = GetHyphManager().GetLangData(1033);
  EXPECT_EQ(english.Exceptions, (std::vector<std::u16string>{u"com-bi-na-tion", u"Ta-ble"}));
  EXPECT_EQ(Points(english, "TABLE"), (std::vector<int32_t>{2}));
  english.SetExceptions({u"ta-ble", u"hy-phen"});
  // A save writes back the languages used and those that were not.
  TMapStore out;
  GetHyphManager().PreloadExceptions(LiveSettingsStore());
  GetHyphManager().SaveExceptions(out);
  EXPECT_EQ(out.Values["Hyphenation/1033"], "hy-phen||ta-ble");
  EXPECT_EQ(out.Values["Hyphenation/1036"], "ta-bleau");
  EXPECT_EQ(out.Values["Hyphenation/2057"], "co-lour");
  EXPECT_EQ(out.Values.size(), 3u);
  EXPECT_EQ(JoinHyphExceptions({u"a-b", u"", u"c-d"}), "a-b||c-d");
}

TEST_F(HyphPatterns, SystemFilesAreConverted) {
  // Latin-1, keywords, and two levels of which the second is the words'.
  const std::string file =
      "ISO8859-1\n"
      "LEFTHYPHENMIN 1\n"
      "RIGHTHYPHENMIN 3\n"
      "COMPOUNDLEFTHYPHENMIN 2\n"
      "% a comment\n"
      "x1y\n"
      "NEXTLEVEL\n"
      "\xE9"
      "1t\n"
      "a1b/a=a,1,1\n";
  const std::string converted = ConvertSystemHyphFile(file);
  EXPECT_EQ(converted,
            "\xEF\xBB\xBF"
            "LEFTHYPHENMIN 1\nRIGHTHYPHENMIN 3\n\xC3\xA9"
            "1t\na1b/a=a,1,1\n");
  TLangHyphData data(1036, converted);
  EXPECT_EQ(data.LeftMin, 1);
  EXPECT_EQ(data.RightMin, 3);
  EXPECT_EQ(Broken(data, "\xC3\xA9tats"), "\xC3\xA9-tats");
  EXPECT_EQ(Broken(data, "xyzzy"), "xyzzy");
  // Nothing in, nothing out.
  EXPECT_EQ(ConvertSystemHyphFile(""), "");
}

TEST_F(HyphPatterns, LanguagesFindTheirPatterns) {
  // A ".hyph" beside the descriptor.
  English({"table"});
  WriteFileBytes(Folder + "english.hyph",
                 "\xEF\xBB\xBF"
                 "1a1\n1b1\n1l1\n");
  EXPECT_EQ(Points(GetHyphManager().GetLangData(1033), "table"), (std::vector<int32_t>{2, 3}));
  // The same data for a variant that shares the module, once.
  EXPECT_EQ(&GetHyphManager().GetLangData(0x3409), &GetHyphManager().GetLangData(1033));
  // A language without module or without spellchecker has no patterns.
  EXPECT_FALSE(GetHyphManager().GetLangData(1041).HasPatterns());
  EXPECT_FALSE(GetHyphManager().GetLangData(1036).HasPatterns());
}

TEST_F(HyphPatterns, TheSystemsEnglishPatternsServeEnglish) {
  if (!fs::exists(SystemEnglishPatterns)) GTEST_SKIP() << "hyphen-en-us is not installed";
  fs::create_directories(System);
  fs::copy_file(SystemEnglishPatterns, System + "hyph_en_US.dic");
  EXPECT_EQ(FindSystemHyphFile(1033), System + "hyph_en_US.dic");
  EXPECT_EQ(FindSystemHyphFile(1036), "");
  English({"hyphenation"});
  TLangHyphData& data = GetHyphManager().GetLangData(1033);
  // Converted beside the descriptor at first use.
  const std::string hyph = ReadFileBytes(Folder + "english.hyph");
  EXPECT_EQ(hyph.rfind("\xEF\xBB\xBFLEFTHYPHENMIN 2\nRIGHTHYPHENMIN 3\n", 0), 0u);
  EXPECT_EQ(data.LeftMin, 2);
  EXPECT_EQ(data.RightMin, 3);
  EXPECT_EQ(Broken(data, "hyphenation"), "hy-phen-ation");
  EXPECT_EQ(Points(data, "Hyphenation"), (std::vector<int32_t>{2, 6}));
  EXPECT_EQ(Broken(data, "table"), "ta-ble");
}

TEST(ProofingLanguages, ModulesOfLanguageVariants) {
  const struct {
    int32_t Language, Normalized, Module;
  } cases[] = {
      {0x0409, 0x0409, 4},  {0x0C09, 0x0809, 5},  {0x3409, 0x0409, 4},  {0x0809, 0x0809, 5},  {0x041A, 0x041A, 22},
      {0x081A, 0x041A, 22}, {0x141A, 0x041A, 22}, {0x0C1A, 0x0C1A, 23}, {0x083C, 0x083C, 11}, {0x043C, 0x043C, -1},
      {0x0407, 0x0407, 8},  {0x0814, 0x0814, 17}, {0x0414, 0x0414, 16}, {0x0416, 0x0416, 19}, {0x0816, 0x0816, 20},
      {0x0411, 0x0411, -1}, {1024, 1024, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeProofingLang(c.Language), c.Normalized) << std::hex << c.Language;
    EXPECT_EQ(ProofingModuleIndex(c.Language), c.Module) << std::hex << c.Language;
  }
}

}  // namespace hyphpatternstest
