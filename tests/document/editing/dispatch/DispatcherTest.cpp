// The edit operation dispatcher: each wired code as one named undoable
// operation through a table, what a windowed and a headless document keep,
// the follow-up chaining and the scoped option bits.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/dispatch/ScopedOptionBits.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/settings/Options.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace dispatchertest {

namespace {

const std::string T = "[table=1]";

// Two rows of three cells between two paragraphs: paragraphs 1 to 4 are the
// first row (4 its row end), 5 to 8 the second.
const char* const Grid =
    "before\n"
    "A{cell}\nB{cell}\nC{cell}\n{row:r1 0 1000 3000 4320}\n"
    "D{cell}\nE{cell}\nF{cell}\n{row:r2 0 1000 3000 4320}\n"
    "after";

// The bytes of everything an edit may change but the caret, which the
// post-edit work may move to the start of a restored selection.
std::string ContentBytes(TDoc& doc) {
  const std::string bytes = Snapshot(doc);
  return bytes.substr(0, bytes.size() - sizeof(TTextPos));
}

void Select(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset) {
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), startPar, startOffset, endPar, endOffset);
  DocSelection(doc).Caret = TCaretPos{MakePos(endPar, endOffset), 0, 0};
}

void CaretAt(TDoc& doc, int32_t par, int32_t offset) { Select(doc, par, offset, par, offset); }

class Dispatcher : public ::testing::Test {
 protected:
  TInstalledTableEditor Editor;
  TFakeDocHost Host;
  TLineLayoutService View;
};

struct TCodeCase {
  const char* Title;
  uint8_t Code;
  // Sets the selection (and the code's record) before the operation.
  std::function<void(TTestDoc&)> Setup;
  const char* Name;
  std::string After;
  // The caret's paragraph after the operation.
  int32_t CaretPar;
};

const std::string R1 = T + "{row:r1 0 1000 3000 4320}\n";
const std::string R2 = T + "{row:r2 0 1000 3000 4320}\n";

TEST_F(Dispatcher, EachWiredCodeIsOneNamedStepThatUndoRestores) {
  uint8_t data = 0;
  TRowsFormatRequest rows;
  void* record = nullptr;
  const std::vector<TCodeCase> cases = {
      {"Tab in the last cell appends a row", ocNextCellOrNewRow, [](TTestDoc& t) { CaretAt(t.Doc(), 7, 0); },
       "format table",
       "before\n" + T + "A{cell}\n" + T + "B{cell}\n" + T + "C{cell}\n" + R1 + T + "D{cell}\n" + T + "E{cell}\n" + T +
           "F{cell}\n" + R2 + T + "{cell}\n" + T + "{cell}\n" + T + "{cell}\n" + T + "{row 0 1000 3000 4320}\nafter",
       9},
      {"a whole table selected is deleted", ocDeleteCells, [](TTestDoc& t) { Select(t.Doc(), 1, 0, 8, 1); },
       "format table", "before\nafter", 1},
      {"a selected row is deleted", ocDeleteCells, [](TTestDoc& t) { Select(t.Doc(), 5, 0, 8, 1); }, "format table",
       "before\n" + T + "A{cell}\n" + T + "B{cell}\n" + T + "C{cell}\n" + R1 + "after", 5},
      {"a cell goes and the cells after it move left", ocDeleteCells,
       [&](TTestDoc& t) {
         CaretAt(t.Doc(), 2, 0);
         data = dcdShiftLeft;
         record = &data;
       },
       "format table",
       "before\n" + T + "A{cell}\n" + T + "C{cell}\n" + T + "{row:r1 0 1000 2320}\n" + T + "D{cell}\n" + T +
           "E{cell}\n" + T + "F{cell}\n" + R2 + "after",
       2},
      {"a cell goes and the cells below it move up", ocDeleteCells,
       [&](TTestDoc& t) {
         CaretAt(t.Doc(), 2, 0);
         data = dcdShiftUp;
         record = &data;
       },
       "format table",
       "before\n" + T + "A{cell}\n" + T + "E{cell}\n" + T + "C{cell}\n" + R1 + T + "D{cell}\n" + T + "{cell}\n" + T +
           "F{cell}\n" + R2 + "after",
       2},
      {"new row definitions, edges snapped and the caret placed", ocFormatTableRows,
       [&](TTestDoc& t) {
         CaretAt(t.Doc(), 1, 0);
         rows.Rows = {&t.Row("r1")};
         TRowDefinition def = t.Row("r1").Def;
         def.Cells[0].RightEdge = 1500;
         def.Cells[1].RightEdge = 3002;  // snaps to the other row's edge
         rows.Defs = {def};
         rows.Par = 1;
         rows.RestorePos = MakePos(6, 0);
         record = &rows;
       },
       "format table",
       "before\n" + T + "A{cell}\n" + T + "B{cell}\n" + T + "C{cell}\n" + T + "{row:r1 0 1500 3000 4320}\n" + T +
           "D{cell}\n" + T + "E{cell}\n" + T + "F{cell}\n" + R2 + "after",
       6},
      {"the caret's cell and the row ends take an alignment", ocFormatTableRows,
       [&](TTestDoc& t) {
         CaretAt(t.Doc(), 2, 0);
         rows.Rows = {&t.Row("r1")};
         rows.Defs = {t.Row("r1").Def};
         rows.Alignment = 1;
         rows.Par = 2;
         rows.RestorePos = MakePos(INT32_MIN, 0);
         record = &rows;
       },
       "format table",
       "before\n" + T + "A{cell}\n[align=1 table=1]B{cell}\n" + T +
           "C{cell}\n[align=1 table=1]{row:r1 0 1000 3000 4320}\n" + T + "D{cell}\n" + T + "E{cell}\n" + T +
           "F{cell}\n[align=1 table=1]{row:r2 0 1000 3000 4320}\nafter",
       2},
  };
  for (const TCodeCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TTestDoc t(Grid);
    TDoc& doc = t.Doc();
    AttachWindow(doc);
    t.ShowRowDefinitions = true;
    record = nullptr;
    c.Setup(t);
    const std::string before = t.DescribeAll();
    const std::string bytesBefore = ContentBytes(doc);
    const int repaints = View.Repaints;
    DocState(doc).DoDataOperation(c.Code, record);
    EXPECT_EQ(t.DescribeAll(), c.After);
    ASSERT_NE(DocUndo(doc).UndoList, nullptr);
    ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
    const TOperation& op = *static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0));
    EXPECT_STREQ(op.Name(), c.Name);
    EXPECT_EQ(GetOperationCodeInfo(c.Code).NameIndex, op.NameIndex);
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, c.CaretPar);
    // The window was brought up to date once; the flags of the dispatch
    // are off again and no pushed mode is left.
    EXPECT_EQ(View.Repaints, repaints + 1);
    EXPECT_FALSE(DocCore(doc).Mode(mfOperationRunning));
    EXPECT_FALSE(DocCore(doc).Mode(mfNoRepaint));
    EXPECT_FALSE(DocCore(doc).Mode(mfTrackEditPosition));
    EXPECT_TRUE(DocCore(doc).Mode(mfLastOperationHadRecords));
    EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
    EXPECT_EQ(GetEmergencyDoc(), nullptr);
    const std::string after = ContentBytes(doc);
    DocUndo(doc).Undo();
    EXPECT_EQ(t.DescribeAll(), before);
    EXPECT_TRUE(ContentBytes(doc) == bytesBefore);
    DocUndo(doc).Redo();
    EXPECT_EQ(t.DescribeAll(), c.After);
    EXPECT_TRUE(ContentBytes(doc) == after);
  }
}

TEST_F(Dispatcher, CellsMoveUpWithAllTheirParagraphs) {
  // A column of three cells, the middle one of two paragraphs; the cells
  // of another column stay.
  TTestDoc t(
      "A{cell}\nX{cell}\n{row 0 1000 2000}\n"
      "[table=1]B1\nB2{cell}\nY{cell}\n{row 0 1000 2000}\n"
      "C{cell}\nZ{cell}\n{row 0 1000 2000}");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  CaretAt(doc, 0, 0);
  uint8_t up = dcdShiftUp;
  DocState(doc).DoDataOperation(ocDeleteCells, &up);
  EXPECT_EQ(t.DescribeAll(), T + "B1\n" + T + "B2{cell}\n" + T + "X{cell}\n" + T + "{row}\n" + T + "C{cell}\n" + T +
                                 "Y{cell}\n" + T + "{row}\n" + T + "{cell}\n" + T + "Z{cell}\n" + T + "{row}");
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  // From the middle cell: the last cell's text moves up, the first stays.
  CaretAt(doc, 4, 0);
  DocState(doc).DoDataOperation(ocDeleteCells, &up);
  EXPECT_EQ(t.DescribeAll(), T + "A{cell}\n" + T + "X{cell}\n" + T + "{row}\n" + T + "C{cell}\n" + T + "Y{cell}\n" + T +
                                 "{row}\n" + T + "{cell}\n" + T + "Z{cell}\n" + T + "{row}");
}

TEST_F(Dispatcher, UndoAndRedoBringTheWindowUpToDateOnce) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  CaretAt(doc, 7, 0);
  DocState(doc).DoSimpleOperation(ocNextCellOrNewRow);
  ASSERT_EQ(DocSelection(doc).Caret.Pos, MakePos(9, 0));
  // The caret goes back to the last cell, located on its line and page
  // (paragraph 7 is the last line of page 1), with one repaint each way.
  int repaints = View.Repaints;
  DocUndo(doc).Undo();
  EXPECT_EQ(View.Repaints, repaints + 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(7, 0));
  EXPECT_EQ(DocSelection(doc).Caret.Page, 1);
  EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
  repaints = View.Repaints;
  DocUndo(doc).Redo();
  EXPECT_EQ(View.Repaints, repaints + 1);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(9, 0));
  EXPECT_EQ(DocSelection(doc).Caret.Page, 2);
  DocUndo(doc).UndoAll();
  DocUndo(doc).RedoAll();
  EXPECT_EQ(View.Repaints, repaints + 3);
  // A headless document undoes without any window work.
  TTestDoc headless(Grid);
  DocUndo(headless.Doc()).UndoList = nullptr;
  DocUndo(headless.Doc()).Undo();
  EXPECT_EQ(View.Repaints, repaints + 3);
}

TEST_F(Dispatcher, TabToAnotherCellSelectsItAndLeavesNoUndoStep) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  // A cell with text: its text without the cell end is selected.
  CaretAt(doc, 1, 0);
  DocState(doc).DoSimpleOperation(ocNextCellOrNewRow);
  EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
  EXPECT_FALSE(DocCore(doc).Mode(mfLastOperationHadRecords));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(2, 0));
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, MakePos(2, 1));
  // From the row's last cell to the first of the next row.
  CaretAt(doc, 3, 0);
  DocState(doc).DoSimpleOperation(ocNextCellOrNewRow);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(5, 0));
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(5, 1));
}

TEST_F(Dispatcher, HeadlessDocumentChangesWithoutUndoOrWindowWork) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  Select(doc, 1, 0, 8, 1);
  const int repaints = View.Repaints;
  DocState(doc).DoDataOperation(ocDeleteCells, nullptr);
  EXPECT_EQ(t.DescribeAll(), "before\nafter");
  EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
  EXPECT_EQ(View.Repaints, repaints);
  EXPECT_TRUE(View.Paginations.empty());
  EXPECT_TRUE(DocCore(doc).Mode(mfLastOperationHadRecords));
  EXPECT_FALSE(DocState(doc).Modified);
}

TEST_F(Dispatcher, CodesWithoutRoutineOrChangeLeaveNothing) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  // An unwired code and a code above 86 change nothing.
  CaretAt(doc, 2, 0);
  for (uint8_t code : {uint8_t(ocFormatFont), uint8_t(87), uint8_t(255)}) DocState(doc).DoSimpleOperation(code);
  // Outside a table no cell is deleted, whichever way the cells would move.
  CaretAt(doc, 0, 2);
  for (uint8_t direction : {dcdShiftUp, dcdShiftLeft}) DocState(doc).DoDataOperation(ocDeleteCells, &direction);
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
  EXPECT_FALSE(DocCore(doc).Mode(mfLastOperationHadRecords));
  EXPECT_EQ(View.Repaints, 0);
  EXPECT_EQ(GetOperationCodeInfo(87).NameIndex, 0);
  EXPECT_TRUE(GetOperationCodeInfo(ocSetFastNavMark).Wired);
  EXPECT_TRUE(GetOperationCodeInfo(ocSetHyphenationOptions).Wired);
  EXPECT_TRUE(GetOperationCodeInfo(ocDeleteCells).Wired);
}

TEST_F(Dispatcher, AnInsertedSymbolIsOneStepWithTheFormatBeforeIt) {
  TTestDoc t("a{b}b{/b}c");
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  CaretAt(doc, 0, 1);
  DocSelection(doc).SelectionChanged();
  const uint32_t code = u'J';
  const std::u16string font;
  DocState(doc).DoOperation(ocInsertSymbol, const_cast<uint32_t*>(&code), &font, nullptr, nullptr, nullptr);
  EXPECT_EQ(t.DescribeAll(), "aJ{b}b{/b}c");
  ASSERT_NE(DocUndo(doc).UndoList, nullptr);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "insert symbol");
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 2);
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  DocUndo(doc).Redo();
  EXPECT_EQ(t.DescribeAll(), "aJ{b}b{/b}c");
  // No character, no step.
  const uint32_t none = 0;
  DocState(doc).DoOperation(ocInsertSymbol, const_cast<uint32_t*>(&none), &font, nullptr, nullptr, nullptr);
  DocState(doc).DoOperation(ocInsertSymbol, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(DocUndo(doc).UndoList->Count(), 1);
}

TEST_F(Dispatcher, NameOverrideIsTakenOnceByTheCommit) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  Select(doc, 5, 0, 8, 1);
  DocState(doc).OperationNameOverride = 47;
  DocState(doc).DoDataOperation(ocDeleteCells, nullptr);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), "remove fields");
  EXPECT_EQ(DocState(doc).OperationNameOverride, 255);
  // An operation that records nothing drops the override too.
  DocState(doc).OperationNameOverride = 47;
  DocState(doc).DoSimpleOperation(ocFormatFont);
  EXPECT_EQ(DocState(doc).OperationNameOverride, 255);
}

TEST_F(Dispatcher, ChainedFollowUpIsUndoneWithTheStepBefore) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  Select(doc, 5, 0, 8, 1);
  DocState(doc).DoDataOperation(ocDeleteCells, nullptr);
  // A follow-up that records: chained to the first.
  Select(doc, 1, 0, 4, 1);
  DocState(doc).DoDataOperation(ocDeleteCells, nullptr);
  ChainFollowUpOperation(doc);
  // A follow-up that records nothing: the last operation still counts as
  // having records.
  DocState(doc).DoSimpleOperation(ocFormatFont);
  ChainFollowUpOperation(doc);
  EXPECT_TRUE(DocCore(doc).Mode(mfLastOperationHadRecords));
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 2);
  EXPECT_EQ(t.DescribeAll(), "before\nafter");
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
}

TEST_F(Dispatcher, AnErrorInsideLeavesTheDocumentConsistent) {
  // A table editor that fails after the first deletion.
  class TFailingEditor : public TEditingTableEditor {
   public:
    bool DeleteParagraphs(TDoc& doc, int32_t first, int32_t last) override {
      if (Calls++ > 0) throw std::runtime_error("disk full");
      return TEditingTableEditor::DeleteParagraphs(doc, first, last);
    }
    int Calls = 0;
  } failing;
  SetTableEditor(&failing);
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  AttachWindow(doc);
  const std::string before = t.DescribeAll();
  // Two separate cells in two rows: two deletions.
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Selection->Add(1, 0, 1, 1);
  DocSelection(doc).Selection->Add(6, 0, 6, 1);
  const uint8_t shiftLeft = dcdShiftLeft;
  EXPECT_THROW(DocState(doc).DoDataOperation(ocDeleteCells, const_cast<uint8_t*>(&shiftLeft)), std::runtime_error);
  EXPECT_FALSE(DocCore(doc).Mode(mfOperationRunning));
  EXPECT_FALSE(DocCore(doc).Mode(mfNoRepaint));
  EXPECT_EQ(DocUndo(doc).CurrentOperation(), nullptr);
  EXPECT_TRUE(DocUndo(doc).OpenOperations.empty());
  EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
  EXPECT_EQ(GetEmergencyDoc(), nullptr);
  // What was changed before the error is one undoable step.
  ASSERT_NE(DocUndo(doc).UndoList, nullptr);
  ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
  DocUndo(doc).Undo();
  EXPECT_EQ(t.DescribeAll(), before);
  InstallTableEditor();
}

TEST(ScopedOptionBits, SwitchedBitsComeBackOnEveryPath) {
  uint32_t word = 0x80 | 0x01;
  {
    TScopedOptionBits guard(word, 0x20, 0x80);
    EXPECT_EQ(word, 0x21u);
    word |= 0x100;  // changed meanwhile: kept
  }
  EXPECT_EQ(word, 0x181u);
  try {
    TScopedOptionBits guard(word, 0x20, 0x80);
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(word, 0x181u);
}

}  // namespace

}  // namespace dispatchertest
