#include "ui/commands/board/PaneSelection.h"

#include "document/model/doc/Document.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "ui/docwindow/form/DocForm.h"

void SelectRangesFromPane(TDoc& doc, TCompoundFragment& ranges) {
  doc.EndRangePreview(false);
  doc.NormalizeFragment(ranges);
  doc.Selection->Assign(ranges);
  doc.StopOccurrenceHighlight();
  doc.SelectionChanged();
  {
    TPushedMode keepView(doc, mfKeepView);
    doc.RestoreCaret(TCaretPos{doc.Selection->GetItem(0)->Start.Pos, 0, 0}, 0);
  }
  doc.ScrollCaretIntoView(4);
  GetDocViewService().Repaint(doc);
  doc.SnapAnchorToSelection();
  FocusDocWindow(&doc);
}
