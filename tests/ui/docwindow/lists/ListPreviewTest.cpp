// List previews: which levels a preview draws and where, how picture
// bullets are fitted, the label formats, and what a truncated preview
// reports about its full size.
#include <gtest/gtest.h>

#include <memory>

#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"
#include "foundation/controls/ScreenUnits.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/docwindow/lists/ListPreview.h"

namespace {

std::unique_ptr<TAutoList> Outline() {
  std::unique_ptr<TAutoList> list = NewAutoList();
  list->Simple = 0;
  for (int32_t k = 0; k < ListLevelCount; ++k) {
    TListLevel& level = list->Levels[k];
    level.NumberType = ntArabic;
    level.LevelText = std::u16string(1, static_cast<char16_t>(k)) + u".";
    ParFormatSetProp(level.ParFormat, ppFirstIndent, -360);
    ParFormatSetProp(level.ParFormat, ppLeftIndent, 360 * (k + 1));
  }
  return list;
}

std::unique_ptr<TAutoList> Simple(int32_t type, std::u16string text) {
  std::unique_ptr<TAutoList> list = NewAutoList();
  list->Simple = 1;
  list->Levels[0].NumberType = type;
  list->Levels[0].LevelText = std::move(text);
  ParFormatSetProp(list->Levels[0].ParFormat, ppFirstIndent, -360);
  ParFormatSetProp(list->Levels[0].ParFormat, ppLeftIndent, 720);
  return list;
}

TEST(ListPreview, AnOutlineListAroundItsHighlightedLevelInFourRows) {
  const auto list = Outline();
  const int32_t m = ListPreviewMargin();
  const int32_t k = LayoutListPreview(*list, 0, nullptr, 0xFFFFFF, nullptr, 0, 4, 300, 200).LineHeight;
  // A box in which exactly four rows of two half-rows fit.
  const int32_t height = 2 * m + 8 * k + 3;
  const TListPreviewLayout layout =
      LayoutListPreview(*list, 6, nullptr, 0xFFFFFF, nullptr, 0, kAutoPreviewRows, 300, height);
  EXPECT_EQ(layout.Rows, 4);
  EXPECT_FALSE(layout.Squeezed);
  EXPECT_EQ(layout.FirstLevel, 4);
  ASSERT_EQ(layout.Items.size(), 4u);
  for (int32_t r = 0; r < 4; ++r) {
    const TListPreviewItem& item = layout.Items[r];
    EXPECT_EQ(item.Level, 4 + r);
    EXPECT_EQ(item.BarColor, item.Level == 6 ? TColor(0x000000) : TColor(0xC0C0C0)) << r;
    // The label at a fifth of the indents, the text bar after it.
    EXPECT_EQ(item.LabelX, m + TwipsToPixels(360 * (item.Level + 1)) / 5 + TwipsToPixels(-360) / 5);
    EXPECT_EQ(item.Bar2X, m + TwipsToPixels(360 * (item.Level + 1)) / 5);
    EXPECT_EQ(item.BarX, item.LabelX + item.LabelWidth + 2 * m) << "a tab follows the label";
    EXPECT_EQ(item.Top, m + r * layout.ItemHeight);
  }
  EXPECT_TRUE(layout.Info.Truncated);
  EXPECT_EQ(layout.Info.FirstOffset, 4 * layout.ItemHeight);
  EXPECT_EQ(layout.Info.NeededHeight, 9 * layout.ItemHeight + 2 * m);
  // Level 0 highlighted starts at the top; the last levels stop at 9 - rows.
  EXPECT_EQ(LayoutListPreview(*list, 0, nullptr, 0xFFFFFF, nullptr, 0, 4, 300, height).FirstLevel, 0);
  EXPECT_EQ(LayoutListPreview(*list, 8, nullptr, 0xFFFFFF, nullptr, 0, 4, 300, height).FirstLevel, 5);
  // A box too low for two rows is squeezed: the highlighted level first.
  const TListPreviewLayout squeezed =
      LayoutListPreview(*list, 6, nullptr, 0xFFFFFF, nullptr, 0, kAutoPreviewRows, 300, k + 2 * m);
  EXPECT_TRUE(squeezed.Squeezed);
  EXPECT_EQ(squeezed.FirstLevel, 6);
  EXPECT_TRUE(squeezed.Info.Truncated);
}

TEST(ListPreview, ASimpleNumberedListCountsFromItsStartOnEveryRow) {
  TTestDoc t("text");
  auto list = Simple(ntArabic, std::u16string(u"\u0000.", 2));
  list->Levels[0].StartNumber = 3;
  const TListPreviewLayout layout =
      LayoutListPreview(*list, 0, &t.Doc(), 0xFFFFFF, nullptr, 0, kAutoPreviewRows, 200, 200);
  ASSERT_GE(layout.Items.size(), 3u);
  EXPECT_EQ(layout.Items[0].Label, u"3.");
  EXPECT_EQ(layout.Items[1].Label, u"4.");
  EXPECT_EQ(layout.Items[2].Label, u"5.");
  for (const TListPreviewItem& item : layout.Items) EXPECT_EQ(item.Level, 0);
  EXPECT_FALSE(layout.Info.Truncated) << "a wide box shows a simple list whole";
  EXPECT_EQ(layout.Info.NeededWidth, 200);
}

TEST(ListPreview, BulletsIgnoreTheTextsBoldNumbersKeepIt) {
  TTestDoc t("{b}bold text");
  TDoc& doc = t.Doc();
  auto bullets = Simple(ntBullet, u"\u2022");
  auto numbers = Simple(ntArabic, std::u16string(u"\u0000.", 2));
  DocLists(doc).SetParList(0, bullets.get(), 0);
  EXPECT_FALSE(LayoutListPreview(*bullets, 0, &doc, 0xFFFFFF, nullptr, 0, 2, 200, 100).Items[0].Bold);
  DocLists(doc).SetParList(0, numbers.get(), 0);
  EXPECT_TRUE(LayoutListPreview(*numbers, 0, &doc, 0xFFFFFF, nullptr, 0, 2, 200, 100).Items[0].Bold);
  // The level's own format wins over the text's.
  numbers->Levels[0].CharFormat[cpBold] = 0;
  EXPECT_FALSE(LayoutListPreview(*numbers, 0, &doc, 0xFFFFFF, nullptr, 0, 2, 200, 100).Items[0].Bold);
  DocLists(doc).SetParList(0, nullptr, 0);
}

TEST(ListPreview, PictureBulletsTakeEightyFivePercentOfTheLabelFont) {
  // 12 points are 16 pixels at 96 dpi: 14 high, 28 wide for a 2:1 picture.
  EXPECT_EQ(FitPictureBulletSize(40, 20, HalfPointsToFontHeight(24), 60), (TSize{28, 14}));
  struct TCase {
    int32_t W, H, Font, Limit;
    TSize Fitted;
  } cases[] = {
      {300, 100, -40, 60, {60, 20}},  // both scaled down to the limit together
      {1, 100, -16, 60, {2, 14}},     // at least two pixels each way
      {0, 10, -16, 60, {2, 2}},       // an empty picture
  };
  for (const TCase& c : cases) EXPECT_EQ(FitPictureBulletSize(c.W, c.H, c.Font, c.Limit), c.Fitted) << c.W;
  // In a preview: a 12-point label.
  auto list = Simple(ntBullet, u"");
  list->Levels[0].CharFormat[cpSize] = 24;
  auto picture = std::make_shared<TPictureBullet>();
  picture->Width = 600;
  picture->Height = 300;
  list->Levels[0].Picture = picture;
  const TListPreviewItem item = LayoutListPreview(*list, 0, nullptr, 0xFFFFFF, nullptr, 0, 2, 200, 100).Items[0];
  EXPECT_TRUE(item.Picture);
  EXPECT_EQ(item.LabelWidth, 28);
  EXPECT_EQ(item.LabelHeight, 14);
}

TEST(ListPreview, DrawingFillsTheRectangleAndReportsTheInfo) {
  const auto list = Outline();
  TBitmap target(120, 60);
  target.Fill(0x123456);
  TListPreviewInfo info;
  info.Item = 7;
  GenerateListPreview(list.get(), 3, nullptr, 0xFFFFFF, &info, nullptr, lpfDefaultMark, kAutoPreviewRows,
                      {10, 10, 110, 50}, target.Canvas());
  EXPECT_EQ(target.Pixel(5, 5), TColor(0x123456)) << "nothing outside the rectangle";
  EXPECT_EQ(target.Pixel(11, 48), TColor(0xFFFFFF));
  EXPECT_TRUE(info.Truncated);
  EXPECT_EQ(info.Item, 7) << "the caller's item stays";
  EXPECT_GT(info.NeededHeight, 40);
  // No list and the undefined marker draw their texts only.
  for (TAutoList* none : {static_cast<TAutoList*>(nullptr), UndefinedListMarker()}) {
    TBitmap blank(100, 40);
    GenerateListPreview(none, 0, nullptr, 0xFFFFFF, nullptr, nullptr, 0, kAutoPreviewRows, {0, 0, 100, 40},
                        blank.Canvas());
    EXPECT_EQ(blank.Pixel(2, 2), TColor(0xFFFFFF));
  }
}

}  // namespace
