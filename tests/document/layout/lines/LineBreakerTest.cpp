#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/layout/lines/Hyphenator.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/units/LayoutUnits.h"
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

}  // namespace
