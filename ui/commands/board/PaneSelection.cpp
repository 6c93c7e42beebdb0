/*
 * Turns the ranges of a pane entry into the document's selection in a fixed order: the preview
 * ends first, the ranges are normalised before they are copied, and the caret follows the new
 * selection.
 */
#include "ui/commands/board/PaneSelection.h"

#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "ui/docwindow/form/DocForm.h"

void SelectRangesFromPane(TDoc& doc, TCompoundFragment& ranges) {
  DocFormats(doc).EndRangePreview(false);
  DocSelection(doc).NormalizeFragment(ranges);
  DocSelection(doc).Selection->Assign(ranges);
  DocFormats(doc).StopOccurrenceHighlight();
  DocSelection(doc).SelectionChanged();
  {
    // The mode ends with this block, so the scroll below runs without it.
    TPushedMode keepView(DocCore(doc), mfKeepView);
    DocSelection(doc).RestoreCaret(TCaretPos{DocSelection(doc).Selection->GetItem(0)->Start.Pos, 0, 0}, 0);
  }
  DocSelection(doc).ScrollCaretIntoView(4);
  GetDocViewService().Repaint(doc);
  DocSelection(doc).SnapAnchorToSelection();
  FocusDocWindow(&doc);
}
