#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "tests/support/LaidOutDocFixture.h"

namespace {

class ViewGeometryTest : public TLaidOutDocTest {};

const char* ThreePages = "aa{page}\nbb{page}\ncc";

TEST_F(ViewGeometryTest, PrintLayoutPlacesPagesInRowsByZoomAndFitMode) {
  struct TCase {
    const char* Name;
    int32_t Zoom;
    uint8_t Fit;
    uint32_t FlagsDOn;
    std::vector<TRect> Pages;
    TSize Canvas;
    int32_t VScrollPage;
  };
  const TCase cases[] = {
      {"three pages fit side by side at 100 %",
       100,
       zfNone,
       0,
       {Rect(10, 10, 210, 210), Rect(220, 10, 420, 210), Rect(430, 10, 630, 210)},
       {800, 600},
       540},
      {"centred pages",
       100,
       zfNone,
       0x40,
       {Rect(90, 10, 290, 210), Rect(300, 10, 500, 210), Rect(510, 10, 710, 210)},
       {800, 600},
       540},
      {"one page a row at 200 %",
       200,
       zfNone,
       0,
       {Rect(10, 10, 410, 410), Rect(10, 420, 410, 820), Rect(10, 830, 410, 1230)},
       {800, 1240},
       540},
      {"the page-width fit keeps one page a row",
       50,
       zfPageWidth,
       0,
       {Rect(10, 10, 110, 110), Rect(10, 120, 110, 220), Rect(10, 230, 110, 330)},
       {800, 600},
       540},
      {"two pages a row, a row is a page high plus the gap in the scroll bar",
       100,
       zfTwoPages,
       0,
       {Rect(10, 10, 210, 210), Rect(220, 10, 420, 210), Rect(10, 220, 210, 420)},
       {800, 600},
       210},
      {"two pages with the title page alone on the right",
       100,
       zfTwoPages,
       0x100,
       {Rect(220, 10, 420, 210), Rect(10, 220, 210, 420), Rect(220, 220, 420, 420)},
       {800, 600},
       210},
  };
  for (const TCase& c : cases) {
    GeneralOptions.FlagsDOn = (SavedGeneral.FlagsDOn & ~(0x40u | 0x100u)) | c.FlagsDOn;
    TDoc& doc = Build(ThreePages);
    Arrange(doc, c.Zoom, vmPrintLayout, c.Fit);
    EXPECT_EQ(PageRects(doc), c.Pages) << c.Name;
    const TViewGeometry& g = DocView(doc).GetGeometry();
    EXPECT_EQ(g.Canvas, c.Canvas) << c.Name;
    EXPECT_EQ(g.VScrollMax, c.Canvas.cy) << c.Name;
    EXPECT_EQ(g.HScrollMax, c.Canvas.cx) << c.Name;
    EXPECT_EQ(g.HScrollPage, 720) << c.Name;
    EXPECT_EQ(g.VScrollPage, c.VScrollPage) << c.Name;
  }
}

TEST_F(ViewGeometryTest, ASinglePageOfTheTwoPagesViewShowsAloneInTheMiddle) {
  // Centred pages, the title page alone: one page takes no slot beside an
  // empty one; two pages still share a row.
  GeneralOptions.FlagsDOn = SavedGeneral.FlagsDOn | 0x40 | 0x100;
  TDoc& one = Build("aa");
  Arrange(one, 100, vmPrintLayout, zfTwoPages);
  EXPECT_EQ(PageRects(one), (std::vector<TRect>{Rect(300, 10, 500, 210)}));
  GeneralOptions.FlagsDOn = (SavedGeneral.FlagsDOn | 0x40) & ~0x100u;
  TDoc& two = Build("aa{page}\nbb");
  Arrange(two, 100, vmPrintLayout, zfTwoPages);
  EXPECT_EQ(PageRects(two), (std::vector<TRect>{Rect(195, 10, 395, 210), Rect(405, 10, 605, 210)}));
}

TEST_F(ViewGeometryTest, TheTitlePageAloneShiftsTheVisiblePages) {
  GeneralOptions.FlagsDOn |= 0x100;
  TDoc& doc = Build(ThreePages, 800, 150);
  Arrange(doc, 100, vmPrintLayout, zfTwoPages);
  // Row 0 holds the empty slot and page 0, row 1 pages 1 and 2.
  EXPECT_EQ(DocView(doc).GetFirstVisiblePage(), 0);
  EXPECT_EQ(DocView(doc).GetLastVisiblePage(), 0);
  DocView(doc).ViewOrigin.Y = 230;
  EXPECT_EQ(DocView(doc).GetFirstVisiblePage(), 1);
  EXPECT_EQ(DocView(doc).GetLastVisiblePage(), 2);
}

TEST_F(ViewGeometryTest, VisiblePagesFollowTheViewOrigin) {
  TDoc& doc = Build(ThreePages, 500, 300);
  Arrange(doc, 200);  // one page a row: tops 10, 420, 830, 400 high
  struct TCase {
    int32_t Y;
    int32_t First, Last, Best;
  } const cases[] = {
      {0, 0, 0, 0},     // page 1 starts below the window's bottom (300)
      {200, 0, 1, 0},   // page 0 fills more of the window
      {400, 0, 1, 1},   // page 1 begins at 20 in the window
      {900, 2, 2, 2},   //
      {5000, 2, 2, 2},  // past the canvas: the last row
  };
  for (const auto& c : cases) {
    DocView(doc).ViewOrigin.Y = c.Y;
    EXPECT_EQ(DocView(doc).GetFirstVisiblePage(), c.First) << c.Y;
    EXPECT_EQ(DocView(doc).GetLastVisiblePage(), c.Last) << c.Y;
    EXPECT_EQ(DocView(doc).GetBestVisiblePage(), c.Best) << c.Y;
  }
}

TEST_F(ViewGeometryTest, WithoutBuiltPagesTheCanvasHoldsOnePageOfTheFirstSection) {
  TDoc& doc = Build(ThreePages, 100, 100);
  DocView(doc).ArrangePages();
  ASSERT_EQ(GetPageCount(doc), 0);
  const TRect* estimated = DocView(doc).GetPageScreenRect(0);
  ASSERT_NE(estimated, nullptr);
  EXPECT_EQ(*estimated, Rect(10, 10, 210, 210));
  EXPECT_EQ(DocView(doc).GetGeometry().Canvas, (TSize{220, 220}));
  // Pages past the estimate answer with the last estimated rectangle.
  EXPECT_EQ(*DocView(doc).GetPageScreenRect(7), Rect(10, 10, 210, 210));
}

TEST_F(ViewGeometryTest, AnIncompletePaginationEstimatesThePagesAfterTheBuiltOnes) {
  TDoc& doc = Build("aa{page}\nbb{page}\ncc{page}\ndd", 100, 100);
  DocView(doc).ArrangePages();  // the canvas of one estimated page: 220 high
  Paginate(doc, 0, 0);
  ASSERT_EQ(GetPageCount(doc), 1);
  DocView(doc).ArrangePages();
  // The built page stands first; page 1 is estimated below it, as big as
  // the largest page, and the arrangement stops past the old canvas.
  EXPECT_EQ(GetPage(doc, 0)->Pixels, Rect(10, 10, 210, 210));
  EXPECT_EQ(*DocView(doc).GetPageScreenRect(1), Rect(10, 220, 210, 420));
  EXPECT_EQ(DocView(doc).GetGeometry().LastEstimated, 1);
  EXPECT_EQ(DocView(doc).GetGeometry().Canvas.cy, 430);
}

TEST_F(ViewGeometryTest, DraftPagesTouchAndStandAtTheSideMargin) {
  // A draft page holds 422 lines of 300 twips.
  std::string text;
  for (int i = 0; i < 430; ++i) text += "x\n";
  TDoc& doc = Build(text + "end");
  Arrange(doc, 100, vmDraft);
  const std::vector<TRect> pages = PageRects(doc);
  ASSERT_EQ(pages.size(), 2u);
  const int32_t side = DocView(doc).TwipsToPixelsX(DocView(doc).ComputeDocWidth().SideMargin);
  EXPECT_EQ(side, 36);
  EXPECT_EQ(pages[0].Left, side);
  EXPECT_EQ(pages[0].Top, 10);  // the gap before the first row
  EXPECT_EQ(pages[1].Top, pages[0].Bottom);
  EXPECT_EQ(pages[1].Left, side);
  // The canvas is as wide as the window (wider than the margins and text).
  EXPECT_EQ(DocView(doc).GetGeometry().Canvas.cx, 800);
}

TEST_F(ViewGeometryTest, HiddenWhiteSpaceStandsPagesTwoPixelsApart) {
  ViewOptions.Flags |= vfHideWhiteSpace;
  TDoc& doc = Build("aa{page}\nbb{page}\ncc\n#headers\n{<h:5}head{>h}");
  DocSections(doc).GetSection(0)->HeadersFooters[1] = &Doc->Field("h");
  GeneralOptions.FlagsDOff |= 0x02;  // one column of pages
  Arrange(doc, 100);
  const std::vector<TRect> pages = PageRects(doc);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].Top, 5);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(GetPage(doc, i)->HeaderArea, nullptr) << i;
    if (i > 0) {
      EXPECT_EQ(pages[i].Top, pages[i - 1].Bottom + 2) << i;
    }
  }
  // The body begins below the header at 450 twips and ends at the bottom
  // margin (2700): the page shows 350 to 2800 twips, 163 pixels; the last
  // page keeps the page height less the cut (2650 twips).
  EXPECT_EQ(pages[0].Bottom - pages[0].Top, 163);
  EXPECT_EQ(pages[2].Bottom - pages[2].Top, 177);
}

TEST_F(ViewGeometryTest, TheCaretScrollModeLeavesRoomAboveAndBelowThePages) {
  // Two pages of 200 pixels in one column, a window 400 high: the pages
  // take 10 + 200 + 10 + 200 + 10 = 430 pixels.
  struct TCase {
    int32_t Mode;
    int32_t Top, CanvasHeight;
  } const cases[] = {
      {3, 10, 430},        // ordinary: the gaps only
      {0, 10, 430 + 360},  // near the top: nine tenths of the window below
      {1, 10, 430 + 200},  // centred: half the window below, none above the first page
      {2, 10, 430},        // near the bottom: no grey above the first page either
  };
  for (const auto& c : cases) {
    EditOptions.PrefCurPos = c.Mode;
    GeneralOptions.FlagsDOff |= 0x02;
    TDoc& doc = Build("aa{page}\nbb", 200, 400);
    Arrange(doc, 100);
    EXPECT_EQ(GetPage(doc, 0)->Pixels.Top, c.Top) << c.Mode;
    EXPECT_EQ(DocView(doc).GetGeometry().Canvas.cy, c.CanvasHeight) << c.Mode;
  }
}

TEST_F(ViewGeometryTest, TheOriginStaysOnTheCanvasAfterTheCanvasShrinks) {
  TDoc& doc = Build(ThreePages, 300, 300);
  Arrange(doc, 200);
  DocView(doc).ViewOrigin = TPoint{400, 900};
  Arrange(doc, 100);  // one page a row: the canvas is 300 by 640
  EXPECT_EQ(DocView(doc).ViewOrigin, (TPoint{0, 340}));
}

TEST_F(ViewGeometryTest, TheDocumentWidthTakesWideTablesAndTheWrappedWindow) {
  TDoc& doc = Build("intro\nA{cell}\nB{cell}\n{row -200 2000 5000}\nend");
  const TDocWidth& w = DocView(doc).ComputeDocWidth();
  EXPECT_EQ(w.TextWidth, 2400);
  EXPECT_EQ(w.ContentWidth, 5200);  // the last cell's edge less the negative row start
  EXPECT_EQ(w.SideMargin, DocView(doc).PixelsToTwips(36));
  // Cached until invalidated.
  DocSections(doc).GetSection(0)->PageParams.TextWidth = 1000;
  EXPECT_EQ(DocView(doc).ComputeDocWidth().TextWidth, 2400);
  // The draft view wrapped to the window: the window less the side margins.
  DocView(doc).ViewMode = vmDraftWrapped;
  DocCore(doc).SetMode(mfDocWidthComputed, false);
  const TDocWidth& wrapped = DocView(doc).ComputeDocWidth();
  EXPECT_EQ(wrapped.TextWidth, DocView(doc).PixelsToTwips(800) - 2 * wrapped.SideMargin);
  EXPECT_EQ(wrapped.ContentWidth, wrapped.TextWidth);  // wider than the table
  EXPECT_TRUE(DocView(doc).GetGeometry().WidthChanged);
}

TEST_F(ViewGeometryTest, MirroredMarginsExchangeOnOddPages) {
  TDoc& doc = Build("x");
  TPageParams& g = DocSections(doc).GetSection(0)->PageParams;
  g.LeftMargin = 300;
  g.RightMargin = 600;
  g.MirrorMargins = 1;
  TPageMargins m;
  DocView(doc).GetPageMargins(g, 0, m);
  EXPECT_EQ((std::vector<int32_t>{m.Left, m.Right, m.LeftPx, m.RightPx}), (std::vector<int32_t>{300, 600, 20, 40}));
  DocView(doc).GetPageMargins(g, 1, m);
  EXPECT_EQ((std::vector<int32_t>{m.Left, m.Right, m.LeftPx, m.RightPx}), (std::vector<int32_t>{600, 300, 40, 20}));
}

TEST_F(ViewGeometryTest, TheViewServiceAnswersFromTheDocumentsOwnPages) {
  TDoc& doc = Build(ThreePages);
  TDocViewService& view = GetDocViewService();
  view.PaginateToEnd(doc);
  EXPECT_EQ(view.PageCount(doc), 3);
  EXPECT_EQ(view.PagePosition(doc, 1), (TPoint{220, 10}));
  EXPECT_EQ(view.DocumentExtent(doc), (TSize{800, 600}));
  EXPECT_EQ(view.PageOfPos(doc, TTextPos{2, 1}), 2);
  std::vector<std::pair<int32_t, int32_t>> areas;
  view.ForEachPageTextArea(doc, [&](int32_t page, int32_t par) { areas.emplace_back(page, par); });
  EXPECT_EQ(areas, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 1}, {2, 2}}));
  // A second document keeps its own geometry.
  std::unique_ptr<TTestDoc> other = std::make_unique<TTestDoc>("x");
  EXPECT_EQ(view.DocumentExtent(other->Doc()), (TSize{}));
  view.DropLinesAndPages(doc);
  EXPECT_EQ(view.PageCount(doc), 0);
}

TEST_F(ViewGeometryTest, TheFontOfAFormatShrinksForScriptsAndSmallCapitals) {
  TDoc& doc = Build("x");
  struct TCase {
    int32_t Script, SmallCaps;
    uint32_t Flags;
    int32_t Size, SmallSize;
  } const cases[] = {
      {0, 0, sffReduceScript | sffSmallCaps, 20, 0},
      {1, 0, sffReduceScript | sffSmallCaps, 16, 0},
      {1, 0, sffSmallCaps, 20, 0},  // not reduced without the flag
      {0, 1, sffReduceScript | sffSmallCaps, 20, 13},
      {1, 1, sffReduceScript | sffSmallCaps, 16, 10},  // 80 % and 52 %
      {2, 1, sffSmallCaps, 20, 13},
      {0, 1, sffReduceScript, 20, 0},  // small capitals not asked for
  };
  for (const TCase& c : cases) {
    TCharFormat f{};
    CharFormatClear(f);
    f[cpFont] = TestFont;
    f[cpSize] = 20;
    f[cpScript] = c.Script;
    f[cpSmallCaps] = c.SmallCaps;
    const TFormatFont font = DocView(doc).SelectFormatFont(f, c.Flags);
    ASSERT_NE(font.Font, nullptr);
    EXPECT_EQ(font.Size, c.Size) << c.Script << c.SmallCaps << c.Flags;
    EXPECT_EQ(font.SmallSize, c.SmallSize) << c.Script << c.SmallCaps << c.Flags;
    EXPECT_EQ(font.SmallFont != nullptr, c.SmallSize > 0);
  }
}

}  // namespace
