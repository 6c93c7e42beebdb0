#include "ui/docwindow/preview/DocPreviewer.h"

#include <algorithm>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/model/doc/Document.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Sections.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Desktop.h"
#include "ui/docwindow/form/DocForm.h"

TDocPreviewer::~TDocPreviewer() { Close(); }

bool TDocPreviewer::LoadFile(const std::string& path, int32_t format) {
  Close();
  TDoc* doc = NewWindowedDoc();
  TDocOpeningOptions options;
  options.Format = static_cast<TDocFormat>(format);
  options.FileName = path;
  doc->SetMode(mfTemplateDoc, true);
  doc->SetMode(mfPreviewLoad, true);
  bool read = false;
  try {
    read = doc->LoadDocument(options);
  } catch (...) {
    read = false;
  }
  if (!read) {
    delete doc;
    return false;
  }
  FDoc = doc;
  FLoaded = true;
  return true;
}

TDoc& TDocPreviewer::NewDocument() {
  Close();
  TDoc* doc = NewWindowedDoc();
  doc->SetMode(mfTemplateDoc, true);
  doc->SetMode(mfPreviewLoad, true);
  doc->InitNewDocument();
  doc->ViewMode = vmPrintLayout;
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
    const TPageExtents extents = doc.GetMaxPageExtents();
    const int32_t margin = GetDocViewService().PageGap();
    bitmap.SetSize(std::max(screenW, extents.WidestPagePx + margin), std::max(screenH, extents.TallestPagePx + margin));
  }
  doc.SetMode(mfInterfaceRefresh, false);
  if (TDocForm* form = DocFormOf(&doc)) form->SetViewSize(bitmap.Width(), bitmap.Height());
  doc.SetMode(mfKeepScrollState, true);
  // The whole page fits (not only its text width).
  doc.FitMode = fit ? zfWholePage : zfNone;
  doc.SetZoom(fit ? doc.ComputeFitZoom() : 100);
  doc.ArrangePages();
  doc.SetMode(mfPaginationComplete, true);
  doc.SetMode(mfFirstVisiblePageOnly, true);
  doc.SetMode(mfPreview, true);
  doc.PaintDocument(&bitmap.Canvas(), nullptr);
}

void TDocPreviewer::RenderToWidth(TBitmap& bitmap, int32_t width) {
  if (!FLoaded || !FDoc || width <= 0) return;
  TDoc& doc = *FDoc;
  doc.FitMode = zfNone;
  doc.SetZoom(100);
  const int32_t margin = GetDocViewService().PageGap();
  const TPageExtents actual = doc.GetMaxPageExtents();
  if (actual.WidestPagePx > 0)
    doc.SetZoom(std::clamp((width - margin) * 100 / std::max(1, actual.WidestPagePx), 10, 500));
  const TPageExtents extents = doc.GetMaxPageExtents();
  bitmap.SetSize(width, std::max(1, extents.TallestPageZoomed + margin));
  doc.SetMode(mfInterfaceRefresh, false);
  if (TDocForm* form = DocFormOf(&doc)) form->SetViewSize(bitmap.Width(), bitmap.Height());
  doc.SetMode(mfKeepScrollState, true);
  doc.ArrangePages();
  doc.SetMode(mfPaginationComplete, true);
  doc.SetMode(mfFirstVisiblePageOnly, true);
  doc.SetMode(mfPreview, true);
  doc.PaintDocument(&bitmap.Canvas(), nullptr);
}

void TDocPreviewer::Close() {
  if (FLoaded) delete FDoc;
  FDoc = nullptr;
  FLoaded = false;
}
