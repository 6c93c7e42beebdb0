// The layout's answer to what the document model asks of pages, layout and
// painting (TDocViewService).  It keeps nothing of its own: every document
// holds its pages (TDoc::PageList) and its view geometry (TDoc::Geometry),
// and the service works on the document it is given.  What needs the caret
// or the window (relocating the caret, scrolling it into view, leaving the
// editing of a header or footer, collapsed headings) is left to the layers
// that own them, which derive from this service.
#pragma once
#include "document/model/doc/DocumentView.h"

class TLayoutViewService : public TDocViewService {
 public:
  void ArrangePages(TDoc& doc) override;
  void DropLinesAndPages(TDoc& doc) override;
  void ResetPagination(TDoc& doc) override;
  void RefreshLayout(TDoc& doc) override;
  void PaginateToEnd(TDoc& doc) override;
  // Lays out the pages as far as the caret's paragraph.
  void RelocateCaret(TDoc& doc) override;
  bool ScrollCaretPageIntoView(TDoc& doc) override;
  void Repaint(TDoc& doc) override;
  TSize DocumentExtent(TDoc& doc) override;
  TPoint PagePosition(TDoc& doc, int32_t page) override;
  int32_t TextLeftOnCaretPage(TDoc& doc) override;
  int32_t PageGap() override;
  int32_t DraftSideMargin(TDoc& doc) override;
  int32_t PageCount(TDoc& doc) override;
  TSection* SectionOfPage(TDoc& doc, int32_t page) override;
  int32_t PageOfPos(TDoc& doc, const TTextPos& pos) override;
  void ForEachPageTextArea(TDoc& doc, const std::function<void(int32_t page, int32_t par)>& fn) override;
  void LeaveHeaderFooterEditing(TDoc& doc) override;
  void TrimPools() override;
  bool IsParHidden(TDoc& doc, int32_t par) override;
  int32_t VisibleParIndex(TDoc& doc, int32_t par) override;
  void EnsureParLaidOut(TDoc& doc, int32_t par) override;
  void Paginate(TDoc& doc, int32_t firstPage, int32_t lastPage) override;
  int32_t LastVisiblePage(TDoc& doc) override;
  int32_t PageOfLine(TDoc& doc, const TLine& line) override;
  TPoint LineBoxOrigin(TDoc& doc, const TLine& line) override;
  int32_t FirstPageWithStaleLine(TDoc& doc) override;
};

// The service the program registers at start-up (one object for all
// documents).
TLayoutViewService& LayoutViewService();
