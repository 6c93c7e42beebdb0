/*
 * Requests only mark the window's Deferred record, found through DocFormOf; the two Serve
 * functions later clear a mark and do its work. Relayout and scroll bar requests are flags, so
 * repeats merge into one, while caret scrolls are counted.
 */
#include "ui/docwindow/form/DeferredWork.h"

#include <algorithm>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/ScrollBarEx.h"
#include "ui/docwindow/form/DocForm.h"

void RequestWindowRelayout(TDoc& doc) {
  if (TDocForm* form = DocFormOf(&doc)) form->Deferred.Relayout = true;
}

void RequestScrollBarRefresh(TDoc& doc) {
  if (TDocForm* form = DocFormOf(&doc)) form->Deferred.ScrollBars = true;
}

void RequestCaretScroll(TDoc& doc) {
  if (TDocForm* form = DocFormOf(&doc)) ++form->Deferred.CaretScrolls;
}

void RequestCaretPlacement(TDoc& doc, int32_t par, int32_t offset) {
  TDocForm* form = DocFormOf(&doc);
  // A negative paragraph is refused because CaretPar below 0 means that no placement is waiting.
  if (!form || par < 0) return;
  form->Deferred.CaretPar = par;
  form->Deferred.CaretOffset = std::max(offset, 0);
}

void ServeWindowRelayoutAndScrolling(TDoc& doc, bool canScrollCaret) {
  TDocForm* form = DocFormOf(&doc);
  if (!form) return;
  if (form->Deferred.Relayout) {
    // Cleared before the call, so that a relayout requested while this one runs is kept for the
    // next pass.
    form->Deferred.Relayout = false;
    form->Relayout();
  }
  if (form->Deferred.ScrollBars) {
    form->Deferred.ScrollBars = false;
    for (TScrollBarEx* bar : {form->VertScrollBar, form->HorzScrollBar})
      if (bar) {
        bar->UpdateLayout();
        bar->Invalidate();
      }
  }
  if (form->Deferred.CaretScrolls > 0 && canScrollCaret) {
    --form->Deferred.CaretScrolls;
    DocSelection(doc).ScrollCaretIntoView(0);
  }
}

bool TDeferredWindowWork::TakeCaretPlacement(int32_t& par, int32_t& offset) {
  if (CaretPar < 0) return false;
  par = CaretPar;
  offset = CaretOffset;
  CaretPar = -1;
  CaretOffset = 0;
  return true;
}

void ServeDeferredCaretPlacement(TDoc& doc) {
  TDocForm* form = DocFormOf(&doc);
  int32_t par = 0, offset = 0;
  if (!form || !form->Deferred.TakeCaretPlacement(par, offset)) return;
  // The text may have changed since the request.
  if (DocCore(doc).ParCount() <= 0) return;
  // The paragraph is limited first, since the offset's limit depends on it: with 5 paragraphs, a
  // request for paragraph 9 lands in paragraph 4, at most at its end.
  par = std::min(par, DocCore(doc).ParCount() - 1);
  offset = std::min(offset, DocCore(doc).GetParLength(par));
  DocSelection(doc).PlaceCaret(par, offset, 0, 0);
}
