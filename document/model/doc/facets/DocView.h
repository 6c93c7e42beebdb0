// The view and layout state facet of a document (see DocumentCore.h): the
// view mode, the fit mode and the scroll origin, the unit conversions at the
// zoom (the zoom itself is TDocZoom's), the spotlight, the page total of the
// status bar, the pages laid out and where they stand on the window's
// canvas, and the state of painting (document/model/doc/DocumentView.cpp,
// document/layout/view/ and paint/).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/doc/DocumentCore.h"
#include "platform/base/Types.h"

class TCanvas;
class TCompoundFragment;
class TPageList;
struct TDocWidth;
struct TFormatFont;
struct TPageMargins;
struct TPageParams;
struct TTypingAnimation;
struct TViewGeometry;

// View modes and fit modes.
constexpr uint8_t vmPrintLayout = 0, vmDraft = 1, vmDraftWrapped = 2;
constexpr uint8_t zfNone = 0, zfPageWidth = 1, zfTextWidth = 2, zfWholePage = 3, zfTwoPages = 4;
constexpr int32_t MinZoom = 10, MaxZoom = 500;

// A rectangle to keep in view across a zoom change: pixels at the old zoom,
// relative to a page when Page is not negative.
struct TZoomAnchor {
  TRect Rect;
  int32_t Page = -1;
};

class TDocView : public virtual TDocCore {
 public:
  bool IsSpotlightOn() const;
  bool IsSpotlightCentered() const;
  void RequestSpotlightCentering();
  void StampSpotlightMove();

  // ---- View
  // Sets the zoom (limited to 10..500; fitted for a document with a window)
  // and brings the view back to what was shown, or to the anchor.
  void SetZoom(int32_t percent, const TZoomAnchor* keep = nullptr);
  // The zoom of the fit mode for the window; the stored zoom without one.
  int32_t ComputeFitZoom() const;
  void ClampScrollOrigin(TPoint& origin) const;
  void ScrollTo(TPoint origin);
  void ScrollToY(int32_t y);
  void SetViewMode(uint8_t mode);
  void EnterTempViewMode(uint8_t mode);
  void LeaveTempViewMode(bool restore);
  void SetPrintPreview(bool on);
  void TakePreviewZoom();
  void RestoreViewZoom();

  // ---- Units (all round half up)
  int32_t TwipsToPixelsY(int32_t twips) const;
  int32_t TwipsToPixelsX(int32_t twips) const;
  TRect TwipsRectToPixels(const TRect& r) const;
  // At an extra zoom in percent.
  int32_t TwipsToPixelsYAtZoom(int32_t twips, int32_t zoom) const;
  int32_t TwipsToPixelsXAtZoom(int32_t twips, int32_t zoom) const;
  int32_t PixelsToTwips(int32_t pixels) const;
  int32_t ApplyZoom(int32_t value) const;
  int32_t ApplySecondZoom(int32_t value) const;
  // The negative logical font height of a size in half-points; at least 3
  // pixels.
  int32_t FontSizeToLogicalHeight(int32_t halfPoints) const;
  // Refreshes the computed pixel fields of every section's page parameters
  // and the largest page measures.
  void UpdateSectionPixelMetrics();

  // ---- The page total the status bar shows.  Background pagination stops
  // at its page limit (PageLimitReached, cleared by the next edit).  While
  // the pages after an edit are laid out again the total shown before
  // stays (KeepShownPageTotal, set by the post-edit work and a full
  // relayout, cleared once pagination completes); the status bar remembers
  // what it showed in ShownPageTotal.
  bool PageLimitReached = false;
  bool KeepShownPageTotal = false;
  int32_t ShownPageTotal = 0;

  // ---- Page-dependent header and footer fields after pagination: the
  // counts they show while the pages are laid out again under
  // mfUseStoredPageCounts (each section keeps its own in PageCount).
  int32_t StoredPageCount = 1;
  int32_t StoredWordCount = 0;
  int32_t StoredCharCount = 0;
  // Lays the pages out again so that page-dependent header and footer
  // fields show the finished counts; not forced, a long document waits for
  // the user to be idle.
  void FinishPageDependentFields(bool forced);
  // Painted pages leave out what the default printer cannot print (an
  // envelope's preview shows what will come out).
  bool ClipToPrintableArea = false;
  // View (the zoom itself is in TDocZoom).
  int32_t ZoomedResX = 96;
  int32_t ZoomedResY = 96;
  uint8_t ViewMode = vmPrintLayout;
  uint8_t PrintPreview = 0;
  uint8_t ViewModeBeforePreview = vmPrintLayout;
  uint8_t Spotlight = 0;
  uint8_t FitMode = zfNone;
  TPoint ViewOrigin{};
  TPoint OriginBeforePreview{};
  uint8_t TempSavedViewMode = vmPrintLayout;
  TPoint TempSavedOrigin{};
  int32_t SavedZoom = 100;
  uint8_t SavedFitMode = zfNone;
  uint32_t SpotlightMoveStamp = 0;
  int32_t SplitPosition = 5000;  // 1/10000 of the window

  // ---- Painting (document/layout/paint/): the paint-pass byte (bits 1
  // under the text, 2 the text, 4 over it), the rectangles of the highlight
  // kinds 0 to 3 collected during a paint (0 the selection), the band of the
  // lines painted in the background pass, and the extent of the text met by
  // the first pass.
  uint8_t PaintPass = 0;
  std::vector<TRect> HighlightRects[4];
  int32_t RepaintBandTop = INT32_MAX;
  int32_t RepaintBandBottom = INT32_MIN;
  bool ListLabelsSelected = false;
  bool ShowBookmarkMarks = false;

  // ---- View geometry and document painting (document/layout/view/,
  // document/layout/paint/DocumentPainting.cpp): where the pages stand on
  // the window's canvas, the visible pages, and the paint of the window.
  void ArrangePages();
  // The view origin with the window's client width and height.
  TRect GetViewRect() const;
  void SetZoomMode(uint8_t fitMode);
  void ResetPagination();
  void FreePages();
  void GetPageMargins(const TPageParams& params, int32_t page, TPageMargins& margins) const;
  const TDocWidth& ComputeDocWidth();
  // The screen font of a character format (flags sffZoomed, ... of
  // ViewGeometry.h) in the shared measuring device context.
  TFormatFont SelectFormatFont(const TCharFormat& format, uint32_t flags);
  int32_t GetFirstVisiblePage();
  int32_t GetLastVisiblePage();
  int32_t GetBestVisiblePage();
  // The page's rectangle on the canvas (built or estimated); nil when the
  // pages were never arranged.
  const TRect* GetPageScreenRect(int32_t page);
  // Highlight rectangles of the kind being collected, and the update
  // rectangles of a partial repaint (both clipped to the service bitmap's
  // clip rectangle).
  void AddHighlightRect(TRect rect);
  void AddHighlightRectLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void AddHighlightBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  void AddUpdateRect(TRect rect);
  // Paints the visible pages (dc nil: the window's; fragment nil: a full
  // repaint).
  void PaintDocument(TCanvas* dc, const TCompoundFragment* fragment);
  void Repaint();
  void ScheduleRepaint(int32_t delayMs);
  // The typed-character animation (TypingAnimation.h): one frame from the
  // idle work, and its end (the area painted again through dc, or the
  // window's when nil).
  void StepTypingAnimation();
  void FinishTypingAnimation(TCanvas* dc = nullptr);
  void RefreshLayout();
  std::shared_ptr<TViewGeometry> Geometry;
  TViewGeometry& GetGeometry();
  // The typed-character animation (TypingAnimation.h; the line painter
  // reads it, the layout's paint code draws its frames).
  std::shared_ptr<TTypingAnimation> TypingAnimation;

  // ---- Pages (the layout: document/layout/boxes/): the box trees of the
  // pages laid out so far, in page order; made and freed by the layout.
  std::shared_ptr<TPageList> PageList;

 protected:
  TDocView() = default;
  ~TDocView() = default;
};
