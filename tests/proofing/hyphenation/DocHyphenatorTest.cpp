// Automatic hyphenation in the layout: the line breaker asks the document
// hyphenator for the word at a line end, which breaks it by the exceptions
// and patterns of the word's language, within the document's settings.
#include "proofing/hyphenation/DocHyphenator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/layout/lines/LineBreaker.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "tests/proofing/spelling/SpellingFixture.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestFont.h"

namespace {

using TBreaks = std::vector<std::pair<int32_t, int32_t>>;

// Every character of the test font is 120 twips wide.
constexpr int32_t CharTwips = 120;

struct TDefaultFontsGuard {
  ~TDefaultFontsGuard() { SetDefaultFormatFonts(0, 0); }
};

class DocHyphenator : public TSpellingFixture {
 protected:
  void SetUp() override {
    TSpellingFixture::SetUp();
    FreeHyphManager();
    Font = std::make_unique<TTestFontScope>();
    Manager = std::make_unique<TFontManager>();
    TestFont = FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle;
    RegisterDocHyphenator();
    // English by its exceptions alone.
    GetHyphManager().GetLangData(1033).SetExceptions({u"hy-phen-ation"});
  }
  void TearDown() override {
    UnregisterDocHyphenator();
    Doc.reset();
    Manager.reset();
    Font.reset();
    FreeHyphManager();
    TSpellingFixture::TearDown();
  }
  // One paragraph in the test font, laid out for a width in characters.
  TBreaks Layout(const std::string& text, const THyphSettings& settings, int32_t chars = 11,
                 const std::string& language = "1033", uint32_t* firstFlags = nullptr) {
    Doc = std::make_unique<TTestDoc>("{font=" + std::to_string(TestFont) + "}{lang=" + language + "}" + text);
    DocFormats(Doc->Doc()).HyphSettings = settings;
    TPar& par = Doc->Par(0);
    par.Relayout(true, chars * CharTwips);
    TBreaks out;
    for (int i = 0; par.Lines && i < par.Lines->Count(); ++i) {
      const TLine& l = *static_cast<const TLine*>(par.Lines->Items(i));
      out.emplace_back(l.FirstChar, l.Count);
      if (i == 0 && firstFlags) *firstFlags = l.Flags;
    }
    return out;
  }

  TDefaultFontsGuard Guard;
  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc;
  int32_t TestFont = 0;
};

const THyphSettings Automatic{1, 1, 360, 0};

}  // namespace

TEST_F(DocHyphenator, WordsAtLineEndsBreakWithinTheSettings) {
  // The last line holds the paragraph mark.
  const TBreaks whole{{0, 3}, {3, 12}};
  // "xx hyphen-" fits in eleven characters.
  const TBreaks hyphenated{{0, 9}, {9, 6}};
  const struct {
    const char* Title;
    std::string Text;
    THyphSettings Settings;
    std::string Language;
    TBreaks Expected;
  } cases[] = {
      {"automatic hyphenation", "xx hyphenation", Automatic, "1033", hyphenated},
      {"off", "xx hyphenation", THyphSettings{0, 1, 360, 0}, "1033", whole},
      {"capitals allowed", "xx HYPHENATION", Automatic, "1033", hyphenated},
      {"capitals not allowed", "xx HYPHENATION", THyphSettings{1, 0, 360, 0}, "1033", whole},
      {"a mixed-case word with capitals off", "xx Hyphenation", THyphSettings{1, 0, 360, 0}, "1033", hyphenated},
      // Moving the word leaves 960 twips: a zone as large keeps it whole.
      {"zone larger than the room", "xx hyphenation", THyphSettings{1, 1, 960, 0}, "1033", whole},
      {"zone smaller than the room", "xx hyphenation", THyphSettings{1, 1, 959, 0}, "1033", hyphenated},
      {"no language", "xx hyphenation", Automatic, "1024", whole},
      {"a language without data", "xx hyphenation", Automatic, "1031", whole},
      // English: a closing "'s" is no part of the word looked up.
      {"possessive", "xx hyphenation's", Automatic, "1033", TBreaks{{0, 9}, {9, 8}}},
      // The punctuation after the word is not part of it.
      {"full stop", "xx hyphenation.", Automatic, "1033", TBreaks{{0, 9}, {9, 7}}},
  };
  for (const auto& c : cases) {
    uint32_t flags = 0;
    EXPECT_EQ(Layout(c.Text, c.Settings, 11, c.Language, &flags), c.Expected) << c.Title;
    EXPECT_EQ((flags & lfHyphenated) != 0, c.Expected == hyphenated || c.Expected.front().second == 9) << c.Title;
  }
}

TEST_F(DocHyphenator, TheLimitOfConsecutiveHyphenatedLines) {
  const std::string text = "hyphenation hyphenation hyphenation hyphenation";
  // Without a limit two lines in a row end hyphenated ("hy-", "hyphen-");
  // the third is full.
  EXPECT_EQ(Layout(text, Automatic, 18), (TBreaks{{0, 14}, {14, 16}, {30, 18}}));
  // With a limit of one, the line after a hyphenated one is not.
  EXPECT_EQ(Layout(text, THyphSettings{1, 1, 0, 1}, 18), (TBreaks{{0, 14}, {14, 10}, {24, 14}, {38, 10}}));
}

TEST_F(DocHyphenator, TheWordAroundALineEnd) {
  Doc = std::make_unique<TTestDoc>("{lang=1033}xx 'graph' runnin' l'exemple{lang=1036} l'exemple");
  TDoc& doc = Doc->Doc();
  TPar& par = Doc->Par(0);
  struct {
    int32_t At, Limit;
    bool Found;
    std::u16string Word;
  } cases[] = {
      {5, 3, true, u"graph"},        // opening and closing quotes are no part of it
      {9, 3, true, u"graph"},        // from the closing quote back to the word
      {14, 11, true, u"running"},    // "in'" looked up as "ing"
      {22, 19, true, u"l'exemple"},  // English keeps the apostrophe
      {32, 29, true, u"exemple"},    // French breaks at it
      {5, 6, false, u""},            // nothing of a word after the limit
  };
  for (const auto& c : cases) {
    int32_t start = -1, end = -1, language = 0;
    std::u16string word;
    EXPECT_EQ(FindHyphenationWord(doc, par, c.At, c.Limit, start, end, word, language), c.Found) << c.At;
    if (c.Found) {
      EXPECT_EQ(word, c.Word) << c.At;
    }
  }
}
