// The table dialogs the table commands open.  The dialogs sit beside the
// command layer, so the program registers them at start-up; until it does,
// the commands run with the counts, directions and separators the options
// remember, and Table Properties is not available.
#pragma once
#include <cstdint>

class TDoc;

enum class TTableDialog : uint8_t { InsertTable, InsertCells, DeleteCells, SplitCells, TableToText, TableProperties };

// What Insert Table asks the command to do after the dialog closed.
enum class TInsertTableOutcome : uint8_t { Done, EditDefaultTable };

class TTableDialogs {
 public:
  virtual ~TTableDialogs() = default;
  virtual bool Has(TTableDialog) { return false; }
  // Each runs its dialog on the document and, on OK, the table operation
  // that applies the answer as one undo step.
  virtual TInsertTableOutcome InsertTable(TDoc&) { return TInsertTableOutcome::Done; }
  virtual void InsertCells(TDoc&) {}
  virtual void DeleteCells(TDoc&) {}
  virtual void SplitCells(TDoc&) {}
  virtual void TableToText(TDoc&) {}
  virtual void TableProperties(TDoc&) {}
};

TTableDialogs& GetTableDialogs();
// nil puts back the dialogs that are not there.
void SetTableDialogs(TTableDialogs* dialogs);
