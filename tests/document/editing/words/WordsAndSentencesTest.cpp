#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/editing/undo/InsDelOperation.h"
#include "document/editing/words/WordsAndSentences.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "foundation/core/CharClasses.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "tests/document/editing/undo/UndoTestSupport.h"
#include "tests/support/FakeParServices.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TextCheckpointScope.h"

namespace {

class WordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    FOldFlags = EditOptions.Flags;
    FOldExts = AutocorrectSettings.FileExts;
    EditOptions.Flags &= ~0x100u;
    AutocorrectSettings.FileExts = {u"docx", u"rtf", u"txt", u"png"};
  }
  void TearDown() override {
    EditOptions.Flags = FOldFlags;
    AutocorrectSettings.FileExts = FOldExts;
    InitCharClasses();
  }

  static std::string RunText(TDoc& doc, const TTextRun& run) {
    std::u16string t;
    DocText(doc).GetRunText(run, 0, t);
    return Utf16ToUtf8(t);
  }

 private:
  uint32_t FOldFlags = 0;
  std::vector<std::u16string> FOldExts;
};

int32_t Prev(TDoc& doc, int32_t par, int32_t offset) {
  TTextPos t;
  DocText(doc).GetPrevWordStart(MakePos(par, offset), t);
  return t.Par == par ? t.Offset : -1000 - t.Par;
}

int32_t Next(TDoc& doc, int32_t par, int32_t offset) {
  TTextPos t;
  DocText(doc).GetNextWordStart(MakePos(par, offset), t);
  return t.Par == par ? t.Offset : -1000 - t.Par;
}

// The word at every offset of paragraph 0 and the stops of word-wise
// movement from there.
std::string SymbolStops(TDoc& doc) {
  std::string out;
  for (int32_t o = 0; o <= DocCore(doc).GetParLength(0); ++o) {
    TTextRun run;
    DocText(doc).GetWordAt(MakePos(0, o), run);
    out += std::to_string(o) + ":" + std::to_string(run.Start.Pos.Offset) + "+" + std::to_string(run.Length) + "<" +
           std::to_string(Prev(doc, 0, o)) + ">" + std::to_string(Next(doc, 0, o)) + " ";
  }
  return out;
}

}  // namespace

TEST_F(WordsTest, WordWiseMovementStopsWhereTheCaretShould) {
  TTestDoc t("foo. bar baz?! qux\nhello world");
  TDoc& doc = t.Doc();
  // Ctrl+Left from the middle of a word goes to its first letter; from the
  // start of the word after "foo. " it stops before the full stop.
  EXPECT_EQ(Prev(doc, 0, 7), 5);
  EXPECT_EQ(Prev(doc, 0, 5), 3);
  EXPECT_EQ(Prev(doc, 0, 3), 0);
  // A run of punctuation is one step.
  EXPECT_EQ(Prev(doc, 0, 15), 12);
  EXPECT_EQ(Next(doc, 0, 0), 3);
  EXPECT_EQ(Next(doc, 0, 3), 5);
  EXPECT_EQ(Next(doc, 0, 9), 12);
  EXPECT_EQ(Next(doc, 0, 12), 15);
  // At the mark: the next paragraph's start; at offset 0 of the second
  // paragraph back to the first paragraph's mark.
  EXPECT_EQ(Next(doc, 0, 18), -1001);
  TTextPos p;
  DocText(doc).GetPrevWordStart(MakePos(1, 0), p);
  EXPECT_EQ(p.Par, 0);
  EXPECT_EQ(p.Offset, 18);
  // In the last paragraph the mark leads to the paragraph's end, which stays.
  EXPECT_EQ(Next(doc, 1, 11), 12);
  EXPECT_EQ(Next(doc, 1, 12), 12);
  EXPECT_EQ(Prev(doc, 0, 0), 0);
}

// Characters in a symbol font end words.  In a long paragraph (here every
// paragraph, with the checkpoint tables) without field marks and shapes
// the font in force at a character tells (nothing is tidied), otherwise
// the tidied paragraph's list: a paragraph as typed (redundant and
// replaced font codes, objects in the symbol font), the same paragraph
// tidied and one with a bookmark give the same stops at every offset.
TEST_F(WordsTest, SymbolFontCharactersEndWordsWhetherTheParagraphIsTidiedOrNot) {
  TFakeParServices services;
  services.SymbolFonts = {77};
  const char* const cases[] = {
      "ab{font=77}cd{font=3}ef gh",
      "{font=77}{font=3}ab{font=77}{font=77}c{tab}d{font=3} e{font=77}",
      "x{font=77}{b}y{font=3}{/b}{font=77}z{font=3}w{font=77}",
      "one{font=77}{font=3} two{font=77}\u2022{font=3}three",
      "ab{font=77}{opthy}{noteref}{nbhy}{font=3}cd",  // objects are never symbol characters
  };
  for (const bool tables : {false, true}) {
    const std::unique_ptr<TAllTables> scope(tables ? new TAllTables : nullptr);
    for (const char* c : cases) {
      SCOPED_TRACE(std::string(c) + (tables ? " with tables" : ""));
      TTestDoc asTyped(c), tidied(c), marked(std::string("{<m}{>m}") + c);
      tidied.Par(0).Normalize();
      const std::string want = SymbolStops(tidied.Doc());
      EXPECT_EQ(SymbolStops(asTyped.Doc()), want);
      EXPECT_EQ(SymbolStops(marked.Doc()), want);
    }
    // The symbol characters end the word: "ab", not "abcdef".
    TTestDoc doc(cases[0]);
    TTextRun run;
    DocText(doc.Doc()).GetWordAt(MakePos(0, 0), run);
    EXPECT_EQ(run.Length, 2);
    DocText(doc.Doc()).GetWordAt(MakePos(0, 5), run);
    EXPECT_EQ(run.Start.Pos.Offset, 4);
  }
}

// Edits that make codes meet, cut fields, put in tabs, breaks and text in
// a symbol font, and undo them: after each the word stops of the paragraph
// as edited equal those of the paragraph tidied.
TEST_F(WordsTest, SymbolFontStopsAfterRandomEditsEqualThoseOfTheTidiedParagraph) {
  TFakeParServices services;
  services.SymbolFonts = {77};
  const char* const pieces[] = {
      "ab ", "x", "{font=77}s", "{font=77}{font=3}q", "{b}t{/b}", "{tab}", "{font=77}{br}w", "{font=3}", "{font=77}"};
  // The font in force answers where the paragraph counts as long (every
  // paragraph has a checkpoint table) and holds no field; the tidied
  // paragraph's list with a field or without tables.
  for (const unsigned seed : {3u, 17u, 98u, 100u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::unique_ptr<TAllTables> scope(seed != 98 ? new TAllTables : nullptr);
    std::mt19937 random(seed);
    TUndoTestDoc d(seed % 3 ? "one {font=77}sym{font=3} two three{font=77} four{font=3} five{font=77}\nnext"
                            : "one {font=77}sym{font=3} two {<m}three{font=77} four{>m}{font=3} five\nnext");
    TDoc& doc = d.Doc();
    for (int step = 0; step < 80 && !testing::Test::HasFailure(); ++step) {
      const int32_t length = DocCore(doc).GetParLength(0);
      const int32_t a = static_cast<int32_t>(random() % static_cast<unsigned>(length));
      const int32_t b = std::min(length - 1, a + 1 + static_cast<int32_t>(random() % 4));
      switch (random() % 5) {
        case 0:
        case 1: {
          const auto text = d.Text(pieces[random() % std::size(pieces)]);
          RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, MakePos(0, a), *text)); });
          break;
        }
        case 2:
        case 3:
          if (b > a)
            RunOperation(doc, [&] { Record(new TInsDelOperation(doc, stMain, MakePos(0, a), MakePos(0, b))); });
          break;
        default: DocUndo(doc).Undo(); break;
      }
      const std::string edited = SymbolStops(doc);
      DocCore(doc).GetPar(0)->Normalize();
      ASSERT_EQ(edited, SymbolStops(doc)) << "step " << step << ": " << d.T().Describe(0);
    }
  }
}

TEST_F(WordsTest, ApostrophesFollowTheirDelimiterClass) {
  TTestDoc t("don't stop");
  SetApostropheIsDelimiter(0);
  EXPECT_EQ(Next(t.Doc(), 0, 0), 4);  // after the apostrophe, a word character
  SetApostropheIsDelimiter(1);
  EXPECT_EQ(Next(t.Doc(), 0, 0), 3);  // before it
  SetApostropheIsDelimiter(0);
}

TEST_F(WordsTest, WebAddressesCountAsWordsWhenTheOptionSaysSo) {
  TTestDoc t("see www.example.com/a-b now");
  TDoc& doc = t.Doc();
  TTextRun run;
  DocText(doc).GetUrlAt(MakePos(0, 10), run);
  EXPECT_EQ(RunText(doc, run), "www.example.com/a-b");
  DocText(doc).GetUrlAt(MakePos(0, 1), run);
  EXPECT_EQ(run.Length, 0);
  EXPECT_EQ(Next(doc, 0, 8), 15);
  EditOptions.Flags |= 0x100;
  EXPECT_EQ(Next(doc, 0, 8), 24);
  EXPECT_EQ(Prev(doc, 0, 20), 4);
  DocText(doc).GetWordAt(MakePos(0, 10), run);
  EXPECT_EQ(RunText(doc, run), "www.example.com/a-b");
}

TEST_F(WordsTest, FileNamesNeedASupportedExtensionOrADrive) {
  TTestDoc t("open report.docx or report.xyz \"notes.txt\" now");
  TDoc& doc = t.Doc();
  TTextRun run;
  DocText(doc).GetFileNameAt(MakePos(0, 8), run);
  EXPECT_EQ(RunText(doc, run), "report.docx");
  DocText(doc).GetFileNameAt(MakePos(0, 22), run);
  EXPECT_EQ(run.Length, 0);
  DocText(doc).GetFileNameAt(MakePos(0, 35), run);
  EXPECT_EQ(RunText(doc, run), "notes.txt");
  DocText(doc).GetLinkOrWordAt(MakePos(0, 22), run);  // no link there: the word
  EXPECT_EQ(RunText(doc, run), "report");
  const std::vector<std::pair<std::u16string, bool>> names = {
      {u"a.rtf", true},   {u"a.RTF", true},          {u"a.xyz", false}, {u"C:", true},
      {u"c:x.xyz", true}, {u"\\\\srv\\share", true}, {u"plain", false}, {u"dir/a.png", true},
  };
  for (const auto& [name, expected] : names) EXPECT_EQ(IsFileNameText(name), expected) << Utf16ToUtf8(name);
}

TEST_F(WordsTest, RunTextMapsBreaksTabsAndObjectsByFlags) {
  TTestDoc t("a{tab}b{page}c{shape}d{nbsp}e{nbhy}f{opthy}g^");
  TDoc& doc = t.Doc();
  TTextRun run;
  TTextRange par;
  DocText(doc).GetParRange(0, par);
  DocText(doc).RangeToRun(par, run);
  const std::vector<std::pair<uint8_t, std::u16string>> cases = {
      {0, u"a\tb\fc d e-fg^\r\n"},
      {rtPlainSpaces, u"a b c d e-fg^ "},
      {rtFindCodes, u"a^tb^mc^gd\u00A0e\u2011fg^^^p"},
      {rtMarkers, u"a<tab character>b<page break>c<picture>d e-fg^<paragraph end mark>"},
      {rtNoBreakSpace | rtHyphens, u"a\tb\fc d\u00A0e\u2011f\u00ADg^\r\n"},
      {rtOptionalHyphenAsSpace, u"a\tb\fc d e-f g^\r\n"},
  };
  for (const auto& [flags, expected] : cases) {
    std::u16string text;
    DocText(doc).GetRunText(run, flags, text);
    EXPECT_EQ(text, expected) << int(flags);
  }
}

TEST_F(WordsTest, MultiParagraphTextKeepsTheBreaksBetween) {
  TTestDoc t("one\ntwo\nthree");
  TTextRange r;
  MakeRange(r, 0, 1, 2, 2);
  std::u16string text;
  DocText(t.Doc()).GetMultiParText(r, 0, text);
  EXPECT_EQ(text, u"ne\r\ntwo\r\nth");
  DocText(t.Doc()).GetRangeText(r, 0, text);  // a range over paragraphs stops before the first mark
  EXPECT_EQ(text, u"ne");
}

TEST_F(WordsTest, ParagraphTextWithListLabelIsUpperCasedAndTrimmed) {
  TTestDoc t(
      "  plain text {tab}\n"
      "Some {smallcaps}small{/smallcaps} caps\n"
      "{caps}All caps\n"
      "numbered\n"
      "{b}bold{/b} numbered");
  TDoc& doc = t.Doc();
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Levels[0].NumberType = ntArabic;
  list->Levels[0].StartNumber = 1;
  list->Levels[0].LevelText = std::u16string(1, char16_t(0)) + u".";
  DocLists(doc).SetParList(3, list, 0);
  DocLists(doc).SetParList(4, list, 0);
  // Mixed capitals count: the whole paragraph is upper-cased.
  const std::vector<std::pair<int32_t, std::u16string>> cases = {
      {0, u"plain text"},  {1, u"SOME SMALL CAPS"},  {2, u"ALL CAPS"},
      {3, u"1. numbered"}, {4, u"2. bold numbered"}, {99, u""},
  };
  for (const auto& [par, expected] : cases) {
    std::u16string text = u"stale";
    DocText(doc).GetParTextWithListLabel(par, text);
    EXPECT_EQ(text, expected) << par;
  }
}

TEST_F(WordsTest, TypedListNumbers) {
  TTestDoc t("1. a\niv) b\nx. c\nword. d\n12 e");
  TDoc& doc = t.Doc();
  auto isNumber = [&](int32_t par, int32_t length) {
    TTextRun run;
    run.Start.Pos = MakePos(par, 0);
    run.Length = length;
    return DocText(doc).IsTypedListNumber(run);
  };
  EXPECT_TRUE(isNumber(0, 1));
  EXPECT_TRUE(isNumber(1, 2));
  EXPECT_TRUE(isNumber(2, 1));
  EXPECT_FALSE(isNumber(3, 4));
  EXPECT_FALSE(isNumber(4, 2));
  EXPECT_FALSE(isNumber(0, 0));
}

TEST_F(WordsTest, SentenceStartsAfterEndsButNotAfterInitialsOrEllipses) {
  TTestDoc t(
      "He left at 5 p.m. Then he went. Home? Yes... and e.g. this\n"
      "{c22=1033}Wait . . . then. Done\n"
      "\"Quoted.\" Next\n"
      "{c22=1031}Wait . . . then");
  TDoc& doc = t.Doc();
  auto starts = [&](int32_t par, int32_t offset) { return DocText(doc).IsSentenceStart(MakePos(par, offset)); };
  EXPECT_TRUE(starts(0, 0));
  EXPECT_FALSE(starts(0, 18));  // Then (after p.m.)
  EXPECT_TRUE(starts(0, 32));   // Home
  EXPECT_TRUE(starts(0, 38));   // Yes
  EXPECT_FALSE(starts(0, 45));  // and (after an ellipsis)
  EXPECT_FALSE(starts(0, 54));  // this (after e.g.)
  EXPECT_FALSE(starts(0, 3));   // left
  EXPECT_FALSE(starts(1, 11));  // then (after ". . ." in English)
  EXPECT_TRUE(starts(1, 17));   // Done
  EXPECT_TRUE(starts(2, 10));   // Next (after a quote that follows a full stop)
  EXPECT_TRUE(starts(3, 11));   // spaced full stops end a sentence outside English
}

TEST_F(WordsTest, SentenceAroundAPosition) {
  TTestDoc t("1. First words. Second one? Third\nSolo");
  TDoc& doc = t.Doc();
  auto sentence = [&](int32_t par, int32_t offset) {
    TTextRange r;
    DocText(doc).GetSentenceAt(MakePos(par, offset), r);
    TTextRun run;
    DocText(doc).RangeToRun(r, run);
    std::u16string text;
    DocText(doc).GetRunText(run, 0, text);
    return Utf16ToUtf8(text);
  };
  EXPECT_EQ(sentence(0, 4), "1. First words.");
  EXPECT_EQ(sentence(0, 18), "Second one?");
  EXPECT_EQ(sentence(0, 30), "Third");
  EXPECT_EQ(sentence(1, 1), "Solo");
}

TEST_F(WordsTest, StoryRanges) {
  TTestDoc t("main one\nmain two\n#footnotes\nnote\n#headers\nhead");
  TDoc& doc = t.Doc();
  TTextRange r;
  DocText(doc).GetStoryRange(0, r);
  EXPECT_EQ(r.Start.Pos, MakePos(0, 0));
  EXPECT_EQ(r.End.Pos, MakePos(1, 9));
  DocText(doc).GetMainAndNotesRange(r);
  EXPECT_EQ(r.End.Pos, MakePos(2, 5));
  DocSelection(doc).Caret.Pos = MakePos(2, 1);
  DocText(doc).GetCurrentStoryRange(r);
  EXPECT_EQ(r.Start.Pos, MakePos(2, 0));
  DocText(doc).GetDocRange(r);
  EXPECT_EQ(r.End.Pos, MakePos(3, 5));
  EXPECT_FALSE(DocText(doc).GetHeaderFooterRange(r));
}
