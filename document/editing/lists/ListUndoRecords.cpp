#include "document/editing/lists/ListUndoRecords.h"

#include <utility>

#include "document/model/doc/Document.h"
#include "document/model/formats/Styles.h"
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

void TStyleListLevelOperation::Undo() {
  if (!Doc->Styles->IsValidIndex(Style)) return;
  TParFormat& format = Doc->Styles->Style(Style)->ParFormat;
  const int32_t list = ParFormatGetProp(format, ppList), level = ParFormatGetProp(format, ppListLevel);
  ParFormatSetProp(format, ppList, List);
  ParFormatSetProp(format, ppListLevel, Level);
  List = list;
  Level = level;
  Doc->SetMode(mfListLabelsStale, true);
}
