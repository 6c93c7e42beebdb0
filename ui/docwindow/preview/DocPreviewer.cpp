/*
 * Loads or creates one private document and paints it into bitmaps supplied by the caller.
 * LoadFile or NewDocument must succeed before a render call does anything; without a document the
 * render methods return and leave the bitmap as it was. Each render sets zoom, view size and mode
 * flags on the document, arranges its pages and then paints, so those settings stay on the
 * document between calls.
 */
#include "ui/docwindow/preview/DocPreviewer.h"

#include <algorithm>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Desktop.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

// The height of the readable preview's long page, twips.
constexpr int32_t kReadablePageHeight = 31680;
// The readable preview moves its page this many pixels (at the normal
// interface size) to the left, into the draft view's side margin.
constexpr int32_t kReadableShift = 16;

}  // namespace

TDocPreviewer::~TDocPreviewer() { Close(); }

bool TDocPreviewer::LoadFile(const std::string& path, int32_t format) {
  // The old document goes first, so a failed load leaves the previewer empty instead of still
  // showing the file before.
  Close();
  TDoc* doc = NewWindowedDoc();
  TDocOpeningOptions options;
  options.Format = static_cast<TDocFormat>(format);
  options.FileName = path;
  // Both modes are set before loading, so that they are already in force while the file is read.
  DocCore(*doc).SetMode(mfTemplateDoc, true);
  DocCore(*doc).SetMode(mfPreviewLoad, true);
  bool read = false;
  try {
    read = DocFiles(*doc).LoadDocument(options);
  } catch (...) {
    // An exception from the reader counts as an unreadable file and does not reach the caller.
    read = false;
  }
  if (!read) {
    // FDoc is not set yet, so Close would not free this document; it has to be deleted here.
    TDocDeleter{}(doc);
    return false;
  }
  FDoc = doc;
  FLoaded = true;
  return true;
}

// The previewer keeps ownership: the reference ends with the next LoadFile, NewDocument or Close,
// or with the previewer.
TDoc& TDocPreviewer::NewDocument() {
  Close();
  TDoc* doc = NewWindowedDoc();
  DocCore(*doc).SetMode(mfTemplateDoc, true);
  DocCore(*doc).SetMode(mfPreviewLoad, true);
  DocFiles(*doc).InitNewDocument();
  DocView(*doc).ViewMode = vmPrintLayout;
  FDoc = doc;
  FLoaded = true;
  return *doc;
}

void TDocPreviewer::Render(TBitmap& bitmap, bool fit) {
  if (!FLoaded || !FDoc) return;
  TDoc& doc = *FDoc;
  if (!fit) {
    // At least the screen, and the first page with the canvas margin.
    int32_t screenW = 0, screenH = 0;
    for (const TRect& screen : DesktopScreens()) {
      screenW = std::max(screenW, screen.Right - screen.Left);
      screenH = std::max(screenH, screen.Bottom - screen.Top);
    }
    const TPageExtents extents = DocSections(doc).GetMaxPageExtents();
    const int32_t margin = GetDocViewService().PageGap();
    // With a 1920 by 1080 screen, page extents of 816 by 1200 and a gap of 10, the bitmap becomes
    // 1920 by 1210.
    bitmap.SetSize(std::max(screenW, extents.WidestPagePx + margin), std::max(screenH, extents.TallestPagePx + margin));
  }
  DocCore(doc).SetMode(mfInterfaceRefresh, false);
  // The form gets the bitmap's size before the zoom is computed and the pages are arranged, so
  // both work for this bitmap and not for an earlier one.
  if (TDocForm* form = DocFormOf(&doc)) form->SetViewSize(bitmap.Width(), bitmap.Height());
  DocCore(doc).SetMode(mfKeepScrollState, true);
  // The whole page fits (not only its text width).
  DocView(doc).FitMode = fit ? zfWholePage : zfNone;
  DocView(doc).SetZoom(fit ? DocView(doc).ComputeFitZoom() : 100);
  DocView(doc).ArrangePages();
  DocCore(doc).SetMode(mfPaginationComplete, true);
  DocCore(doc).SetMode(mfFirstVisiblePageOnly, true);
  DocCore(doc).SetMode(mfPreview, true);
  DocView(doc).PaintDocument(&bitmap.Canvas(), nullptr);
}

void TDocPreviewer::RenderToWidth(TBitmap& bitmap, int32_t width) {
  if (!FLoaded || !FDoc || width <= 0) return;
  TDoc& doc = *FDoc;
  DocView(doc).FitMode = zfNone;
  DocView(doc).SetZoom(100);
  const int32_t margin = GetDocViewService().PageGap();
  const TPageExtents actual = DocSections(doc).GetMaxPageExtents();
  // For a width of 400, a gap of 10 and a page 800 pixels wide, the zoom is 390 * 100 / 800 = 48
  // per cent, rounded down. A page width of 0 leaves it at 100.
  if (actual.WidestPagePx > 0)
    DocView(doc).SetZoom(std::clamp((width - margin) * 100 / std::max(1, actual.WidestPagePx), 10, 500));
  // Read again because the bitmap's height comes from the zoomed page, and the zoom has just
  // changed.
  const TPageExtents extents = DocSections(doc).GetMaxPageExtents();
  bitmap.SetSize(width, std::max(1, extents.TallestPageZoomed + margin));
  DocCore(doc).SetMode(mfInterfaceRefresh, false);
  if (TDocForm* form = DocFormOf(&doc)) form->SetViewSize(bitmap.Width(), bitmap.Height());
  DocCore(doc).SetMode(mfKeepScrollState, true);
  DocView(doc).ArrangePages();
  DocCore(doc).SetMode(mfPaginationComplete, true);
  DocCore(doc).SetMode(mfFirstVisiblePageOnly, true);
  DocCore(doc).SetMode(mfPreview, true);
  DocView(doc).PaintDocument(&bitmap.Canvas(), nullptr);
}

// Rewrites the page settings of the document's own sections and does not put them back, so a later
// render of the same document works on the reflowed pages.
void TDocPreviewer::RenderReflowed(TBitmap& bitmap, int32_t width, int32_t maxHeight) {
  if (!FLoaded || !FDoc || width <= 0) return;
  TDoc& doc = *FDoc;
  DocView(doc).ViewMode = vmDraft;
  DocView(doc).FitMode = zfNone;
  DocView(doc).SetZoom(100);
  // The draft view's side margin at the left, less the shift that moves
  // the page to the left, and room at the right for the reader's eye.
  constexpr int32_t kRightAllowance = 20;
  DocCore(doc).SetMode(mfDocWidthComputed, false);
  const int32_t side = DocView(doc).TwipsToPixelsX(DocView(doc).ComputeDocWidth().SideMargin);
  // The shift is at most the side margin, so the columns dropped later hold margin and no text.
  const int32_t shift = std::clamp(ScaleByUiFont(kReadableShift), 0, side);
  // With a width of 600, a side margin of 40 and a shift of 16, the text gets 600 - 24 - 20 = 556
  // pixels. A very small width still leaves 20.
  const int32_t usable = std::max(kRightAllowance, width - (side - shift) - kRightAllowance);
  const int32_t textWidth = DocView(doc).PixelsToTwips(usable);
  for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i) {
    TSection* section = DocSections(doc).GetSection(i);
    if (!section) continue;
    TPageParams& page = section->PageParams;
    page.PageWidth = textWidth;
    page.PageHeight = kReadablePageHeight;
    // Without margins the text width equals the page width, as set on the lines around this one.
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
    page.TextWidth = textWidth;
  }
  // A picture wider than the text is scaled down to its width.
  for (const auto& shape : DocObjects(doc).Shapes)
    if (shape && shape->Picture) shape->ShrinkToFit(textWidth, kReadablePageHeight, true);
  DocView(doc).UpdateSectionPixelMetrics();
  DocView(doc).SetZoom(100);
  // Every line is broken again at the new width.
  DiscardLayout(doc);
  // The sections have a new width since the first call, so the mark is cleared once more before
  // the width is computed again.
  DocCore(doc).SetMode(mfDocWidthComputed, false);
  (void)DocView(doc).ComputeDocWidth();
  PaginateAll(doc);
  DocCore(doc).SetMode(mfInterfaceRefresh, false);
  DocCore(doc).SetMode(mfKeepScrollState, true);
  DocView(doc).ArrangePages();
  const TSize extent = GetDocViewService().DocumentExtent(doc);
  // A maxHeight of 0 or less still gives one row, so the bitmaps are never empty in height.
  const int32_t pageHeight = std::clamp(extent.cy, 1, std::max(1, maxHeight));
  // The page is painted that much wider and its left columns dropped.
  TBitmap wide;
  wide.SetSize(width + shift, pageHeight);
  if (TDocForm* form = DocFormOf(&doc)) form->SetViewSize(wide.Width(), wide.Height());
  DocCore(doc).SetMode(mfPaginationComplete, true);
  // The other renders switch this on; here the bitmap covers the extent of the whole document, up
  // to maxHeight.
  DocCore(doc).SetMode(mfFirstVisiblePageOnly, false);
  DocCore(doc).SetMode(mfPreview, true);
  DocView(doc).PaintDocument(&wide.Canvas(), nullptr);
  bitmap.SetSize(width, pageHeight);
  // With a width of 600 and a shift of 16, columns 16 to 615 of the wide bitmap become columns 0
  // to 599.
  bitmap.Canvas().CopyRect(TRect{0, 0, width, pageHeight}, wide, TRect{shift, 0, shift + width, pageHeight});
  // The long page ends below the text: the empty rows at the bottom go
  // (a small margin stays).
  constexpr int32_t kBottomMargin = 12;
  // The bottom left pixel stands for the background. The mask drops the top byte, so only the
  // colour bits are compared.
  const uint32_t background = bitmap.ScanLine(bitmap.Height() - 1)[0] & 0xFFFFFF;
  int32_t last = bitmap.Height() - 1;
  for (; last > 0; --last) {
    const uint32_t* row = bitmap.ScanLine(last);
    if (std::any_of(row, row + bitmap.Width(), [&](uint32_t p) { return (p & 0xFFFFFF) != background; })) break;
  }
  // If row 299 is the last with another colour, the height becomes 299 + 1 + 12 = 312, or stays as
  // it is when the bitmap is shorter.
  const int32_t height = std::min(bitmap.Height(), last + 1 + kBottomMargin);
  if (height < bitmap.Height()) bitmap.SetSize(width, height, true);
}

// Can be called repeatedly: the flag guards the deletion, and the loaders and the destructor rely
// on that.
void TDocPreviewer::Close() {
  if (FLoaded) TDocDeleter{}(FDoc);
  FDoc = nullptr;
  FLoaded = false;
}
