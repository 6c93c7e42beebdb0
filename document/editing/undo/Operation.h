// One named, undoable user action: the undo records that its editing
// routines executed, in order, with the selection and caret before and
// after it.  An operation is opened with TDoc::BeginOperation, collects
// records while it is the current one, is ended with TDoc::EndOperation
// and committed to the document's undo list with TDoc::CommitOperation
// (see DocumentUndo.cpp for the history and its algorithms).
#pragma once
#include <cstdint>

#include "document/model/text/TextPositions.h"
#include "foundation/core/List.h"

class TDoc;
class TField;
class TCompoundFragment;
class TSubOperation;

// Operation flags.
constexpr uint8_t ofTypedChar = 1;      // typing of one character other than a space
constexpr uint8_t ofWordSeparator = 2;  // typing or deletion of a word separator
constexpr uint8_t ofChained = 4;        // undone and redone together with the previous one
constexpr uint8_t ofViewNotKept = 8;    // mfKeepView was off at the commit
constexpr uint8_t ofDeletionKey = 16;   // made by Backspace or Delete

// The number of entries of the operation-name table.
constexpr int OperationNameCount = 68;
// Name indexes that other code tells apart.
constexpr uint8_t opnHeaderAndFooter = 50;
constexpr uint8_t opnLockUnlockSelection = 64;
constexpr uint8_t opnFastNavigation = 66;
// The interface text of a name index ("operation" for an unknown one).
const char* OperationName(uint8_t nameIndex);

// The items of the list are the records (TSubOperation), owned.
class TOperation : public TList {
 public:
  // Takes the next id of the program-wide counter (the first operation
  // gets 1).
  TOperation(TDoc& doc, uint8_t nameIndex);
  // Clears the twin's back link and frees the selection copies and every
  // record.
  ~TOperation() override;
  TOperation(const TOperation&) = delete;
  TOperation& operator=(const TOperation&) = delete;

  TSubOperation* Record(int i) const { return static_cast<TSubOperation*>(Items(i)); }
  // Undoes the records from the last to the first, or redoes them from the
  // first to the last, then puts back the selection and caret of before or
  // after; a twin that is its document's next step goes with it.
  void Undo();
  void Redo();
  // 50 records or more.
  bool IsLarge() const { return Count() > 49; }
  // A marking operation only (lock/unlock selection, fast navigation).
  bool IsMarkingOnly() const { return NameIndex == opnLockUnlockSelection || NameIndex == opnFastNavigation; }
  const char* Name() const { return OperationName(NameIndex); }

  // The header or footer container being edited when the operation began
  // and when it ended.
  TField* HeaderFooterBefore = nullptr;
  TField* HeaderFooterAfter = nullptr;
  int32_t Id;
  uint8_t Flags = 0;
  uint8_t NameIndex;
  TDoc* Doc;
  // Copies of the selection (nil for a bare caret), and the caret.
  TCompoundFragment* SelectionBefore = nullptr;
  TCompoundFragment* SelectionAfter = nullptr;
  TCaretPos CaretBefore{};
  TCaretPos CaretAfter{};
  // The operation in another document that is undone and redone with this
  // one (a drag-and-drop move), and the documents to activate after it was
  // undone or redone as part of the pair.
  TOperation* Twin = nullptr;
  TDoc* ActivateAfterUndo = nullptr;
  TDoc* ActivateAfterRedo = nullptr;

 private:
  void RestoreSelection(const TCompoundFragment* selection, const TCaretPos& caret);
};
