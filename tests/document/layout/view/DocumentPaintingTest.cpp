#include <gtest/gtest.h>

#include "document/layout/paint/LinePainter.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/paint/SpotlightArea.h"
#include "document/layout/render/Direct2D.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/shapes/Shape.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/graphics/Graphics.h"
#include "tests/document/layout/paint/ReferencePicture.h"
#include "tests/support/LaidOutDocFixture.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr TColor Marker = 0xFF00FF;

class DocumentPaintingTest : public TLaidOutDocTest {
 protected:
  void SetUp() override {
    TLaidOutDocTest::SetUp();
    ViewOptions.Flags &= ~(vfGridlines | vfSpecialSymbols | vfTextBoundaries);
    // Text at whole pixels, whatever the renderer tests left behind.
    SavedTxtRender = TxtRender();
    SetTxtRender(2);
    CreateServiceBitmap(400, 300);
  }
  void TearDown() override {
    FreeServiceBitmap();
    SetTxtRender(SavedTxtRender);
    TLaidOutDocTest::TearDown();
  }
  // The window's picture after a paint.
  TBitmap Paint(TDoc& doc, const TCompoundFragment* fragment = nullptr, TBitmap* onto = nullptr) {
    TBitmap picture(Window->Width, Window->Height);
    if (onto)
      picture = *onto;
    else
      picture.Fill(Marker);
    DocView(doc).PaintDocument(&picture.Canvas(), fragment);
    return picture;
  }
  int32_t SavedTxtRender = 0;
  static int CountColor(const TBitmap& b, const TRect& r, TColor c) {
    int n = 0;
    for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, b.Height()); ++y)
      for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, b.Width()); ++x) n += b.Pixel(x, y) == c;
    return n;
  }
  static int CountDark(const TBitmap& b, const TRect& r) {
    int n = 0;
    for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, b.Height()); ++y)
      for (int32_t x = std::max(r.Left, 0); x < std::min(r.Right, b.Width()); ++x) {
        const TColor c = b.Pixel(x, y);
        n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
      }
    return n;
  }
};

// Whole views, looked at once: the print layout at half size with two pages
// on the desk, each framed; the draft view of the same text.
TEST_F(DocumentPaintingTest, WholeViewsMatchTheirReferencePictures) {
  const char* text = "Kestrane pages{page}\nSecond page\nwith two lines";
  TextFont = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  {
    TDoc& doc = Build(text, 240, 140);
    Arrange(doc, 50);
    ExpectMatchesReference(Paint(doc), "view-print-layout");
  }
  {
    TDoc& doc = Build(text, 240, 140);
    Arrange(doc, 100, vmDraft);
    ExpectMatchesReference(Paint(doc), "view-draft");
  }
}

TEST_F(DocumentPaintingTest, ThePrintLayoutFramesEachPageOnTheDesk) {
  TDoc& doc = Build("aa{page}\nbb", 240, 140);
  Arrange(doc, 50);  // pages of 100 pixels at (10, 10) and (120, 10)
  const TBitmap b = Paint(doc);
  const TColor desk = b.Pixel(5, 5), frame = b.Pixel(9, 50), page = b.Pixel(50, 50);
  EXPECT_NE(desk, page);
  EXPECT_NE(frame, page);
  EXPECT_NE(frame, desk);
  EXPECT_EQ(b.Pixel(119, 50), frame);  // the second page's frame
  EXPECT_EQ(b.Pixel(115, 50), desk);   // the gap between them
  EXPECT_EQ(b.Pixel(50, 111), desk);   // below the page and its frame
  EXPECT_EQ(CountColor(b, Rect(0, 0, 240, 140), Marker), 0) << "the whole window is copied";
}

// The desk around the pages is painted afresh wherever the pages moved
// away from: a view scrolled to after another paint looks as it does
// painted into a fresh service bitmap.
TEST_F(DocumentPaintingTest, AScrolledViewLeavesNothingOfTheLastPaintOnTheDesk) {
  TDoc& doc = Build("aa{page}\nbb{page}\ncc{page}\ndd{page}\nee", 240, 140);
  Arrange(doc, 50);
  const TPoint origins[] = {{0, 0}, {37, 53}, {-20, 0}, {0, 250}, {110, 4}};
  for (const TPoint& origin : origins) {
    DocView(doc).ViewOrigin = origins[0];
    (void)Paint(doc);
    DocView(doc).ViewOrigin = origin;
    const TBitmap after = Paint(doc);
    CreateServiceBitmap(400, 300);
    const TBitmap fresh = Paint(doc);
    int differing = 0;
    for (int32_t y = 0; y < fresh.Height(); ++y)
      for (int32_t x = 0; x < fresh.Width(); ++x) differing += after.Pixel(x, y) != fresh.Pixel(x, y);
    EXPECT_EQ(differing, 0) << origin.X << "," << origin.Y;
    EXPECT_EQ(CountColor(after, Rect(0, 0, 240, 140), Marker), 0);
  }
}

TEST_F(DocumentPaintingTest, APartialRepaintCopiesOnlyTheBandsOfTheChangedLines) {
  std::string text;
  for (int i = 0; i < 8; ++i) text += "line" + std::to_string(i) + "\n";
  TDoc& doc = Build(text + "end", 240, 240);
  GeneralOptions.FlagsDOff |= 0x02;
  Arrange(doc, 100);  // the page at (10, 10); lines 20 pixels high from y 30
  const TBitmap full = Paint(doc);
  TBitmap marked(240, 240);
  marked.Fill(Marker);
  TCompoundFragment* changed = AcquireFragment();
  changed->SetCount(0);
  changed->Add(4, 1, 4, 1);
  const TBitmap partial = Paint(doc, changed, &marked);
  ReleaseFragment(changed);
  // Line 4 stands at y 110 to 130: its band runs from line 3's top (90) to
  // line 5's bottom (150) across the line box.
  const TRect band = Rect(10, 90, 210, 150);
  EXPECT_EQ(CountColor(partial, band, Marker), 0);
  for (int32_t y = band.Top; y < band.Bottom; y += 7)
    for (int32_t x = band.Left; x < band.Right; x += 7)
      ASSERT_EQ(partial.Pixel(x, y), full.Pixel(x, y)) << x << "," << y;
  // Nothing else was copied.
  EXPECT_EQ(CountColor(partial, Rect(0, 0, 240, 88), Marker), 240 * 88);
  EXPECT_EQ(CountColor(partial, Rect(0, 152, 240, 240), Marker), 240 * 88);
}

TEST_F(DocumentPaintingTest, PaintingPaginatesOnlyAsFarAsTheLastVisiblePage) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "p" + std::to_string(i) + "{page}\n";
  TDoc& doc = Build(text + "end", 240, 300);
  GeneralOptions.FlagsDOff |= 0x02;
  DocView(doc).ArrangePages();
  Paint(doc);
  // Rows of 200 pixels and a gap: the window of 300 shows two pages.
  EXPECT_EQ(GetPageCount(doc), 2);
  EXPECT_FALSE(IsPaginationComplete(doc));
  DocView(doc).ViewOrigin.Y = 1000;
  DocView(doc).ArrangePages();
  Paint(doc);
  EXPECT_EQ(GetPageCount(doc), DocView(doc).GetLastVisiblePage() + 1);
  EXPECT_LT(GetPageCount(doc), 21);
}

TEST_F(DocumentPaintingTest, HeaderLabelsNameTheirKindOfPage) {
  struct TCase {
    uint8_t TitlePage, OddEven;
    std::vector<std::string> Labels;  // the header's label on each page
  } const cases[] = {
      {0, 0, {"Header", "Header", "Header"}},
      {1, 0, {"First Page Header", "Header", "Header"}},
      {0, 1, {"Odd Page Header", "Even Page Header", "Odd Page Header"}},
      {1, 1, {"First Page Header", "Even Page Header", "Odd Page Header"}},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Build("a{page}\nb{page}\nc\n#headers\n{<h:5}h{>h}");
    TSection& s = *DocSections(doc).GetSection(0);
    s.HeadersFooters[hfHeader] = s.HeadersFooters[hfFirstHeader] = s.HeadersFooters[hfEvenHeader] = &Doc->Field("h");
    s.PageParams.TitlePage = c.TitlePage;
    s.PageParams.OddEvenHeaders = c.OddEven;
    PaginateAll(doc);
    std::vector<std::string> got;
    for (int32_t i = 0; i < GetPageCount(doc); ++i) {
      bool same = true;
      got.push_back(HeaderFooterLabel(*GetPage(doc, i), false, same));
      EXPECT_FALSE(same);
    }
    EXPECT_EQ(got, c.Labels) << int(c.TitlePage) << int(c.OddEven);
  }
}

TEST_F(DocumentPaintingTest, ALaterSectionShowingAnEarlierHeaderIsLabelledSameAsPrevious) {
  TSection* second = new TSection(nullptr);
  TDoc& doc = Build("a{sect=" + std::to_string(second->Handle()) + "}\nb\n#headers\n{<h:5}h{>h}");
  // The section ended by the break comes first.
  second->Doc = &doc;
  DocSections(doc).Sections->Insert(0, second);
  DocCore(doc).SetMode(mfSectionTableDirty, true);
  DocSections(doc).UpdateSectionTable();
  second->PageParams = DocSections(doc).GetSection(1)->PageParams;
  second->Props.BreakKind = sbNextPage;
  DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
  PaginateAll(doc);
  ASSERT_EQ(GetPageCount(doc), 2);
  bool same = true;
  EXPECT_EQ(HeaderFooterLabel(*GetPage(doc, 0), false, same), "Section 1 Header");
  EXPECT_FALSE(same);
  EXPECT_EQ(HeaderFooterLabel(*GetPage(doc, 1), false, same), "Section 2 Header");
  EXPECT_TRUE(same);
}

TEST_F(DocumentPaintingTest, LabelsAppearOnlyWhileHeadersAndFootersAreEdited) {
  TextFont = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  TDoc& doc = Build("body text\n#headers\n{<h:5}head{>h}", 240, 240);
  DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
  GeneralOptions.FlagsDOff |= 0x02;
  Arrange(doc, 100);
  TPage& page = *GetPage(doc, 0);
  ASSERT_NE(page.HeaderArea, nullptr);
  // The label stands above the header area (which begins at 150 twips, 10
  // pixels into the page at y 10).
  const TRect above = Rect(10, 10, 120, 20);
  EXPECT_EQ(CountDark(Paint(doc), above), 0);
  DocSections(doc).EditedHeaderFooter = &Doc->Field("h");
  DocSections(doc).EditedPage = 1;  // edited on another page: this page lays it out itself
  TPar& header = Doc->Par(1);
  const int32_t lines = header.GetLineCount();
  void* firstLine = lines > 0 ? header.Lines->Items(0) : nullptr;
  const TBitmap edited = Paint(doc);
  // The edited text keeps its own lines.
  EXPECT_EQ(header.GetLineCount(), lines);
  if (lines > 0) {
    EXPECT_EQ(header.Lines->Items(0), firstLine);
  }
  EXPECT_GT(CountDark(edited, Rect(10, 0, 120, 20)), 0);
  // The header's own text is laid out and painted for the page.
  EXPECT_GT(CountColor(edited, Rect(30, 20, 60, 40), 0xFFFFFF), 0);
  EXPECT_LT(CountColor(edited, Rect(30, 20, 60, 40), 0xFFFFFF), 30 * 20);
  DocSections(doc).EditedHeaderFooter = nullptr;
}

TEST_F(DocumentPaintingTest, TheTableUnderTheMouseShowsItsHandlesInRed) {
  TDoc& doc = Build("intro\nA{cell}\nB{cell}\n{row 0 1200 2400}\nend", 240, 240);
  GeneralOptions.FlagsDOff |= 0x02;
  Arrange(doc, 100);
  auto reds = [](const TBitmap& b) {
    int n = 0;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) {
        const TColor c = b.Pixel(x, y);
        n += GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
      }
    return n;
  };
  EXPECT_EQ(reds(Paint(doc)), 0);
  DocView(doc).GetGeometry().TableUnderMouse = 1;
  const int handles = reds(Paint(doc));
  EXPECT_GT(handles, 20);
  // Hovering the insertion of a row: a marker square left of the first row
  // and a guide across it.
  TViewGeometry& g = DocView(doc).GetGeometry();
  const TRect* page = DocView(doc).GetPageScreenRect(0);
  const int32_t rowMiddle = page->Top + 20 + 20 + 10;  // the second line, below "intro"
  g.InsertHoverKind = 1;
  g.InsertMarker = Rect(page->Left + 4, rowMiddle - 6, page->Left + 16, rowMiddle + 6);
  const TBitmap hovered = Paint(doc);
  EXPECT_GT(reds(hovered), handles + 100);
  // The guide across the second cell: red lines around a band of the page
  // colour.
  EXPECT_EQ(hovered.Pixel(page->Left + 150, rowMiddle), clWhite);
  EXPECT_EQ(GetRValue(hovered.Pixel(page->Left + 150, rowMiddle - 2)), 255);
  EXPECT_EQ(GetGValue(hovered.Pixel(page->Left + 150, rowMiddle - 2)), 0);
  g.InsertHoverKind = 0;
  DocView(doc).GetGeometry().TableUnderMouse = -1;
}

TEST_F(DocumentPaintingTest, SelectedShapesShowTheirFrameHandlesAndAnchorSymbol) {
  TextFont = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  TDoc& doc = Build("anchor paragraph\nmore", 240, 240);
  GeneralOptions.FlagsDOff |= 0x02;
  Arrange(doc, 100);  // the page at (10, 10)
  TShape* shape = new TShape(&doc);
  DocObjects(doc).AddShape(shape);
  shape->Props.WrapKind = wkSquare;
  shape->AnchorPar = DocCore(doc).GetPar(0);
  shape->Rectangle = Rect(1500, 1500, 2400, 2400);  // pixels 110 to 170 on the window
  TPage& page = *GetPage(doc, 0);
  page.Shapes->Add(shape);
  const TBitmap plain = Paint(doc);
  EXPECT_EQ(DocView(doc).GetGeometry().AnchorMarker, TRect{});
  DocObjects(doc).SelectedShapes = {shape};
  const TBitmap selected = Paint(doc);
  // The top-left handle: framed in the text colour, filled with the page's.
  EXPECT_EQ(selected.Pixel(110, 110), clBlack);
  EXPECT_EQ(selected.Pixel(114, 114), clWhite);
  EXPECT_NE(plain.Pixel(110, 110), clBlack);
  // The selection frame just outside the rectangle, halfway down its left.
  EXPECT_NE(selected.Pixel(109, 140), plain.Pixel(109, 140));
  // The anchor symbol stands left of the anchor paragraph's first line.
  const TRect marker = DocView(doc).GetGeometry().AnchorMarker;
  EXPECT_EQ(marker.Right - marker.Left, AnchorSymbolWidth);
  EXPECT_LT(marker.Left, 30);
  EXPECT_GE(marker.Top, 30);
  EXPECT_LT(marker.Top, 50);
  int inverted = 0;
  for (int32_t y = marker.Top; y < marker.Bottom; ++y)
    for (int32_t x = marker.Left; x < marker.Right; ++x) inverted += selected.Pixel(x, y) != plain.Pixel(x, y);
  EXPECT_GT(inverted, 10);
  // While a drag takes the anchor to the second paragraph, the symbol
  // stands at that paragraph's line; afterwards back at the anchor.
  DocView(doc).GetGeometry().AnchorTargetPar = 1;
  (void)Paint(doc);
  const TRect target = DocView(doc).GetGeometry().AnchorMarker;
  EXPECT_EQ(target.Left, marker.Left);
  EXPECT_GT(target.Top, marker.Top + 5);
  DocView(doc).GetGeometry().AnchorTargetPar = -1;
  (void)Paint(doc);
  EXPECT_EQ(DocView(doc).GetGeometry().AnchorMarker, marker);
  // Its wrap points edited: red edges along the square and a dark square
  // on each vertex instead of the sizing handles.
  auto reds = [](const TBitmap& b, const TRect& r) {
    int n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) {
        const TColor c = b.Pixel(x, y);
        n += GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
      }
    return n;
  };
  EXPECT_EQ(reds(selected, Rect(120, 105, 160, 115)), 0);
  DocView(doc).GetGeometry().WrapEditShape = shape;
  const TBitmap wrap = Paint(doc);
  EXPECT_GT(reds(wrap, Rect(120, 105, 160, 115)), 5);
  EXPECT_EQ(wrap.Pixel(170, 170), clBlack);
  EXPECT_EQ(wrap.Pixel(172, 172), clBlack);
  DocView(doc).GetGeometry().WrapEditShape = nullptr;
  page.Shapes->Clear();
  DocObjects(doc).SelectedShapes.clear();
}

TEST_F(DocumentPaintingTest, AShapeOfAWhollySelectedParagraphIsDrawnAsSelected) {
  TextFont = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  TDoc& doc = Build("anchor paragraph\nmore", 240, 240);
  GeneralOptions.FlagsDOff |= 0x02;
  Arrange(doc, 100);
  TShape* shape = new TShape(&doc);
  DocObjects(doc).AddShape(shape);
  shape->Props.WrapKind = wkSquare;
  shape->AnchorPar = DocCore(doc).GetPar(0);
  shape->Rectangle = Rect(1500, 1500, 2400, 2400);
  TPage& page = *GetPage(doc, 0);
  page.Shapes->Add(shape);
  const TBitmap plain = Paint(doc);
  DocSelection(doc).Selection->SetCount(0);
  DocSelection(doc).Selection->Add(0, 0, 1, 0);
  const TBitmap selected = Paint(doc);
  // The enlarged rectangle is blended with the selection colour.
  EXPECT_NE(selected.Pixel(140, 140), plain.Pixel(140, 140));
  EXPECT_EQ(DocView(doc).GetGeometry().HighlightedShapes.size(), 1u);
  // A partial repaint of such a page paints it whole.
  TCompoundFragment* changed = AcquireFragment();
  changed->SetCount(0);
  changed->Add(1, 0, 1, 0);
  TBitmap marked(240, 240);
  marked.Fill(Marker);
  const TBitmap partial = Paint(doc, changed, &marked);
  ReleaseFragment(changed);
  EXPECT_EQ(CountColor(partial, Rect(10, 10, 210, 210), Marker), 0);
  DocSelection(doc).Selection->SetCount(0);
  DocSelection(doc).Selection->Add(0, 0, 0, 0);
  page.Shapes->Clear();
}

// The Spotlight source of the test: the second paragraph.
bool SecondParagraph(TDoc& doc, TTextRange& range) {
  MakeParRange(range, 1, 0, DocCore(doc).GetParLength(1));
  return true;
}

TEST_F(DocumentPaintingTest, SpotlightGreysEverythingOutsideItsText) {
  struct TSourceScope {
    TSourceScope() { SetSpotlightRangeSource(SecondParagraph); }
    ~TSourceScope() { SetSpotlightRangeSource(nullptr); }
  } source;
  TextFont = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  TDoc& doc = Build("first\nsecond\nthird", 240, 240);
  GeneralOptions.FlagsDOff |= 0x02;
  Arrange(doc, 100);
  ViewOptions.Spotlight = soDimLevels[2];  // strong, no blur
  ViewOptions.SpotlightH = 0;
  const TBitmap plain = Paint(doc);
  DocView(doc).Spotlight = 1;
  const TBitmap lit = Paint(doc);
  TRect area;
  TTextRange range;
  SecondParagraph(doc, range);
  ASSERT_TRUE(GetSpotlightArea(doc, range, 0, area));
  // The second line's band across the page's column (the page spans the
  // window's 10 to 210).
  EXPECT_EQ(area.Left, 10);
  EXPECT_EQ(area.Right, 210);
  const int32_t middle = (area.Top + area.Bottom) / 2;
  for (int32_t x = 12; x < 200; x += 5) ASSERT_EQ(lit.Pixel(x, middle), plain.Pixel(x, middle)) << x;
  // White below turns grey: 765 x (6 - 3) / 18.
  EXPECT_EQ(lit.Pixel(100, area.Bottom + 30), RGBColor(127, 127, 127));
  EXPECT_EQ(lit.Pixel(100, area.Top - 3), RGBColor(127, 127, 127));
  // A minimum height widens the area around its middle.
  TRect tall;
  ASSERT_TRUE(GetSpotlightArea(doc, range, 100, tall));
  EXPECT_EQ(tall.Bottom - tall.Top, 100);
  EXPECT_EQ((tall.Top + tall.Bottom) / 2, middle);
  DocView(doc).Spotlight = 0;
}

TEST_F(DocumentPaintingTest, AScheduledRepaintKeepsItsDueTime) {
  TScopedManualClock clock(5000);
  TDoc& doc = Build("x");
  DocView(doc).ScheduleRepaint(250);
  EXPECT_TRUE(DocCore(doc).Mode(mfRepaintPending));
  EXPECT_EQ(DocView(doc).GetGeometry().RepaintDue, 5250u);
  DocView(doc).ScheduleRepaint(0);
  EXPECT_EQ(DocView(doc).GetGeometry().RepaintDue, 0u);
}

TEST_F(DocumentPaintingTest, SelectedTextIsBlendedWithTheSelectionColour) {
  TextFont = FindFontByName(u"Arial", DEFAULT_CHARSET)->Handle;
  TDoc& doc = Build("selected words", 240, 240);
  GeneralOptions.FlagsDOff |= 0x02;
  Arrange(doc, 100);
  const TBitmap plain = Paint(doc);
  DocSelection(doc).Selection->SetCount(0);
  DocSelection(doc).Selection->Add(0, 0, 0, 8);
  const TBitmap selected = Paint(doc);
  // The selected words (from the left margin, 20 pixels in, at y 30 to
  // 50) change colour; the page beyond them does not.
  int changed = 0;
  for (int32_t x = 32; x < 90; ++x) changed += plain.Pixel(x, 40) != selected.Pixel(x, 40);
  EXPECT_GT(changed, 40);
  EXPECT_EQ(plain.Pixel(150, 40), selected.Pixel(150, 40));
  DocSelection(doc).Selection->SetCount(0);
  DocSelection(doc).Selection->Add(0, 0, 0, 0);
}

}  // namespace
