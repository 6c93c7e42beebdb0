// The operations and the undo history of a document: the open-operation
// stack, committing to the undo list with its index and its three markers,
// the modified state derived from them, and Undo, Redo, Undo All and Redo
// All with the grouping of typed characters and the chaining of operations.
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/Operation.h"
#include "document/editing/undo/SubOperation.h"
#include "document/editing/undo/UndoRecords.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/Startup.h"

namespace {

// Bit of the "Edit" flags: typed characters are undone word by word.
constexpr uint32_t efGroupUndo = 2;

TOperation* OperationAt(const TDoc& doc, int32_t i) {
  return static_cast<TOperation*>(DocUndo(doc).UndoList->Items(i));
}

int32_t OperationCount(const TDoc& doc) { return DocUndo(doc).UndoList ? DocUndo(doc).UndoList->Count() : 0; }

// Operations from..to-1 of the list are freed and removed.
void FreeOperations(TDoc& doc, int32_t from, int32_t to) {
  if (to > from) DocUndo(doc).UndoList->FreeRange(from, to - from);
}

// Typed characters of one word go together: both operations are made by
// typing or both by the deletion keys, and their carets after lie in one
// paragraph at most one character apart.
bool NearTogether(const TOperation& a, const TOperation& b) {
  if ((a.Flags & ofDeletionKey) != (b.Flags & ofDeletionKey)) return false;
  return a.CaretAfter.Pos.Par == b.CaretAfter.Pos.Par && a.CaretAfter.Pos.Offset - b.CaretAfter.Pos.Offset <= 1 &&
         b.CaretAfter.Pos.Offset - a.CaretAfter.Pos.Offset <= 1;
}

bool GroupUndo() { return (EditOptions.Flags & efGroupUndo) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Open operations

TOperation* TDocUndo::BeginOperation(uint8_t nameIndex) {
  TDoc& doc = Doc();
  // A typed character still animating is put back in place before the edit.
  DocView(doc).FinishTypingAnimation(nullptr);
  TOperation* operation = new TOperation(doc, nameIndex);
  if (!IsCaretFragment(DocSelection(doc).Selection))
    operation->SelectionBefore = CloneFragment(*DocSelection(doc).Selection);
  operation->CaretBefore = DocSelection(doc).Caret;
  operation->HeaderFooterBefore = DocSections(doc).EditedHeaderFooter;
  PushOpenOperation(operation);
  return operation;
}

void TDocUndo::PushOpenOperation(TOperation* operation) { OpenOperations.push_back(operation); }

TOperation* TDocUndo::CurrentOperation() const { return OpenOperations.empty() ? nullptr : OpenOperations.back(); }

namespace {

// The record goes into the operation behind what the layout wrote since
// the last recorded change: the record's change was made on that text.
void AddAfterLayoutRewrites(TDocUndo& undo, TOperation& operation, TSubOperation* record) {
  for (TDocUndo::TLayoutRewrite& rewrite : undo.LayoutRewrites)
    operation.Add(new TSwapParTextOperation(undo.Doc(), rewrite.Par, rewrite.CharCount, std::move(rewrite.Text)));
  undo.LayoutRewrites.clear();
  operation.Add(record);
}

}  // namespace

void TDocUndo::AddSubOperation(TSubOperation* record) {
  if (TOperation* operation = CurrentOperation()) {
    AddAfterLayoutRewrites(*this, *operation, record);
  } else {
    delete record;
    // A change no record holds: the texts kept for the records may no
    // longer be those of their paragraphs.  The layout's own writing is
    // what they are kept for.
    if (!Mode(mfUpdatingPageFields)) LayoutRewrites.clear();
  }
}

void TDocUndo::AddFollowUp(TSubOperation* record) {
  if (RunningOperation) {
    delete record;
  } else if (!OpenOperations.empty()) {
    AddSubOperation(record);
  } else if (EndedOperation) {
    AddAfterLayoutRewrites(*this, *EndedOperation, record);
  } else if (UndoList && UndoIndex >= 0 && UndoIndex < UndoList->Count()) {
    AddAfterLayoutRewrites(*this, *OperationAt(Doc(), UndoIndex), record);
  } else {
    delete record;
  }
}

void TDocUndo::NoteLayoutRewrite(int32_t par) {
  for (const TLayoutRewrite& rewrite : LayoutRewrites)
    if (rewrite.Par == par) return;
  const TPar& p = *GetPar(par);
  LayoutRewrites.push_back({par, p.CharCount, std::vector<uint8_t>(p.Text->Data(), p.Text->Data() + p.Text->Length())});
}

void TDocUndo::RestoreLayoutRewrites() {
  for (auto rewrite = LayoutRewrites.rbegin(); rewrite != LayoutRewrites.rend(); ++rewrite)
    TSwapParTextOperation(Doc(), rewrite->Par, rewrite->CharCount, std::move(rewrite->Text)).Undo();
  LayoutRewrites.clear();
}

void TDocUndo::EndOperation() {
  if (!OpenOperations.empty()) OpenOperations.pop_back();
}

void TDocUndo::CommitOperation(TOperation* operation) {
  TDoc& doc = Doc();
  if (EndedOperation == operation) EndedOperation = nullptr;
  MarkChangedPagesDirty(doc);
  if (operation->Count() == 0) {
    delete operation;
    return;
  }
  DocState(doc).SetModified(true);
  if (!IsCaretFragment(DocSelection(doc).Selection)) {
    EnsureFragment(operation->SelectionAfter);
    operation->SelectionAfter->Assign(*DocSelection(doc).Selection);
  }
  operation->CaretAfter = DocSelection(doc).Caret;
  operation->HeaderFooterAfter = DocSections(doc).EditedHeaderFooter;
  if (!Mode(mfKeepView)) operation->Flags |= ofViewNotKept;
  // The states after the index are about to be cut away.
  for (int32_t* marker : {&SavedUndoIndex, &SafeCopyUndoIndex, &BackupUndoIndex})
    if (*marker != NoUndoIndex && *marker > UndoIndex) *marker = NoUndoIndex;
  if (!UndoList) UndoList = NewList();
  ++UndoIndex;
  FreeOperations(doc, UndoIndex, UndoList->Count());
  UndoList->Add(operation);
  SetMode(mfChangedSinceSafeCopy, true);
  SetMode(mfKeyboardLayoutSwitched, false);
  GetMainWindowService().MarkUiDirty();
}

int32_t TDocUndo::GetLastOperationId() const {
  const TDoc& doc = Doc();
  return OperationCount(doc) ? OperationAt(doc, OperationCount(doc) - 1)->Id : 0;
}

int32_t TDocUndo::GetNextRedoId() const {
  return UndoIndex + 1 < OperationCount(Doc()) ? OperationAt(Doc(), UndoIndex + 1)->Id : 0;
}

int32_t TDocUndo::CountOperationsAfter(int32_t id) const {
  const int32_t count = OperationCount(Doc());
  for (int32_t i = count - 1; i >= 0; --i)
    if (OperationAt(Doc(), i)->Id == id) return count - 1 - i;
  return count;
}

// ---------------------------------------------------------------------------
// Undo and redo

namespace {

// What every undo and redo routine does at its end: the modified state and
// the safe-copy flag follow the index in every direction, so stepping back
// to the saved state makes the document unmodified again.
void FinishUndoRedo(TDoc& doc, bool refreshUi) {
  DocCore(doc).SetMode(mfSingleTypingStep, false);
  DocState(doc).SetModified(DocUndo(doc).UndoIndex != DocUndo(doc).SavedUndoIndex);
  DocCore(doc).SetMode(mfChangedSinceSafeCopy, DocUndo(doc).UndoIndex != DocUndo(doc).SafeCopyUndoIndex);
  DocCore(doc).SetMode(mfKeyboardLayoutSwitched, false);
  if (refreshUi && !DocCore(doc).Mode(mfTwinUndoRunning)) {
    if (ProgramHooks().UpdateUiNow) ProgramHooks().UpdateUiNow();
  }
}

// A windowed document is brought up to date once after undoing or redoing;
// the view stays where it is when the last operation kept it.
void ApplyUndoPostActions(TDoc& doc, const TOperation* last, bool apply) {
  if (!apply || !DocState(doc).Window) return;
  const bool keepView = last && !(last->Flags & ofViewNotKept);
  if (keepView) DocCore(doc).PushModeOn(mfKeepView);
  DocState(doc).ApplyPostActions();
  if (keepView) DocCore(doc).PopMode();
}

}  // namespace

void TDocUndo::Undo(bool applyPostActions) {
  TDoc& doc = Doc();
  DocState(doc).EnterEmergencyScope();
  SetMode(mfUndoRunning, true);
  SetMode(mfUndoRedoRunning, true);
  int undone = 0, separators = 0;
  TOperation* current = nullptr;
  while (UndoIndex >= 0) {
    current = OperationAt(doc, UndoIndex);
    SetMode(mfKeepSelectedShapes, false);
    current->Undo();
    --UndoIndex;
    ++undone;
    if (current->Flags & ofWordSeparator) ++separators;
    if (UndoIndex < 0) break;
    const TOperation& previous = *OperationAt(doc, UndoIndex);
    if (GroupUndo() && NearTogether(previous, *current)) {
      const uint8_t p = previous.Flags, c = current->Flags;
      // Both typed characters; the separator typed after a word goes with
      // the word; a partly typed word goes with the separator before it.
      if (((p & ofTypedChar) && (c & ofTypedChar)) ||
          ((p & ofTypedChar) && (c & ofWordSeparator) && undone == 1 && separators == 1) ||
          ((p & ofWordSeparator) && (c & ofTypedChar) && separators == 0))
        continue;
    }
    if (!(current->Flags & ofChained)) break;
  }
  if (undone == 1 && current && (current->Flags & (ofTypedChar | ofWordSeparator))) SetMode(mfSingleTypingStep, true);
  ApplyUndoPostActions(doc, current, applyPostActions);
  SetMode(mfUndoRunning, false);
  SetMode(mfUndoRedoRunning, false);
  FinishUndoRedo(doc, applyPostActions);
  DocState(doc).LeaveEmergencyScope();
}

void TDocUndo::Redo() {
  TDoc& doc = Doc();
  DocState(doc).EnterEmergencyScope();
  SetMode(mfUndoRedoRunning, true);
  int redone = 0, separators = 0;
  TOperation* current = nullptr;
  while (UndoIndex + 1 < OperationCount(doc)) {
    current = OperationAt(doc, UndoIndex + 1);
    SetMode(mfKeepSelectedShapes, false);
    current->Redo();
    ++UndoIndex;
    ++redone;
    if (current->Flags & ofWordSeparator) ++separators;
    if (UndoIndex + 1 >= OperationCount(doc)) break;
    const TOperation& next = *OperationAt(doc, UndoIndex + 1);
    if (GroupUndo() && NearTogether(*current, next)) {
      const uint8_t c = current->Flags, n = next.Flags;
      if (((c & ofTypedChar) && (n & ofTypedChar)) || ((c & ofTypedChar) && (n & ofWordSeparator) && separators == 0) ||
          ((c & ofWordSeparator) && (n & ofTypedChar) && redone == 1 && separators == 1))
        continue;
    }
    if (!(next.Flags & ofChained)) break;
  }
  if (redone == 1 && current && (current->Flags & (ofTypedChar | ofWordSeparator))) SetMode(mfSingleTypingStep, true);
  if (current) ResumeHeaderFooterOnRedo(doc, *current);
  ApplyUndoPostActions(doc, current, true);
  SetMode(mfUndoRedoRunning, false);
  FinishUndoRedo(doc, true);
  DocState(doc).LeaveEmergencyScope();
}

void TDocUndo::UndoAll() {
  TDoc& doc = Doc();
  DocState(doc).EnterEmergencyScope();
  SetMode(mfUndoRunning, true);
  SetMode(mfUndoRedoRunning, true);
  TOperation* last = nullptr;
  for (; UndoIndex >= 0; --UndoIndex) {
    SetMode(mfKeepSelectedShapes, false);
    last = OperationAt(doc, UndoIndex);
    last->Undo();
  }
  ApplyUndoPostActions(doc, last, true);
  SetMode(mfUndoRunning, false);
  SetMode(mfUndoRedoRunning, false);
  FinishUndoRedo(doc, true);
  DocState(doc).LeaveEmergencyScope();
}

void TDocUndo::RedoAll() {
  TDoc& doc = Doc();
  DocState(doc).EnterEmergencyScope();
  SetMode(mfUndoRedoRunning, true);
  TOperation* last = nullptr;
  for (; UndoIndex + 1 < OperationCount(doc); ++UndoIndex) {
    SetMode(mfKeepSelectedShapes, false);
    last = OperationAt(doc, UndoIndex + 1);
    last->Redo();
  }
  ApplyUndoPostActions(doc, last, true);
  SetMode(mfUndoRedoRunning, false);
  FinishUndoRedo(doc, true);
  DocState(doc).LeaveEmergencyScope();
}

void TDocUndo::ClearUndoList() {
  for (int32_t* marker : {&SavedUndoIndex, &SafeCopyUndoIndex, &BackupUndoIndex})
    if (*marker != NoUndoIndex) *marker = *marker > UndoIndex ? *marker - UndoIndex - 1 : NoUndoIndex;
  if (UndoList) FreeOperations(Doc(), 0, UndoIndex + 1);
  UndoIndex = -1;
  GetMainWindowService().MarkUiDirty();
}

void TDocUndo::ClearRedoList() {
  for (int32_t* marker : {&SavedUndoIndex, &SafeCopyUndoIndex, &BackupUndoIndex})
    if (*marker != NoUndoIndex && *marker > UndoIndex) *marker = NoUndoIndex;
  if (UndoList) FreeOperations(Doc(), UndoIndex + 1, UndoList->Count());
  GetMainWindowService().MarkUiDirty();
}
