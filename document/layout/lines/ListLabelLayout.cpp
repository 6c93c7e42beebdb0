#include "document/layout/lines/ListLabelLayout.h"

#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/lists/AutoList.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

// Labels are broken without a right limit: a label is one line.
constexpr int32_t LabelLayoutWidth = 1000000;  // twips

TLine* FirstLine(TPar& par) { return par.GetLineCount() > 0 ? static_cast<TLine*>(par.Lines->Items(0)) : nullptr; }

uint8_t LabelFollow(const TAutoListPar& label) {
  const int32_t handle = ParFormatGetProp(label.Owner->Format, ppList);
  const TAutoList* list = handle == UndefinedProp ? nullptr : TAutoList::FromHandle(static_cast<uint32_t>(handle));
  return list ? list->Levels[list->MapLevel(label.Owner->LabelLevel)].Follow : lfTab;
}

// The width of a label that holds only a tab, laid out with the first-line
// indent raised by a number of twips; the label's text and format are put
// back and laid out again.
int32_t LoneTabWidth(TAutoListPar& label, int32_t raise) {
  TMemory saved;
  saved.AssignBytes(label.Text->Data(), label.Text->Length());
  const int32_t savedCount = label.CharCount;
  const TParFormat savedFormat = label.Format;
  const int32_t first = ParFormatGetProp(label.Format, ppFirstIndent);
  ParFormatSetProp(label.Format, ppFirstIndent,
                   ClampParPropValue(ppFirstIndent, int64_t(first == UndefinedProp ? 0 : first) + raise));
  label.Text->SetLength(0);
  AppendFormatCode(*label.Text, icSpecialChar, chTab);
  label.CharCount = 1;
  label.TextChanged();
  label.Relayout(true, LabelLayoutWidth);
  const TLine* line = FirstLine(label);
  const int32_t width = line && line->Count > 0 ? line->XBefore(1) - line->XBefore(0) : 0;
  label.Text->AssignBytes(saved.Data(), saved.Length());
  label.CharCount = savedCount;
  label.Format = savedFormat;
  label.TextChanged();
  label.Relayout(true, LabelLayoutWidth);
  return width;
}

// The owner is broken again for the width it was broken for, so that its
// first line starts behind the new label; lines placed around floating
// shapes are dropped for the box layout to place again.
void RebreakOwner(TPar& owner) {
  const TLine* first = FirstLine(owner);
  if (!first) return;
  if (first->Flags & lfWrapPlaced) {
    owner.Relayout(false, 0);
    return;
  }
  int32_t right = ParFormatGetProp(owner.Format, ppRightIndent);
  if (right == UndefinedProp) right = 0;
  const uint8_t viewMode = owner.Doc ? DocView(*owner.Doc).ViewMode : 0;
  const bool draft = owner.Doc && (viewMode == vmDraft || viewMode == vmDraftWrapped);
  if (right < 0 && draft) right = 0;
  owner.Relayout(true, first->AvailableWidth + right);
}

}  // namespace

void LayOutListLabel(TAutoListPar& label) {
  label.LabelShift = 0;
  label.Relayout(true, LabelLayoutWidth);
  if (label.LabelAlignment != laCentre && label.LabelAlignment != laRight) return;
  TLine* line = FirstLine(label);
  if (!line || line->Count == 0) return;
  const uint8_t follow = LabelFollow(label);
  const int32_t n = line->Count;
  // Only a number text moves; a label that is only its follow character
  // stays.
  if (n - (follow == lfNothing ? 0 : 1) <= 0) return;
  const bool tab = follow == lfTab;
  const int32_t width = (tab ? line->XBefore(n - 1) : line->XBefore(n)) - line->XBefore(0);
  const int32_t shift = label.LabelAlignment == laCentre ? width / 2 : width;
  if (!tab) {
    line->ShiftX(0, n, -shift);
  } else {
    const int32_t raise = label.LabelAlignment == laCentre ? DocUnitsToTwips(shift, DocZoom(label.Doc)) : 0;
    const int32_t tabWidth = LoneTabWidth(label, raise);
    line = FirstLine(label);
    if (!line || line->Count != n) return;
    line->ShiftX(0, n - 1, -shift);
    line->SetXBefore(n, line->XBefore(n - 1) + tabWidth);
    FitXArray(*line);
  }
  label.LabelShift = shift;
}

void UpdateListLabels(TDoc& doc) {
  TDocLists& lists = DocLists(doc);
  if (lists.Mode(mfListLabelsStale)) lists.RenumberListLabels();
  if (!lists.ListLabelsNeedLayout) return;
  lists.ListLabelsNeedLayout = false;
  const int32_t count = lists.ParCount();
  for (int32_t i = 0; i < count; ++i) {
    TPar& par = *lists.GetPar(i);
    TAutoListPar* label = GetListLabelPar(par);
    if (!label || (label->Flags & pfLaidOut)) continue;
    LayOutListLabel(*label);
    RebreakOwner(par);
  }
}
