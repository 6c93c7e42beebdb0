// The operation codes of TDoc::DoOperation: one code per kind of change the
// interface can ask for, each with the name its undo step gets and the
// records its routine reads (D the data pointer, 1st to 4th the argument
// pointers).  Only the codes whose routine is built are run; the others run
// nothing, record nothing and leave no undo step.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/formats/TableRow.h"
#include "document/model/text/TextPositions.h"

class TDoc;

enum TOperationCode : uint8_t {
  ocChangePageParams = 0,
  ocFormatParagraphs = 1,
  ocFormatFont = 2,
  ocShiftCharProperty = 3,
  ocApplyFormatBrush = 4,
  ocShrinkPageCount = 5,
  ocFormatTabs = 6,
  ocResetFormatToStyle = 7,
  ocChangeParagraphProperty = 8,
  ocApplyStyle = 9,
  ocApplyStyleListChanges = 10,
  ocUpdateStyle = 11,
  ocTypeFragment = 12,
  ocTypeText = 13,
  ocPasteData = 14,
  ocPasteVedovoRuda = 15,
  ocDeleteSelection = 16,
  ocReplaceRange = 17,
  ocMoveOrCopyText = 18,
  ocJoinParagraphs = 19,
  ocSplitParagraphs = 20,
  ocSortParagraphs = 21,
  ocMoveParagraphs = 22,
  ocChangeCaseOrLayout = 23,
  ocSetDefaultLanguage = 24,
  ocAutoCorrectWord = 25,
  ocAutoCorrectRange = 26,
  ocFormatSections = 27,
  ocInsertBookmark = 28,
  ocRemoveBookmark = 29,
  ocMarkIndexEntry = 30,
  ocMarkAllIndexEntries = 31,
  ocEditFieldCode = 32,
  ocUnlinkHyperlink = 33,
  ocDeactivateHyperlinks = 34,
  ocInsertHyperlink = 35,
  ocResetHyperlinkTexts = 36,
  ocGenerateToc = 37,
  ocRemoveToc = 38,
  ocInsertFieldMarks = 39,
  ocInsertFieldOfType = 40,
  ocUpdateFields = 41,
  ocRemoveFields = 42,
  ocChangeSectionBreak = 43,
  ocLinkToPreviousHeaderFooter = 44,
  ocAssignSectionFormat = 45,
  ocInsertSymbol = 46,
  ocSetPageNumbers = 47,
  ocInsertEnvelope = 48,
  ocSetHyphenationOptions = 49,
  ocChangeFieldProperties = 50,
  ocApplyList = 51,
  ocRemoveList = 52,
  ocDeleteListDefinition = 53,
  ocApplyListCopy = 54,
  ocConvertToManualList = 55,
  ocReducePictureColours = 56,
  ocFormatListLevel = 57,
  ocChangeListDefinition = 58,
  ocInsertNote = 59,
  ocConvertNotes = 60,
  ocInsertTable = 61,
  ocNextCellOrNewRow = 62,
  ocFormatTableRows = 63,
  ocMergeCells = 64,
  ocSplitCells = 65,
  ocSplitTable = 66,
  ocDeleteCells = 67,
  ocDistributeRowsEvenly = 68,
  ocDistributeColumnsEvenly = 69,
  ocInsertRowAtRowEnd = 70,
  ocInsertRowsAbove = 71,
  ocInsertRowsBelow = 72,
  ocInsertColumnsLeft = 73,
  ocInsertColumnsRight = 74,
  ocInsertCells = 75,
  ocAutoCorrectTable = 76,
  ocConvertTableToText = 77,
  ocConvertTextToTable = 78,
  ocSetDocumentProperties = 79,
  ocGenerateIndex = 80,
  ocLockSelection = 81,
  ocSetNoteSeparator = 82,
  ocBeginMultiOvertype = 83,
  ocSetFastNavMark = 84,
  ocFormatShapes = 85,
  ocFormatDropCap = 86,
};
constexpr int OperationCodeCount = 87;

// What the dispatcher knows of a code: the name index of its operation
// (before the routine may change it), whether it records last-edit
// positions, and whether its routine is built.
struct TOperationCodeInfo {
  uint8_t NameIndex;
  bool TracksEditPosition;
  bool Wired;
};
// Codes above 86 give name 0, not tracked, not wired.
TOperationCodeInfo GetOperationCodeInfo(uint8_t code);

// After a nested dispatch made by a follow-up step: when that dispatch
// recorded something, its operation is undone and redone together with the
// one before it; otherwise the last operation counts as having records.
void ChainFollowUpOperation(TDoc& doc);

// After a dispatch made by a key: when it recorded an undo step, the step
// gets the flags that let Undo group typing (ofTypedChar, ofWordSeparator,
// ofDeletionKey).  The typed-character flags for the character c: a space
// is a word separator, any other character a typed one.
void MarkLastOperation(TDoc& doc, uint8_t flags);
uint8_t TypedCharOperationFlags(char32_t c);

// The record of code 63 (table properties, cell alignment, header rows):
// new definitions for rows of one table, an alignment for the selected
// cells' paragraphs and the table's row ends (-1: none), a paragraph of
// the table, and a position to put the caret at afterwards (Par
// INT32_MIN: the selection stays).
struct TRowsFormatRequest {
  std::vector<TTableRow*> Rows;
  std::vector<TRowDefinition> Defs;
  int32_t Alignment = -1;
  int32_t Par = 0;
  TTextPos RestorePos{INT32_MIN, 0};
};

// The data byte of code 67 for a partial cell selection: how the cells
// after the deleted ones move (the Delete Cells dialog's choice).
constexpr uint8_t dcdShiftUp = 0, dcdShiftLeft = 1;

// The record of code 61 (insert a table): rows and columns, whether the
// table may follow a table directly above it, and row templates (each new
// row an exact copy of its template; nil: the default table template).
struct TInsertTableRequest {
  int32_t Rows = 1;
  int32_t Columns = 1;
  bool AfterTable = false;
  const std::vector<TRowDefinition>* Templates = nullptr;
};

// The record of code 65 (split cells): the columns and rows each selected
// cell is split into (1 to 63).
struct TSplitCellsRequest {
  int32_t Columns = 1;
  int32_t Rows = 1;
};

// The record of code 78 (convert text to a table): columns, rows and the
// separator (2 paragraph marks, 9 tab, 44 comma, or any other character).
struct TTextToTableRequest {
  int32_t Columns = 1;
  int32_t Rows = 1;
  char16_t Separator = 9;
};
