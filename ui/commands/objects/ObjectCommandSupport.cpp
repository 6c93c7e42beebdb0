/*
 * Turns a list of fields into a text selection and runs copy or delete on it through the ordinary
 * command and operation calls. Copying and deleting both go through SelectFieldRanges, so both
 * overwrite the document's selection and may move its caret; copying saves them first and puts
 * them back, deleting does not. The delete is built as a list of closures for RunAsOneStep, which
 * compares the undo index before and after each one to see what was recorded.
 */
#include "ui/commands/objects/ObjectCommandSupport.h"

#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/core/List.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandEnabledRules.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// Fragments go back through ReleaseFragment instead of delete, on the early returns too.
struct TFragmentDeleter {
  void operator()(TCompoundFragment* f) const { ReleaseFragment(f); }
};
using TFragmentPtr = std::unique_ptr<TCompoundFragment, TFragmentDeleter>;

}  // namespace

std::vector<TField*> FieldsOfSelection(TDoc& doc, uint8_t kind, uint8_t typeId) {
  return TouchedFields(doc, kind, typeId);
}

void SelectFieldRanges(TDoc& doc, const std::vector<TField*>& fields) {
  if (fields.empty()) return;
  std::vector<TTextRange> ranges;
  for (TField* field : fields) {
    TTextRange range{};
    DocFields(doc).GetFieldRange(field, range);
    ranges.push_back(range);
  }
  // The caller's order need not be document order: ranges starting in paragraphs 7, 2 and 5 are
  // added as 2, 5, 7. Ranges with the same start keep the caller's order.
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const TTextRange& a, const TTextRange& b) { return ComparePos(a.Start.Pos, b.Start.Pos) < 0; });
  TFragmentPtr fragment(AcquireFragment());
  fragment->SetCount(0);
  for (const TTextRange& r : ranges) fragment->Insert(fragment->Count(), r);
  DocSelection(doc).NormalizeFragment(*fragment);
  DocSelection(doc).Selection->Assign(*fragment);
  DocSelection(doc).SelectionChanged();
  {
    // The mode covers only the caret move and the scroll; it ends with the block, so the repaint
    // below runs without it.
    TPushedMode noScroll(DocCore(doc), mfNoWindowUpdate);
    if (!DocSelection(doc).IsPosInSelection(DocSelection(doc).Caret.Pos))
      DocSelection(doc).PlaceCaretAt(DocSelection(doc).Selection->GetItem(0)->Start.Pos, 0);
    if (!DocSelection(doc).IsRangeVisible(*DocSelection(doc).Selection->GetItem(0)))
      DocSelection(doc).ScrollCaretIntoView(4);
  }
  if (!DocCore(doc).Mode(mfNoRepaint)) GetDocViewService().Repaint(doc);
  MarkUiDirty();
}

void CopyFieldRanges(TDoc& doc, const std::vector<TField*>& fields) {
  if (fields.empty()) return;
  TPushedMode quiet(DocCore(doc), mfQuietSelection);
  // SelectFieldRanges overwrites the selection in place and may move the caret, so both are saved
  // before it is called.
  TFragmentPtr saved(CloneFragment(*DocSelection(doc).Selection));
  const TCaretPos caret = DocSelection(doc).Caret;
  SelectFieldRanges(doc, fields);
  ExecuteCommand(cmdCopy);
  DocSelection(doc).Selection->Assign(*saved);
  DocSelection(doc).RestoreCaret(caret, 0);
  DocSelection(doc).SelectionChanged();
  MarkUiDirty();
}

void DeleteFieldRanges(TDoc& doc, const std::vector<TField*>& fields, uint8_t toTextCode) {
  if (fields.empty()) return;
  {
    TPushedMode quiet(DocCore(doc), mfQuietSelection);
    SelectFieldRanges(doc, fields);
  }
  // One range ending at a note end refuses the whole command before any step has run; the fields
  // stay selected.
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i)
    if (DocNotes(doc).IsAtNoteEnd(DocSelection(doc).Selection->GetItem(i)->End.Pos)) {
      ShowMessageBox(Txt(txtLinkHoldsNoteEnd), mkInformation, mbOK);
      return;
    }
  // A field whose whole range is deleted goes with its text.
  std::vector<std::function<void()>> steps;
  // Taking a field out leaves its text where it was, no longer selected:
  // the delete selects it again.
  TFragmentPtr ranges(CloneFragment(*DocSelection(doc).Selection));
  // Three fields with a code make four steps, three conversions and one delete; without a code
  // there is only the delete.
  if (toTextCode != 0)
    for (TField* field : fields)
      steps.push_back([&doc, field, toTextCode] {
        DocState(doc).OperationNameOverride = 20;
        DocState(doc).DoDataOperation(toTextCode, field);
      });
  // The steps capture ranges and doc by reference, so they must run before this function returns.
  steps.push_back([&doc, &ranges, toTextCode] {
    if (toTextCode != 0) {
      TPushedMode quiet(DocCore(doc), mfQuietSelection);
      DocSelection(doc).Selection->Assign(*ranges);
      DocSelection(doc).SelectionChanged();
    }
    DocState(doc).OperationNameOverride = 20;
    DocState(doc).DoDataOperation(ocDeleteSelection, DocSelection(doc).Selection);
  });
  RunAsOneStep(doc, steps);
  MarkUiDirty();
}

bool RunAsOneStep(TDoc& doc, const std::vector<std::function<void()>>& steps) {
  TDocUndo& undo = DocUndo(doc);
  bool recorded = false;
  for (const auto& step : steps) {
    // A step counts as recorded only if it moved the undo index to a valid entry. If the first and
    // third of three steps record, the third is chained and the first stays unflagged, as the
    // start of the group.
    const int32_t before = undo.UndoIndex;
    step();
    const bool did =
        undo.UndoIndex != before && undo.UndoList && undo.UndoIndex >= 0 && undo.UndoIndex < undo.UndoList->Count();
    if (did && recorded) static_cast<TOperation*>(undo.UndoList->Items(undo.UndoIndex))->Flags |= ofChained;
    recorded = recorded || did;
  }
  return recorded;
}
