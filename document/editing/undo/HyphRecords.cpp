#include "document/editing/undo/HyphRecords.h"

#include <utility>

#include "document/model/doc/Document.h"
#include "document/model/text/Paragraph.h"

void TChangeHyphOptionsOperation::Undo() {
  std::swap(Doc->HyphSettings, Settings);
  for (int32_t i = 0; i < Doc->ParCount(); ++i) Doc->GetPar(i)->Flags &= ~pfLaidOut;
  Doc->MarkPageDirty(0);
}

void TDoc::ChangeHyphOptions(const THyphSettings& settings) {
  (new TChangeHyphOptionsOperation(*this, settings))->ExecuteAndRecord();
  SaveSelectionToPostActions();
}
