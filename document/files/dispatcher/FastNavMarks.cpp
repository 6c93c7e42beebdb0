// The ten fast-navigation marks across the open documents: checking that
// they still stand, jumping to one and forgetting them all.
#include <algorithm>

#include "document/editing/fields/FieldOperations.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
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
  // The pointer is compared with the document's own fields before it is read, so a mark whose
  // field has been deleted is never dereferenced.
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i) == mark) return mark->Kind == fkBookmark && (mark->Flags & 0x08) != 0;
  return false;
}

}  // namespace

// Empties each slot whose document is closed or whose marks no longer all stand: one lost mark out
// of three drops the whole slot. With fast navigation off, every slot goes, but the return place
// depends only on its document being open.
void TDocDispatcher::ValidateFastNavMarks() {
  const bool off = (EditOptions.Flags & efNoFastNavigation) != 0;
  for (int32_t i = FastNavSlotCount - 1; i >= 0; --i) {
    TFastNavSlot& slot = FastNavSlot(i);
    if (!slot.Doc) continue;
    // IsOpen must come first, since MarkStands reads the document.
    bool keep = !off && IsOpen(slot.Doc);
    if (keep)
      for (const TField* mark : slot.Marks)
        if (!MarkStands(*slot.Doc, mark)) keep = false;
    if (!keep) slot = TFastNavSlot{};
  }
  TFastNavReturn& back = FastNavReturn();
  if (back.Doc && !IsOpen(back.Doc)) ClearFastNavReturn();
}

// Returns false, with nothing moved, for an index out of range or an empty slot. Validating first
// is what lets the rest use the slot's document and marks.
bool TDocDispatcher::GoToFastNavMark(int32_t index) {
  ValidateFastNavMarks();
  if (index < 0 || index >= FastNavSlotCount) return false;
  TFastNavSlot& slot = FastNavSlot(index);
  if (!slot.Doc) return false;
  TDoc* previous = GetActiveDoc();
  if (previous && !IsOpen(previous)) previous = nullptr;
  TFastNavReturn& back = FastNavReturn();
  // Only the first jump records a return place; later jumps keep it until it is cleared.
  const bool firstJump = back.Doc == nullptr;
  TFastNavReturn from;
  // Taken before the activation and the caret move below, which would change what is recorded.
  if (firstJump && previous) {
    from.Doc = previous;
    from.Serial = DocState(*previous).Serial;
    from.Caret = DocSelection(*previous).Caret;
    if (DocSelection(*previous).Selection)
      for (int32_t i = 0; i < DocSelection(*previous).Selection->Count(); ++i)
        from.Selection.push_back(*DocSelection(*previous).Selection->GetItem(i));
  }
  TDoc& doc = *slot.Doc;
  if (previous != &doc) ActivateDocument(doc);
  if (DocSections(doc).EditedHeaderFooter) DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
  TCompoundFragment* marked = AcquireFragment();
  marked->SetCount(0);
  for (TField* mark : slot.Marks) {
    TTextRange range;
    DocFields(doc).GetFieldRange(mark, range);
    marked->Insert(marked->Count(), range);
  }
  // A slot without marks adds no range, yet item 0 is read next.
  if (marked->Count() == 0) marked->Reset();
  const TTextRange first = *marked->GetItem(0);
  {
    TPushedMode keepView(DocCore(doc), mfKeepView);
    DocSelection(doc).RestoreCaret(TCaretPos{first.Start.Pos, 0, 0}, 0x10);
  }
  // One mark with an empty range, say from offset 7 to offset 7 of one paragraph, moves only the
  // caret; two such marks still go through the selection.
  const bool bareCaret = marked->Count() == 1 && first.Start.Pos == first.End.Pos;
  if (DocSelection(doc).Selection) {
    if (bareCaret) {
      DocSelection(doc).Selection->Reset();
      // The empty range follows the caret as RestoreCaret left it, not the mark's start.
      MakeEmptyRange(*DocSelection(doc).Selection->GetItem(0), DocSelection(doc).Caret.Pos.Par,
                     DocSelection(doc).Caret.Pos.Offset);
    } else {
      DocSelection(doc).Selection->Assign(*marked);
    }
  }
  // The caret shows where it now stands.
  if (bareCaret) DocSelection(doc).PlaceCaretAt(DocSelection(doc).Caret.Pos, 0x10);
  DocSelection(doc).SelectionChanged();
  {
    TPushedMode noUpdate(DocCore(doc), mfNoWindowUpdate);
    DocSelection(doc).ScrollCaretIntoView(1);
  }
  DocSelection(doc).UpdateCaretPixelPos();
  GetMainWindowService().MarkUiDirty();
  DocView(doc).Repaint();
  ReleaseFragment(marked);
  // Without an open active document before the jump, nothing is stored, and the next jump counts
  // as the first again.
  if (firstJump && from.Doc) back = std::move(from);
  return true;
}

void TDocDispatcher::ClearNavigationMarks() {
  for (int32_t i = 0; i < FastNavSlotCount; ++i) FastNavSlot(i) = TFastNavSlot{};
  ClearFastNavReturn();
}
