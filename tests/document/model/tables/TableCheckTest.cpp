// The table check: each kind of damage and its repair, and the exchange of
// row definitions that carries row changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/RowDefinitionSwap.h"
#include "document/model/tables/TableCheck.h"
#include "document/model/tables/TableEditor.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "tests/document/model/tables/DirectTableEditor.h"
#include "tests/support/TestDocBuilder.h"

namespace tablechecktest {

namespace {

class TableCheck : public ::testing::Test {
 protected:
  TableCheck() { SetTableEditor(&Editor); }
  ~TableCheck() override { SetTableEditor(nullptr); }

  // Checks the table of paragraph par and describes the document after.
  std::string Check(TTestDoc& t, int32_t par = 0, int expected = 0) {
    EXPECT_EQ(DocTables(t.Doc()).CheckTable(par), expected);
    EXPECT_EQ(DocCore(t.Doc()).ModeStackDepth(), 0);
    t.ShowRowDefinitions = true;
    return t.DescribeAll();
  }

  TDirectTableEditor Editor;
};

const std::string T = "[table=1]";

TEST_F(TableCheck, RowsOfContinuationCellsOnlyAreDeleted) {
  TTestDoc t(
      "A{cell}\nB{cell}\n{row 0 1440+ 2880+}\n"
      "{cell}\n{cell}\n{row 0 1440^ 2880^}\n"
      "{cell}\n{cell}\n{row 0 1440^ 2880^}\n"
      "after");
  EXPECT_EQ(Check(t, 0, TableCheckRowsDeleted), T + "A{cell}\n" + T + "B{cell}\n" + T + "{row 0 1440 2880}\nafter");
  EXPECT_TRUE(Editor.SawCheckFlags);
  // A table that is fine is left alone.
  Editor.RowChanges = 0;
  EXPECT_EQ(DocTables(t.Doc()).CheckTable(0), 0);
  EXPECT_EQ(Editor.RowChanges, 0);
}

TEST_F(TableCheck, MergesAreRepaired) {
  // Row 1: a merge start over nothing (cell 2) and a continuation cell in
  // the first row (cell 3).  Row 2: a continuation under a merge (kept), one
  // holding text and one of two paragraphs (both become merge starts, kept
  // by the continuations under them).
  TTestDoc t(
      "A{cell}\nB{cell}\nC{cell}\nD{cell}\n{row 0 1000+ 2000+ 3000^ 4000}\n"
      "{cell}\nx{cell}\n[table=1]\n{cell}\nE{cell}\n{row 0 1000^ 2000 3000^ 4000^}\n"
      "{cell}\nF{cell}\n{cell}\n{cell}\n{row 0 1000^ 2000 3000^ 4000^}");
  EXPECT_EQ(Check(t), T + "A{cell}\n" + T + "B{cell}\n" + T + "C{cell}\n" + T + "D{cell}\n" + T +
                          "{row 0 1000+ 2000 3000+ 4000}\n" +  //
                          T + "{cell}\n" + T + "x{cell}\n" + T + "\n" + T + "{cell}\n" + T + "E{cell}\n" + T +
                          "{row 0 1000^ 2000 3000+ 4000+}\n" +  //
                          T + "{cell}\n" + T + "F{cell}\n" + T + "{cell}\n" + T + "{cell}\n" + T +
                          "{row 0 1000^ 2000 3000^ 4000^}");
}

TEST_F(TableCheck, NearEdgesBecomeOne) {
  // Used equally often: the lower edge stays.
  TTestDoc even("A{cell}\n{row 0 1440}\nB{cell}\n{row 0 1442}");
  EXPECT_EQ(Check(even), T + "A{cell}\n" + T + "{row 0 1440}\n" + T + "B{cell}\n" + T + "{row 0 1440}");
  // The edge more rows use stays.
  TTestDoc more("A{cell}\n{row 2 1440}\nB{cell}\n{row 0 1442}\nC{cell}\n{row 0 1442}");
  EXPECT_EQ(Check(more), T + "A{cell}\n" + T + "{row 0 1442}\n" + T + "B{cell}\n" + T + "{row 0 1442}\n" + T +
                             "C{cell}\n" + T + "{row 0 1442}");
  // Undefined edges stay undefined.
  TTestDoc undefined("A{cell}\nB{cell}\n{row 0 ? ?}");
  EXPECT_EQ(Check(undefined), T + "A{cell}\n" + T + "B{cell}\n" + T + "{row 0 ? ?}");
}

TEST_F(TableCheck, PaddingsBordersAndHeights) {
  TTestDoc t(
      "A{cell}\nB{cell}\n{row:r1 0 1000+ 2000}\n"
      "{cell}\nC{cell}\n{row:r2 0 1000^ 2000}\n"
      "{cell}\n{cell}\n{row:r3 0 1000^ 2000+}\n"
      "D{cell}\n{cell}\n{row:r4 0 1000 2000^}\n"
      "E{cell}\nF{cell}\n{row:r5 0 1000 2000}");
  TRowDefinition& r1 = t.Row("r1").Def;
  TRowDefinition& r2 = t.Row("r2").Def;
  TRowDefinition& r3 = t.Row("r3").Def;
  TRowDefinition& r4 = t.Row("r4").Def;
  TRowDefinition& r5 = t.Row("r5").Def;
  // Row 1 gives the paddings; the last cell of its merge (row 3) has a
  // thick bottom border; the continuation in row 2 has other borders than
  // the cell above it.
  const int32_t pads[4] = {108, 0, 108, 0};
  std::copy(pads, pads + 4, r1.Padding);
  r3.Padding[0] = 50;
  r3.Cells[0].Borders[bsBottom].Width = 60;
  r1.Cells[0].Borders[bsLeft].Width = 15;
  r2.Cells[0].Borders[bsLeft].Width = 30;
  r3.Cells[0].Borders[bsLeft].Width = 15;
  r3.Height = 0;
  r2.Height = 0;
  EXPECT_EQ(DocTables(t.Doc()).CheckTable(0), 0);

  for (const TRowDefinition* d : {&r1, &r2, &r3, &r4, &r5}) EXPECT_TRUE(std::equal(pads, pads + 4, d->Padding));
  EXPECT_EQ(r1.Cells[0].Borders[bsBottom].Width, 60);
  EXPECT_EQ(r2.Cells[0].Borders[bsLeft].Width, 15);
  EXPECT_EQ(r3.Cells[0].Borders[bsLeft].Width, 15);
  // Every cell of row 3 is merged: it gets a height; row 2 is not.
  EXPECT_EQ(r3.Height, 360);
  EXPECT_EQ(r2.Height, 0);
}

TEST_F(TableCheck, HeaderRowsRunFromTheTop) {
  TTestDoc u(
      "A{cell}\nX{cell}\n{row:r1 0 1000+ 2000}\n"
      "{cell}\nY{cell}\n{row:r2 0 1000^ 2000}\n"
      "B{cell}\nZ{cell}\n{row:r3 0 1000 2000}\n"
      "C{cell}\nW{cell}\n{row:r4 0 1000 2000}");
  u.Row("r1").Def.Header = 1;
  u.Row("r3").Def.Header = 1;
  u.Row("r4").Def.Header = 1;
  DocTables(u.Doc()).CheckTable(0);
  EXPECT_EQ(u.Row("r1").Def.Header, 1);
  EXPECT_EQ(u.Row("r2").Def.Header, 1);  // holds a continuation cell
  EXPECT_EQ(u.Row("r3").Def.Header, 1);  // kept: it follows a header row
  EXPECT_EQ(u.Row("r4").Def.Header, 1);
  u.Row("r2").Def.Header = 0;
  DocTables(u.Doc()).CheckTable(0);
  EXPECT_EQ(u.Row("r2").Def.Header, 1);
  // A gap ends the run.
  TTestDoc v("A{cell}\n{row:r1 0 1000}\nB{cell}\n{row:r2 0 1000}\nC{cell}\n{row:r3 0 1000}");
  v.Row("r1").Def.Header = 1;
  v.Row("r3").Def.Header = 1;
  DocTables(v.Doc()).CheckTable(0);
  EXPECT_EQ(v.Row("r1").Def.Header, 1);
  EXPECT_EQ(v.Row("r2").Def.Header, 0);
  EXPECT_EQ(v.Row("r3").Def.Header, 0);
}

TEST_F(TableCheck, SuspendedOrWithoutEditorNothingChanges) {
  const std::string d = "A{cell}\n{row 0 1440}\nB{cell}\n{row 0 1442}\n{cell}\n{row 0 1442^}";
  TTestDoc t(d);
  t.ShowRowDefinitions = true;
  const std::string before = t.DescribeAll();
  DocCore(t.Doc()).PushModeOn(mfTableCheckSuspended);
  EXPECT_EQ(DocTables(t.Doc()).CheckTable(0), 0);
  DocCore(t.Doc()).PopMode();
  EXPECT_EQ(t.DescribeAll(), before);
  SetTableEditor(nullptr);
  EXPECT_EQ(DocTables(t.Doc()).CheckTable(0), 0);
  EXPECT_EQ(t.DescribeAll(), before);
  EXPECT_EQ(DocCore(t.Doc()).ModeStackDepth(), 0);
  // The plan holds what an editor would be asked for.
  TTableCheckPlan plan;
  DocTables(t.Doc()).PlanTableCheck(0, plan);
  ASSERT_EQ(plan.DeletedRows.size(), 1u);
  EXPECT_EQ(plan.DeletedRows[0].First, 4);
  EXPECT_EQ(plan.DeletedRows[0].Last, 5);
  ASSERT_EQ(plan.Rows.size(), 1u);
  // 1442 is used by more rows (the deleted one included).
  EXPECT_EQ(plan.Rows[0], DocTables(t.Doc()).GetTableRow(0));
  EXPECT_EQ(plan.Defs[0].Cells[0].RightEdge, 1442);
}

// Rows pasted into a table laid out for the page make the layout fill the
// whole table again, and its scaling to the preferred width reaches rows
// that were there (here row a, filled but never scaled, as when the table
// began with a row without a preferred width).  Filling at the edit does
// the same through the table editor, for the width the table was filled
// for, and leaves the layout nothing to change.
TEST_F(TableCheck, FillingTheWidthsOfATableReachesTheRowsThatWereThere) {
  TTestDoc t("A{cell}\nB{cell}\n{row:a 0 1000 2000}\nC{cell}\n{row:b 0 2000}\nD{cell}\n{row:c 0 18000}\nafter");
  TTableRow& a = t.Row("a");
  TTableRow& b = t.Row("b");
  TTableRow& c = t.Row("c");
  a.Def.PreferredWidth = c.Def.PreferredWidth = 5000;
  a.Def.FillWidth = b.Def.FillWidth = 9000;
  // Never filled: the table is left to the layout.
  TTestDoc fresh("A{cell}\n{row:r 0 18000}");
  fresh.Row("r").Def.PreferredWidth = 5000;
  DocTables(fresh.Doc()).FillTableWidths(0);
  EXPECT_EQ(Editor.RowChanges, 0);
  EXPECT_EQ(fresh.Row("r").Def.Cells[0].RightEdge, 18000);

  DocTables(t.Doc()).FillTableWidths(3);
  EXPECT_EQ(Editor.RowChanges, 1);
  t.ShowRowDefinitions = true;
  // Scaled by 9000 / 18000, the widest row; b has no preferred width.
  EXPECT_EQ(t.DescribeAll(), T + "A{cell}\n" + T + "B{cell}\n" + T + "{row:a 0 500 1000}\n" + T + "C{cell}\n" + T +
                                 "{row:b 0 2000}\n" + T + "D{cell}\n" + T + "{row:c 0 9000}\nafter");
  EXPECT_FALSE(RowWidthsNeedFilling({&a.Def, &b.Def, &c.Def}, 9000));
  // Filled once, it is left alone.
  DocTables(t.Doc()).FillTableWidths(0);
  EXPECT_EQ(Editor.RowChanges, 1);
}

TEST(RowDefinitionSwap, KeepsOnlyChangedWordsAndExchangesBothWays) {
  TTestDoc t("A{cell}\nB{cell}\n{row:r 0 1000 2000}");
  TTableRow& row = t.Row("r");
  TRowDefinition changed = row.Def;
  changed.Cells[1].RightEdge = 2500;
  changed.Height = 400;
  TRowDefinitionSwap swap;
  EXPECT_FALSE(swap.Capture({&row}, {row.Def}));
  ASSERT_TRUE(swap.Capture({&row}, {changed}));
  EXPECT_EQ(swap.WordCount(), 2);
  TTextRange range;
  DocTables(t.Doc()).GetTableRange(0, range);  // fills the table cache
  swap.Exchange(DocTables(t.Doc()));
  EXPECT_TRUE(DocTables(t.Doc()).Tables.TableRanges.empty());
  EXPECT_EQ(row.Def.Cells[1].RightEdge, 2500);
  EXPECT_EQ(row.Def.Height, 400);
  swap.Exchange(DocTables(t.Doc()));
  EXPECT_EQ(row.Def.Cells[1].RightEdge, 2000);
  EXPECT_EQ(row.Def.Height, 0);
  // A new cell count travels with the words.
  TRowDefinition fewer = row.Def;
  ASSERT_TRUE(fewer.DeleteCell(0));
  ASSERT_TRUE(swap.Capture({&row}, {fewer}));
  swap.Exchange(DocTables(t.Doc()));
  EXPECT_EQ(row.Def.CellCount(), 1);
  EXPECT_EQ(row.Def.Cells[0].RightEdge, 2000);
}

}  // namespace

}  // namespace tablechecktest
