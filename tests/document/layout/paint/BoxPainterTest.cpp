#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/layout/paint/LinePainter.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/render/Direct2D.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/FontManager.h"
#include "foundation/settings/Options.h"
#include "platform/graphics/Graphics.h"
#include "tests/document/layout/paint/ReferencePicture.h"
#include "tests/support/TestDocBuilder.h"

namespace boxpaintertest {

namespace {

struct TDefaultFontsGuard {
  ~TDefaultFontsGuard() { SetDefaultFormatFonts(0, 0); }
};

TBorderSide Side(int32_t width, int32_t color) {
  TBorderSide s;
  s.Style = 1;
  s.Width = width;
  s.Color = color;
  return s;
}

// Pages of 3000 by 2000 twips (200 by 133 pixels) with margins of 300, in
// 10-point Arial; a table of two rows of two cells, 0 to 1200 and 1200 to
// 2400 twips.
class BoxPainterTest : public testing::Test {
 protected:
  void SetUp() override {
    Manager = std::make_unique<TFontManager>();
    Arial = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
    SavedView = ViewOptions;
    ViewOptions.Flags &= ~(vfGridlines | vfSpecialSymbols | vfTextBoundaries);
    SavedTxtRender = TxtRender();
    SetTxtRender(2);
    CreateServiceBitmap(300, 200);
  }
  void TearDown() override {
    FreeServiceBitmap();
    Doc.reset();
    Manager.reset();
    ViewOptions = SavedView;
    SetTxtRender(SavedTxtRender);
  }
  TDoc& Build() {
    const std::string f = "{font=" + std::to_string(Arial) + "}{size=20}";
    Doc =
        std::make_unique<TTestDoc>(f + "Before the table\n" + f + "A{cell}\n" + f + "B{cell}\n{row:R1 0 1200 2400}\n" +
                                   f + "C{cell}\n" + f + "D{cell}\n{row:R2 0 1200 2400}\n" + f + "After");
    TDoc& doc = Doc->Doc();
    TPageParams& g = DocSections(doc).GetSection(0)->PageParams;
    g.PageWidth = 3000;
    g.PageHeight = 2000;
    g.LeftMargin = g.RightMargin = g.TopMargin = g.BottomMargin = 300;
    g.HeaderDistance = g.FooterDistance = 150;
    g.TextWidth = 2400;
    return doc;
  }
  void SetBorders(const char* row, const TBorderSide& side) {
    TRowDefinition& def = Doc->Row(row).Def;
    for (int c = 0; c < def.CellCount(); ++c)
      for (TBorderSide& s : def.Cells[c].Borders) s = side;
  }
  TPage& PaintPage() {
    TDoc& doc = Doc->Doc();
    Paginate(doc, 0, INT32_MAX);
    TPage& page = *GetPage(doc, 0);
    page.Pixels = Rect(0, 0, 0, 0);
    page.UpdatePixelRects();
    ServiceBitmap()->FillArea(0, 0, 400, 300, 0x808000);  // a desk colour
    PaintPageAt(page, ServiceBitmap()->Canvas(), 10, 10);
    return page;
  }
  // The table's cell box of a row and column on the first page, in bitmap
  // pixels.
  TRect CellRect(TPage& page, int row, int column) {
    TBox* table = nullptr;
    std::function<void(TBox&, TPoint)> find = [&](TBox& b, TPoint o) {
      for (int i = 0; i < b.ChildCount(); ++i) {
        TBox& c = *b.Child(i);
        const TPoint co{o.X + c.Pixels.Left, o.Y + c.Pixels.Top};
        if (c.Kind == bkTable && !table) {
          table = &c;
          TableOrigin = co;
        }
        find(c, co);
      }
    };
    find(page, TPoint{10, 10});
    int r = 0, k = 0;
    for (int i = 0; table && i < table->ChildCount(); ++i) {
      TBox& c = *table->Child(i);
      if (c.Kind != bkCell) continue;
      if (c.Is(bfRowEnd)) {
        ++r;
        k = 0;
        continue;
      }
      if (r == row && k == column)
        return Rect(TableOrigin.X + c.Pixels.Left, TableOrigin.Y + c.Pixels.Top, TableOrigin.X + c.Pixels.Right,
                    TableOrigin.Y + c.Pixels.Bottom);
      ++k;
    }
    ADD_FAILURE() << "no cell " << row << "," << column;
    return {};
  }

  TDefaultFontsGuard Guard;
  std::unique_ptr<TFontManager> Manager;
  std::unique_ptr<TTestDoc> Doc;
  int32_t Arial = 0;
  TViewOptions SavedView;
  int32_t SavedTxtRender = 0;
  TPoint TableOrigin{};
};

TEST_F(BoxPainterTest, TheStrongerBorderTakesASharedEdge) {
  Build();
  SetBorders("R1", Side(15, 0));
  SetBorders("R2", Side(15, 0));
  // The right border of C is thick and red, the left border of D thin and
  // black: along their shared edge only red is drawn.
  Doc->Row("R2").Def.Cells[0].Borders[bsRight] = Side(60, 0x0000FF);
  TPage& page = PaintPage();
  const TRect c = CellRect(page, 1, 0);
  int red = 0, black = 0;
  for (int32_t y = c.Top + 2; y < c.Bottom - 2; ++y)
    for (int32_t x = c.Right - 3; x <= c.Right + 3; ++x) {
      const TColor p = ServiceBitmap()->GetPixel(x, y);
      red += p == 0x0000FF;
      black += p == clBlack;
    }
  EXPECT_GT(red, 3 * (c.Height() - 4));
  EXPECT_EQ(black, 0);
  // The thin edge between A and B above stays black.
  const TRect a = CellRect(page, 0, 0);
  EXPECT_EQ(ServiceBitmap()->GetPixel(a.Right, (a.Top + a.Bottom) / 2), clBlack);
}

TEST_F(BoxPainterTest, GridlinesAreDashedAndOnlyShownWhenAsked) {
  Build();
  SetBorders("R1", TBorderSide{});
  SetBorders("R2", TBorderSide{});
  TPage& page = PaintPage();
  const TRect a = CellRect(page, 0, 0);
  auto column = [&](int32_t x) {
    std::string s;
    for (int32_t y = a.Top + 1; y < a.Top + 11; ++y) s += ServiceBitmap()->GetPixel(x, y) == clWhite ? '.' : '#';
    return s;
  };
  EXPECT_EQ(column(a.Right), "..........");
  ViewOptions.Flags |= vfGridlines;
  PaintPage();
  // One on, four off.
  const std::string dashes = column(a.Right);
  EXPECT_EQ(std::count(dashes.begin(), dashes.end(), '#'), 2) << dashes;
  EXPECT_EQ(dashes.find('#') + 5, dashes.rfind('#')) << dashes;
}

TEST_F(BoxPainterTest, ABorderedTablePaints) {
  Build();
  SetBorders("R1", Side(15, 0));
  SetBorders("R2", Side(30, 0x800000));
  Doc->Row("R1").Def.Cells[1].BgColor = 0xC0E0FF;
  PaintPage();
  TBitmap picture(220, 153);
  picture.Canvas().CopyRect(Rect(0, 0, 220, 153), ServiceBitmap()->Bitmap(), Rect(0, 0, 220, 153));
  ExpectMatchesReference(picture, "table");
}

// Boxes of the main flow span the page and hold the page margins as inner
// margins: a line's text starts at the margin, a cell's at the cell's left.
TEST_F(BoxPainterTest, TextStartsAtItsBoxsInnerLeftEdge) {
  Build();
  TPage& page = PaintPage();
  const TRect a = CellRect(page, 0, 0), c = CellRect(page, 1, 0);
  const int32_t margin = 10 + 20;  // the page at 10, margins of 300 twips
  auto inked = [](int32_t left, int32_t right, int32_t top, int32_t bottom) {
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) n += ServiceBitmap()->GetPixel(x, y) != clWhite;
    return n;
  };
  // "Before the table" above the table and "After" below it.
  for (const auto& [top, bottom] : {std::pair{10, a.Top - 2}, std::pair{c.Bottom + 2, 10 + 133}}) {
    EXPECT_EQ(inked(10, margin, top, bottom), 0) << top;
    EXPECT_GT(inked(margin, margin + 20, top, bottom), 0) << top;
  }
  // The text of cell B lies inside B, right of its left border.
  const TRect b = CellRect(page, 0, 1);
  EXPECT_GT(inked(b.Left + 1, b.Left + 10, b.Top + 2, b.Bottom - 2), 0);
}

}  // namespace

// A table continued from an earlier page shows its heading row again above
// the continued rows: the room the layout leaves for it is painted as on
// the first page, not left white.
TEST_F(BoxPainterTest, AContinuedTableRepeatsItsHeadingRow) {
  const std::string f = "{font=" + std::to_string(Arial) + "}{size=20}";
  std::string text = f + "Heading{cell}\n" + f + "H{cell}\n{row:H 0 1200 2400}\n";
  for (int r = 0; r < 14; ++r)
    text += f + "Row " + std::to_string(r) + "{cell}\n" + f + "x{cell}\n{row:R" + std::to_string(r) + " 0 1200 2400}\n";
  Doc = std::make_unique<TTestDoc>(text + f + "After");
  TDoc& doc = Doc->Doc();
  TPageParams& g = DocSections(doc).GetSection(0)->PageParams;
  g.PageWidth = 3000;
  g.PageHeight = 2000;
  g.LeftMargin = g.RightMargin = g.TopMargin = g.BottomMargin = 300;
  g.HeaderDistance = g.FooterDistance = 150;
  g.TextWidth = 2400;
  Doc->Row("H").Def.Header = 1;
  SetBorders("H", Side(15, 0));
  Doc->Row("H").Def.Cells[1].BgColor = 0xC0E0FF;
  Paginate(doc, 0, INT32_MAX);
  ASSERT_GE(GetPageCount(doc), 2);

  // The shading of the heading's second cell, right of its text, and the
  // heading's first word, on both pages.
  // Where the heading's cells lie from the table's top left: as the first
  // page lays them out.
  std::string look[2];
  TRect headingAt{}, wordAt{};
  for (int k = 0; k < 2; ++k) {
    TPage& page = *GetPage(doc, k);
    page.Pixels = Rect(0, 0, 0, 0);
    page.UpdatePixelRects();
    ServiceBitmap()->FillArea(0, 0, 400, 300, 0x808000);
    PaintPageAt(page, ServiceBitmap()->Canvas(), 10, 10);
    if (k == 0) {
      const TRect h = CellRect(page, 0, 1), w = CellRect(page, 0, 0);
      headingAt =
          Rect(h.Left - TableOrigin.X, h.Top - TableOrigin.Y, h.Right - TableOrigin.X, h.Bottom - TableOrigin.Y);
      wordAt = Rect(w.Left - TableOrigin.X, w.Top - TableOrigin.Y, w.Right - TableOrigin.X, w.Bottom - TableOrigin.Y);
    } else {
      (void)CellRect(page, 0, 0);
    }
    const TPoint o = TableOrigin;
    const TRect heading =
        Rect(o.X + headingAt.Left, o.Y + headingAt.Top, o.X + headingAt.Right, o.Y + headingAt.Bottom);
    const TRect word = Rect(o.X + wordAt.Left, o.Y + wordAt.Top, o.X + wordAt.Right, o.Y + wordAt.Bottom);
    const TColor shade = ServiceBitmap()->GetPixel(heading.Right - 5, (heading.Top + heading.Bottom) / 2);
    EXPECT_NE(shade, clWhite) << k;
    int dark = 0;
    for (int32_t y = word.Top + 2; y < word.Bottom - 2; ++y)
      for (int32_t x = word.Left + 2; x < word.Right - 2; ++x) dark += ServiceBitmap()->GetPixel(x, y) == clBlack;
    EXPECT_GT(dark, 10) << k;
    look[k] = std::to_string(shade) + " " + std::to_string(dark);
  }
  EXPECT_EQ(look[1], look[0]);
}

}  // namespace boxpaintertest
