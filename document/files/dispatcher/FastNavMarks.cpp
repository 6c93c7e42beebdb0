// The ten fast-navigation marks across the open documents: checking that
// they still stand, jumping to one and forgetting them all.
#include <algorithm>

#include "document/editing/fields/FieldOperations.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/Document.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"

namespace {

// Edit "Flags": fast navigation is switched off.
constexpr uint32_t efNoFastNavigation = 0x100000;

// The mark field is still one of the document's and still a navigation mark.
bool MarkStands(TDoc& doc, const TField* mark) {
  for (int32_t i = 0; i < doc.FieldCount(); ++i)
    if (doc.GetField(i) == mark) return mark->Kind == fkBookmark && (mark->Flags & 0x08) != 0;
  return false;
}

}  // namespace

void TDocDispatcher::ValidateFastNavMarks() {
  const bool off = (EditOptions.Flags & efNoFastNavigation) != 0;
  for (int32_t i = FastNavSlotCount - 1; i >= 0; --i) {
    TFastNavSlot& slot = FastNavSlot(i);
    if (!slot.Doc) continue;
    bool keep = !off && IsOpen(slot.Doc);
    if (keep)
      for (const TField* mark : slot.Marks)
        if (!MarkStands(*slot.Doc, mark)) keep = false;
    if (!keep) slot = TFastNavSlot{};
  }
  TFastNavReturn& back = FastNavReturn();
  if (back.Doc && !IsOpen(back.Doc)) ClearFastNavReturn();
}

bool TDocDispatcher::GoToFastNavMark(int32_t index) {
  ValidateFastNavMarks();
  if (index < 0 || index >= FastNavSlotCount) return false;
  TFastNavSlot& slot = FastNavSlot(index);
  if (!slot.Doc) return false;
  TDoc* previous = GetActiveDoc();
  if (previous && !IsOpen(previous)) previous = nullptr;
  TFastNavReturn& back = FastNavReturn();
  const bool firstJump = back.Doc == nullptr;
  TFastNavReturn from;
  if (firstJump && previous) {
    from.Doc = previous;
    from.Serial = previous->Serial;
    from.Caret = previous->Caret;
    if (previous->Selection)
      for (int32_t i = 0; i < previous->Selection->Count(); ++i)
        from.Selection.push_back(*previous->Selection->GetItem(i));
  }
  TDoc& doc = *slot.Doc;
  if (previous != &doc) ActivateDocument(doc);
  if (doc.EditedHeaderFooter) doc.ToggleHeaderFooterEditing(nullptr, 0);
  TCompoundFragment* marked = AcquireFragment();
  marked->SetCount(0);
  for (TField* mark : slot.Marks) {
    TTextRange range;
    doc.GetFieldRange(mark, range);
    marked->Insert(marked->Count(), range);
  }
  if (marked->Count() == 0) marked->Reset();
  const TTextRange first = *marked->GetItem(0);
  {
    TPushedMode keepView(doc, mfKeepView);
    doc.RestoreCaret(TCaretPos{first.Start.Pos, 0, 0}, 0x10);
  }
  const bool bareCaret = marked->Count() == 1 && first.Start.Pos == first.End.Pos;
  if (doc.Selection) {
    if (bareCaret) {
      doc.Selection->Reset();
      MakeEmptyRange(*doc.Selection->GetItem(0), doc.Caret.Pos.Par, doc.Caret.Pos.Offset);
    } else {
      doc.Selection->Assign(*marked);
    }
  }
  // The caret shows where it now stands.
  if (bareCaret) doc.PlaceCaretAt(doc.Caret.Pos, 0x10);
  doc.SelectionChanged();
  {
    TPushedMode noUpdate(doc, mfNoWindowUpdate);
    doc.ScrollCaretIntoView(1);
  }
  doc.UpdateCaretPixelPos();
  GetMainWindowService().MarkUiDirty();
  doc.Repaint();
  ReleaseFragment(marked);
  if (firstJump && from.Doc) back = std::move(from);
  return true;
}

void TDocDispatcher::ClearNavigationMarks() {
  for (int32_t i = 0; i < FastNavSlotCount; ++i) FastNavSlot(i) = TFastNavSlot{};
  ClearFastNavReturn();
}
