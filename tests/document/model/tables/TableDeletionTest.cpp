// Deleting cells, rows and tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/tables/TableCheck.h"
#include "document/model/text/CompoundFragment.h"
#include "tests/document/model/tables/DirectTableEditor.h"
#include "tests/support/TestDocBuilder.h"

namespace tabledeletiontest {

namespace {

const char* const Grid =
    "before\n"
    "A{cell}\n"
    "B{cell}\n"
    "C{cell}\n"
    "{row 0 1000 3000 4320}\n"
    "D{cell}\n"
    "E{cell}\n"
    "F{cell}\n"
    "{row 0 1000 3000 4320}\n"
    "after";

const std::string T = "[table=1]";

class TableDeletion : public ::testing::Test {
 protected:
  TableDeletion() { SetTableEditor(&Editor); }
  ~TableDeletion() override { SetTableEditor(nullptr); }

  // Selects the given paragraphs' text (each one range) and deletes in the
  // mode; the document described after.
  std::string Delete(TTestDoc& t, std::vector<int32_t> pars, int mode) {
    TDoc& doc = t.Doc();
    DocSelection(doc).Selection->SetCount(0);
    for (int32_t p : pars) DocSelection(doc).Selection->Add(p, 0, p, 1);
    TDeleteCellsPlan plan;
    if (!DocTables(doc).PlanDeleteCells(mode, plan)) return "refused";
    DocTables(doc).CarryOutDeleteCells(plan);
    EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
    t.ShowRowDefinitions = true;
    return t.DescribeAll();
  }

  TDirectTableEditor Editor;
};

TEST_F(TableDeletion, TheWholeTable) {
  TTestDoc t(Grid);
  EXPECT_EQ(Delete(t, {2}, dcTable), "before\nafter");
}

TEST_F(TableDeletion, SelectedRows) {
  TTestDoc t(Grid);
  EXPECT_EQ(Delete(t, {6}, dcRows),
            "before\n" + T + "A{cell}\n" + T + "B{cell}\n" + T + "C{cell}\n" + T + "{row 0 1000 3000 4320}\nafter");
  EXPECT_TRUE(Editor.SawCheckFlags);
  TTestDoc u(Grid);
  EXPECT_EQ(Delete(u, {1, 7}, dcRows), "before\nafter");
}

TEST_F(TableDeletion, CellsShiftLeftByTheirWidth) {
  TTestDoc t(Grid);
  // B is 2000 wide: C moves left by that much.
  EXPECT_EQ(Delete(t, {2}, dcShiftLeft), "before\n" + T + "A{cell}\n" + T + "C{cell}\n" + T + "{row 0 1000 2320}\n" +
                                             T + "D{cell}\n" + T + "E{cell}\n" + T + "F{cell}\n" + T +
                                             "{row 0 1000 3000 4320}\nafter");
  // Two cells of one row, the first of the other.
  TTestDoc u(Grid);
  EXPECT_EQ(Delete(u, {1, 3, 5}, dcShiftLeft), "before\n" + T + "B{cell}\n" + T + "{row 0 2000}\n" + T + "E{cell}\n" +
                                                   T + "F{cell}\n" + T + "{row 0 2000 3320}\nafter");
  // Every cell of a row: the row goes.
  TTestDoc v(Grid);
  EXPECT_EQ(Delete(v, {1, 2, 3}, dcShiftLeft),
            "before\n" + T + "D{cell}\n" + T + "E{cell}\n" + T + "F{cell}\n" + T + "{row 0 1000 3000 4320}\nafter");
}

TEST_F(TableDeletion, AMergeGoesWithItsContinuationCells) {
  TTestDoc t(
      "A{cell}\nB{cell}\n{row 0 1000+ 2000}\n"
      "{cell}\nC{cell}\n{row 0 1000^ 2000}\n"
      "D{cell}\nE{cell}\n{row 0 1000 2000}");
  EXPECT_EQ(Delete(t, {0}, dcShiftLeft), T + "B{cell}\n" + T + "{row 0 1000}\n" + T + "C{cell}\n" + T +
                                             "{row 0 1000}\n" + T + "D{cell}\n" + T + "E{cell}\n" + T +
                                             "{row 0 1000 2000}");
}

TEST_F(TableDeletion, TheColumnBelowACellForShiftingUp) {
  // Exactly the same left edge, the right edge within 3 twips; a
  // continuation cell and a row without such a cell are passed over.
  TTestDoc t(
      "A{cell}\nB{cell}\n{row 0 1000 2000}\n"
      "C{cell}\nD{cell}\n{row 0 1000 2002}\n"
      "E{cell}\n{row 0 2000}\n"
      "F{cell}\nG{cell}\n{row 1 1000 2000}\n"
      "H{cell}\n{cell}\n{row 0 1000 2000^}\n"
      "I{cell}\nJ{cell}\n{row 0 1000 1998}");
  TDoc& doc = t.Doc();
  EXPECT_EQ(DocTables(doc).GetColumnBelow(1), (std::vector<int32_t>{4, 9, 15}));
  EXPECT_EQ(DocTables(doc).GetColumnBelow(0), (std::vector<int32_t>{3, 11, 14}));
  EXPECT_EQ(DocTables(doc).GetColumnBelow(15), (std::vector<int32_t>{}));
  EXPECT_EQ(DocTables(doc).GetColumnBelow(2), (std::vector<int32_t>{}));  // a row end
}

TEST_F(TableDeletion, RefusedRequests) {
  TTestDoc t(Grid);
  EXPECT_EQ(Delete(t, {2}, dcShiftUp), "refused");
  EXPECT_EQ(Delete(t, {0}, dcRows), "refused");  // not in a table
  EXPECT_EQ(t.DescribeAll(), TTestDoc(Grid).DescribeAll());
}

}  // namespace

}  // namespace tabledeletiontest
