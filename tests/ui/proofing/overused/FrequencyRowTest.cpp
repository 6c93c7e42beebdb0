// A row of the overused-words frequency list: the cut measured with the
// test font (every character 5 pixels wide at 10 pixels to the em), the
// drawing read back from the pixels of an outline font.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextFit.h"
#include "tests/support/TestFont.h"
#include "ui/proofing/overused/OverusedWordsForm.h"

namespace {

constexpr TColor kRed = 0x0000FF;

class FrequencyRow : public ::testing::Test {
 protected:
  void SetUp() override {
    Bmp.SetSize(200, 16);
    Bmp.Fill(clWhite);
    TFontSpec font;
    font.Name = TestFontFamily;
    font.Height = -10;
    font.Antialiased = false;
    Bmp.Canvas().Font = font;
    Bmp.Canvas().Brush = TBrushSpec{clWhite};
  }
  // The columns holding a pixel that is neither the background nor white.
  int32_t LastInkColumn() {
    for (int32_t x = Bmp.Width(); x-- > 0;)
      for (int32_t y = 0; y < Bmp.Height(); ++y)
        if (Bmp.Pixel(x, y) != clWhite) return x;
    return -1;
  }
  int32_t Count(TColor color) {
    int32_t n = 0;
    for (int32_t y = 0; y < Bmp.Height(); ++y)
      for (int32_t x = 0; x < Bmp.Width(); ++x) n += Bmp.Pixel(x, y) == color;
    return n;
  }
  TTestFontScope Font;
  TBitmap Bmp;
};

}  // namespace

TEST_F(FrequencyRow, TextIsCutWithAnEllipsisOnlyWhereItWouldNotFit) {
  TCanvas& c = Bmp.Canvas();
  struct TCase {
    std::string Text;
    int32_t Width;
    std::string Shown;
  };
  for (const TCase& t : {TCase{"wonderful", 45, "wonderful"}, TCase{"wonderful", 44, "wonderf\u2026"},
                         TCase{"wonderful", 5, "\u2026"}, TCase{"", 0, ""}, TCase{"a / b / c", 29, "a / \u2026"}}) {
    SCOPED_TRACE(t.Text + " in " + std::to_string(t.Width));
    const std::string shown = FitWithEllipsis(c, t.Text, t.Width);
    EXPECT_EQ(shown, t.Shown);
    if (!t.Text.empty()) {
      EXPECT_LE(c.TextWidth(shown), std::max(t.Width, c.TextWidth("\u2026")));
    }
  }
}

namespace {

// A row drawn in a font with outlines (the test font has none to paint).
void UseOutlineFont(TBitmap& bmp) {
  TFontSpec font;
  font.Name = "Liberation Sans";
  font.Height = -12;
  font.Antialiased = false;
  bmp.Canvas().Font = font;
}

}  // namespace

TEST_F(FrequencyRow, TheCountStandsAtTheRightAndAnUnwantedItemIsRed) {
  UseOutlineFont(Bmp);
  const TRect row{0, 0, 200, 16};
  DrawFrequencyRow(Bmp.Canvas(), row, "night", 1234, false, false);
  // The count ends two pixels in from the right edge; nothing is red.
  EXPECT_GE(LastInkColumn(), 200 - 2 - 3);
  EXPECT_LT(LastInkColumn(), 200 - 2 + 1);
  EXPECT_GT(Count(clBlack), 20);
  EXPECT_EQ(Count(kRed), 0);

  Bmp.Fill(clWhite);
  DrawFrequencyRow(Bmp.Canvas(), row, "night", 12, true, false);
  EXPECT_GT(Count(kRed), 20);
  EXPECT_EQ(Count(clBlack), 0);
  // Selected, the row takes the colours the list set for the highlight.
  Bmp.Fill(clWhite);
  DrawFrequencyRow(Bmp.Canvas(), row, "night", 12, true, true);
  EXPECT_EQ(Count(kRed), 0);
}

TEST_F(FrequencyRow, ALongTextNeverRunsIntoTheCount) {
  UseOutlineFont(Bmp);
  Bmp.SetSize(90, 16);
  Bmp.Fill(clWhite);
  TCanvas& c = Bmp.Canvas();
  TFontSpec bold = c.Font;
  bold.Style |= fsBold;
  c.Font = bold;
  const int32_t countLeft = 90 - 2 - c.TextWidth("7");
  UseOutlineFont(Bmp);
  DrawFrequencyRow(c, TRect{0, 0, 90, 16}, "abcdefghijabcdefghijabcdefghij", 7, false, false);
  // The text is cut before the count's column with room between.
  int32_t textEnd = -1;
  for (int32_t x = 0; x < countLeft - 1; ++x)
    for (int32_t y = 0; y < 16; ++y)
      if (Bmp.Pixel(x, y) != clWhite) textEnd = x;
  EXPECT_GT(textEnd, 30);
  EXPECT_LT(textEnd, countLeft - 3);
}
