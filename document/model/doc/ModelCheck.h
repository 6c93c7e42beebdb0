// The structural rules that the layout and the editing code take for
// granted, checked on a whole document: stories that add up to the
// paragraph list, table runs cut into rows that each end with a row-end
// paragraph carrying its row record, rows of 1 to 63 cells with as many
// cell definitions, style and list references that resolve, fields that
// have both their marks, the start first, anchors and
// the caret inside their stories, and pages that list only lines their
// paragraphs hold (asked of the view service).  Every reader's result passes it
// before the first layout, repaired where a repair keeps the text; in the
// test programs it also runs, without repairing, after every operation.
#pragma once
#include <string>
#include <vector>

class TDoc;

struct TModelCheckOptions {
  // Mend what can be mended (a reader's result); else only report.
  bool Repair = false;
  // Content read to go into another document may end inside a row: its
  // last cells are pasted into the cells of a table.
  bool OpenFinalRow = false;
  // Whether the pages list only lines their paragraphs hold.  Left out of
  // the check after each operation: a run that edits between its prompts
  // (the autocorrect run) lays its pages out again only when it ends.
  bool PlacedLines = true;
};

struct TModelCheckReport {
  std::vector<std::string> Repaired;  // what was mended, one line each
  std::vector<std::string> Faults;    // what is wrong and stays wrong
  bool Sound() const { return Faults.empty(); }
  // The faults (and, without repair, everything found) as one text.
  std::string Describe() const;
};

TModelCheckReport CheckDocumentModel(TDoc& doc, const TModelCheckOptions& options = {});

// The check after every operation, off unless a handler is set (the test
// programs set one that fails the running test).  The handler receives
// the report of a document that broke a rule.
using TModelCheckHandler = void (*)(TDoc& doc, const TModelCheckReport& report, int operationCode);
void SetOperationModelCheck(TModelCheckHandler handler);
TModelCheckHandler OperationModelCheck();
// Called by the operation dispatch when an operation has finished.
void CheckModelAfterOperation(TDoc& doc, int operationCode);
