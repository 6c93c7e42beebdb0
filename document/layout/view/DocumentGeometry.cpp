// View geometry of a document: the places of its pages on the window's
// canvas, the page rows, the canvas extent and scroll ranges, the visible
// pages, the document width of the draft views and the rectangles a paint
// collects.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/FontManager.h"
#include "document/model/shapes/Shape.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/List.h"
#include "foundation/core/ListView.h"
#include "foundation/settings/Options.h"

namespace {

// Bits of the option words the arrangement reads: "FlagsDOn" centres the
// pages of the print layout (0x40) and shows the title page alone in the
// two-pages zoom (0x100); "FlagsDOff" keeps one column of pages (0x02);
// the view flags centre the draft view (0x02).
constexpr uint32_t gfdCenterPages = 0x40;
constexpr uint32_t gfdTitlePageAlone = 0x100;
constexpr uint32_t gfoOnePageColumn = 0x02;
constexpr uint32_t vfCenterDraft = 0x02;
// The base of the draft views' side margin, pixels for the standard
// interface font.
constexpr int32_t DraftSideBase = 24;

// Any view mode other than these two is laid out as pages side by side: ArrangePages takes print
// layout as the negation of this test.
bool IsDraft(const TDoc& doc) { return DocView(doc).ViewMode == vmDraft || DocView(doc).ViewMode == vmDraftWrapped; }

// The caret scroll mode the canvas leaves room for: 0 near the top, 1
// centred, 2 near the bottom, 3 none.
int CaretScrollMode(const TDoc& doc) {
  // The centred Spotlight is asked first, so it also wins over a preview. An option value outside
  // 0 to 3 counts as 3, which adds no scroll room.
  if (DocView(doc).IsSpotlightCentered()) return 1;
  if (DocCore(doc).Mode(mfPreview) || DocView(doc).PrintPreview) return 3;
  const int32_t m = EditOptions.PrefCurPos;
  return m >= 0 && m <= 3 ? m : 3;
}

bool HideWhiteSpace(const TDoc& doc) {
  return (ViewOptions.Flags & vfHideWhiteSpace) && DocView(doc).ViewMode == vmPrintLayout && !DocView(doc).PrintPreview;
}

// Only the main text area is searched, so a page whose sole lines are in its header or footer
// counts as empty.
bool PageHasText(const TPage& page) { return page.GetFirstLine(AreaBit(akMain)) != nullptr; }

// Releases a header or footer area from the page.
void DropArea(TPage& page, TBox*& area) {
  // The area comes in as a reference to the page's own pointer, so clearing it at the end leaves
  // the page without a dangling member. The box is taken out of the page before it is released,
  // while the pointer is still valid.
  if (!area) return;
  page.Remove(area);
  ReleaseBox(area);
  area = nullptr;
}

// The shapes of the page that belong to its headers and footers leave its
// list.
void DropHeaderFooterShapes(TPage& page) {
  if (!page.Shapes) return;
  // Counts down because Delete moves the later entries forward; counting up would skip the shape
  // after each deleted one.
  for (int i = page.Shapes->Count() - 1; i >= 0; --i) {
    const TShape* shape = static_cast<const TShape*>(page.Shapes->Items(i));
    if (shape && shape->Story == stHeadersFooters) page.Shapes->Delete(i);
  }
}

// The height a built page takes on the canvas, twips (-2 for an empty page
// with hidden white space), and the cut of its top.
int32_t PageHeightTwips(TDoc& doc, TPage& page, bool lastPage, int32_t& cut) {
  cut = 0;
  // A draft page is cut to its content: from the text top of the first child to the text bottom of
  // the last one, or to the lowest shape if that reaches further. A text from 1440 to 10000 twips
  // gives a cut of 1440 and a height of 8560. A page without children has height 0.
  if (IsDraft(doc)) {
    const TBox* first = page.ChildCount() > 0 ? page.Child(0) : nullptr;
    const TBox* last = page.LastChild();
    if (!first) return 0;
    cut = first->Twips.Top + first->Margins.Top;
    int32_t bottom = last->Twips.Bottom - last->Margins.Bottom;
    if (page.Shapes)
      for (int i = 0; i < page.Shapes->Count(); ++i)
        bottom = std::max(bottom, static_cast<const TShape*>(page.Shapes->Items(i))->Rectangle.Bottom);
    return std::max(bottom - cut, 0);
  }
  if (HideWhiteSpace(doc)) {
    if (!PageHasText(page)) {
      // The page is changed here and not just measured: its shape list is emptied, as the header,
      // footer and their shapes are dropped below for a page with text.
      if (page.Shapes) page.Shapes->SetCount(0);
      return -2;
    }
    // Header and footer have to leave before the first and last child are read below; as children
    // of the page they would otherwise set the cut and the bottom instead of the text.
    DropArea(page, page.HeaderArea);
    DropArea(page, page.FooterArea);
    page.HeaderShown = page.FooterShown = nullptr;
    DropHeaderFooterShapes(page);
    const TBox* first = page.ChildCount() > 0 ? page.Child(0) : nullptr;
    const TBox* last = page.LastChild();
    if (!first) return page.Height();
    // Up to 100 twips stay above and below the text, within the paper. On a page 15840 high with
    // text from 1440 to 5000, the cut is 1340 and the height 5100 - 1340 = 3760. The last page of
    // the document keeps all its paper below the cut: 15840 - 1340 = 14500.
    cut = std::max(0, first->Twips.Top + first->Margins.Top - 100);
    int32_t h = std::min(last->Twips.Bottom - last->Margins.Bottom + 100, page.Height()) - cut;
    if (lastPage) h = std::max(h, page.Height() - cut);
    return h;
  }
  return page.Height();
}

// The last built page that holds text: the estimate of the pages not built.
TPage* LastPageWithText(TDoc& doc) {
  // Searches backwards, so a blank page at the end does not set the estimate while an earlier page
  // has text. If no page has any, the last one serves.
  for (int32_t i = GetPageCount(doc) - 1; i >= 0; --i)
    if (PageHasText(*GetPage(doc, i))) return GetPage(doc, i);
  return GetPage(doc, GetPageCount(doc) - 1);
}

}  // namespace

// At least 2 pixels, however small the scaled value gets. The gap also keeps the divisor in the
// count of pages per row above zero.
int32_t PageGap() { return std::max(ScaleByDpi(10), 2); }
int32_t LabelIndent() { return ScaleByDpi(8); }
int32_t ScrollBarWidth() { return UiMetrics.VScrollWidth; }

TViewGeometry& TDocView::GetGeometry() {
  // Created at the first request, so callers need no null check and a document that is not shown
  // carries no geometry.
  if (!Geometry) Geometry = std::make_shared<TViewGeometry>();
  return *Geometry;
}

TRect TDocView::GetViewRect() const {
  const TDoc& doc = Doc();
  // Without a window the rectangle is empty but still stands at the view origin.
  const int32_t w = DocState(doc).Window ? DocState(doc).Window->ClientWidth() : 0,
                h = DocState(doc).Window ? DocState(doc).Window->ClientHeight() : 0;
  return TRect{ViewOrigin.X, ViewOrigin.Y, ViewOrigin.X + w, ViewOrigin.Y + h};
}

void TDocView::SetZoomMode(uint8_t fitMode) {
  const uint8_t old = FitMode;
  // The new mode is stored before ComputeFitZoom runs, since that call is not handed the mode.
  // SetZoom is also called when the percentage stays the same but the mode differs, because
  // ArrangePages chooses the pages per row from FitMode as well.
  FitMode = fitMode;
  const int32_t zoom = ComputeFitZoom();
  if (zoom != DocZoom(Doc()).Zoom || old != fitMode) SetZoom(zoom);
}

void TDocView::FreePages() {
  if (PageList) PageList->ReleaseFrom(0);
  // Cleared even when there is no page list, so that ArrangePages does not take zero built pages
  // for a finished document.
  SetMode(mfPaginationComplete, false);
}

void TDocView::ResetPagination() {
  // Pixel metrics and the largest page extents are brought up to date before the pages go. The
  // canvas extent is left alone, and ArrangePages uses it as the lower limit of the height until
  // pagination is complete again.
  UpdateSectionPixelMetrics();
  DocSections(Doc()).ComputeMaxPageExtents();
  FreePages();
}

void TDocView::GetPageMargins(const TPageParams& params, int32_t page, TPageMargins& margins) const {
  // Page indexes start at 0, so the second page is the first to be swapped: margins of 1800 left
  // and 1440 right become 1440 and 1800 on index 1. Only the value 1 mirrors; an undefined
  // property does not.
  const bool swap = params.MirrorMargins == 1 && page % 2 == 1;
  margins.Left = swap ? params.RightMargin : params.LeftMargin;
  margins.Right = swap ? params.LeftMargin : params.RightMargin;
  margins.LeftPx = TwipsToPixelsX(margins.Left);
  margins.RightPx = TwipsToPixelsX(margins.Right);
}

const TDocWidth& TDocView::ComputeDocWidth() {
  TDoc& doc = Doc();
  TViewGeometry& g = GetGeometry();
  // The result is kept until mfDocWidthComputed is cleared, so a change to tables, shapes,
  // sections or window width shows only after that. The returned reference is to the stored value
  // and changes with the next computation.
  if (Mode(mfDocWidthComputed)) return g.Width;
  TDocWidth w{};
  w.SideMargin = PixelsToTwips(ScaleByUiFont(DraftSideBase / 2 + 24));
  // Wrapped text follows the window, less a margin on both sides and not below 0. Without a window
  // the widest text of the sections is used, as in the plain draft view.
  if (ViewMode == vmDraftWrapped && DocState(doc).Window) {
    w.ContentWidth = std::max(PixelsToTwips(DocState(doc).Window->ClientWidth()) - 2 * w.SideMargin, 0);
  } else {
    w.ContentWidth = DocSections(doc).GetMaxPageExtents().WidestText;
  }
  // Taken before the tables and shapes are looked at, so TextWidth stays the width of the text
  // while ContentWidth may grow.
  w.TextWidth = w.ContentWidth;
  // Tables wider than the text widen the content.
  for (int32_t p = 0; p < ParCount(); ++p) {
    if (!DocTables(doc).IsRowEndPar(p)) continue;
    const TTableRow* row = DocTables(doc).GetTableRow(p);
    if (!row) continue;
    const TRowDefinition& def = row->Def;
    if (def.CellCount() == 0) continue;
    const int32_t right = def.Cells[def.CellCount() - 1].RightEdge;
    if (right == UndefinedProp) continue;
    // A row that starts left of the text adds its overhang: a left edge of -108 and a right edge
    // of 9360 need 9468 twips. A positive left edge subtracts nothing, as the space before the row
    // is needed too.
    w.ContentWidth = std::max(w.ContentWidth, right - std::min(def.Left, 0));
  }
  for (TShape* shape : DocObjects(doc).FloatingShapes) {
    if (!shape || shape->IsHorizontalRule()) continue;
    w.ContentWidth = std::max(w.ContentWidth, shape->Rectangle.Right - shape->Rectangle.Left);
  }
  // Compared before the old value is overwritten. Comparing bytes works because the structure is
  // three 32-bit integers without padding, which the size assertion beside it guards.
  g.WidthChanged = memcmp(&w, &g.Width, sizeof w) != 0;
  g.Width = w;
  SetMode(mfDocWidthComputed, true);
  return g.Width;
}

void TDocView::ArrangePages() {
  TDoc& doc = Doc();
  // The whole arrangement is measured against the client area, so without a window the previous
  // geometry stays as it is.
  if (!DocState(doc).Window) return;
  TViewGeometry& g = GetGeometry();
  const bool draft = IsDraft(doc);
  const bool print = !draft;
  const bool hideWhite = HideWhiteSpace(doc);
  const int32_t gap = PageGap();
  const int32_t cw = DocState(doc).Window->ClientWidth(), ch = DocState(doc).Window->ClientHeight();
  const TPageExtents extents = DocSections(doc).GetMaxPageExtents();
  const int32_t W = std::max(TwipsToPixelsX(extents.WidestPage), 1);
  const int32_t H = std::max(TwipsToPixelsY(extents.TallestPage), 1);
  // Copied before the canvas is replaced: it limits the estimated rows, holds the height during an
  // incomplete pagination and shows at the end whether the width changed.
  const TSize oldCanvas = g.Canvas;
  const int32_t built = GetPageCount(doc);
  const bool complete = IsPaginationComplete(doc);

  // Pages per row and the empty first slot.
  int32_t perRow = 1;
  // The one-column option does not apply to the two-pages zoom. At a free zoom as many pages as
  // fit are put in a row, but no more than are built: with a client width of 1700, a gap of 10 and
  // pages of 816, (1700 - 10) / 826 gives 2.
  if (print && !((GeneralOptions.FlagsDOff & gfoOnePageColumn) && FitMode != zfTwoPages)) {
    if (FitMode >= zfPageWidth && FitMode <= zfWholePage)
      perRow = 1;
    else if (FitMode == zfTwoPages)
      perRow = 2;
    else
      perRow = std::max(1, std::min(std::max(built, 1), (cw - gap) / (W + gap)));
  }
  int32_t shift = (FitMode == zfTwoPages && print && (GeneralOptions.FlagsDOn & gfdTitlePageAlone)) ? 1 : 0;
  // A document whose pages all fit one row shows them alone in it: a single
  // page in the middle, not in a slot beside an empty one.
  if (complete && built >= 1 && built + shift <= perRow) {
    // The empty slot goes too: one page with a shift of 1 fills 2 slots of a two-page row, and
    // becomes a row of one page without a shift.
    perRow = built;
    shift = 0;
  }
  g.PagesPerRow = perRow;
  g.FirstSlotEmpty = shift;
  // Until pagination is complete the number of pages is unknown, so the loop has no real upper
  // limit and is left by the break in step d.
  const int64_t slots = complete ? int64_t(built) + shift : INT64_MAX;

  const TDocWidth& width = ComputeDocWidth();
  const int32_t draftWidthPx = TwipsToPixelsX(2 * width.SideMargin + width.ContentWidth);
  const int32_t sidePx = TwipsToPixelsX(width.SideMargin);
  // One gap to the left of the first page and one after each page: two pages of 816 with gaps of
  // 10 need 10 + 826 * 2 = 1662 pixels. A wider window wins.
  int32_t canvasWidth = std::max(cw, draft ? draftWidthPx : gap + (W + gap) * perRow);

  // Room above the first page only for the centred Spotlight, whose lit
  // line is always in the middle: a caret kept in the middle or near the
  // bottom stays where it is near the start, the first page at the top.
  const int scroll = CaretScrollMode(doc);
  int32_t top = 0;
  if (scroll == 0)
    top = draft ? ch / 10 : 0;
  else if (IsSpotlightCentered())
    top = ch / 2;

  TPage* estimate = LastPageWithText(doc);
  // This height is used only while no page is built and there is nothing to estimate from. Without
  // a section it is 15840 twips, 11 inches.
  const int32_t firstSectionHeight = DocSections(doc).GetSection(0)
                                         ? TwipsToPixelsY(DocSections(doc).GetSection(0)->PageParams.PageHeight)
                                         : TwipsToPixelsY(15840);
  // The vectors keep their old entries; LastRow and LastEstimated alone say how far they are
  // valid, so readers have to check them first.
  g.LastRow = -1;
  g.LastEstimated = -1;
  int32_t row = -1, rowTop = top, rowHeight = 0, x = 0, canvasHeight = top;
  const bool startsWithTable = ParCount() > 0 && DocTables(doc).IsTablePar(StoryStart(stMain));
  for (int64_t slot = 0; slot < slots; ++slot) {
    // With an empty first slot, slot 0 has index -1: it takes up width in the row but has no
    // height, page or estimate.
    const int32_t index = static_cast<int32_t>(slot - shift);
    const bool builtPage = index >= 0 && index < built;
    // a. The height of the slot.
    int32_t height = 0;
    TPage* page = builtPage ? GetPage(doc, index) : nullptr;
    if (index >= 0) {
      TPage* source = builtPage ? page : estimate;
      if (source) {
        // Has to precede the shift by the cut below. The children are moved by the whole cut at
        // each arrangement, so without fresh rectangles the shifts would add up.
        if (builtPage) page->UpdatePixelRects();
        int32_t cut = 0;
        int32_t twips = PageHeightTwips(doc, *source, builtPage && complete && index == built - 1, cut);
        if (twips > 0) {
          height = TwipsToPixelsY(twips) - (draft ? 1 : 0);
        } else {
          // Zero and -2 are passed on unconverted; the row height below starts at 0, so neither
          // can make a row negative.
          height = twips;
        }
        if (builtPage && cut > 0) {
          const int32_t cutPx = TwipsToPixelsY(cut);
          for (int i = 0; i < page->ChildCount(); ++i) {
            TBox& child = *page->Child(i);
            child.Pixels.Top -= cutPx;
            child.Pixels.Bottom -= cutPx;
          }
          if (page->Shapes && cut != page->ViewShift)
            for (int i = 0; i < page->Shapes->Count(); ++i) {
              TShape& shape = *static_cast<TShape*>(page->Shapes->Items(i));
              // Shape rectangles are shifted in place, in twips, so only the difference from the
              // shift already applied is taken off: when the cut goes from 1340 to 1400, they move
              // up another 60.
              shape.Rectangle.Top -= cut - page->ViewShift;
              shape.Rectangle.Bottom -= cut - page->ViewShift;
            }
          page->ViewShift = cut;
        }
      } else {
        height = firstSectionHeight;
      }
    }
    // b. A new row.
    const int32_t rowIndex = static_cast<int32_t>(slot / perRow);
    // The row number starts at -1, so the first slot opens a row as well. Rows are placed one
    // below the other from the height of the row just finished, so slots must be visited in order.
    if (rowIndex != row) {
      if (draft) {
        x = sidePx;
        if ((ViewMode == vmDraftWrapped && (ViewOptions.Flags & vfCenterDraft)) || Mode(mfCenterDraft))
          x = (canvasWidth - draftWidthPx) / 2;
      } else {
        x = gap;
        // The block of a full row is centred, a partly filled last row starting at the same x: on
        // a canvas of 1700, two pages of 816 and a gap of 10 leave 58 pixels, so x is 29.
        if (GeneralOptions.FlagsDOn & gfdCenterPages) x = (canvasWidth - perRow * W - (perRow - 1) * gap) / 2;
      }
      // With hidden white space 5 pixels stand above the first row and 2 between rows. Draft pages
      // follow each other without a gap; only the first has room above it, doubled when the main
      // text starts with a table.
      int32_t add = 0;
      if (print)
        add = hideWhite ? (row < 0 ? 5 : 2) : gap;
      else if (row < 0)
        add = startsWithTable ? 2 * gap : gap;
      rowTop = rowTop + rowHeight + add;
      row = rowIndex;
      rowHeight = 0;
      // Rows come one at a time, so doubling is enough to make room for the next index.
      if (static_cast<size_t>(row) >= g.RowTops.size()) g.RowTops.resize(std::max<size_t>(16, g.RowTops.size() * 2));
      g.RowTops[static_cast<size_t>(row)] = rowTop;
      g.LastRow = row;
    }
    // c. The row is as high as its highest page.
    rowHeight = std::max(rowHeight, height);
    // d. Past the built pages of an incomplete pagination: only as far as
    // the old canvas went.
    if (!complete && index >= built && rowTop + rowHeight + gap > oldCanvas.cy) {
      // The slot that reaches the old canvas height is still recorded before the loop ends, so the
      // estimates run up to that height and include this page.
      if (index >= 0) {
        if (static_cast<size_t>(index) >= g.Estimated.size()) g.Estimated.resize(static_cast<size_t>(index) + 1);
        g.Estimated[static_cast<size_t>(index)] = Bounds(x, rowTop, W, height);
        g.LastEstimated = index;
      }
      canvasHeight = rowTop + rowHeight;
      break;
    }
    // e. The page's place.
    if (builtPage) {
      int32_t px = x;
      const int32_t pw = page->Pixels.Right - page->Pixels.Left;
      // In a single column, a page narrower than the widest one is centred in the client area less
      // the scroll bar: a client width of 1200, a bar of 17 and a page of 600 give (1183 - 600) /
      // 2 = 291.
      if (print && perRow == 1 && pw < W && pw <= cw - ScrollBarWidth()) px = (cw - ScrollBarWidth() - pw) / 2;
      const int32_t dx = px - page->Pixels.Left, dy = rowTop - page->Pixels.Top;
      // The width of the page is kept and its height replaced by the one measured here; the -2 of
      // an empty page becomes a rectangle of height 0.
      page->Pixels = Bounds(page->Pixels.Left + dx, page->Pixels.Top + dy, pw, std::max(height, 0));
    } else if (index >= 0) {
      if (static_cast<size_t>(index) >= g.Estimated.size()) g.Estimated.resize(static_cast<size_t>(index) + 1);
      g.Estimated[static_cast<size_t>(index)] = Bounds(x, rowTop, W, height);
      g.LastEstimated = index;
    }
    // f.
    x += W + gap;
    canvasHeight = rowTop + rowHeight;
  }

  // 9. The bottom padding.
  canvasHeight += hideWhite ? 5 : gap;
  // The padding sets how far the end of the text can be scrolled up. With a window of 1000, rows
  // ending at 5000 and a gap of 10, mode 1 makes the canvas 5510, so the largest origin is 4510
  // and the text ends 490 pixels below the window's top.
  if (scroll == 1)
    canvasHeight += ch / 2;
  else if (scroll == 0)
    canvasHeight += ch * 9 / 10;
  else if (scroll == 2 && draft)
    canvasHeight += ch / 10;
  canvasWidth = std::max(canvasWidth, cw);
  canvasHeight = std::max(canvasHeight, ch);
  // While pages are still being built the height may grow but not shrink, which keeps a view
  // origin further down within the canvas.
  if (!complete) canvasHeight = std::max(canvasHeight, oldCanvas.cy);
  g.Canvas = TSize{canvasWidth, canvasHeight};

  // 10. The view origin and the scroll ranges.
  TPoint origin = ViewOrigin;
  // The canvas is at least as large as the client area by now, so the upper limit is not negative.
  origin.X = std::max(std::min(origin.X, canvasWidth - cw), 0);
  origin.Y = std::max(std::min(origin.Y, canvasHeight - ch), 0);
  if (!Mode(mfNoOriginScroll) && origin != ViewOrigin) {
    // The mode is held only while ScrollTo runs and ends with this block.
    TPushedMode quiet(*this, mfNoWindowUpdate);
    ScrollTo(origin);
  }
  g.HScrollMax = canvasWidth;
  g.HScrollPage = cw * 9 / 10;
  g.VScrollMax = canvasHeight;
  // Whole-page zooms scroll by a page of the tallest height plus the gap, the others by nine
  // tenths of the window, so a tenth of the old view stays visible.
  g.VScrollPage = (print && (FitMode == zfWholePage || FitMode == zfTwoPages)) ? H + gap : ch * 9 / 10;
  if (!Mode(mfNoOriginScroll)) DocState(doc).Window->UpdateScrollBars();
  // 11.
  if (canvasWidth != oldCanvas.cx && Mode(mfKeepScrollState)) SetMode(mfCanvasWidthChanged, true);
}

// ---------------------------------------------------------------------------
// Visible pages

namespace {

// The last row whose top lies at or above y; -1 when none.
int32_t RowAt(const TViewGeometry& g, int32_t y) {
  // A binary search, which relies on the row tops not decreasing and reads no entry past LastRow.
  // With tops 10, 1076 and 2142, y = 1100 gives row 1 and y = 5 gives -1.
  int32_t lo = 0, hi = g.LastRow, found = -1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (g.RowTops[static_cast<size_t>(mid)] <= y) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

int32_t AloneShift(const TDoc& doc, const TViewGeometry& g) {
  return (DocView(doc).FitMode == zfTwoPages && DocView(doc).ViewMode == vmPrintLayout) ? g.FirstSlotEmpty : 0;
}

}  // namespace

int32_t TDocView::GetFirstVisiblePage() {
  const TViewGeometry& g = GetGeometry();
  const int32_t row = RowAt(g, ViewOrigin.Y);
  if (row < 0) return 0;
  // The empty first slot moves page indexes back by one: with two pages per row, row 1 starts with
  // page 2 - 1 = 1, and row 0, which would give -1, with page 0.
  return std::max(row * g.PagesPerRow - AloneShift(Doc(), g), 0);
}

int32_t TDocView::GetLastVisiblePage() {
  TDoc& doc = Doc();
  const TViewGeometry& g = GetGeometry();
  int32_t row = RowAt(g, ViewOrigin.Y);
  // A view that starts above the first row still begins counting at row 0; only a document without
  // rows ends here with page 0.
  if (row < 0) row = g.LastRow >= 0 ? 0 : -1;
  if (row < 0) return 0;
  const int32_t bottom = ViewOrigin.Y + (DocState(doc).Window ? DocState(doc).Window->ClientHeight() : 0);
  while (row < g.LastRow && g.RowTops[static_cast<size_t>(row) + 1] < bottom) ++row;
  // This is the last slot of the row, which need not be filled, so the index can lie past the last
  // page. GetBestVisiblePage stops at a missing rectangle for that reason.
  return std::max((row + 1) * g.PagesPerRow - 1 - AloneShift(doc, g), 0);
}

int32_t TDocView::GetBestVisiblePage() {
  const int32_t first = GetFirstVisiblePage(), last = GetLastVisiblePage();
  const TRect view = GetViewRect();
  int32_t best = first;
  int64_t bestDistance = INT64_MAX;
  for (int32_t i = first; i <= last; ++i) {
    const TRect* r = GetPageScreenRect(i);
    if (!r) break;
    // The first page wholly in view wins at once. Otherwise the page whose top and bottom are
    // together nearest to the view's edges is taken, the earlier one on a tie: for a view of 0 to
    // 1000, a page from -400 to 600 scores 800 and one from 610 to 1610 scores 1220.
    if (r->Top >= view.Top && r->Bottom <= view.Bottom) return i;
    const int64_t d = std::abs(int64_t(r->Top) - view.Top) + std::abs(int64_t(r->Bottom) - view.Bottom);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

const TRect* TDocView::GetPageScreenRect(int32_t page) {
  // A built page answers with its own rectangle. Any other index is clamped to the estimates, so a
  // number too high gets the last estimated place; null means there are none. The pointer leads
  // into the page or the vector and should not be kept across an arrangement, which may reallocate
  // the vector.
  if (TPage* p = GetPage(Doc(), page)) return &p->Pixels;
  TViewGeometry& g = GetGeometry();
  if (g.LastEstimated < 0) return nullptr;
  page = std::clamp(page, 0, g.LastEstimated);
  if (static_cast<size_t>(page) >= g.Estimated.size()) return nullptr;
  return &g.Estimated[static_cast<size_t>(page)];
}

// ---------------------------------------------------------------------------
// Rectangles of a paint

namespace {

bool ClipToBitmap(TRect& r) {
  // Without a service bitmap the rectangle is left unclipped. In both cases the result tells
  // whether anything remains, so empty rectangles are not collected.
  if (TServiceBitmap* sb = ServiceBitmap()) {
    r.Left = std::max(r.Left, sb->Clip.Left);
    r.Top = std::max(r.Top, sb->Clip.Top);
    r.Right = std::min(r.Right, sb->Clip.Right);
    r.Bottom = std::min(r.Bottom, sb->Clip.Bottom);
  }
  return r.Left < r.Right && r.Top < r.Bottom;
}

}  // namespace

void TDocView::AddHighlightRect(TRect rect) {
  TViewGeometry& g = GetGeometry();
  // The kind indexes the highlight lists, so a value outside 0 to 3 is brought into range first.
  const int kind = std::clamp(g.HighlightKind, 0, 3);
  if (ClipToBitmap(rect)) HighlightRects[kind].push_back(rect);
}

void TDocView::AddHighlightRectLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  AddHighlightRect(TRect{left, top, right, bottom});
}

void TDocView::AddHighlightBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  AddHighlightRect(Bounds(left, top, width, height));
}

void TDocView::AddUpdateRect(TRect rect) {
  if (ClipToBitmap(rect)) GetGeometry().UpdateRects.push_back(rect);
}

// ---------------------------------------------------------------------------
// The screen font of a format

TFormatFont TDocView::SelectFormatFont(const TCharFormat& format, uint32_t flags) {
  TFormatFont out;
  TFontManager* manager = FontManager();
  // Without a font manager the result has no fonts and size 0; callers have to expect a nil font.
  if (!manager) return out;
  auto height = [&](int32_t halfPoints) {
    halfPoints = std::max(halfPoints, 1);
    return (flags & sffZoomed) ? FontSizeToLogicalHeight(halfPoints) : HalfPointsToFontHeight(halfPoints);
  };
  // An undefined size counts as 24 half-points, 12 points.
  const int32_t full = format[cpSize] == UndefinedProp ? 24 : format[cpSize];
  const bool script = format[cpScript] == 1 || format[cpScript] == 2;
  out.Size = (flags & sffReduceScript) && script ? full * 80 / 100 : full;
  const bool select = (flags & sffSelect) != 0;
  out.Font = manager->SelectSharedFont(format, height(out.Size), select);
  if ((flags & sffSmallCaps) && format[cpSmallCaps] == 1) {
    // Worked out from the full size and not from the reduced one, so nothing is rounded twice: 52
    // is 65 % of 80 %. A size of 24 gives small letters of 15, or 12 in a reduced superscript,
    // whose own size is 19.
    out.SmallSize = full * ((flags & sffReduceScript) && script ? 52 : 65) / 100;
    out.SmallFont = manager->SelectSharedFont(format, height(out.SmallSize), select);
  }
  // The threshold is compared in half-points with the size after any script reduction, so a
  // superscript can fall below it while the text around it is kerned.
  const int32_t threshold = format[cpKerning];
  if ((flags & sffKerning) && threshold > 0 && threshold != UndefinedProp && out.Size >= threshold)
    out.Pairs = manager->GetKerningPairs(format, height(out.Size));
  // The format's own font is the current one again.
  if (out.SmallFont || out.Pairs) out.Font = manager->SelectSharedFont(format, height(out.Size), select);
  return out;
}
