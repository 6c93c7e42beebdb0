// The base of every undo record: the smallest undoable change.  A record
// holds exactly the state that one step of an edit replaced and can swap it
// back in; most records are swaps, so executing one again takes its change
// back.  A routine makes a record, executes it (which makes the change) and
// adds it to the open operation in one step, ExecuteAndRecord.
#pragma once
#include "platform/base/Object.h"

class TDoc;

class TSubOperation : public TObject {
 public:
  explicit TSubOperation(TDoc& doc) : Doc(&doc) {}
  TSubOperation(const TSubOperation&) = delete;
  TSubOperation& operator=(const TSubOperation&) = delete;

  // Takes the change back.
  virtual void Undo() = 0;
  // Makes the change (again); by default the swap is its own inverse.
  virtual void Redo() { Undo(); }

  // Executes the record (Redo) and adds it to the document's open
  // operation; when recording is suspended the record is freed at once (its
  // change stays).  The caller must not use the record afterwards.
  void ExecuteAndRecord();

  TDoc* Doc;
};
