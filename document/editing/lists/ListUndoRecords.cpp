/*
 * Swaps formats or contents of list definitions in place, and moves whole definitions into and out
 * of the document's AutoLists. An added definition is owned by either Held or that vector, while
 * List points to the same object throughout. Labels are not renumbered here, only marked stale for
 * ApplyPostActions.
 */
#include "document/editing/lists/ListUndoRecords.h"

#include <utility>
#include <vector>

#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/lists/AutoList.h"

void TFormatListLevelOperation::Undo() {
  std::swap(List->Levels[Level].CharFormat, Format);
  DocCore(*Doc).SetMode(mfListLabelsStale, true);
}

TFormatAutoListOperation::TFormatAutoListOperation(TDoc& doc, TAutoList* list, std::unique_ptr<TAutoList> other)
    : TSubOperation(doc), List(list), Other(std::move(other)) {}

TFormatAutoListOperation::~TFormatAutoListOperation() = default;

void TFormatAutoListOperation::Undo() {
  std::swap(List->Simple, Other->Simple);
  // Only contents trade places, so pointers to List stay valid.
  for (int n = 0; n < ListLevelCount; ++n) std::swap(List->Levels[n], Other->Levels[n]);
  DocCore(*Doc).SetMode(mfListLabelsStale, true);
}

TAddAutoListOperation::TAddAutoListOperation(TDoc& doc, std::unique_ptr<TAutoList> list)
    : TSubOperation(doc), List(list.get()), Held(std::move(list)) {}

TAddAutoListOperation::~TAddAutoListOperation() = default;

void TAddAutoListOperation::Redo() {
  if (!Held) return;
  const int32_t count = DocLists(*Doc).AutoListCount();
  // The initial -1 means append: with three lists it becomes 3.
  if (Index < 0 || Index > count) Index = count;
  Held->Document = Doc;
  DocLists(*Doc).AutoLists.insert(DocLists(*Doc).AutoLists.begin() + Index, std::move(Held));
  DocCore(*Doc).SetMode(mfListLabelsStale, true);
}

void TAddAutoListOperation::Undo() {
  const int32_t at = DocLists(*Doc).IndexOfAutoList(List);
  if (at < 0) return;
  Index = at;
  // Ownership moves out first, because erasing the slot would otherwise destroy the definition.
  Held = std::move(DocLists(*Doc).AutoLists[static_cast<size_t>(at)]);
  DocLists(*Doc).AutoLists.erase(DocLists(*Doc).AutoLists.begin() + at);
  std::erase(DocLists(*Doc).PastedLists, List);
  DocCore(*Doc).SetMode(mfListLabelsStale, true);
}

TAutoList* RecordAddAutoList(TDoc& doc, std::unique_ptr<TAutoList> list) {
  // Taken before the move, which leaves list empty.
  TAutoList* added = list.get();
  (new TAddAutoListOperation(doc, std::move(list)))->ExecuteAndRecord();
  return added;
}
