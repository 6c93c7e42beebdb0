#include "ui/docwindow/form/DeferredWork.h"

#include <algorithm>

#include "document/model/doc/Document.h"
#include "foundation/controls/ScrollBarEx.h"
#include "ui/docwindow/form/DocForm.h"

void RequestWindowRelayout(TDoc& doc) {
  if (TDocForm* form = DocFormOf(&doc)) form->RelayoutPending = true;
}

void RequestScrollBarRefresh(TDoc& doc) {
  if (TDocForm* form = DocFormOf(&doc)) form->ScrollBarsPending = true;
}

void RequestCaretScroll(TDoc& doc) {
  if (TDocForm* form = DocFormOf(&doc)) ++form->CaretScrollRequests;
}

void RequestCaretPlacement(TDoc& doc, int32_t par, int32_t offset) {
  TDocForm* form = DocFormOf(&doc);
  if (!form || par < 0) return;
  form->DeferredCaretPar = par;
  form->DeferredCaretOffset = std::max(offset, 0);
}

void ServeWindowRelayoutAndScrolling(TDoc& doc, bool canScrollCaret) {
  TDocForm* form = DocFormOf(&doc);
  if (!form) return;
  if (form->RelayoutPending) {
    form->RelayoutPending = false;
    form->Relayout();
  }
  if (form->ScrollBarsPending) {
    form->ScrollBarsPending = false;
    for (TScrollBarEx* bar : {form->VertScrollBar, form->HorzScrollBar})
      if (bar) {
        bar->UpdateLayout();
        bar->Invalidate();
      }
  }
  if (form->CaretScrollRequests > 0 && canScrollCaret) {
    --form->CaretScrollRequests;
    doc.ScrollCaretIntoView(0);
  }
}

void ServeDeferredCaretPlacement(TDoc& doc) {
  TDocForm* form = DocFormOf(&doc);
  if (!form || form->DeferredCaretPar < 0) return;
  int32_t par = form->DeferredCaretPar, offset = form->DeferredCaretOffset;
  form->DeferredCaretPar = -1;
  form->DeferredCaretOffset = 0;
  // The text may have changed since the request.
  if (doc.ParCount() <= 0) return;
  par = std::min(par, doc.ParCount() - 1);
  offset = std::min(offset, doc.GetParLength(par));
  doc.PlaceCaret(par, offset, 0, 0);
}
