#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/layout/lines/Hyphenator.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Tabs.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/LineObjectServices.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/settings/Options.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestFont.h"

namespace linebreakertest {

namespace {

// A line as the tests compare it: first character, count, x positions
// (start and after each character, document units), ascent, descent,
// height.
struct TLineView {
  int32_t First = 0;
  int32_t Count = 0;
  std::vector<int32_t> X;
  int32_t Ascent = 0, Descent = 0, Height = 0;
  uint32_t Flags = 0;
};

std::vector<TLineView> Lines(TPar& par) {
  std::vector<TLineView> out;
  for (int i = 0; par.Lines && i < par.Lines->Count(); ++i) {
    const TLine& l = *static_cast<const TLine*>(par.Lines->Items(i));
    TLineView v;
    v.First = l.FirstChar;
    v.Count = l.Count;
    for (int k = 0; k <= l.Count; ++k) v.X.push_back(l.XBefore(k));
    v.Ascent = l.Ascent;
    v.Descent = l.Descent;
    v.Height = l.Height;
    v.Flags = l.Flags;
    out.push_back(v);
  }
  return out;
}

// First character and count of every line.
std::vector<std::pair<int32_t, int32_t>> Breaks(TPar& par) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const TLineView& v : Lines(par)) out.emplace_back(v.First, v.Count);
  return out;
}

using TBreaks = std::vector<std::pair<int32_t, int32_t>>;

// Making a font manager sets the fonts of the default formats for the whole
// process; other tests expect them unset.
struct TDefaultFontsGuard {
  ~TDefaultFontsGuard() { SetDefaultFormatFonts(0, 0); }
};

// The test font at 12 points: every character 128 document units (8
// pixels, 120 twips) wide, ascent 256 and descent 64 (a line of 300
// twips).
constexpr int32_t W = 128;
constexpr int32_t CharTwips = 120;

class LineBreakerTest : public testing::Test {
 protected:
  void SetUp() override {
    Font = std::make_unique<TTestFontScope>();
    Manager = std::make_unique<TFontManager>();
    TestFont = FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle;
  }
  void TearDown() override {
    Doc.reset();
    Manager.reset();
    Font.reset();
  }
  // A document of one paragraph in the test font (12 points unless the
  // description says otherwise); par is its paragraph, laid out for width.
  TPar& Build(const std::string& format, const std::string& text, int32_t width) {
    Doc = std::make_unique<TTestDoc>(format + "{font=" + std::to_string(TestFont) + "}" + text);
    TPar& par = Doc->Par(0);
    par.Relayout(true, width);
    return par;
  }

  TDefaultFontsGuard Guard;
  std::unique_ptr<TTestFontScope> Font;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc;
  int32_t TestFont = 0;
};

TEST_F(LineBreakerTest, TheTestFontHasPlainMetrics) {
  TFontFormat f;
  f.Font = TestFont;
  TSharedFont* font = Manager->SelectSharedFont(f, LayoutFontHeight(24));
  EXPECT_EQ(font->Font->FamilyName(), TestFontFamily);
  EXPECT_EQ(font->GetCharWidth('a'), W);
  EXPECT_EQ(font->GetCharWidth(0xB6), W);
  // Characters it lacks are its own missing-glyph box, never another
  // installed font's: Cyrillic, Arabic and Hangul measure the same.
  for (char16_t c : {u'\u0416', u'\u0628', u'\uAC00'}) EXPECT_EQ(font->GetCharWidth(c), W) << int(c);
  // Its CJK ideographs and punctuation are its own.
  EXPECT_EQ(font->GetCharWidth(0x4E00), W);
  EXPECT_EQ(font->GetCharWidth(0x3002), W);
  EXPECT_EQ(font->Ascent, 256);
  EXPECT_EQ(font->Descent, 64);
  EXPECT_EQ(DocUnitsToTwips(W), CharTwips);
}

TEST_F(LineBreakerTest, PlainWordsBreakAfterTheLastSpaceThatFits) {
  TPar& par = Build("", "aaaa bbbb cccc dddd", 10 * CharTwips);
  EXPECT_EQ(Breaks(par), (TBreaks{{0, 10}, {10, 10}}));
  const std::vector<TLineView> lines = Lines(par);
  EXPECT_EQ(lines[0].X.front(), 0);
  EXPECT_EQ(lines[0].X.back(), 10 * W);
  EXPECT_EQ(lines[0].Ascent, 256);
  EXPECT_EQ(lines[0].Descent, 64);
  EXPECT_EQ(lines[0].Height, 300);
  EXPECT_TRUE(par.Flags & pfLaidOut);
}

// Breaks of the test font at 12 points, in characters of 120 twips.
struct TBreakCase {
  const char* Name;
  const char* Format;
  const char* Text;
  int32_t WidthInChars;
  TBreaks Expected;
};

TEST_F(LineBreakerTest, BreakPositionsOfFixtureParagraphs) {
  const TBreakCase cases[] = {
      // The last character of a word longer than the line that fits ends
      // the line.
      {"long word", "", "abcdefghijklmnop", 10, {{0, 10}, {10, 7}}},
      {"long word after a word", "", "ab abcdefghijklmnop", 10, {{0, 3}, {3, 10}, {13, 7}}},
      // Spaces hang beyond the right limit and do not break the line.
      {"hanging spaces", "", "aaaa        bbbb", 6, {{0, 12}, {12, 5}}},
      // A tab that overflows after the hanging spaces breaks before itself
      // (and on the next line it reaches the default stop at 720 twips).
      {"tab after hanging spaces", "", "aaaa    {tab}bbbb", 6, {{0, 8}, {8, 1}, {9, 5}}},
      // A non-breaking space and a non-breaking hyphen offer no break; a
      // hyphen and an optional hyphen do.
      {"non-breaking space", "", "xx aaaa{nbsp}bb", 8, {{0, 3}, {3, 8}}},
      {"non-breaking hyphen", "", "xx aaaa{nbhy}bb", 8, {{0, 3}, {3, 8}}},
      {"hyphen", "", "xx aaaa-bb", 8, {{0, 8}, {8, 3}}},
      {"optional hyphen", "", "xx aaaa{opthy}bbbb", 8, {{0, 8}, {8, 5}}},
      // A line break ends the line; so does a column break in print layout.
      {"line break", "", "aa{br}bb", 20, {{0, 3}, {3, 3}}},
      {"column break", "", "aa{col}bb", 20, {{0, 3}, {3, 3}}},
      // A break may follow every CJK character.
      {"CJK", "", "\\u4E00\\u4E01\\u4E02\\u4E03\\u4E04", 3, {{0, 3}, {3, 3}}},
      // The first-line indent narrows the first line only.
      {"first-line indent", "[first=240]", "aaa bbb ccc ddd", 8, {{0, 4}, {4, 8}, {12, 4}}},
  };
  for (const TBreakCase& c : cases) {
    TPar& par = Build(c.Format, c.Text, c.WidthInChars * CharTwips);
    EXPECT_EQ(Breaks(par), c.Expected) << c.Name;
  }
}

TEST_F(LineBreakerTest, ASingleCharacterWiderThanTheLineStandsAlone) {
  // 48 points: 480 twips a character, on a line of 300 twips.
  TPar& par = Build("", "{size=96}ab", 300);
  EXPECT_EQ(Breaks(par), (TBreaks{{0, 1}, {1, 2}}));
  EXPECT_EQ(Lines(par)[0].X.back(), 4 * W);
}

TEST_F(LineBreakerTest, ALineOfSpacesTakesTheFontsAscentAndDescent) {
  TPar& par = Build("", "      aaaa", 4 * CharTwips);
  const std::vector<TLineView> lines = Lines(par);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Count, 6);
  EXPECT_EQ(lines[0].Ascent, 256);
  EXPECT_EQ(lines[0].Descent, 64);
  EXPECT_EQ(lines[0].Height, 300);
}

TEST_F(LineBreakerTest, XPositionsWithIndentsSpacingAndMarks) {
  // Left indent 240 twips (2 characters); character spacing 30 twips (32
  // document units) on "bb"; the paragraph mark is as wide as the pilcrow.
  TPar& par = Build("[left=240]", "a{spacing=30}bb{spacing=0}c", 20 * CharTwips);
  const std::vector<TLineView> lines = Lines(par);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].X, (std::vector<int32_t>{256, 384, 544, 704, 832, 960}));
}

TEST_F(LineBreakerTest, TabsOfEveryAlignmentAndTheirLeaders) {
  TTabTable table;
  AddTabStop(table, 1200, taLeft, tlDots);          // 10 characters
  AddTabStop(table, 2400, taCenter, tlNone);        // 20
  AddTabStop(table, 3600, taRight, tlHyphens);      // 30
  AddTabStop(table, 4800, taDecimal, tlUnderline);  // 40
  const int32_t tabs = GetTabManager().Intern(table);
  TPar& par = Build("[tabs=" + std::to_string(tabs) + "]", "a{tab}b{tab}cc{tab}ddd{tab}12.5", 60 * CharTwips);
  const std::vector<TLineView> lines = Lines(par);
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<int32_t>& x = lines[0].X;
  // Left: the text after the tab starts at the stop.
  EXPECT_EQ(x[2], 10 * W);
  // Centre: "cc" is centred on character 20.
  EXPECT_EQ(x[4], 19 * W);
  EXPECT_EQ(x[6], 21 * W);
  // Right: "ddd" ends at character 30.
  EXPECT_EQ(x[10], 30 * W);
  // Decimal: the separator stands at character 40.
  EXPECT_EQ(x[13], 40 * W);
  // The alignment and leader found are written into each tab's code.
  std::vector<uint8_t> written;
  const TMemory& text = *par.Text;
  for (int32_t pos = 0; pos < text.Length(); pos += ItemSizeAt(text.Data() + pos))
    if (IsCodeAt(text.Data() + pos) && CodeAt(text.Data() + pos) == icSpecialChar && text.Data()[pos + 3] == chTab)
      written.push_back(text.Data()[pos + 4]);
  EXPECT_EQ(written, (std::vector<uint8_t>{0x10, 0x01, 0x22, 0x33}));
}

TEST_F(LineBreakerTest, TabEdgeCases) {
  TTabTable table;
  AddTabStop(table, 1200, taCenter, tlNone);
  AddTabStop(table, 2400, taDecimal, tlNone);
  const int32_t tabs = GetTabManager().Intern(table);
  // Text wider than twice the distance to a centre stop adds no shift; a
  // decimal stop without a separator aligns right.
  TPar& par = Build("[tabs=" + std::to_string(tabs) + "]", "aaaaaaaa{tab}bbbbbb{tab}125", 60 * CharTwips);
  const std::vector<int32_t> x = Lines(par)[0].X;
  EXPECT_EQ(x[9], 8 * W);    // the centre tab stays at the text
  EXPECT_EQ(x[19], 20 * W);  // "125" ends at the decimal stop
  // Default stops every 720 twips (6 characters); a hanging indent acts as
  // a stop on the first line.
  TPar& hanging = Build("[left=1200 first=-1200]", "ab{tab}c{tab}d", 60 * CharTwips);
  const std::vector<int32_t> h = Lines(hanging)[0].X;
  EXPECT_EQ(h[3], 10 * W);
  EXPECT_EQ(h[5], 12 * W);
}

TEST_F(LineBreakerTest, AlignmentAndJustification) {
  // Centred and right-aligned: the room after the last character that is
  // not a space or mark.
  TPar& centre = Build("[align=1]", "aaaa", 10 * CharTwips);
  EXPECT_EQ(Lines(centre)[0].X.front(), 3 * W);
  TPar& right = Build("[align=2]", "aaaa ", 10 * CharTwips);
  EXPECT_EQ(Lines(right)[0].X.front(), 6 * W);
  // Justified: 128 units of room over three gaps: 43, 85 and 128 (rounded
  // to the nearest); the last line is not justified.
  TPar& justified = Build("[align=3]", "aa bb cc dd ee ff", 12 * CharTwips);
  const std::vector<TLineView> lines = Lines(justified);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].X, (std::vector<int32_t>{0, W, 2 * W, 3 * W + 43, 4 * W + 43, 5 * W + 43, 6 * W + 85, 7 * W + 85,
                                              8 * W + 85, 9 * W + 128, 10 * W + 128, 11 * W + 128, 12 * W + 128}));
  EXPECT_EQ(lines[1].X.back(), 6 * W);
  // A line that ends with a line break is justified only with the option.
  TPar& broken = Build("[align=3]", "aa bb{br}cc", 12 * CharTwips);
  EXPECT_EQ(Lines(broken)[0].X[3], 3 * W);
  GeneralOptions.FlagsDOn |= jfJustifyLineBreaks;
  TPar& stretched = Build("[align=3]", "aa bb{br}cc", 12 * CharTwips);
  GeneralOptions.FlagsDOn &= ~jfJustifyLineBreaks;
  EXPECT_GT(Lines(stretched)[0].X[3], 3 * W);
  // Only the gaps behind the line's last tab stretch: the space before the
  // tab keeps its place, the one gap behind it takes all 128 units.
  TPar& tabbed = Build("[align=3]", "a b{tab}cc dd ee", 12 * CharTwips);
  const std::vector<TLineView> tabLines = Lines(tabbed);
  ASSERT_EQ(tabLines.size(), 2u);
  EXPECT_EQ(tabLines[0].X, (std::vector<int32_t>{0, W, 2 * W, 3 * W, 6 * W, 7 * W, 8 * W, 9 * W + 128, 10 * W + 128,
                                                 11 * W + 128, 12 * W + 128}));
  // Leading spaces are no gaps either.
  TPar& indented = Build("[align=3]", "  aa bb cc dd", 11 * CharTwips);
  const std::vector<TLineView> indentedLines = Lines(indented);
  ASSERT_EQ(indentedLines.size(), 2u);
  EXPECT_EQ(indentedLines[0].X, (std::vector<int32_t>{0, W, 2 * W, 3 * W, 4 * W, 5 * W + 64, 6 * W + 64, 7 * W + 64,
                                                      8 * W + 128, 9 * W + 128, 10 * W + 128, 11 * W + 128}));
}

TEST_F(LineBreakerTest, LineHeightsWithSpacingRulesAndParagraphSpace) {
  // Exact 400: every line 400 twips whatever its fonts.
  TPar& exact = Build("[spacing=-400 rule=0]", "aa bb {size=48}cc{size=24} dd", 3 * CharTwips);
  for (const TLineView& l : Lines(exact)) EXPECT_EQ(l.Height, 400);
  // At least 360: a line of 300 becomes 360; a line of 600 stays.
  TPar& least = Build("[spacing=360 rule=0]", "aa {size=48}bb", 3 * CharTwips);
  EXPECT_EQ(Lines(least)[0].Height, 360);
  EXPECT_EQ(Lines(least)[1].Height, 600);
  // One and a half lines: 300 + 150.
  TPar& multiple = Build("[spacing=360 rule=1]", "aa", 10 * CharTwips);
  EXPECT_EQ(Lines(multiple)[0].Height, 450);
  // The space before goes to the first line, the space after to the last.
  TPar& spaced = Build("", "aa bb", 3 * CharTwips);
  spaced.SpaceBefore = 120;
  spaced.SpaceAfter = 240;
  spaced.LayoutLines(0, 3 * CharTwips);
  EXPECT_EQ(Lines(spaced)[0].Height, 420);
  EXPECT_EQ(Lines(spaced)[1].Height, 540);
}

TEST_F(LineBreakerTest, BordersAddTheirSpaceAtTheGroupsEdges) {
  TBorderSet set;
  ClearBorderSet(set);
  set.Sides[bsTop].Style = set.Sides[bsBottom].Style = set.Sides[bsBetween].Style = BorderSingle;
  set.Sides[bsTop].Width = 20;
  set.Sides[bsBottom].Width = 40;
  set.Sides[bsBetween].Width = 10;
  const std::string border = "[border=" + std::to_string(InternBorderSet(set)) + "]";
  Doc = std::make_unique<TTestDoc>(border + "aa\n" + border + "bb\n" + border + "cc");
  std::vector<int32_t> heights;
  for (int i = 0; i < 3; ++i) {
    Doc->Par(i).Relayout(true, 20 * CharTwips);
    heights.push_back(Lines(Doc->Par(i))[0].Height);
  }
  // Default font 12 points: its line height, plus top 80 + 20 on the first
  // paragraph, between 80 + 10 below the first two and above the last two,
  // bottom 80 + 40 below the last.
  const int32_t h = heights[1] - 2 * 90;
  EXPECT_EQ(heights[0], h + 100 + 90);
  EXPECT_EQ(heights[2], h + 90 + 120);
  EXPECT_EQ(Doc->Par(2).GetBottomBorderSpace(), 120);
  EXPECT_EQ(Doc->Par(0).GetBottomBorderSpace(), 90);
}

// Mend: a 1600-point character is 34133 document units high in the test
// font (ascent = em), more than 16 bits hold; the line keeps it and its
// height stays positive.
TEST_F(LineBreakerTest, A1600PointCharacterKeepsItsAscentAndAPositiveHeight) {
  TPar& par = Build("", "{size=3200}A", 20000);
  const std::vector<TLineView> lines = Lines(par);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Ascent, 34133);
  EXPECT_EQ(lines[0].Descent, 8533);
  // (34133 + 8533) pixels / 16 in twips.
  EXPECT_EQ(lines[0].Height, 39999);
}

// Mend: a line's start format addresses every format of the document's
// table, however many a long session interned.
TEST_F(LineBreakerTest, StartFormatsBeyond16BitsRestartTheLayoutInTheRightFormat) {
  Doc = std::make_unique<TTestDoc>("{font=" + std::to_string(TestFont) + "}aa bb {size=48}cc dd ee");
  TPar& par = Doc->Par(0);
  // A table of 70000 other formats before the paragraph is laid out.
  TCharFormat filler = GetDefaultCharFormat();
  for (int32_t i = 0; i < 70000; ++i) {
    filler[cpColor] = i;
    DocCore(Doc->Doc()).CharFormats->AppendBytes(&filler, sizeof filler);
  }
  par.Relayout(true, 6 * CharTwips);
  const std::vector<TLineView> fresh = Lines(par);
  ASSERT_EQ(Breaks(par), (TBreaks{{0, 6}, {6, 3}, {9, 3}, {12, 3}}));
  const TLine& third = *static_cast<const TLine*>(par.Lines->Items(2));
  EXPECT_GT(third.StartFormat, 70000);
  EXPECT_EQ(DocCore(Doc->Doc()).GetCharFormat(third.StartFormat)[cpSize], 48);
  // Breaking again from line 2 starts in that format and gives the same
  // lines as breaking the whole paragraph.
  par.LayoutLines(2, 6 * CharTwips);
  const std::vector<TLineView> again = Lines(par);
  ASSERT_EQ(again.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(again[i].First, fresh[i].First) << i;
    EXPECT_EQ(again[i].X, fresh[i].X) << i;
    EXPECT_EQ(again[i].Height, fresh[i].Height) << i;
  }
}

// Inline shapes and rules through the object services.
class TFakeObjects : public TNullLineObjectServices {
 public:
  bool GetInlineShapeMetrics(uint32_t shape, TInlineShapeMetrics& m) override {
    if (shape == 7) {  // a picture of one inch square
      m.Width = m.Height = 1440;
      return true;
    }
    if (shape == 8) {  // a rule of half the width, height 1
      m.HorizontalRule = true;
      m.RulePercent = 500;
      m.RuleHeight = 1;
      m.RuleAlignment = 1;
      return true;
    }
    return false;
  }
  std::u16string GetNoteReferenceText(TPar&, int32_t) override { return u"12"; }
  int32_t GetSymbolFieldFont(const TField&) override { return SymbolFont; }
  int32_t SymbolFont = 0;
};

TEST_F(LineBreakerTest, AnInlinePictureTallerThanTheTextRaisesTheLine) {
  TFakeObjects objects;
  SetLineObjectServices(&objects);
  TPar& par = Build("[spacing=360 rule=1]", "aa{shape=7}bb", 40 * CharTwips);
  const std::vector<TLineView> lines = Lines(par);
  ASSERT_EQ(lines.size(), 1u);
  // One inch is 96 pixels, 1536 document units wide and high.
  EXPECT_EQ(lines[0].X[3], 2 * W + 1536);
  EXPECT_EQ(lines[0].Ascent, 1536);
  EXPECT_EQ(lines[0].Descent, 64);
  // 1500 twips of picture and descent; the half line more of 1.5 spacing
  // counts the text only (150, not 750).
  EXPECT_EQ(lines[0].Height, 1500 + 150);
  // A shape the services do not know takes no room; a note reference
  // mark is as wide as its number.
  TPar& unknown = Build("", "aa{shape=9}{noteref}bb", 40 * CharTwips);
  EXPECT_EQ(Lines(unknown)[0].X[3], 2 * W);
  EXPECT_EQ(Lines(unknown)[0].X[4], 4 * W);
  SetLineObjectServices(nullptr);
  TPar& noNumber = Build("", "a{noteref}b", 40 * CharTwips);
  EXPECT_EQ(Lines(noNumber)[0].X[2], 2 * W);  // "?"
}

TEST_F(LineBreakerTest, AHorizontalRuleStandsAloneAtItsWidthAndHeight) {
  TFakeObjects objects;
  SetLineObjectServices(&objects);
  TPar& par = Build("", "aa{shape=8}bb", 10 * CharTwips);
  SetLineObjectServices(nullptr);
  const std::vector<TLineView> lines = Lines(par);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].Count, 1);
  EXPECT_TRUE(lines[1].Flags & lfHorizontalRule);
  // Half the available width, centred; 30 + 100 twips high.
  EXPECT_EQ(lines[1].X[1] - lines[1].X[0], 5 * W);
  EXPECT_EQ(lines[1].X[0], 5 * W / 2);
  EXPECT_EQ(lines[1].Height, 130);
}

TEST_F(LineBreakerTest, BreaksByViewMode) {
  // In print layout a page break before the paragraph mark stays on the
  // mark's line (not in the story's last paragraph).
  Doc = std::make_unique<TTestDoc>("aa{page}\nbb");
  TPar& par = Doc->Par(0);
  par.Relayout(true, 20 * CharTwips);
  EXPECT_EQ(Breaks(par), (TBreaks{{0, 4}}));
  EXPECT_TRUE(Lines(par)[0].Flags & lfEndsWithPageBreak);
  // In the draft views a page break after text stands on a line of its
  // own; a line break does not.
  TPar& draft = Build("", "aa{col}bb{br}cc", 20 * CharTwips);
  DocView(Doc->Doc()).ViewMode = vmDraft;
  draft.Relayout(true, 20 * CharTwips);
  EXPECT_EQ(Breaks(draft), (TBreaks{{0, 2}, {2, 1}, {3, 3}, {6, 3}}));
  // A line break is 11 pixels wide; in print layout a column break reaches
  // the right limit.
  EXPECT_EQ(Lines(draft)[2].X[3] - Lines(draft)[2].X[2], 176);
  DocView(Doc->Doc()).ViewMode = vmPrintLayout;
  draft.Relayout(true, 40 * CharTwips);
  EXPECT_EQ(Lines(draft)[0].X[3], 40 * W);
}

// A hyphenator that knows one word.
class TFakeHyphenator : public THyphenator {
 public:
  THyphenationSettings Settings(TDoc&) override {
    THyphenationSettings s;
    s.Automatic = true;
    return s;
  }
  bool HyphenateWordAt(TDoc&, TPar& par, int32_t overflow, int32_t, THyphenatedWord& word) override {
    ++Calls;
    if (overflow < 3 || overflow > 10 || par.GetChar(3) != 'a') return false;
    word.Start = 3;
    word.End = 11;
    word.Points = {5, 7};  // abc-de-fgh
    return true;
  }
  int Calls = 0;
};

// Lines keep their x positions in 16 bits from the lowest when they fit;
// a line wider than that (a very wide page, or a stretch that carries it
// past) keeps 32 bits, and every position reads back the same.
TEST_F(LineBreakerTest, LinesWiderThan16BitsOfPositionsKeepEveryPosition) {
  // 600 characters of 128 units: 76,800 units.
  const std::string wide(600, 'a');
  TPar& left = Build("", wide, 700 * CharTwips);
  std::vector<TLineView> lines = Lines(left);
  ASSERT_EQ(lines.size(), 1u);
  for (int32_t k = 0; k <= 600; ++k) ASSERT_EQ(lines[0].X[static_cast<size_t>(k)], k * W) << k;
  EXPECT_FALSE(static_cast<const TLine*>(left.Lines->Items(0))->XArray.Packed());

  TPar& centre = Build("[align=1]", wide, 700 * CharTwips);
  lines = Lines(centre);
  for (int32_t k = 0; k <= 600; ++k) ASSERT_EQ(lines[0].X[static_cast<size_t>(k)], 50 * W + k * W) << k;

  // 100 words of four characters (63,872 units, packed as broken) justified
  // to 600 characters: the stretch carries the line's end past 16 bits.
  std::string words;
  for (int i = 0; i < 100; ++i) words += "aaaa ";
  words += std::string(200, 'b');
  TPar& justified = Build("[align=3]", words, 600 * CharTwips);
  lines = Lines(justified);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].Count, 500);
  const int32_t room = 101 * W;
  for (int32_t k = 0; k < 500; ++k) {
    const int32_t gapsBefore = std::min(k / 5, 99);
    const int32_t stretch = static_cast<int32_t>(std::nearbyint(double(gapsBefore) * room / 99));
    ASSERT_EQ(lines[0].X[static_cast<size_t>(k)], k * W + stretch) << k;
  }
  EXPECT_EQ(lines[0].X[499], 600 * W);
  EXPECT_FALSE(static_cast<const TLine*>(justified.Lines->Items(0))->XArray.Packed());
  // The second line fits 16 bits.
  EXPECT_EQ(lines[1].X[200], 200 * W);
  EXPECT_TRUE(static_cast<const TLine*>(justified.Lines->Items(1))->XArray.Packed());
}

TEST_F(LineBreakerTest, HyphenationPointsComeFromTheHyphenator) {
  // Without a hyphenator the word moves to the next line.
  TPar& plain = Build("", "xx abcdefgh", 8 * CharTwips);
  EXPECT_EQ(Breaks(plain), (TBreaks{{0, 3}, {3, 9}}));
  TFakeHyphenator hyphenator;
  SetHyphenator(&hyphenator);
  TPar& par = Build("", "xx abcdefgh", 8 * CharTwips);
  // "xx abc-" fits (7 characters with the hyphen); "xx abcde-" would not.
  EXPECT_EQ(Breaks(par), (TBreaks{{0, 6}, {6, 6}}));
  const std::vector<TLineView> lines = Lines(par);
  EXPECT_TRUE(lines[0].Flags & lfHyphenated);
  EXPECT_EQ(lines[0].X.back(), 7 * W);
  EXPECT_FALSE(lines[1].Flags & lfHyphenated);
  // A paragraph that forbids hyphenation is not asked.
  hyphenator.Calls = 0;
  TPar& forbidden = Build("[nohyph=1]", "xx abcdefgh", 8 * CharTwips);
  EXPECT_EQ(Breaks(forbidden), (TBreaks{{0, 3}, {3, 9}}));
  EXPECT_EQ(hyphenator.Calls, 0);
  SetHyphenator(nullptr);
}

TEST_F(LineBreakerTest, ZoomedMeasuringGivesWholePixelsAtTheZoomAndTheSameBreaks) {
  TPar& par = Build("", "aaaa bbbb cccc dddd", 10 * CharTwips);
  const TBreaks breaks = Breaks(par);
  // The view's zoom alone changes nothing of the layout.
  DocZoom(Doc->Doc()).Zoom = DocZoom(Doc->Doc()).SecondZoom = 150;
  par.Relayout(true, 10 * CharTwips);
  EXPECT_EQ(Breaks(par), breaks);
  EXPECT_EQ(Lines(par)[0].X.back(), 10 * W);
  // Measured zoomed, a 12-point character is 12 pixels at 150 %.
  DocZoom(Doc->Doc()).ZoomedMeasuring = true;
  par.Relayout(true, 10 * CharTwips);
  DocZoom(Doc->Doc()).ZoomedMeasuring = false;
  EXPECT_EQ(Breaks(par), breaks);
  EXPECT_EQ(Lines(par)[0].X.back(), 10 * 12);
}

// Real fonts: widths as the font's own tables give them.
TEST_F(LineBreakerTest, LiberationWidthsAndKerningComeFromTheFontTables) {
  const int32_t arial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  const int32_t times = FindFontByName(u"Times New Roman", DEFAULT_CHARSET)->Handle;
  Doc = std::make_unique<TTestDoc>("{font=" + std::to_string(arial) + "}AVA\n{font=" + std::to_string(arial) +
                                   "}{kern=2}AVA\n{font=" + std::to_string(times) + "}Wide words");
  TFontFormat sans;
  sans.Font = arial;
  TPlatformFont& a = *Manager->SelectSharedFont(sans, LayoutFontHeight(24))->Font;
  // Liberation Sans: A 1366 and V 1366 of 2048 units; at 256 pixels a em
  // that is 170.75, rounded.
  EXPECT_EQ(a.CharWidth('A'), 171);
  TPar& plain = Doc->Par(0);
  plain.Relayout(true, 20000);
  EXPECT_EQ(Lines(plain)[0].X[3], 3 * 171);
  // Kerned from 1 point up: the pairs of the font at that size.
  TPar& kerned = Doc->Par(1);
  kerned.Relayout(true, 20000);
  const int32_t av = GetKerningAmount(Manager->GetKerningPairs(sans, LayoutFontHeight(24)), 'A', 'V');
  EXPECT_LT(av, 0);
  EXPECT_EQ(Lines(kerned)[0].X[1], 171 + av);
  EXPECT_EQ(Lines(kerned)[0].X[3], 3 * 171 + 2 * av);
  // Liberation Serif at 150 % measured zoomed: every x is a sum of the
  // font's whole-pixel advances at 18 pixels an em.
  TPar& serif = Doc->Par(2);
  DocZoom(Doc->Doc()).Zoom = DocZoom(Doc->Doc()).SecondZoom = 150;
  DocZoom(Doc->Doc()).ZoomedMeasuring = true;
  serif.Relayout(true, 20000);
  DocZoom(Doc->Doc()).ZoomedMeasuring = false;
  TFontFormat serifFormat;
  serifFormat.Font = times;
  TPlatformFont& t = *Manager->SelectSharedFont(serifFormat, -24)->Font;
  int32_t x = 0;
  const std::u16string text = u"Wide words";
  for (size_t i = 0; i < text.size(); ++i) {
    x += t.CharWidth(text[i]);
    EXPECT_EQ(Lines(serif)[0].X[i + 1], x) << i;
  }
}

TEST_F(LineBreakerTest, CapitalsScriptAndRaisedText) {
  // All capitals measure the capital; small capitals measure the small
  // letters at 65 % (166 pixels an em: 83 units) and the capitals at full
  // size.
  TPar& caps = Build("", "{caps}ab{/caps}{smallcaps}aB", 40 * CharTwips);
  EXPECT_EQ(Lines(caps)[0].X, (std::vector<int32_t>{0, W, 2 * W, 2 * W + 83, 3 * W + 83, 4 * W + 83}));
  // Superscript is measured at 80 % of the size (205 pixels an em: 102 or
  // 103 units).
  TPar& script = Build("", "a{script=1}b", 40 * CharTwips);
  EXPECT_NEAR(Lines(script)[0].X[2] - W, 102, 1);
  // Text raised by 3 points (4 pixels, 64 units) adds to the ascent and
  // takes from the descent.
  TPar& raised = Build("", "a{offset=3}b", 40 * CharTwips);
  EXPECT_EQ(Lines(raised)[0].Ascent, 256 + 64);
  EXPECT_EQ(Lines(raised)[0].Descent, 64);
  TPar& lowered = Build("", "{offset=-3}b", 40 * CharTwips);
  EXPECT_EQ(Lines(lowered)[0].Ascent, 256 - 64);
  EXPECT_EQ(Lines(lowered)[0].Descent, 64 + 64);
}

TEST_F(LineBreakerTest, LinesComeFromThePoolAndGoBackToIt) {
  TrimLinePool();
  TPar& par = Build("", "aaaa bbbb cccc dddd", 10 * CharTwips);
  EXPECT_EQ(LinePoolCount(), 0);
  const TLine* first = static_cast<const TLine*>(par.Lines->Items(0));
  par.Relayout(false, 0);
  EXPECT_EQ(LinePoolCount(), 2);
  EXPECT_FALSE(par.Flags & pfLaidOut);
  EXPECT_FALSE(par.Flags & pfNormalized);
  par.Relayout(true, 10 * CharTwips);
  EXPECT_EQ(LinePoolCount(), 0);
  EXPECT_TRUE(par.Lines->Contains(first));
  // A page place saved and restored keeps only the band and row flags.
  TLine& line = *static_cast<TLine*>(par.Lines->Items(1));
  int box = 0;
  line.Box = &box;
  line.Y = 300;
  line.IndexInBox = 4;
  line.LineNumber = 9;
  line.Flags |= lfBesideShapes | lfHyphenated;
  const TPaginatedLineInfo info(line);
  line.Box = nullptr;
  line.Flags = lfFieldShading;
  TPaginatedLineInfo::Restore(info, line);
  EXPECT_EQ(line.Box, &box);
  EXPECT_EQ(line.Y, 300);
  EXPECT_EQ(line.IndexInBox, 4);
  EXPECT_EQ(line.LineNumber, 9);
  EXPECT_EQ(line.Flags, lfFieldShading | lfBesideShapes);
  line.Box = nullptr;
  TrimLinePool();
}

std::vector<int32_t> LineYs(TPar& par) {
  std::vector<int32_t> out;
  for (int i = 0; i < par.GetLineCount(); ++i) out.push_back(static_cast<const TLine*>(par.Lines->Items(i))->Y);
  return out;
}

TEST_F(LineBreakerTest, LinesFlowAroundAFloatingShapeRowByRow) {
  TPar& par = Build("", "aaaa bbbb cccc dddd eeee ffff gggg hhhh", 20 * CharTwips);
  // A shape over characters 10 to 15 of the first two rows.
  TWrapContext wrap;
  wrap.Exclusions.push_back(Rect(10 * CharTwips, 0, 15 * CharTwips, 600));
  wrap.Right = 20 * CharTwips;
  par.LayoutLines(0, 20 * CharTwips, &wrap);
  EXPECT_EQ(Breaks(par), (TBreaks{{0, 10}, {10, 5}, {15, 10}, {25, 5}, {30, 10}}));
  EXPECT_EQ(LineYs(par), (std::vector<int32_t>{0, 0, 300, 300, 600}));
  const std::vector<TLineView> lines = Lines(par);
  // The second place of a row begins right of the shape.
  EXPECT_EQ(lines[1].X.front(), 15 * W);
  EXPECT_EQ(lines[3].X.front(), 15 * W);
  EXPECT_EQ(lines[0].Flags & (lfBesideShapes | lfRowStart | lfFirstRow | lfWrapPlaced),
            lfBesideShapes | lfRowStart | lfFirstRow | lfWrapPlaced);
  EXPECT_EQ(lines[1].Flags & (lfRowStart | lfFirstRow), lfFirstRow);
  EXPECT_EQ(lines[2].Flags & lfFirstRow, 0u);
  EXPECT_EQ(lines[4].Flags & (lfBesideShapes | lfWrapPlaced), lfWrapPlaced);
  // The first place reaches to the shape: its limit is the shape's edge.
  EXPECT_EQ(static_cast<const TLine*>(par.Lines->Items(0))->AvailableWidth, 10 * CharTwips);
  EXPECT_EQ(wrap.Y, 600);
}

TEST_F(LineBreakerTest, ARowFullyCoveredByAShapeMovesTheTextBelowIt) {
  TPar& par = Build("", "aaaa bbbb", 20 * CharTwips);
  TWrapContext wrap;
  wrap.Exclusions.push_back(Rect(0, 0, 20 * CharTwips, 450));
  wrap.Right = 20 * CharTwips;
  par.LayoutLines(0, 20 * CharTwips, &wrap);
  EXPECT_EQ(Breaks(par), (TBreaks{{0, 10}}));
  EXPECT_EQ(LineYs(par), (std::vector<int32_t>{450}));
  EXPECT_TRUE(par.Flags & pfWrapsShape);
  // A shape on the left from the second row on: the first row is whole,
  // the rows beside the shape start right of it, and below it the text
  // takes the whole width again.
  TPar& left = Build("", "aaaa bbbb cccc dddd eeee ffff", 10 * CharTwips);
  TWrapContext side;
  side.Y = 1000;
  side.Exclusions.push_back(Rect(0, 1300, 5 * CharTwips, 1600));
  side.Right = 10 * CharTwips;
  left.LayoutLines(0, 10 * CharTwips, &side);
  EXPECT_EQ(Breaks(left), (TBreaks{{0, 10}, {10, 5}, {15, 10}, {25, 5}}));
  EXPECT_EQ(LineYs(left), (std::vector<int32_t>{1000, 1300, 1600, 0}));
  EXPECT_EQ(Lines(left)[1].X.front(), 5 * W);
}

TEST_F(LineBreakerTest, FixedMeasuringMeasuresALineAgainWithoutBreakingIt) {
  TPar& par = Build("", "aaaa bbbb cccc", 10 * CharTwips);
  const TLine& line = *static_cast<const TLine*>(par.Lines->Items(0));
  // The painter's re-measurement at 200 %: the line's own bytes, from its
  // start format, fonts at the zoomed size, nothing broken even on a line
  // far too narrow.
  TDoc& doc = Doc->Doc();
  DocZoom(doc).Zoom = DocZoom(doc).SecondZoom = 200;
  DocZoom(doc).ZoomedMeasuring = DocZoom(doc).FixedMeasuring = true;
  TLine* scratch = AcquireLine();
  scratch->Par = &par;
  scratch->FirstChar = line.FirstChar;
  scratch->ByteOffset = line.ByteOffset;
  scratch->AvailableWidth = 100;
  SetLayoutFormat(doc, DocCore(doc).GetCharFormat(line.StartFormat));
  GetTabManager().ExpandTabs(par);
  TLineCursor cursor{par.Text->Data() + line.ByteOffset, line.ByteLength};
  {
    TParText text(par);
    scratch->Layout(cursor, text.Text);
  }
  DocZoom(doc).ZoomedMeasuring = DocZoom(doc).FixedMeasuring = false;
  EXPECT_EQ(scratch->Count, line.Count);
  EXPECT_EQ(scratch->XBefore(scratch->Count), 10 * 16);
  EXPECT_EQ(cursor.Remaining, 0);
  ReleaseLine(scratch);
}

TEST_F(LineBreakerTest, ASymbolFieldsFontMeasuresOneCharacter) {
  // The field names the test font; the paragraph is in Arial otherwise.
  TFakeObjects objects;
  objects.SymbolFont = TestFont;
  SetLineObjectServices(&objects);
  const int32_t arial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  Doc = std::make_unique<TTestDoc>("{font=" + std::to_string(arial) + "}{<S:0:57}AA{>S}A");
  TPar& par = Doc->Par(0);
  par.Relayout(true, 20000);
  SetLineObjectServices(nullptr);
  const std::vector<int32_t> x = Lines(par)[0].X;
  EXPECT_EQ(x[1], W);           // the symbol in the field's font
  EXPECT_EQ(x[2] - x[1], 171);  // then Arial again
  EXPECT_EQ(x[3] - x[2], 171);
}

// Every paragraph is broken into lines that cover its text exactly, one
// after the other, whatever it holds and however narrow the line.
TEST_F(LineBreakerTest, LinesCoverEveryParagraphExactlyAtAnyWidth) {
  const char* const items[] = {"a",         "bb",  " ",    "  ",        "{tab}",   "{nbsp}",          "{nbhy}",
                               "{opthy}",   "-",   "{br}", "{col}",     "{page}",  "{shape=9}",       "{size=96}",
                               "{size=24}", "{b}", "{/b}", "{noteref}", "\\u4E00", "xxxxxxxxxxxxxxxx"};
  TTabTable table;
  AddTabStop(table, 600, taRight, tlNone);
  AddTabStop(table, 1800, taDecimal, tlNone);
  const std::string tabs = "[tabs=" + std::to_string(GetTabManager().Intern(table)) + "]";
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int n = 1 + int(next() % 30);
    for (int i = 0; i < n; ++i) text += items[next() % (sizeof items / sizeof items[0])];
    const int32_t widths[] = {-500, 0, 1, 100, 700, 2400};
    const int32_t width = widths[next() % 6];
    const std::string format = (next() % 2 ? tabs : std::string()) + (next() % 3 == 0 ? "[align=3]" : "");
    TPar& par = Build(format, text, width);
    ASSERT_GT(par.GetLineCount(), 0) << text;
    int32_t chars = 0, bytes = 0;
    for (int i = 0; i < par.GetLineCount(); ++i) {
      const TLine& line = *static_cast<const TLine*>(par.Lines->Items(i));
      ASSERT_EQ(line.FirstChar, chars) << text << " width " << width;
      ASSERT_EQ(line.ByteOffset, bytes) << text;
      ASSERT_GT(line.Height, 0) << text;
      for (int k = 0; k < line.Count; ++k) ASSERT_LE(line.XBefore(k), line.XBefore(k + 1)) << text;
      chars += line.Count;
      bytes += line.ByteLength;
    }
    EXPECT_EQ(chars, par.CharCount) << text;
    EXPECT_EQ(bytes, par.Text->Length()) << text;
  }
}

}  // namespace

namespace {

// A hyphenator that offers a point after every other letter of any word.
class TEveryOtherLetterHyphenator : public THyphenator {
 public:
  THyphenationSettings Settings(TDoc&) override {
    THyphenationSettings s;
    s.Automatic = true;
    return s;
  }
  bool HyphenateWordAt(TDoc&, TPar& par, int32_t, int32_t start, THyphenatedWord& word) override {
    int32_t end = start;
    while (end < par.CharCount && par.GetChar(end) > u' ') ++end;
    word.Start = start;
    word.End = end;
    for (int32_t k = start + 1; k + 1 < end; k += 2) word.Points.push_back(k);
    return true;
  }
};

}  // namespace

// A run of plain characters is placed in one step: the lines must be those
// of the step by step breaker, whatever the fonts, formats, widths and
// break opportunities around and inside the run.
TEST_F(LineBreakerTest, PlainRunsGiveTheLinesOfTheCharacterSteps) {
  struct TRestore {
    ~TRestore() {
      SetPlainRunSteps(true);
      SetHyphenator(nullptr);
    }
  } restore;
  const std::string arial = "{font=" + std::to_string(FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle) + "}";
  const std::string times =
      "{font=" + std::to_string(FindFontByName(u"Times New Roman", DEFAULT_CHARSET)->Handle) + "}";
  const std::vector<std::string> items = {"The ",
                                          "quick",
                                          " ",
                                          "  ",
                                          "AVAWAY",
                                          "wavy-lines",
                                          "\\u2014",
                                          "\\u00A0",
                                          "{nbsp}",
                                          "{opthy}",
                                          "{nbhy}",
                                          "{tab}",
                                          "\\u4E00\\u3002",
                                          "\\u0416\\u00E9",
                                          "{size=18}",
                                          "{size=24}",
                                          "{b}",
                                          "{/b}",
                                          "{i}",
                                          "{/i}",
                                          "{spacing=30}",
                                          "{spacing=-20}",
                                          "{spacing=0}",
                                          "{kern=2}",
                                          "{kern=0}",
                                          "{caps}",
                                          "{/caps}",
                                          "{offset=3}",
                                          "{offset=0}",
                                          "{br}",
                                          arial,
                                          times,
                                          "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"};
  const std::vector<std::string> formats = {"", "[align=1]", "[align=3]", "[left=200][first=-100]"};
  const int32_t widths[] = {-500, 0, 1, 400, 900, 1500, 2400, 6000};
  TEveryOtherLetterHyphenator hyphenator;
  uint32_t seed = 11;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text = next() % 2 ? arial : times;
    const int n = 1 + int(next() % 40);
    for (int i = 0; i < n; ++i) text += items[next() % items.size()];
    const std::string format = formats[next() % formats.size()];
    const int32_t width = widths[next() % 8];
    SetHyphenator(next() % 3 == 0 ? &hyphenator : nullptr);
    std::vector<std::vector<TLineView>> views;
    std::vector<std::vector<int32_t>> bytes;
    for (const bool runs : {false, true}) {
      SetPlainRunSteps(runs);
      TPar& par = Build(format, text, width);
      views.push_back(Lines(par));
      bytes.emplace_back();
      for (int i = 0; i < par.GetLineCount(); ++i)
        bytes.back().push_back(static_cast<const TLine*>(par.Lines->Items(i))->ByteLength);
    }
    const std::string what = format + text + " at " + std::to_string(width);
    ASSERT_EQ(views[0].size(), views[1].size()) << what;
    EXPECT_EQ(bytes[0], bytes[1]) << what;
    for (size_t i = 0; i < views[0].size(); ++i) {
      const TLineView &a = views[0][i], &b = views[1][i];
      EXPECT_EQ(a.First, b.First) << what << " line " << i;
      EXPECT_EQ(a.Count, b.Count) << what << " line " << i;
      EXPECT_EQ(a.X, b.X) << what << " line " << i;
      EXPECT_EQ(a.Ascent, b.Ascent) << what << " line " << i;
      EXPECT_EQ(a.Descent, b.Descent) << what << " line " << i;
      EXPECT_EQ(a.Height, b.Height) << what << " line " << i;
      EXPECT_EQ(a.Flags, b.Flags) << what << " line " << i;
    }
  }
}

}  // namespace linebreakertest
