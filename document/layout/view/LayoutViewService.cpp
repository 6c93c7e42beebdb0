/*
 * Answers the document model's questions about pages by passing them to the document's view, its
 * page list and the pagination functions. The calls that build pages here arrange them afterwards,
 * because new pages have no place on the canvas until ArrangePages has run. Positions come from
 * the arranged rectangles, so they are only as current as the last arrangement and may be
 * estimates for pages not built yet. Queries that find nothing return -1, null or a zero point,
 * depending on their type.
 */
#include "document/layout/view/LayoutViewService.h"

#include <algorithm>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"

void TLayoutViewService::ArrangePages(TDoc& doc) { DocView(doc).ArrangePages(); }

void TLayoutViewService::DropLinesAndPages(TDoc& doc) {
  // The flag has to be cleared along with the layout; left set, it would keep EnsureParLaidOut
  // from building any pages.
  DiscardLayout(doc);
  DocCore(doc).SetMode(mfPaginationComplete, false);
}

void TLayoutViewService::ResetPagination(TDoc& doc) { DocView(doc).ResetPagination(); }

void TLayoutViewService::RefreshLayout(TDoc& doc) { DocView(doc).RefreshLayout(); }

void TLayoutViewService::PaginateToEnd(TDoc& doc) {
  PaginateAll(doc);
  DocView(doc).ArrangePages();
}

void TLayoutViewService::RelocateCaret(TDoc& doc) {
  // The caret may still hold a paragraph number from before a deletion, so it is clamped to the
  // existing ones. If no page is found for the paragraph, the caret keeps its old page.
  const int32_t par = std::clamp(DocSelection(doc).Caret.Pos.Par, 0, std::max(DocCore(doc).ParCount() - 1, 0));
  if (DocCore(doc).ParCount() > 0) EnsureParLaidOut(doc, par);
  const int32_t page = PageOfPar(doc, par);
  if (page >= 0) DocSelection(doc).Caret.Page = page;
}

bool TLayoutViewService::ScrollCaretPageIntoView(TDoc& /*doc*/) { return false; }

void TLayoutViewService::Repaint(TDoc& doc) { DocView(doc).Repaint(); }

TSize TLayoutViewService::DocumentExtent(TDoc& doc) { return DocView(doc).GetGeometry().Canvas; }

TPoint TLayoutViewService::PagePosition(TDoc& doc, int32_t page) {
  const TRect* r = DocView(doc).GetPageScreenRect(page);
  return r ? TPoint{r->Left, r->Top} : TPoint{};
}

int32_t TLayoutViewService::TextLeftOnCaretPage(TDoc& doc) {
  const int32_t page = std::max(DocSelection(doc).Caret.Page, 0);
  const TRect* r = DocView(doc).GetPageScreenRect(page);
  if (!r) return 0;
  // The rectangle may be an estimate for a page not built yet, while a section can only be asked
  // of a built page, so the last built one stands in. The margins still use the real index, whose
  // parity decides the mirroring.
  TSection* section = SectionOfPage(doc, std::min(page, std::max(GetPageCount(doc) - 1, 0)));
  if (!section || DocView(doc).ViewMode != vmPrintLayout) return r->Left;
  TPageMargins margins;
  DocView(doc).GetPageMargins(section->PageParams, page, margins);
  return r->Left + margins.LeftPx;
}

// The leading :: is needed here and in the members below that share a name with a free function;
// without it they would call themselves.
int32_t TLayoutViewService::PageGap() { return ::PageGap(); }

int32_t TLayoutViewService::DraftSideMargin(TDoc& doc) {
  return DocView(doc).TwipsToPixelsX(DocView(doc).ComputeDocWidth().SideMargin);
}

int32_t TLayoutViewService::PageCount(TDoc& doc) { return GetPageCount(doc); }

TSection* TLayoutViewService::SectionOfPage(TDoc& doc, int32_t page) {
  TPage* p = GetPage(doc, page);
  if (!p) return nullptr;
  // The section the page works out from its content goes before the one stored with it, which
  // serves when there is none.
  if (TSection* s = p->GetSection()) return s;
  return p->Section;
}

int32_t TLayoutViewService::PageOfPos(TDoc& doc, const TTextPos& pos) {
  if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount()) return -1;
  const TPar& par = *DocCore(doc).GetPar(pos.Par);
  const TLine* found = nullptr;
  // Looks for the last line that starts at or before the offset, relying on the lines being in
  // text order. With lines starting at 0, 40 and 85, offset 40 belongs to the second. A paragraph
  // without lines gives -1.
  for (int32_t i = 0; i < par.GetLineCount(); ++i) {
    const TLine* line = static_cast<const TLine*>(par.Lines->Items(i));
    if (line->FirstChar > pos.Offset) break;
    found = line;
  }
  return found ? ::PageOfLine(*found) : -1;
}

void TLayoutViewService::ForEachPageTextArea(TDoc& doc, const std::function<void(int32_t page, int32_t par)>& fn) {
  // A std::function, so that the lambda can call itself by name. The descent ends at a text area,
  // which is reported with the paragraph of its first line, or not at all if it has no line.
  std::function<void(int32_t, TBox&)> visit = [&](int32_t page, TBox& box) {
    if (box.Is(bfArea) && box.AreaKind != akHeaderFooter) {
      if (const TLine* line = box.GetFirstLine(0)) fn(page, line->Par->GetIndex());
      return;
    }
    for (int i = 0; i < box.ChildCount(); ++i) visit(page, *box.Child(i));
  };
  for (int32_t i = 0; i < GetPageCount(doc); ++i) visit(i, *GetPage(doc, i));
}

void TLayoutViewService::LeaveHeaderFooterEditing(TDoc& /*doc*/) {}

void TLayoutViewService::TrimPools() { TrimBoxPools(); }

bool TLayoutViewService::IsParHidden(TDoc& /*doc*/, int32_t /*par*/) { return false; }

int32_t TLayoutViewService::VisibleParIndex(TDoc& /*doc*/, int32_t par) { return par; }

void TLayoutViewService::EnsureParLaidOut(TDoc& doc, int32_t par) {
  if (par < 0 || par >= DocCore(doc).ParCount()) return;
  const TPar& p = *DocCore(doc).GetPar(par);
  // The batches double, so a distant paragraph takes few rounds: with 10 pages built the first
  // asks for 10 to 12, the next for 12 to 16. A round that adds no page ends the loop, which could
  // otherwise run on for a paragraph that is not placed.
  for (int32_t batch = 2; !p.IsPlaced() && !IsPaginationComplete(doc); batch *= 2) {
    const int32_t before = GetPageCount(doc);
    ::Paginate(doc, before, before + batch);
    if (GetPageCount(doc) == before || batch > (1 << 20)) break;
  }
  DocView(doc).ArrangePages();
}

void TLayoutViewService::Paginate(TDoc& doc, int32_t firstPage, int32_t lastPage) {
  ::Paginate(doc, firstPage, lastPage);
  DocView(doc).ArrangePages();
}

int32_t TLayoutViewService::LastVisiblePage(TDoc& doc) {
  // Without a window nothing is visible, hence -1; the view's own function would still name a
  // page.
  return DocState(doc).Window ? DocView(doc).GetLastVisiblePage() : -1;
}

int32_t TLayoutViewService::PageOfLine(TDoc& /*doc*/, const TLine& line) { return ::PageOfLine(line); }

TPoint TLayoutViewService::LineBoxOrigin(TDoc& /*doc*/, const TLine& line) {
  const TBox* box = static_cast<const TBox*>(line.Box);
  if (!box) return {};
  const TPoint o = box->GetDocPixelOrigin();
  // The box's margins are added, so this is the corner where its content starts and not its outer
  // edge. A line without a box gives a zero point.
  return TPoint{o.X + box->MarginsPx.Left, o.Y + box->MarginsPx.Top};
}

TLayoutViewService& LayoutViewService() {
  static TLayoutViewService service;
  return service;
}

int32_t TLayoutViewService::FirstPageWithStaleLine(TDoc& doc) { return ::FirstPageWithStaleLine(doc); }
