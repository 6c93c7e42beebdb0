// The undo facet of a document (see DocumentCore.h): the open operations
// that every change runs inside, the undo list of committed operations with
// its markers, and undoing and redoing them (the editing layer:
// document/editing/undo/).
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/doc/DocumentCore.h"

class TList;
class TOperation;
class TSubOperation;

// The undo markers' value for none.
constexpr int32_t NoUndoIndex = INT32_MIN;

class TDocUndo : public virtual TDocCore {
 public:
  // ---- Operations and undo (the editing layer: document/editing/undo/)
  // Every change to be undone runs inside an operation: BeginOperation, the
  // records the changes execute (TSubOperation::ExecuteAndRecord), then
  // EndOperation and CommitOperation.  The document frees the undo list
  // when it is destroyed.
  TOperation* BeginOperation(uint8_t nameIndex);
  // Pushing nil suspends recording until the matching EndOperation.
  void PushOpenOperation(TOperation* operation);
  // Appends the record to the current operation, or frees it at once when
  // recording is suspended or no operation is open.
  void AddSubOperation(TSubOperation* record);
  // Appends the record of a change that follows from the document as the
  // last edit left it rather than from an edit of its own (the widths the
  // layout fills table rows for), executed already: to the open operation,
  // else to the one ended and about to be committed (EndedOperation), else
  // to the operation that Undo undoes next, so that its undo takes the
  // change back first and its redo brings it again.  Freed at once (the
  // change stays) when recording is suspended, nothing was done yet, or an
  // operation is being undone or redone (its records are being executed).
  void AddFollowUp(TSubOperation* record);
  void EndOperation();
  // The top of the open-operation stack; nil when it is empty or nil.
  TOperation* CurrentOperation() const;
  // Appends an ended operation to the undo list, cutting the redo tail; an
  // operation without records is freed.
  void CommitOperation(TOperation* operation);
  int32_t GetLastOperationId() const;
  int32_t GetNextRedoId() const;
  int32_t CountOperationsAfter(int32_t id) const;
  void Undo(bool applyPostActions = true);
  void Redo();
  void UndoAll();
  void RedoAll();
  void ClearUndoList();
  void ClearRedoList();

  // ---- What the layout writes into header and footer paragraphs (their
  // field results for the page it lays out) is no undo step, yet the
  // records of later changes are made on that text.  Each paragraph so
  // written keeps its text as the records left it here until the next
  // recorded change, whose operation takes it as a record of its own in
  // front of the change's (so undoing the change gives the text back as
  // the earlier records expect it); an undo or redo first puts it back.
  struct TLayoutRewrite {
    int32_t Par;
    int32_t CharCount;
    std::vector<uint8_t> Text;
  };
  // Before the layout writes into the paragraph (the first time counts).
  void NoteLayoutRewrite(int32_t par);
  // Puts the texts the records left back (without a record).
  void RestoreLayoutRewrites();
  std::vector<TLayoutRewrite> LayoutRewrites;

  // Committed operations (TOperation), oldest first; nil until the first.
  TList* UndoList = nullptr;
  // The operation that Undo undoes next, -1 for none; the markers are the
  // index at the last save, safe copy and backup (NoUndoIndex: none).  The
  // document is modified exactly when UndoIndex differs from SavedUndoIndex.
  int32_t UndoIndex = -1;
  int32_t SavedUndoIndex = -1;
  int32_t SafeCopyUndoIndex = NoUndoIndex;
  int32_t BackupUndoIndex = NoUndoIndex;
  std::vector<TOperation*> OpenOperations;
  // The operation whose records are being undone or redone; nil otherwise.
  TOperation* RunningOperation = nullptr;
  // An operation ended and about to be committed while the work it queued
  // for the window is done (which lays pages out); CommitOperation clears
  // it.
  TOperation* EndedOperation = nullptr;

 protected:
  TDocUndo() = default;
  ~TDocUndo() = default;
};
