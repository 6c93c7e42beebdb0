// The table operations of the dispatcher and the table editor through which
// the table routines of the document model record their changes: deleting
// paragraphs as text deletions, and row definitions as swaps of the words
// that change.
#pragma once
#include "document/editing/undo/SubOperation.h"
#include "document/model/tables/RowDefinitionSwap.h"
#include "document/model/tables/TableEditor.h"

// New definitions of table rows: executing exchanges the kept words with
// the rows' words, so the same call undoes and redoes the change.
class TFormatRowsOperation : public TSubOperation {
 public:
  using TSubOperation::TSubOperation;
  void Undo() override;
  TRowDefinitionSwap Swap;
  // The paragraph from whose page the table is laid out again: the table's
  // first, found when the record first runs unless the maker knew it.  The
  // record changes no paragraph, and undo and redo give it the document as
  // it was then, so the place stays (-1: not known yet).
  int32_t TableStart = -1;
};

class TEditingTableEditor : public TTableEditor {
 public:
  bool DeleteParagraphs(TDoc& doc, int32_t first, int32_t last) override;
  bool SetRowDefinitions(TDoc& doc, const std::vector<TTableRow*>& rows,
                         const std::vector<TRowDefinition>& defs) override;
  bool SetFilledRowDefinitions(TDoc& doc, const std::vector<TTableRow*>& rows,
                               const std::vector<TRowDefinition>& defs) override;
};

// Registers the editing layer's table editor with the document model
// (start-up; tests that change tables).
void InstallTableEditor();
