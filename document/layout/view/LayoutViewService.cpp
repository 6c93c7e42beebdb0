#include "document/layout/view/LayoutViewService.h"

#include <algorithm>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"

void TLayoutViewService::ArrangePages(TDoc& doc) { doc.ArrangePages(); }

void TLayoutViewService::DropLinesAndPages(TDoc& doc) {
  DiscardLayout(doc);
  doc.SetMode(mfPaginationComplete, false);
}

void TLayoutViewService::ResetPagination(TDoc& doc) { doc.ResetPagination(); }

void TLayoutViewService::RefreshLayout(TDoc& doc) { doc.RefreshLayout(); }

void TLayoutViewService::PaginateToEnd(TDoc& doc) {
  PaginateAll(doc);
  doc.ArrangePages();
}

void TLayoutViewService::RelocateCaret(TDoc& doc) {
  const int32_t par = std::clamp(doc.Caret.Pos.Par, 0, std::max(doc.ParCount() - 1, 0));
  if (doc.ParCount() > 0) EnsureParLaidOut(doc, par);
  const int32_t page = PageOfPar(doc, par);
  if (page >= 0) doc.Caret.Page = page;
}

bool TLayoutViewService::ScrollCaretPageIntoView(TDoc& /*doc*/) { return false; }

void TLayoutViewService::Repaint(TDoc& doc) { doc.Repaint(); }

TSize TLayoutViewService::DocumentExtent(TDoc& doc) { return doc.GetGeometry().Canvas; }

TPoint TLayoutViewService::PagePosition(TDoc& doc, int32_t page) {
  const TRect* r = doc.GetPageScreenRect(page);
  return r ? TPoint{r->Left, r->Top} : TPoint{};
}

int32_t TLayoutViewService::TextLeftOnCaretPage(TDoc& doc) {
  const int32_t page = std::max(doc.Caret.Page, 0);
  const TRect* r = doc.GetPageScreenRect(page);
  if (!r) return 0;
  TSection* section = SectionOfPage(doc, std::min(page, std::max(GetPageCount(doc) - 1, 0)));
  if (!section || doc.ViewMode != vmPrintLayout) return r->Left;
  TPageMargins margins;
  doc.GetPageMargins(section->PageParams, page, margins);
  return r->Left + margins.LeftPx;
}

int32_t TLayoutViewService::PageGap() { return ::PageGap(); }

int32_t TLayoutViewService::DraftSideMargin(TDoc& doc) { return doc.TwipsToPixelsX(doc.ComputeDocWidth().SideMargin); }

int32_t TLayoutViewService::PageCount(TDoc& doc) { return GetPageCount(doc); }

TSection* TLayoutViewService::SectionOfPage(TDoc& doc, int32_t page) {
  TPage* p = GetPage(doc, page);
  if (!p) return nullptr;
  if (TSection* s = p->GetSection()) return s;
  return p->Section;
}

int32_t TLayoutViewService::PageOfPos(TDoc& doc, const TTextPos& pos) {
  if (pos.Par < 0 || pos.Par >= doc.ParCount()) return -1;
  const TPar& par = *doc.GetPar(pos.Par);
  const TLine* found = nullptr;
  for (int32_t i = 0; i < par.GetLineCount(); ++i) {
    const TLine* line = static_cast<const TLine*>(par.Lines->Items(i));
    if (line->FirstChar > pos.Offset) break;
    found = line;
  }
  return found ? ::PageOfLine(*found) : -1;
}

void TLayoutViewService::ForEachPageTextArea(TDoc& doc, const std::function<void(int32_t page, int32_t par)>& fn) {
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
  if (par < 0 || par >= doc.ParCount()) return;
  const TPar& p = *doc.GetPar(par);
  for (int32_t batch = 2; !p.IsPlaced() && !IsPaginationComplete(doc); batch *= 2) {
    const int32_t before = GetPageCount(doc);
    ::Paginate(doc, before, before + batch);
    if (GetPageCount(doc) == before || batch > (1 << 20)) break;
  }
  doc.ArrangePages();
}

void TLayoutViewService::Paginate(TDoc& doc, int32_t firstPage, int32_t lastPage) {
  ::Paginate(doc, firstPage, lastPage);
  doc.ArrangePages();
}

int32_t TLayoutViewService::LastVisiblePage(TDoc& doc) { return doc.Window ? doc.GetLastVisiblePage() : -1; }

int32_t TLayoutViewService::PageOfLine(TDoc& /*doc*/, const TLine& line) { return ::PageOfLine(line); }

TPoint TLayoutViewService::LineBoxOrigin(TDoc& /*doc*/, const TLine& line) {
  const TBox* box = static_cast<const TBox*>(line.Box);
  if (!box) return {};
  const TPoint o = box->GetDocPixelOrigin();
  return TPoint{o.X + box->MarginsPx.Left, o.Y + box->MarginsPx.Top};
}

TLayoutViewService& LayoutViewService() {
  static TLayoutViewService service;
  return service;
}

int32_t TLayoutViewService::FirstPageWithStaleLine(TDoc& doc) { return ::FirstPageWithStaleLine(doc); }
