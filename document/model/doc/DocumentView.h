// The document's window and the layout engine as the document model sees
// them.  A document with a window gets it from the window factory that the
// document window layer registers; the layout layer registers the view
// service.  Until they do, documents have no window and the null view
// service lays out nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/base/Types.h"

class TCanvas;
class TDoc;
class TSection;
class TLine;
struct TTextPos;

// The window of one document.
class TDocWindow {
 public:
  virtual ~TDocWindow() = default;
  // The client area in pixels.
  virtual int32_t ClientWidth() = 0;
  virtual int32_t ClientHeight() = 0;
  // Two panes are shown.
  virtual bool IsSplit() = 0;
  virtual void CloseSplitView() = 0;
  // The zoom changed.
  virtual void ZoomChanged() = 0;
  // Re-lays out the window's controls and pages.
  virtual void Relayout() = 0;
  virtual void UpdateRulers() = 0;
  virtual void UpdateScrollBars() = 0;
  // Repaints the whole window.
  virtual void InvalidateAll() = 0;
  // Moves the window's contents by dx, dy pixels and repaints what comes
  // into view.
  virtual void ScrollContents(int32_t dx, int32_t dy) = 0;
  // The other document of a synchronously scrolled side-by-side pair and
  // its vertical offset; nil when there is none.
  virtual TDoc* SyncScrollPartner(int32_t& offset) = 0;
  // The device context a paint copies the finished picture to, and where
  // the client area (the pages' canvas) begins in it; nil: nothing shows.
  virtual TCanvas* PaintCanvas() { return nullptr; }
  virtual TPoint ClientOffset() { return {}; }
  // The view moved under the caret without the window scrolling its
  // contents (a paint that re-centred the Spotlight): the window's caret,
  // scroll bars and rulers follow.
  virtual void ViewMovedUnderCaret() {}
  // The window's state flags (its drag and selection states) and whether
  // one of its rulers is being dragged.
  virtual uint32_t StateFlags() { return 0; }
  virtual bool RulerDragging() { return false; }
  // The document's caret was placed anew (the end of an edit, an undo or a
  // redo): the window's caret moves there.
  virtual void CaretMoved() {}
  // The document lets go of its window: destroy it, or detach and close it.
  // The document does not use the object afterwards.
  virtual void Release(bool destroy) = 0;
};

// A window of a fixed client size that shows nothing: for laying documents
// out and painting them without a screen (tools, benchmarks, tests).
class TOffscreenDocWindow : public TDocWindow {
 public:
  TOffscreenDocWindow(int32_t width, int32_t height) : Width(width), Height(height) {}
  int32_t ClientWidth() override { return Width; }
  int32_t ClientHeight() override { return Height; }
  bool IsSplit() override { return false; }
  void CloseSplitView() override {}
  void ZoomChanged() override {}
  void Relayout() override {}
  void UpdateRulers() override {}
  void UpdateScrollBars() override {}
  void InvalidateAll() override {}
  void ScrollContents(int32_t, int32_t) override {}
  TDoc* SyncScrollPartner(int32_t& offset) override {
    offset = 0;
    return nullptr;
  }
  void Release(bool) override { delete this; }

  int32_t Width;
  int32_t Height;
};

using TDocWindowFactory = std::function<TDocWindow*(TDoc& doc)>;
// An empty factory puts the default back: documents get no window.
void SetDocWindowFactory(TDocWindowFactory factory);
TDocWindow* CreateDocWindow(TDoc& doc);

// Pages, layout and painting of a document.
class TDocViewService {
 public:
  virtual ~TDocViewService() = default;
  // Recomputes the page positions for the view (keeps the window's scroll
  // state while mfKeepScrollState is on).
  virtual void ArrangePages(TDoc& doc) = 0;
  // Frees all lines and pages.
  virtual void DropLinesAndPages(TDoc& doc) = 0;
  virtual void ResetPagination(TDoc& doc) = 0;
  // Full refresh: everything laid out again to the caret, repainted.
  virtual void RefreshLayout(TDoc& doc) = 0;
  virtual void PaginateToEnd(TDoc& doc) = 0;
  // Locates the caret again and sets it.
  virtual void RelocateCaret(TDoc& doc) = 0;
  // In the caret's ordinary scroll mode scrolls the caret's page into view
  // and answers true; otherwise does nothing and answers false.
  virtual bool ScrollCaretPageIntoView(TDoc& doc) = 0;
  virtual void Repaint(TDoc& doc) = 0;
  // The document's extent in pixels at the zoom.
  virtual TSize DocumentExtent(TDoc& doc) = 0;
  // The position of a page in the view, pixels at the zoom.
  virtual TPoint PagePosition(TDoc& doc, int32_t page) = 0;
  // The left edge of the text on the caret's page, pixels at the zoom.
  virtual int32_t TextLeftOnCaretPage(TDoc& doc) = 0;
  // The gap between pages and the side margin of the draft views, pixels.
  virtual int32_t PageGap() = 0;
  virtual int32_t DraftSideMargin(TDoc& doc) = 0;
  virtual int32_t PageCount(TDoc& doc) = 0;
  // The section that page n belongs to (0 <= n < PageCount).
  virtual TSection* SectionOfPage(TDoc& doc, int32_t page) = 0;
  // The page that holds the line of a text position; -1 when it is on no
  // page (yet).
  virtual int32_t PageOfPos(TDoc& /*doc*/, const TTextPos& /*pos*/) { return -1; }
  // Calls back for every text area of every page that holds lines, with the
  // page index and the paragraph of the area's first line.
  virtual void ForEachPageTextArea(TDoc& doc, const std::function<void(int32_t page, int32_t par)>& fn) = 0;
  // Leaves the editing of a header or footer.
  virtual void LeaveHeaderFooterEditing(TDoc& doc) = 0;
  // Gives pooled lines and boxes back to the system.
  virtual void TrimPools() = 0;
  // Paragraphs the window does not show (under a collapsed heading), and
  // the nearest shown paragraph at or before one.
  virtual bool IsParHidden(TDoc& doc, int32_t par) = 0;
  virtual int32_t VisibleParIndex(TDoc& doc, int32_t par) = 0;
  // The first and last hidden paragraph of each collapsed heading range, in
  // order (rebuilt by the window when marked dirty); none without a window.
  virtual std::vector<std::pair<int32_t, int32_t>> CollapsedRanges(TDoc& /*doc*/) { return {}; }
  // Draws what the window shows over the painted pages (the headings'
  // collapse buttons) into the picture before it goes to the window; the
  // canvas has the window's client coordinates.
  virtual void PaintWindowMarks(TDoc& /*doc*/, TCanvas& /*canvas*/) {}
  // Lays out the paragraph (and what comes before it) when it is not yet.
  virtual void EnsureParLaidOut(TDoc& doc, int32_t par) = 0;

  // Pagination and line places for the caret and the post-edit work; the
  // defaults lay out nothing and place no line.
  // Lays out the pages first to last.
  virtual void Paginate(TDoc& /*doc*/, int32_t /*firstPage*/, int32_t /*lastPage*/) {}
  // The last page the window shows; -1 when none.
  virtual int32_t LastVisiblePage(TDoc& /*doc*/) { return -1; }
  // The page that shows a placed line; -1 when the line is not placed.
  virtual int32_t PageOfLine(TDoc& /*doc*/, const TLine& /*line*/) { return -1; }
  // The origin of the box that holds a placed line, document pixels at the
  // zoom.
  virtual TPoint LineBoxOrigin(TDoc& /*doc*/, const TLine& /*line*/) { return {}; }
  // The first page that lists a line which no paragraph of the document
  // holds there any more; -1 when none does.
  virtual int32_t FirstPageWithStaleLine(TDoc& /*doc*/) { return -1; }
};

class NullDocViewService : public TDocViewService {
 public:
  void ArrangePages(TDoc&) override {}
  void DropLinesAndPages(TDoc&) override {}
  void ResetPagination(TDoc&) override {}
  void RefreshLayout(TDoc&) override {}
  void PaginateToEnd(TDoc&) override {}
  void RelocateCaret(TDoc&) override {}
  bool ScrollCaretPageIntoView(TDoc&) override { return false; }
  void Repaint(TDoc&) override {}
  TSize DocumentExtent(TDoc&) override { return {}; }
  TPoint PagePosition(TDoc&, int32_t) override { return {}; }
  int32_t TextLeftOnCaretPage(TDoc&) override { return 0; }
  int32_t PageGap() override { return 0; }
  int32_t DraftSideMargin(TDoc&) override { return 0; }
  int32_t PageCount(TDoc&) override { return 0; }
  TSection* SectionOfPage(TDoc&, int32_t) override { return nullptr; }
  void ForEachPageTextArea(TDoc&, const std::function<void(int32_t, int32_t)>&) override {}
  void LeaveHeaderFooterEditing(TDoc&) override {}
  void TrimPools() override {}
  // Without a window nothing is collapsed.
  bool IsParHidden(TDoc&, int32_t) override { return false; }
  int32_t VisibleParIndex(TDoc&, int32_t par) override { return par; }
  void EnsureParLaidOut(TDoc&, int32_t) override {}
};

void SetDocViewService(TDocViewService* service);
TDocViewService& GetDocViewService();
