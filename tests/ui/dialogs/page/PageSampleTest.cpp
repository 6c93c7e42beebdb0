/*
 * Checks the small page preview in two ways: as geometry from LayoutPageSample and as pixels from
 * PaintPageSample. The tests build a page record in twips, lay it out in a pixel rectangle and
 * compare whole numbers, or paint it into a bitmap and probe points worked out from the layout.
 * Where both are used together, they must get the same rectangle, flags and columns, or the probes
 * land in the wrong place. Expected colours come from the active palette when there is one.
 */
#include "ui/dialogs/page/PageSample.h"

#include <gtest/gtest.h>

#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/ColorManager.h"
#include "platform/graphics/Graphics.h"

namespace {

// The defaults go in first, since they would otherwise overwrite the values set here. Sizes are in
// twips, so the page is 8.5 by 11 inches, with one inch margins unless the caller passes other
// ones for left and right.
TPageParams Letter(int32_t left = 1440, int32_t right = 1440, uint8_t mirror = 0) {
  TPageParams p{};
  SetDefaultPageParams(p);
  p.PageWidth = 12240;
  p.PageHeight = 15840;
  p.LeftMargin = left;
  p.RightMargin = right;
  p.TopMargin = 1440;
  p.BottomMargin = 1440;
  p.MirrorMargins = mirror;
  return p;
}

// Looked up at run time, so the pixel checks hold under whichever palette is active; the fallback
// counts only while there is no colour manager.
TColor Slot(int slot, TColor fallback) {
  return ColorManager() ? ColorManager()->ActivePalette().Color(slot) : fallback;
}

}  // namespace

TEST(PageSample, LayoutOfPageSetups) {
  const TRect rect{0, 0, 100, 100};
  TPageParams undefinedMargin = Letter();
  undefinedMargin.TopMargin = UndefinedProp;
  TPageParams undefinedMirror = Letter();
  undefinedMirror.MirrorMargins = UndefinedByteProp;
  TSectionProps two = DefaultSectionProps();
  two.ColumnCount = 2;
  struct Case {
    const char* what;
    TPageParams params;
    const TSectionProps* columns;
    int32_t scale;
    int pages;
    TRect first;
    int32_t firstLeftMargin, firstRightMargin;
  };
  // One page keeps 5 pixels free above and below: 15840 / 90 gives scale 176, a width of 12240 /
  // 176 = 69 and margins of 1440 / 176 = 8. Two pages share 100 - 3 * 5 = 85 pixels across: 24480
  // / 85 gives 288, and the exchanged margins of 1000 and 2000 twips become 3 and 6. Remainders
  // are dropped.
  const Case cases[] = {
      {"letter, one page", Letter(), nullptr, 176, 1, TRect{15, 5, 84, 95}, 8, 8},
      {"mirror margins: two pages, the left one's margins exchanged", Letter(2000, 1000, 1), nullptr, 288, 2,
       TRect{5, 22, 47, 77}, 3, 6},
      {"mirror margins with columns: one page", Letter(2000, 1000, 1), &two, 176, 1, TRect{15, 5, 84, 95}, 11, 5},
      {"an undefined margin: background only", undefinedMargin, nullptr, 0, 0, TRect{}, 0, 0},
      {"an undefined mirror byte: background only", undefinedMirror, nullptr, 0, 0, TRect{}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TPageSampleLayout l = LayoutPageSample(rect, c.params, 0, pslWhole, c.columns);
    EXPECT_EQ(l.Scale, c.scale);
    EXPECT_EQ(l.Pages, c.pages);
    // Without pages there is no rectangle or margin worth comparing.
    if (c.pages == 0) continue;
    EXPECT_EQ(l.Page[0], c.first);
    EXPECT_EQ(l.LeftMargin[0], c.firstLeftMargin);
    EXPECT_EQ(l.RightMargin[0], c.firstRightMargin);
    if (c.pages == 2) {
      EXPECT_EQ(l.Page[1].Left, l.Page[0].Right + 5);
      EXPECT_EQ(l.LeftMargin[1], c.firstRightMargin);
    }
  }
}

TEST(PageSample, ColumnsFromThisPointForwardLeaveTheTopFifthWithout) {
  TSectionProps two = DefaultSectionProps();
  two.ColumnCount = 2;
  const TPageParams p = Letter();
  const TPageSampleLayout l = LayoutPageSample(TRect{0, 0, 100, 100}, p, 0, pslPointForward, &two);
  ASSERT_EQ(l.Boxes[0].size(), 2u);
  // At scale 176 this is 12960 / 176 = 73, so the band without columns is 73 / 5 + 2 = 16 pixels
  // high and the columned box starts 18 below the band's top, leaving 2 pixels between them.
  const int32_t th = (15840 - 2880) / l.Scale;
  EXPECT_FALSE(l.Boxes[0][0].Columned);
  EXPECT_EQ(l.Boxes[0][0].Rect.Bottom - l.Boxes[0][0].Rect.Top, th / 5 + 2);
  EXPECT_TRUE(l.Boxes[0][1].Columned);
  EXPECT_EQ(l.Boxes[0][1].Rect.Top - l.Boxes[0][0].Rect.Top, th / 5 + 4);
  // With this scope the text area splits into three boxes instead of two.
  const TPageSampleLayout middle = LayoutPageSample(TRect{0, 0, 100, 100}, p, 0, 3, &two);
  EXPECT_EQ(middle.Boxes[0].size(), 3u);

  // The top band is painted faded, the columns in the text colour with a gap
  // between them.
  TBitmap bmp;
  bmp.SetSize(100, 100);
  bmp.Canvas().Brush.Color = 0x123456;
  PaintPageSample(bmp.Canvas(), TRect{0, 0, 100, 100}, p, 0, pslPointForward, nullptr, &two);
  const TRect band = l.Boxes[0][0].Rect;
  EXPECT_EQ(bmp.Pixel(band.Left + 1, band.Top), Slot(7, 0xC0C0C0));
  const TRect cols = l.Boxes[0][1].Rect;
  EXPECT_EQ(bmp.Pixel(cols.Left + 1, cols.Top), Slot(0, 0x000000));
  EXPECT_EQ(bmp.Pixel((cols.Left + cols.Right) / 2, cols.Top), Slot(3, 0xFFFFFF));
  // The corner lies outside the page, so the brush colour set before painting must show there.
  EXPECT_EQ(bmp.Pixel(0, 0), 0x123456u);
}

TEST(PageSample, AnInsidePageNumberSitsByTheGutterOnBothPages) {
  TBitmap bmp;
  bmp.SetSize(200, 120);
  bmp.Canvas().Brush.Color = 0xFFFFFF;
  const TPageParams p = Letter(1440, 1440, 1);
  const TPageNumberMark inside{1, 3};
  PaintPageSample(bmp.Canvas(), TRect{0, 0, 200, 120}, p, psfFrame, pslWhole, &inside, nullptr);
  const TPageSampleLayout l = LayoutPageSample(TRect{0, 0, 200, 120}, p, psfFrame, pslWhole, nullptr);
  ASSERT_EQ(l.Pages, 2);
  const int32_t bottomMargin = 1440 / l.Scale;
  const TRect& left = l.Page[0];
  const TRect& right = l.Page[1];
  // A row through a mark 3 pixels high, centred in the bottom margin. With a margin of 10 pixels
  // it is Bottom - 10 + 3 + 1, or 6 above the lower page edge.
  const int32_t y = left.Bottom - bottomMargin + (bottomMargin - 3) / 2 + 1;
  const TColor text = Slot(0, 0x000000), page = Slot(3, 0xFFFFFF);
  // Left-hand page: at the right end of its text; right-hand page: at the left.
  EXPECT_EQ(bmp.Pixel(left.Right - l.RightMargin[0] - 1, y), text);
  // The opposite end is probed too, so a mark drawn at both ends of the text fails.
  EXPECT_EQ(bmp.Pixel(left.Left + l.LeftMargin[0], y), page);
  EXPECT_EQ(bmp.Pixel(right.Left + l.LeftMargin[1], y), text);
  EXPECT_EQ(bmp.Pixel(right.Right - l.RightMargin[1] - 1, y), page);
  // The frame one pixel outside each page.
  EXPECT_EQ(bmp.Pixel(left.Left - 1, left.Top + 5), Slot(6, 0x808080));
}

TEST(PageSample, SettingsWithoutATextAreaOrRoomDrawTheBackgroundOnly) {
  // 7000 + 6000 is more than the width of 12240, 8000 twice is more than the height of 15840, and
  // a width of 2000 cannot hold two margins of 1440.
  TPageParams noWidth = Letter(7000, 6000);
  TPageParams noHeight = Letter();
  noHeight.TopMargin = noHeight.BottomMargin = 8000;
  TPageParams narrow = Letter();
  narrow.PageWidth = 2000;
  struct Case {
    const char* what;
    TPageParams params;
    TRect rect;
  };
  const Case cases[] = {
      {"margins wider than the page", noWidth, {0, 0, 100, 100}},
      {"margins taller than the page", noHeight, {0, 0, 100, 100}},
      {"a page narrower than its margins", narrow, {0, 0, 100, 100}},
      {"a picture smaller than the gap around the page", Letter(), {0, 0, 3, 3}},
      {"a picture one pixel wide", Letter(), {0, 0, 1, 80}},
  };
  constexpr TColor background = 0x123456;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LayoutPageSample(c.rect, c.params, psfFrame, pslWhole, nullptr).Pages, 0);
    TBitmap bmp;
    bmp.SetSize(c.rect.Right, c.rect.Bottom);
    bmp.Canvas().Brush.Color = background;
    PaintPageSample(bmp.Canvas(), c.rect, c.params, psfFrame, pslWhole, nullptr, nullptr);
    // Comparing the whole bitmap catches a stray frame or margin line as well, and ASSERT stops at
    // the first wrong pixel instead of reporting thousands.
    for (int32_t y = 0; y < bmp.Height(); ++y)
      for (int32_t x = 0; x < bmp.Width(); ++x) ASSERT_EQ(bmp.Pixel(x, y), background) << x << "," << y;
  }
}
