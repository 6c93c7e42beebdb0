// The edit operation dispatcher: every change the interface asks for runs
// here as one named operation, with one pass of post-edit work and one undo
// step for a windowed document.
#include <cstring>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/dispatch/ScopedOptionBits.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/Document.h"
#include "document/model/doc/DocumentView.h"
#include "foundation/core/List.h"
#include "foundation/settings/Options.h"

namespace {

// Name index and "T" (records last-edit positions) of every code; the
// routines built so far are marked wired.
constexpr uint8_t T = 1, W = 2;
struct TCodeRow {
  uint8_t Name;
  uint8_t Bits;
};
constexpr TCodeRow CodeTable[OperationCodeCount] = {
    {1, 0},  {5, 0},  {9, 0},  {9, 0},  {10, 0}, {4, 0},  {6, 0},  {9, 0},      {5, 0},  {7, 0},   // 0-9
    {8, 0},  {27, 0}, {15, T}, {15, T}, {13, T}, {13, T}, {20, T}, {15, T},     {13, T}, {24, T},  // 10-19
    {25, T}, {26, 0}, {58, 0}, {28, 0}, {39, 0}, {40, 0}, {40, 0}, {41, 0},     {42, 0}, {42, 0},  // 20-29
    {63, 0}, {63, 0}, {0, 0},  {43, 0}, {44, 0}, {43, 0}, {43, 0}, {45, T},     {47, 0}, {46, T},  // 30-39
    {46, T}, {48, 0}, {47, 0}, {49, 0}, {51, 0}, {41, 0}, {16, T}, {52, 0},     {53, T}, {56, 0},  // 40-49
    {48, 0}, {57, 0}, {57, 0}, {57, 0}, {57, 0}, {57, 0}, {35, 0}, {57, 0},     {57, 0}, {59, T},  // 50-59
    {59, 0}, {61, T}, {61, W}, {61, W}, {61, T}, {61, T}, {61, T}, {61, T | W}, {61, 0}, {61, 0},  // 60-69
    {61, T}, {61, T}, {61, T}, {61, T}, {61, T}, {61, T}, {40, 0}, {61, T},     {61, T}, {62, 0},  // 70-79
    {63, 0}, {64, 0}, {41, 0}, {0, 0},  {0, 0},  {35, 0}, {67, 0},                                 // 80-86
};

// The all-zero record that a nil argument pointer reads as.
const uint8_t ZeroRecord[64] = {};

const void* OrZero(const void* p) { return p ? p : ZeroRecord; }
uint8_t ByteOf(const void* p) { return *static_cast<const uint8_t*>(OrZero(p)); }

// Bit of the "Edit" flags: formatting without a selection applies to the
// word at the caret.
constexpr uint32_t efFormatWithoutSelection = 0x80;

// Runs the routine of a code; true when the code has one.
void RunCode(TDoc& doc, uint8_t code, void* data, const void* first, const void* second, const void* third,
             const void* fourth) {
  (void)first;
  (void)second;
  (void)third;
  (void)fourth;
  switch (code) {
    case ocNextCellOrNewRow: doc.NextCellOrNewRow(doc.Caret.Pos.Par); break;
    case ocFormatTableRows:
      if (data) doc.FormatTableRows(*static_cast<const TRowsFormatRequest*>(data));
      break;
    case ocDeleteCells: doc.DeleteCells(ByteOf(data)); break;
    default: break;
  }
}

// The follow-up steps that run only after a commit.
void RunFirstFollowUps(TDoc& doc, uint8_t code, const TCharFormat& typingFormatBefore) {
  switch (code) {
    case ocInsertSymbol: {
      // The symbol takes the typing format that was in effect before it was
      // inserted, as a chained step; formatting without a selection is off
      // for that step only, and comes back on every path.
      TScopedOptionBits guard(EditOptions.Flags, 0, efFormatWithoutSelection);
      doc.OperationNameOverride = 16;
      doc.DoOperation(ocFormatFont, nullptr, nullptr, &typingFormatBefore, nullptr, nullptr);
      ChainFollowUpOperation(doc);
      break;
    }
    default: break;
  }
}

// The follow-up steps that run whether or not anything was committed.
void RunSecondFollowUps(TDoc& doc, uint8_t code) {
  (void)doc;
  (void)code;
}

}  // namespace

TOperationCodeInfo GetOperationCodeInfo(uint8_t code) {
  if (code >= OperationCodeCount) return {0, false, false};
  const TCodeRow& row = CodeTable[code];
  return {row.Name, (row.Bits & T) != 0, (row.Bits & W) != 0};
}

// After a nested dispatch made by a follow-up step: when it recorded
// something, it is undone and redone with the operation before it.
void ChainFollowUpOperation(TDoc& doc) {
  if (doc.Mode(mfLastOperationHadRecords)) {
    if (doc.UndoList && doc.UndoIndex >= 0 && doc.UndoIndex < doc.UndoList->Count())
      static_cast<TOperation*>(doc.UndoList->Items(doc.UndoIndex))->Flags |= ofChained;
  } else {
    doc.SetMode(mfLastOperationHadRecords, true);
  }
}

void TDoc::DoOperation(uint8_t code, void* data, const void* first, const void* second, const void* third,
                       const void* fourth) {
  const TOperationCodeInfo info = GetOperationCodeInfo(code);
  EnterEmergencyScope();
  SetMode(mfOperationRunning, true);
  SetMode(mfNoRepaint, true);
  SetMode(mfLastOperationHadRecords, false);
  SetMode(mfMessageShown, false);
  if (!Mode(mfBuildingListSelection)) SetMode(mfSelectionKept, false);
  const TCharFormat typingFormatBefore = CurrentCharFormat;
  TOperation* operation = BeginOperation(info.NameIndex);
  if (info.TracksEditPosition) SetMode(mfTrackEditPosition, true);
  // Whatever happens, the operation is closed and the dispatch flags come
  // off; the caller sees a routine's error as it was raised.
  auto endOperation = [&] {
    if (CurrentOperation() == operation) EndOperation();
    SetMode(mfTrackEditPosition, false);
    if (Mode(mfPaintSkipped) && Window) Window->UpdateRulers();
  };
  try {
    if (code < OperationCodeCount) RunCode(*this, code, data, first, second, third, fourth);
  } catch (...) {
    endOperation();
    // What the routine changed before it failed stays undoable; the work it
    // queued for the window is dropped.
    if (operation->Count() > 0 && Window)
      CommitOperation(operation);
    else
      delete operation;
    if (PostActions) PostActions->Reset();
    SetMode(mfOperationRunning, false);
    SetMode(mfPaintSkipped, false);
    SetMode(mfNoRepaint, false);
    LeaveEmergencyScope();
    throw;
  }
  endOperation();
  const bool recorded = operation->Count() > 0;
  SetMode(mfLastOperationHadRecords, recorded);
  if (recorded && Window) {
    const bool keepView = code == ocChangePageParams || code == ocShrinkPageCount || code == ocUpdateStyle;
    if (keepView) PushModeOn(mfKeepView);
    try {
      ApplyPostActions();
    } catch (...) {
      if (keepView) PopMode();
      CommitOperation(operation);
      SetMode(mfOperationRunning, false);
      SetMode(mfPaintSkipped, false);
      SetMode(mfNoRepaint, false);
      LeaveEmergencyScope();
      throw;
    }
    if (keepView) PopMode();
    if (OperationNameOverride != 255) {
      operation->NameIndex = OperationNameOverride;
      OperationNameOverride = 255;
    }
    CommitOperation(operation);
    RunFirstFollowUps(*this, code, typingFormatBefore);
    SetMode(mfLastOperationHadRecords, true);
  } else {
    // Documents without a window and operations that changed nothing leave
    // no undo step; work queued for the window is dropped.
    delete operation;
    OperationNameOverride = 255;
    if (PostActions) PostActions->Reset();
  }
  LeaveEmergencyScope();
  SetMode(mfOperationRunning, false);
  SetMode(mfPaintSkipped, false);
  SetMode(mfNoRepaint, false);
  RunSecondFollowUps(*this, code);
}
