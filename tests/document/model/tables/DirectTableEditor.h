// A table editor for tests: carries the changes out directly, as a
// document without undo would, and notes the mode flags it saw.
#pragma once
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/RowDefinitionSwap.h"
#include "document/model/tables/TableEditor.h"

class TDirectTableEditor : public TTableEditor {
 public:
  bool DeleteParagraphs(TDoc& doc, int32_t first, int32_t last) override {
    SawCheckFlags = DocCore(doc).Mode(mfTableCheckSuspended) && DocCore(doc).Mode(mfCheckingTable);
    DocCore(doc).DeletePars(first, last - first + 1);
    DocTables(doc).ClearTableCaches();
    return true;
  }
  bool SetRowDefinitions(TDoc& doc, const std::vector<TTableRow*>& rows,
                         const std::vector<TRowDefinition>& defs) override {
    ++RowChanges;
    TRowDefinitionSwap swap;
    if (!swap.Capture(rows, defs)) return false;
    swap.Exchange(DocTables(doc));
    return true;
  }
  bool SawCheckFlags = false;
  int RowChanges = 0;
};
