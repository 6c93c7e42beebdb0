// The undo records of list definitions.  Each is a swap: executing it
// exchanges the stored state with the definition's, so the same routine
// serves undo and redo; every execution marks the list labels out of date.
#pragma once
#include <cstdint>
#include <memory>

#include "document/editing/undo/SubOperation.h"
#include "document/model/formats/FormatRecords.h"

class TAutoList;

// The character format of one level of a list.
class TFormatListLevelOperation : public TSubOperation {
 public:
  TFormatListLevelOperation(TDoc& doc, TAutoList* list, int32_t level, const TCharFormat& format)
      : TSubOperation(doc), List(list), Level(level), Format(format) {}
  void Undo() override;
  TAutoList* List;
  int32_t Level;
  TCharFormat Format;
};

// The whole contents of a list (kind and levels) exchanged with a second
// definition that the record owns.
class TFormatAutoListOperation : public TSubOperation {
 public:
  TFormatAutoListOperation(TDoc& doc, TAutoList* list, std::unique_ptr<TAutoList> other);
  ~TFormatAutoListOperation() override;
  void Undo() override;
  TAutoList* List;
  std::unique_ptr<TAutoList> Other;
};

// A definition taken into the document's lists.  Undone, it leaves the
// lists and the record keeps it (its handle stays valid for the records
// that name it); redone, it goes back to the place it had.
class TAddAutoListOperation : public TSubOperation {
 public:
  TAddAutoListOperation(TDoc& doc, std::unique_ptr<TAutoList> list);
  ~TAddAutoListOperation() override;
  void Undo() override;
  void Redo() override;
  TAutoList* List;
  // The definition while it is out of the document's lists.
  std::unique_ptr<TAutoList> Held;
  int32_t Index = -1;
};

// Adds a definition to the document's lists through a recorded
// TAddAutoListOperation; returns it.
TAutoList* RecordAddAutoList(TDoc& doc, std::unique_ptr<TAutoList> list);
