#include "ui/commands/objects/ObjectCommandSupport.h"

#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/Document.h"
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
    doc.GetFieldRange(field, range);
    ranges.push_back(range);
  }
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const TTextRange& a, const TTextRange& b) { return ComparePos(a.Start.Pos, b.Start.Pos) < 0; });
  TFragmentPtr fragment(AcquireFragment());
  fragment->SetCount(0);
  for (const TTextRange& r : ranges) fragment->Insert(fragment->Count(), r);
  doc.NormalizeFragment(*fragment);
  doc.Selection->Assign(*fragment);
  doc.SelectionChanged();
  {
    TPushedMode noScroll(doc, mfNoWindowUpdate);
    if (!doc.IsPosInSelection(doc.Caret.Pos)) doc.PlaceCaretAt(doc.Selection->GetItem(0)->Start.Pos, 0);
    if (!doc.IsRangeVisible(*doc.Selection->GetItem(0))) doc.ScrollCaretIntoView(4);
  }
  if (!doc.Mode(mfNoRepaint)) GetDocViewService().Repaint(doc);
  MarkUiDirty();
}

void CopyFieldRanges(TDoc& doc, const std::vector<TField*>& fields) {
  if (fields.empty()) return;
  TPushedMode quiet(doc, mfQuietSelection);
  TFragmentPtr saved(CloneFragment(*doc.Selection));
  const TCaretPos caret = doc.Caret;
  SelectFieldRanges(doc, fields);
  ExecuteCommand(cmdCopy);
  doc.Selection->Assign(*saved);
  doc.RestoreCaret(caret, 0);
  doc.SelectionChanged();
  MarkUiDirty();
}

void DeleteFieldRanges(TDoc& doc, const std::vector<TField*>& fields, uint8_t toTextCode) {
  if (fields.empty()) return;
  {
    TPushedMode quiet(doc, mfQuietSelection);
    SelectFieldRanges(doc, fields);
  }
  for (int32_t i = 0; i < doc.Selection->Count(); ++i)
    if (doc.IsAtNoteEnd(doc.Selection->GetItem(i)->End.Pos)) {
      ShowMessageBox(Txt(txtLinkHoldsNoteEnd), mkInformation, mbOK);
      return;
    }
  // A field whose whole range is deleted goes with its text.
  std::vector<std::function<void()>> steps;
  // Taking a field out leaves its text where it was, no longer selected:
  // the delete selects it again.
  TFragmentPtr ranges(CloneFragment(*doc.Selection));
  if (toTextCode != 0)
    for (TField* field : fields)
      steps.push_back([&doc, field, toTextCode] {
        doc.OperationNameOverride = 20;
        doc.DoDataOperation(toTextCode, field);
      });
  steps.push_back([&doc, &ranges, toTextCode] {
    if (toTextCode != 0) {
      TPushedMode quiet(doc, mfQuietSelection);
      doc.Selection->Assign(*ranges);
      doc.SelectionChanged();
    }
    doc.OperationNameOverride = 20;
    doc.DoDataOperation(ocDeleteSelection, doc.Selection);
  });
  RunAsOneStep(doc, steps);
  MarkUiDirty();
}

bool RunAsOneStep(TDoc& doc, const std::vector<std::function<void()>>& steps) {
  bool recorded = false;
  for (const auto& step : steps) {
    const int32_t before = doc.UndoIndex;
    step();
    const bool did =
        doc.UndoIndex != before && doc.UndoList && doc.UndoIndex >= 0 && doc.UndoIndex < doc.UndoList->Count();
    if (did && recorded) static_cast<TOperation*>(doc.UndoList->Items(doc.UndoIndex))->Flags |= ofChained;
    recorded = recorded || did;
  }
  return recorded;
}
