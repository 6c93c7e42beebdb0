#include "document/editing/lists/ListUndoRecords.h"

#include <utility>
#include <vector>

#include "document/model/doc/Document.h"
#include "document/model/lists/AutoList.h"

void TFormatListLevelOperation::Undo() {
  std::swap(List->Levels[Level].CharFormat, Format);
  Doc->SetMode(mfListLabelsStale, true);
}

TFormatAutoListOperation::TFormatAutoListOperation(TDoc& doc, TAutoList* list, std::unique_ptr<TAutoList> other)
    : TSubOperation(doc), List(list), Other(std::move(other)) {}

TFormatAutoListOperation::~TFormatAutoListOperation() = default;

void TFormatAutoListOperation::Undo() {
  std::swap(List->Simple, Other->Simple);
  for (int n = 0; n < ListLevelCount; ++n) std::swap(List->Levels[n], Other->Levels[n]);
  Doc->SetMode(mfListLabelsStale, true);
}

TAddAutoListOperation::TAddAutoListOperation(TDoc& doc, std::unique_ptr<TAutoList> list)
    : TSubOperation(doc), List(list.get()), Held(std::move(list)) {}

TAddAutoListOperation::~TAddAutoListOperation() = default;

void TAddAutoListOperation::Redo() {
  if (!Held) return;
  const int32_t count = Doc->AutoListCount();
  if (Index < 0 || Index > count) Index = count;
  Held->Document = Doc;
  Doc->AutoLists.insert(Doc->AutoLists.begin() + Index, std::move(Held));
  Doc->SetMode(mfListLabelsStale, true);
}

void TAddAutoListOperation::Undo() {
  const int32_t at = Doc->IndexOfAutoList(List);
  if (at < 0) return;
  Index = at;
  Held = std::move(Doc->AutoLists[static_cast<size_t>(at)]);
  Doc->AutoLists.erase(Doc->AutoLists.begin() + at);
  std::erase(Doc->PastedLists, List);
  Doc->SetMode(mfListLabelsStale, true);
}

TAutoList* RecordAddAutoList(TDoc& doc, std::unique_ptr<TAutoList> list) {
  TAutoList* added = list.get();
  (new TAddAutoListOperation(doc, std::move(list)))->ExecuteAndRecord();
  return added;
}
