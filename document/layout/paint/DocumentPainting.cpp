// Painting a document window: the visible pages go into the service bitmap
// (paginated first when they are not built yet), the highlight kinds are
// blended over them, and the finished picture is copied to the window in
// one step.  Preview and sample documents paint straight into the device
// context they are given.
#include <algorithm>
#include <utility>
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/layout/paint/DocumentPaint.h"
#include "document/layout/paint/SearchMarks.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/paint/SpotlightArea.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Sections.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/TypingAnimation.h"
#include "document/model/managers/ColorManager.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"
#include "platform/graphics/Graphics.h"

namespace {

// A paint runs: another one started meanwhile does nothing.
bool g_painting = false;

TColor PaletteColor(int32_t slot, TColor fallback) {
  if (TColorManager* m = ColorManager()) return m->ActivePalette().Color(slot) & 0xFFFFFF;
  return fallback;
}

TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

bool IsEmptyRect(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

void FillDc(TCanvas& dc, const TRect& r, TColor color) {
  const TBrushSpec saved = dc.Brush;
  dc.Brush.Color = color;
  dc.Brush.Style = TBrushStyle::bsSolid;
  dc.FillRect(r);
  dc.Brush = saved;
}

// Ends the paint however it is left.
struct TPaintScope {
  TDoc& Doc;
  explicit TPaintScope(TDoc& doc) : Doc(doc) {
    g_painting = true;
    DocView(Doc).GetGeometry().Painting = true;
  }
  ~TPaintScope() {
    for (auto& rects : DocView(Doc).HighlightRects) rects.clear();
    TViewGeometry& g = DocView(Doc).GetGeometry();
    g.ExtraHighlight.clear();
    g.UpdateRects.clear();
    g.Partial = false;
    g.Painting = false;
    if (TServiceBitmap* sb = ServiceBitmap()) sb->ResetClip();
    SetPaintedSearchMarks(nullptr);
    g_painting = false;
  }
};

// The canvas rectangle of a page in the service bitmap.
TRect PageRect(const TDoc& doc, const TPage& page, TPoint offset) {
  return Bounds(page.Pixels.Left + offset.X - DocView(doc).ViewOrigin.X,
                page.Pixels.Top + offset.Y - DocView(doc).ViewOrigin.Y, page.Pixels.Right - page.Pixels.Left,
                page.Pixels.Bottom - page.Pixels.Top);
}

// The desk of the print layout: the area around the pages, which fill
// their own rectangles.  When every page of the window is already built,
// only what lies outside them is filled; otherwise everything.
void FillDesk(TDoc& doc, TServiceBitmap& sb, const TRect& clip, TPoint offset, int32_t first, int32_t last,
              TColor desk) {
  std::vector<TRect> pages;
  for (int32_t i = first; i <= last; ++i) {
    const TPage* page = GetPage(doc, i);
    if (!page) {
      sb.FillRect(clip, desk);
      return;
    }
    const TRect r = Intersect(PageRect(doc, *page, offset), clip);
    if (!IsEmptyRect(r)) pages.push_back(r);
  }
  // Band by band between the pages' top and bottom edges, the stretches of
  // each band that no page covers.
  std::vector<int32_t> edges{clip.Top, clip.Bottom};
  for (const TRect& r : pages) {
    edges.push_back(r.Top);
    edges.push_back(r.Bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::pair<int32_t, int32_t>> covered;
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    const int32_t top = edges[k], bottom = edges[k + 1];
    if (top < clip.Top || bottom > clip.Bottom) continue;
    covered.clear();
    for (const TRect& r : pages)
      if (r.Top <= top && r.Bottom >= bottom) covered.emplace_back(r.Left, r.Right);
    std::sort(covered.begin(), covered.end());
    int32_t x = clip.Left;
    for (const auto& [left, right] : covered) {
      if (left > x) sb.FillArea(x, top, left, bottom, desk);
      x = std::max(x, right);
    }
    if (x < clip.Right) sb.FillArea(x, top, clip.Right, bottom, desk);
  }
}

}  // namespace

void TDocView::PaintDocument(TCanvas* dc, const TCompoundFragment* fragment) {
  TDoc& doc = Doc();
  if (g_painting) return;
  const bool preview = Mode(mfPreview);
  TServiceBitmap* sb = preview ? nullptr : ServiceBitmap();
  if (preview ? dc == nullptr : (sb == nullptr || !sb->Allocated())) return;
  TViewGeometry& g = GetGeometry();
  TPaintScope scope(doc);
  // A typed character whose frames are being drawn is painted in place.
  if (!preview) StopTypingAnimationFrames(doc);
  for (auto& rects : HighlightRects) rects.clear();
  g.ExtraHighlight.clear();
  g.HighlightKind = 0;
  // The search marks lent for this paint (none in a preview).
  TSearchMarks marks;
  if (TSearchMarksSource source = GetSearchMarksSource(); source && !preview && !PrintPreview) source(doc, marks);
  SetPaintedSearchMarks(&marks);

  // The area painted: the bitmap within the window's client area.
  const int32_t cw = DocState(doc).Window ? DocState(doc).Window->ClientWidth() : (sb ? sb->Width() : 0);
  const int32_t ch = DocState(doc).Window ? DocState(doc).Window->ClientHeight() : (sb ? sb->Height() : 0);
  const TPoint offset = DocState(doc).Window ? DocState(doc).Window->ClientOffset() : TPoint{};
  TRect clip = Bounds(offset.X, offset.Y, cw, ch);
  if (sb) {
    sb->ResetClip();
    clip = Intersect(clip, sb->Clip);
    sb->Clip = clip;
    sb->ViewOrigin = ViewOrigin;
  }

  // The background: the desk around the pages of the print layout, the
  // page colour in the draft views.
  const bool print = ViewMode == vmPrintLayout;
  const TColor desk = PaletteColor(csInterpageSpace, 0x808080);
  const TColor pageColor = PaletteColor(csPageBackground, clWhite);
  const bool pageBackground = !print;
  const int32_t first = GetFirstVisiblePage();
  int32_t last = Mode(mfFirstVisiblePageOnly) ? first : GetLastVisiblePage();
  if (!fragment) {
    if (preview)
      FillDc(*dc, clip, pageBackground ? pageColor : desk);
    else if (pageBackground)
      sb->FillRect(clip, pageColor);
    else
      FillDesk(doc, *sb, clip, offset, first, last, desk);
  } else {
    if (sb && !print) sb->FillRect(clip, pageColor);
    g.UpdateRects.clear();
    g.Partial = true;
  }

  TPushedMode noRefresh(*this, mfInterfaceRefresh, false);
  TCanvas& target = preview ? *dc : sb->Canvas();
  const int32_t pagesBefore = GetPageCount(doc);
  for (int32_t i = first; i <= last; ++i) {
    TPage* page = GetPage(doc, i);
    if (!page) {
      if (IsPaginationComplete(doc)) break;
      Paginate(doc, GetPageCount(doc), last);
      ArrangePages();
      last = Mode(mfFirstVisiblePageOnly) ? first : GetLastVisiblePage();
      page = GetPage(doc, i);
      if (!page) break;
    }
    const TRect r = PageRect(doc, *page, offset);
    if (IsEmptyRect(r)) continue;
    if (!pageBackground) {
      if (preview)
        FillDc(*dc, r, pageColor);
      else
        sb->FillRect(r, pageColor);
    }
    PaintBox(*page, target, r.Left, r.Top, fragment);
    if (print && ClipToPrintableArea) {
      // What the default printer cannot print is painted over with the page.
      TRect margins{};
      const TPrintableAreaSource source = PrintableAreaSource();
      const TPageParams* params = page->Section ? &page->Section->PageParams : nullptr;
      if (source && params && source(params->PageWidth, params->PageHeight, params->Orientation, margins)) {
        const TRect p = PrintablePartOfPage(r, page->Width(), page->Height(), margins);
        const TRect bands[4] = {{r.Left, r.Top, r.Right, p.Top},
                                {r.Left, p.Bottom, r.Right, r.Bottom},
                                {r.Left, p.Top, p.Left, p.Bottom},
                                {p.Right, p.Top, r.Right, p.Bottom}};
        for (const TRect& band : bands) {
          if (IsEmptyRect(band)) continue;
          if (preview)
            FillDc(*dc, band, pageColor);
          else
            sb->FillRect(band, pageColor);
        }
      }
    }
    if (print && !fragment) {
      // The page's frame, just outside it.
      const int32_t t = BorderThickness();
      const TRect frame{r.Left - t, r.Top - t, r.Right + t, r.Bottom + t};
      const TColor color = PaletteColor(csPageBorder, clBlack);
      if (preview) {
        const TBrushSpec saved = dc->Brush;
        dc->Brush.Color = color;
        dc->Brush.Style = TBrushStyle::bsSolid;
        for (int k = 0; k < t; ++k)
          dc->FrameRect(TRect{frame.Left + k, frame.Top + k, frame.Right - k, frame.Bottom - k});
        dc->Brush = saved;
      } else {
        sb->DrawThickFrame(frame, color);
      }
    }
  }

  // Set when the Spotlight's re-centring moved the view: this picture is
  // not shown, the paint is done again at the new place.
  bool recentred = false;
  if (sb && IsSpotlightOn()) {
    // Spotlight: everything outside the lit text greys (within the update
    // rectangles' rows in a partial repaint).
    TTextRange range{};
    const TSpotlightRangeSource source = GetSpotlightRangeSource();
    const uint32_t options = ViewOptions.Spotlight;
    const int level = SpotlightDimLevel(options);
    const bool recentre = Mode(mfSpotlightRecenter);
    TRect area{};
    if (source && (level > 0 || (options & soBlur) || recentre) && source(doc, range) &&
        !(range.Start.Pos.Par == range.End.Pos.Par && range.Start.Pos.Offset == range.End.Pos.Offset) &&
        GetSpotlightArea(doc, range, ViewOptions.SpotlightH, area)) {
      if (recentre) {
        // The lit area goes to the middle of the window, as far as the
        // document lets the view move.
        SetMode(mfSpotlightRecenter, false);
        if (IsSpotlightCentered() && DocState(doc).Window) {
          const int32_t middle = offset.Y + ch / 2;
          const TPoint before = ViewOrigin;
          TPushedMode quiet(*this, mfNoWindowUpdate);
          ScrollTo(TPoint{ViewOrigin.X, ViewOrigin.Y + (area.Top + area.Bottom) / 2 - middle});
          recentred = ViewOrigin != before;
        }
      }
      if (recentred) {
        // Nothing to grey: this picture is not shown.
      } else if (fragment) {
        if (!g.UpdateRects.empty()) {
          TRect rows = g.UpdateRects.front();
          for (const TRect& u : g.UpdateRects) {
            rows.Top = std::min(rows.Top, u.Top);
            rows.Bottom = std::max(rows.Bottom, u.Bottom);
          }
          SpotlightDimBitmap(*sb, area, level, (options & soBlur) != 0, &rows);
        }
      } else {
        SpotlightDimBitmap(*sb, area, level, (options & soBlur) != 0);
      }
    }
  }
  if (sb) {
    // The highlight kinds over the painted text (kind 0 with the frames of
    // highlighted shapes).
    const TColor selection = PaletteColor(csSelection, 0xFF9933);
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<TRect> rects = HighlightRects[kind];
      if (kind == 0) rects.insert(rects.end(), g.ExtraHighlight.begin(), g.ExtraHighlight.end());
      if (!rects.empty()) BlendHighlightRects(*sb, rects, HighlightBaseColor(selection, kind), kind);
    }
    if (DocState(doc).Window) GetDocViewService().PaintWindowMarks(doc, sb->Canvas());
    // The copy to the window: the update rectangles of a partial repaint,
    // else everything painted.
    TCanvas* out = dc ? dc : (DocState(doc).Window ? DocState(doc).Window->PaintCanvas() : nullptr);
    if (out && !recentred) {
      if (fragment) {
        for (const TRect& u : g.UpdateRects) out->CopyRect(u, sb->Bitmap(), u);
      } else {
        out->CopyRect(clip, sb->Bitmap(), clip);
      }
    }
  }
  if (!preview) SetMode(mfPainted, true);
  if (GetPageCount(doc) != pagesBefore && DocState(doc).Window) DocState(doc).Window->UpdateScrollBars();
  if (recentred) {
    // The picture at the view's new place; the caret follows the text.
    g_painting = false;
    PaintDocument(dc, nullptr);
    if (DocState(doc).Window) DocState(doc).Window->ViewMovedUnderCaret();
  }
}

void TDocView::Repaint() {
  if (Mode(mfNoRepaint)) return;
  PaintDocument(nullptr, nullptr);
  if (DocState(Doc()).Window && !Mode(mfNoWindowUpdate)) DocState(Doc()).Window->UpdateRulers();
}

void TDocView::ScheduleRepaint(int32_t delayMs) {
  GetGeometry().RepaintDue = delayMs <= 0 ? static_cast<uint32_t>(delayMs) : (GetTickCount() & 0x7FFFFFFF) + delayMs;
  SetMode(mfRepaintPending, true);
}

void TDocView::RefreshLayout() {
  TDoc& doc = Doc();
  TDocViewService& view = GetDocViewService();
  if (DocSections(doc).EditedHeaderFooter) view.LeaveHeaderFooterEditing(doc);
  DiscardLayout(doc);
  // The status bar keeps its page total while the pages come back.
  KeepShownPageTotal = true;
  SetMode(mfLayoutPending, true);
  SetMode(mfDocWidthComputed, false);
  FreePages();
  {
    TPushedMode quiet(*this, mfNoWindowUpdate);
    view.RelocateCaret(doc);
  }
  ArrangePages();
  RequestSpotlightCentering();
  Repaint();
}
