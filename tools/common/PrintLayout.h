// What the command-line tools share to lay a document out in print layout
// as the program does: a window of the page's size, the layout view, and
// header and footer fields brought up to date page by page.
#pragma once
#include <cstdint>

#include "document/editing/fields/FieldUpdate.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/objects/ModelObjectServices.h"
#include "platform/graphics/Graphics.h"

// The window the pages are shown in: one page at a time, as large as the
// page, and the picture it receives.
class TPageWindow : public TDocWindow {
 public:
  int32_t ClientWidth() override { return Size.cx; }
  int32_t ClientHeight() override { return Size.cy; }
  bool IsSplit() override { return false; }
  void CloseSplitView() override {}
  void ZoomChanged() override {}
  void Relayout() override {}
  void UpdateRulers() override {}
  void UpdateScrollBars() override {}
  void InvalidateAll() override {}
  void ScrollContents(int32_t, int32_t) override {}
  TDoc* SyncScrollPartner(int32_t&) override { return nullptr; }
  TCanvas* PaintCanvas() override { return Picture ? &Picture->Canvas() : nullptr; }
  void Release(bool) override {}

  TSize Size{};
  TBitmap* Picture = nullptr;
};

// As at the program's start-up, before documents are read: paragraphs and
// labels learn about fonts and shapes from the model, and pagination
// brings the page numbers and counts of headers and footers up to date.
inline void InstallLayoutServices() {
  InstallModelObjectServices();
  InstallPageFieldService();
}

// Paginates the whole document in print layout in the window; the page
// count.  The layout view service stays set until EndPrintLayout.
inline int32_t LayOutPrintPages(TDoc& doc, TPageWindow& window) {
  SetDocViewService(&LayoutViewService());
  DocCore(doc).SetMode(mfNoWindow, false);
  DocState(doc).Window = &window;
  DocView(doc).ViewMode = vmPrintLayout;
  PaginateAll(doc);
  return GetPageCount(doc);
}

inline void EndPrintLayout(TDoc& doc) {
  DocState(doc).Window = nullptr;
  SetDocViewService(nullptr);
}
