// Zoom, unit conversions, scrolling, view modes and print preview of a
// document, and the window and view services they use.
#include "document/model/doc/DocumentView.h"

#include <algorithm>
#include <cstdlib>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/formats/Sections.h"
#include "foundation/core/List.h"
#include "foundation/core/ListView.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/base/Clock.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

// The static is built on the first call, so a registration made while other files' globals are
// still being initialised finds a finished object.
TDocWindowFactory& WindowFactory() {
  static TDocWindowFactory factory;
  return factory;
}

NullDocViewService NullViewService;
TDocViewService* ViewService = &NullViewService;

// a * b / c rounded half up (c > 0).
int32_t MulDivHalfUp(int64_t a, int64_t b, int64_t c) {
  // Computes floor((2ab + c) / 2c), which is a * b / c plus one half, rounded down. The 64-bit
  // arguments keep the products of twips and resolutions from overflowing 32 bits.
  const int64_t n = 2 * a * b + c;
  const int64_t d = 2 * c;
  int64_t q = n / d;
  // Integer division cuts toward zero, so a negative quotient with a remainder is moved down to
  // get a true floor. For -5 * 1 / 3: n = -7, d = 6, q = -1 becomes -2, the nearest whole number
  // to -1.67. For -3 * 1 / 2: n = -4, d = 4, no remainder, and -1.5 rounds up to -1.
  if (n % d != 0 && n < 0) --q;
  return static_cast<int32_t>(q);
}

// Falls back to 96 while the metrics hold no positive value, so the resolutions built on it cannot
// become zero for lack of a DPI.
int32_t ScreenDpi() { return UiMetrics.Dpi > 0 ? UiMetrics.Dpi : 96; }

int32_t ClampZoom(int32_t z) { return std::clamp(z, MinZoom, MaxZoom); }

}  // namespace

void SetDocWindowFactory(TDocWindowFactory factory) { WindowFactory() = std::move(factory); }
KST_SEAM("DocWindowFactory", [] { return !WindowFactory(); });

// The result may be null, so the view code tests the document's window before it uses it.
TDocWindow* CreateDocWindow(TDoc& doc) { return WindowFactory() ? WindowFactory()(doc) : nullptr; }

void SetDocViewService(TDocViewService* service) { ViewService = service ? service : &NullViewService; }
KST_SEAM("DocViewService", [] { return ViewService == &NullViewService; });

TDocViewService& GetDocViewService() { return *ViewService; }

// ---------------------------------------------------------------------------
// Units

int32_t TDocView::TwipsToPixelsY(int32_t twips) const { return MulDivHalfUp(twips, ZoomedResY, 1440); }

// The resolution already contains the zoom, and 1440 twips make an inch. At 96 dpi and 150 %
// ZoomedResX is 144, so 720 twips give 72 pixels.
int32_t TDocView::TwipsToPixelsX(int32_t twips) const { return MulDivHalfUp(twips, ZoomedResX, 1440); }

// Each edge is converted by itself, so rectangles that share an edge in twips still share it in
// pixels. The pixel width can therefore differ by one from the converted twips width.
TRect TDocView::TwipsRectToPixels(const TRect& r) const {
  return TRect{TwipsToPixelsX(r.Left), TwipsToPixelsY(r.Top), TwipsToPixelsX(r.Right), TwipsToPixelsY(r.Bottom)};
}

int32_t TDocView::TwipsToPixelsYAtZoom(int32_t twips, int32_t zoom) const {
  // The percentage comes on top of the zoom already in ZoomedResY, and 144000 is 1440 * 100. With
  // ZoomedResY 192 and zoom 50, 1440 twips give 96 pixels. The cast makes the product 64 bits wide
  // before it is passed on.
  return MulDivHalfUp(twips, int64_t(ZoomedResY) * zoom, 144000);
}

int32_t TDocView::TwipsToPixelsXAtZoom(int32_t twips, int32_t zoom) const {
  return MulDivHalfUp(twips, int64_t(ZoomedResX) * zoom, 144000);
}

int32_t TDocView::PixelsToTwips(int32_t pixels) const {
  // Uses the vertical resolution for either direction, which holds because SetZoom gives both axes
  // the same value. An unset resolution answers 0 instead of dividing by zero.
  return ZoomedResY > 0 ? MulDivHalfUp(pixels, 1440, ZoomedResY) : 0;
}

int32_t TDocView::ApplyZoom(int32_t value) const {
  return DocZoom(Doc()).Zoom == 100 ? value : MulDivHalfUp(value, DocZoom(Doc()).Zoom, 100);
}

int32_t TDocView::ApplySecondZoom(int32_t value) const {
  return DocZoom(Doc()).SecondZoom == 100 ? value : MulDivHalfUp(value, DocZoom(Doc()).SecondZoom, 100);
}

int32_t TDocView::FontSizeToLogicalHeight(int32_t halfPoints) const {
  // A half point is 1/144 inch: 24 half points at a resolution of 96 give 16, returned as -16. In
  // the Windows font convention a negative height means the character height, not the cell height.
  // Tiny text stops at -3, so the height never reaches 0.
  const int32_t p = MulDivHalfUp(ZoomedResY, halfPoints, 144);
  return p < 3 ? -3 : -p;
}

// Fills three sets of pixel values: the Px fields at 100 %, page sizes and top and bottom margins
// at the zoomed resolution, and the side margins at SecondZoom. SetZoom must therefore have set
// SecondZoom and both resolutions before it calls this.
void TDocView::UpdateSectionPixelMetrics() {
  TDoc& doc = Doc();
  const int32_t dpi = ScreenDpi();
  const int64_t secondRes = int64_t(dpi) * DocZoom(doc).SecondZoom;
  auto px100 = [dpi](int32_t twips) { return MulDivHalfUp(twips, dpi, 1440); };
  for (TSection* section : TListView<TSection>(DocSections(doc).Sections)) {
    TPageParams& p = section->PageParams;
    p.TextHeightPx = px100(p.PageHeight - p.TopMargin - p.BottomMargin);
    p.PageWidthPx = px100(p.PageWidth);
    p.PageHeightPx = px100(p.PageHeight);
    p.LeftMarginPx = px100(p.LeftMargin);
    p.RightMarginPx = px100(p.RightMargin);
    p.TopMarginPx = px100(p.TopMargin);
    p.BottomMarginPx = px100(p.BottomMargin);
    p.PageWidthZoomed = TwipsToPixelsX(p.PageWidth);
    p.PageHeightZoomed = TwipsToPixelsY(p.PageHeight);
    p.LeftMarginZoomed = MulDivHalfUp(p.LeftMargin, secondRes, 144000);
    p.RightMarginZoomed = MulDivHalfUp(p.RightMargin, secondRes, 144000);
    p.TopMarginZoomed = TwipsToPixelsY(p.TopMargin);
    p.BottomMarginZoomed = TwipsToPixelsY(p.BottomMargin);
  }
  // ComputeFitZoom reads these extents, so they are brought up to date whenever the section
  // metrics change.
  DocSections(doc).ComputeMaxPageExtents();
}

// ---------------------------------------------------------------------------
// Zoom

void TDocView::SetZoom(int32_t percent, const TZoomAnchor* keep) {
  TDoc& doc = Doc();
  TDocViewService& view = GetDocViewService();
  // The view to bring back, at 100 %.
  TRect remembered{};
  const bool remember = !Mode(mfNoWindow);
  if (remember) {
    // The old zoom is a divisor below, so a value that is not positive counts as 100.
    const int32_t old = DocZoom(doc).Zoom > 0 ? DocZoom(doc).Zoom : 100;
    TRect r = keep ? keep->Rect
                   : Bounds(ViewOrigin.X, ViewOrigin.Y, DocState(doc).Window ? DocState(doc).Window->ClientWidth() : 0,
                            DocState(doc).Window ? DocState(doc).Window->ClientHeight() : 0);
    // Scaled to 100 % so that it can be scaled up again with the new zoom: a left edge of 300 at
    // 150 % is kept as 200 and becomes 400 at 200 %.
    remembered = TRect{r.Left * 100 / old, r.Top * 100 / old, r.Right * 100 / old, r.Bottom * 100 / old};
  }
  const int32_t oldZoom = DocZoom(doc).Zoom;
  DocZoom(doc).Zoom = ClampZoom(percent);
  // The requested percentage has to be stored first, because ComputeFitZoom starts from it and
  // returns it when no fit applies. With a fit mode in force the window size decides and the
  // request is overridden.
  if (DocState(doc).Window && !Mode(mfPreview)) DocZoom(doc).Zoom = ComputeFitZoom();
  DocZoom(doc).SecondZoom = DocZoom(doc).Zoom;
  // The division drops the fraction: 96 dpi at 110 % gives 105. The section metrics on the next
  // line depend on this value.
  ZoomedResX = ZoomedResY = ScreenDpi() * DocZoom(doc).Zoom / 100;
  UpdateSectionPixelMetrics();
  if (Mode(mfNoWindow)) return;

  if (DocState(doc).Window) DocState(doc).Window->ZoomChanged();
  // While this mode is on, ScrollTo stores the new origin but leaves the window alone, so the
  // steps up to PopMode cause no scrolling on screen.
  PushModeOn(mfNoWindowUpdate);
  view.ArrangePages(doc);
  if (ViewMode == vmDraftWrapped && DocZoom(doc).Zoom != oldZoom) {
    // The caret's line is freed along with the others, so the caret has to be located again
    // afterwards.
    view.DropLinesAndPages(doc);
    TPushedMode keepShapes(*this, mfKeepSelectedShapes);
    view.RelocateCaret(doc);
  }
  // The call also acts: when it answers true it has already scrolled, and the remembered place is
  // not used. With mfKeepScrollState on it is not called at all.
  if (!Mode(mfKeepScrollState) && !view.ScrollCaretPageIntoView(doc)) {
    TPoint target{remembered.Left * DocZoom(doc).Zoom / 100, remembered.Top * DocZoom(doc).Zoom / 100};
    // An anchor with a page holds a rectangle relative to that page. The page's position is added
    // unscaled because ArrangePages has already placed the pages at the new zoom.
    if (keep && keep->Page >= 0) {
      const TPoint page = view.PagePosition(doc, keep->Page);
      target.X += page.X;
      target.Y += page.Y;
    }
    ScrollTo(target);
  }
  PopMode();
  TDocumentHost& host = GetDocumentHost();
  if (PrintPreview && DocState(doc).IsActive()) host.SetPreviewZoom(DocZoom(doc).Zoom, FitMode);
  if (Mode(mfInterfaceRefresh) && DocState(doc).Window) DocState(doc).Window->UpdateRulers();
  RequestSpotlightCentering();
  if (!Mode(mfNoZoomRepaint)) view.Repaint(doc);
}

int32_t TDocView::ComputeFitZoom() const {
  const TDoc& doc = Doc();
  if (!DocState(doc).Window) return DocZoom(doc).Zoom;
  TDocViewService& view = GetDocViewService();
  const int32_t width = DocState(doc).Window->ClientWidth();
  const int32_t height = DocState(doc).Window->ClientHeight();
  const int32_t bar = UiMetrics.VScrollWidth;
  // These extents are pixels at 100 %, so available pixels * 100 / extent gives the percentage
  // directly, whatever the present zoom is.
  const TPageExtents extents = DocSections(*const_cast<TDoc*>(&doc)).GetMaxPageExtents();
  const int32_t pageWidth = extents.WidestPagePx;
  const int32_t pageHeight = extents.TallestPagePx;
  const int32_t textWidth = MulDivHalfUp(extents.WidestText, ScreenDpi(), 1440);
  int32_t z = DocZoom(doc).Zoom;
  auto lowerByHeight = [&](int32_t zoom) {
    // Lowers a width fit until the page height fits too. With height 617, bar 17 and a page 1000
    // pixels tall, 125 % would need 1250 of the 600 available, so the result is 60.
    if (pageHeight > 0 && int64_t(pageHeight) * zoom / 100 > height - bar) return (height - bar) * 100 / pageHeight;
    return zoom;
  };
  if (ViewMode == vmPrintLayout) {
    switch (FitMode) {
      case zfPageWidth:
        if (pageWidth > 0) z = (width - bar) * 100 / pageWidth;
        break;
      case zfTextWidth:
        if (textWidth > 0) z = (width - 40) * 100 / textWidth;
        break;
      case zfWholePage:
        if (pageWidth > 0) z = lowerByHeight((width - bar) * 100 / pageWidth);
        break;
      case zfTwoPages:
        // Three gaps are taken off before the rest is shared by two pages. With width 1233, a page
        // gap of 10 and pages 800 wide, 1200 * 100 / 1600 gives 75.
        if (pageWidth > 0) z = lowerByHeight((width - 3 * (view.PageGap() + 1)) * 100 / (2 * pageWidth));
        break;
      default:
        break;
    }
  } else if (FitMode == zfTextWidth && textWidth > 0) {
    TDoc& self = const_cast<TDoc&>(doc);
    // Outside print layout only the text width fit has an effect; the other fit modes leave the
    // zoom as it was.
    z = (width - 2 * view.DraftSideMargin(self)) * 100 / textWidth;
  }
  // Also catches a window narrower than the bar or margins, where the calculation goes negative.
  return ClampZoom(z);
}

// ---------------------------------------------------------------------------
// Scrolling

void TDocView::ClampScrollOrigin(TPoint& origin) const {
  const TDoc& doc = Doc();
  if (Mode(mfNoScrollClamp)) return;
  TDoc& self = const_cast<TDoc&>(doc);
  TDocViewService& view = GetDocViewService();
  const TSize extent = view.DocumentExtent(self);
  const int32_t width = DocState(doc).Window ? DocState(doc).Window->ClientWidth() : 0;
  const int32_t height = DocState(doc).Window ? DocState(doc).Window->ClientHeight() : 0;
  // In this fit the horizontal position is not the caller's choice: it is pinned 20 pixels left of
  // the text, but not below 0.
  if (ViewMode == vmPrintLayout && FitMode == zfTextWidth)
    origin.X = std::max(view.TextLeftOnCaretPage(self) - 20, 0);
  else
    origin.X = std::clamp(origin.X, 0, std::max(extent.cx - width, 0));
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
  // document shorter than the window stays at 0.
  origin.Y = std::clamp(origin.Y, 0, std::max(extent.cy - height, 0));
}

void TDocView::ScrollTo(TPoint origin) {
  TDoc& doc = Doc();
  ClampScrollOrigin(origin);
  // Compared after clamping, so a scroll beyond the end of the document causes no repaint when the
  // view is already there.
  if (origin == ViewOrigin) return;
  const TPoint old = ViewOrigin;
  ViewOrigin = origin;
  if (Mode(mfNoWindowUpdate) || !DocState(doc).Window) return;
  // The contents move against the origin: going from Y 100 to 160 gives dy = -60, so the picture
  // moves up.
  const int32_t dx = old.X - origin.X, dy = old.Y - origin.Y;
  const int32_t width = DocState(doc).Window->ClientWidth(), height = DocState(doc).Window->ClientHeight();
  // A jump is more than 17/20 (85 %) of the client size, where little of the old picture could be
  // reused. At height 1000 a move of 850 still scrolls and 851 repaints everything.
  const bool jump = int64_t(std::abs(dx)) * 20 > int64_t(width) * 17 || int64_t(std::abs(dy)) * 20 > int64_t(height) * 17;
  if ((dx != 0 && dy != 0) || jump || IsSpotlightOn() || DocState(doc).Window->IsSplit())
    DocState(doc).Window->InvalidateAll();
  else
    DocState(doc).Window->ScrollContents(dx, dy);
  DocState(doc).Window->UpdateScrollBars();
  DocState(doc).Window->UpdateRulers();
  GetMainWindowService().MarkUiDirty();
  // Something else lies under the resting pointer now.
  GetMainWindowService().RequestCursorRefresh();
  // Only a scroll by the user is passed on. The partner keeps its own X and clamps Y to its own
  // extent, and passes the scroll further only if its own mfUserScrolling is on.
  if (Mode(mfUserScrolling)) {
    int32_t offset = 0;
    TDoc* partner = DocState(doc).Window->SyncScrollPartner(offset);
    if (partner && partner != &Doc()) DocView(*partner).ScrollToY(origin.Y + offset);
  }
}

void TDocView::ScrollToY(int32_t y) { ScrollTo(TPoint{ViewOrigin.X, y}); }

// ---------------------------------------------------------------------------
// View modes

void TDocView::SetViewMode(uint8_t mode) {
  TDoc& doc = Doc();
  if (mode == ViewMode) return;
  // Set before Relayout and RefreshLayout, which have to see the new mode.
  ViewMode = mode;
  TDocumentHost& host = GetDocumentHost();
  if (host.RememberViewModePerKind()) host.StoreViewModeOfKind(DocFiles(doc).Format == dfPlainText, mode);
  PushModesOn(mfNoWindowUpdate, mfKeepScrollState);
  PushModeOn(mfNoZoomRepaint);
  if (DocState(doc).Window) DocState(doc).Window->Relayout();
  // Matches the three modes pushed above; a push added there must be counted here.
  PopModes(3);
  {
    // Read once, so that push and pop agree even if the refresh changes which header or footer is
    // edited.
    const bool keepShapes = DocSections(doc).EditedHeaderFooter == nullptr;
    if (keepShapes) PushModeOn(mfKeepSelectedShapes);
    GetDocViewService().RefreshLayout(doc);
    if (keepShapes) PopMode();
  }
  GetMainWindowService().MarkUiDirty();
}

void TDocView::EnterTempViewMode(uint8_t mode) {
  TDoc& doc = Doc();
  TDocViewService& view = GetDocViewService();
  if (mode != ViewMode && DocSections(doc).EditedHeaderFooter) view.LeaveHeaderFooterEditing(doc);
  // Saved before anything changes, for LeaveTempViewMode to put back.
  TempSavedViewMode = ViewMode;
  TempSavedOrigin = ViewOrigin;
  // This pair stays on the stack beneath the four modes pushed below. LeaveTempViewMode pops the
  // four first and this pair last, so the order and the counts in both methods must agree.
  PushModesOn(mfKeepScrollState, mfNoOriginScroll);
  ViewMode = mode;
  PushModesOn(mfNoWindowUpdate, mfKeepScrollState);
  PushModeOn(mfNoZoomRepaint);
  PushModeOff(mfInterfaceRefresh);
  view.DropLinesAndPages(doc);
  SetMode(mfTempViewMode, true);
}

void TDocView::LeaveTempViewMode(bool restore) {
  TDoc& doc = Doc();
  // Without a matching EnterTempViewMode there is nothing to pop, and popping would take away
  // modes that belong to others.
  if (!Mode(mfTempViewMode)) return;
  TDocViewService& view = GetDocViewService();
  if (restore) {
    ViewMode = TempSavedViewMode;
    view.DropLinesAndPages(doc);
  }
  // Removes the inner four, mfNoWindowUpdate among them, so that this call no longer holds back
  // the window during the ScrollTo below. The outer pair still covers the restoring steps. Without
  // restore, the temporary mode and origin simply stay.
  PopModes(4);
  if (restore) {
    ScrollTo(TempSavedOrigin);
    view.PaginateToEnd(doc);
    view.RelocateCaret(doc);
  }
  PopModes(2);
  SetMode(mfTempViewMode, false);
}

void TDocView::SetPrintPreview(bool on) {
  TDoc& doc = Doc();
  if ((PrintPreview != 0) == on) return;
  TDocumentHost& host = GetDocumentHost();
  TDocViewService& view = GetDocViewService();
  if (DocState(doc).Window && DocState(doc).Window->IsSplit()) DocState(doc).Window->CloseSplitView();
  // The two modes are popped separately: one before Relayout, the other only after the final
  // scroll, so a change in between must keep both pops.
  PushModesOn(mfNoWindowUpdate, mfNoZoomRepaint);
  const uint8_t oldMode = ViewMode;
  if (on) {
    ViewModeBeforePreview = ViewMode;
    OriginBeforePreview = ViewOrigin;
    PrintPreview = 1;
    // Replaces the zoom and fit mode after saving them. They take effect in the resolutions and
    // metrics only with the SetZoom call below.
    TakePreviewZoom();
    ViewMode = vmPrintLayout;
  } else {
    // Cleared before SetZoom runs, which would otherwise report the ordinary view's zoom to the
    // host as the preview zoom.
    PrintPreview = 0;
    RestoreViewZoom();
    ViewMode = ViewModeBeforePreview;
  }
  SetZoom(DocZoom(doc).Zoom);
  if (ViewMode != oldMode || host.RefreshLayoutForPreview()) view.RefreshLayout(doc);
  PopMode();
  if (DocState(doc).Window) DocState(doc).Window->Relayout();
  view.ArrangePages(doc);
  if (on)
    host.UpdateFieldsForPrintPreview(doc, host.UpdateFieldsForPreview());
  else
    ScrollTo(OriginBeforePreview);
  PopMode();
  view.Repaint(doc);
}

void TDocView::TakePreviewZoom() {
  TDoc& doc = Doc();
  SavedZoom = DocZoom(doc).Zoom;
  SavedFitMode = FitMode;
  GetDocumentHost().GetPreviewZoom(DocZoom(doc).Zoom, FitMode);
  DocZoom(doc).Zoom = ClampZoom(DocZoom(doc).Zoom);
}

void TDocView::RestoreViewZoom() {
  DocZoom(Doc()).Zoom = SavedZoom;
  FitMode = SavedFitMode;
}

// ---------------------------------------------------------------------------
// State

void TDocState::SetModified(bool modified) {
  const uint8_t value = modified ? 1 : 0;
  // Only a real change marks the user interface dirty, so repeated calls cost nothing.
  if (Modified == value) return;
  Modified = value;
  GetMainWindowService().MarkUiDirty();
}

// Preview and the open dialog suspend the Spotlight without clearing the setting, so it comes back
// by itself afterwards.
bool TDocView::IsSpotlightOn() const { return Spotlight && !PrintPreview && !GetDocumentHost().SpotlightDialogOpen(); }

bool TDocView::IsSpotlightCentered() const { return IsSpotlightOn() && GetDocumentHost().SpotlightCentered(); }

void TDocView::RequestSpotlightCentering() {
  // Only sets a mark; the view is not moved here.
  if (IsSpotlightCentered()) SetMode(mfSpotlightRecenter, true);
}

void TDocView::StampSpotlightMove() {
  // Keeps the low 31 bits of the millisecond count, so 0x80000005 becomes 5. The stamp starts
  // again from 0 about every 24.8 days, which code comparing stamps has to allow for.
  if (IsSpotlightCentered()) SpotlightMoveStamp = GetTickCount() & 0x7FFFFFFF;
}
