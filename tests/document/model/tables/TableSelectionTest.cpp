// The selection helpers of the table operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "tests/support/TestDocBuilder.h"

namespace tableselectiontest {

namespace {

// Two rows of three cells; the middle cell of the second row has two
// paragraphs.
const char* const Grid =
    "before\n"
    "A{cell}\n"
    "{cell}\n"
    "C{cell}\n"
    "{row 0 1440 2880 4320}\n"
    "D{cell}\n"
    "[table=1]E1\n"
    "E2{cell}\n"
    "F{cell}\n"
    "{row 0 1440 2880 4320}\n"
    "after";

struct TRange {
  int32_t P1, O1, P2, O2;
};

std::string Ranges(const TCompoundFragment& f) {
  std::string s;
  for (int32_t i = 0; i < f.Count(); ++i) {
    const TTextRange& r = *f.GetItem(i);
    if (i) s += " ";
    s += std::to_string(r.Start.Pos.Par) + ":" + std::to_string(r.Start.Pos.Offset) + "-" +
         std::to_string(r.End.Pos.Par) + ":" + std::to_string(r.End.Pos.Offset);
  }
  return s;
}

void Select(TDoc& doc, const std::vector<TRange>& ranges) {
  DocSelection(doc).Selection->SetCount(0);
  for (const TRange& r : ranges) DocSelection(doc).Selection->Add(r.P1, r.O1, r.P2, r.O2);
  DocSelection(doc).Caret.Pos = MakePos(ranges.back().P2, ranges.back().O2);
}

void PlaceCaret(TDoc& doc, int32_t par) {
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Selection->GetItem(0)->Start.Pos = DocSelection(doc).Selection->GetItem(0)->End.Pos =
      MakePos(par, 0);
  DocSelection(doc).Caret.Pos = MakePos(par, 0);
}

TEST(TableSelection, SplitRangesByRow) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  struct {
    std::vector<TRange> In;
    const char* Out;
  } const cases[] = {
      {{{1, 0, 6, 1}}, "1:0-3:2 5:0-6:1"},  // over two rows
      {{{1, 0, 4, 1}}, "1:0-3:2"},          // to the end of the row-end paragraph
      {{{2, 0, 9, 1}}, "2:0-3:2 5:0-8:2"},  // both rows to their ends
      {{{2, 0, 3, 1}}, "2:0-3:1"},          // inside one row
      {{{0, 0, 0, 3}, {5, 0, 6, 2}}, "0:0-0:3 5:0-6:2"},
  };
  for (const auto& c : cases) {
    TCompoundFragment* in = AcquireFragment();
    in->SetCount(0);
    for (const TRange& r : c.In) in->Add(r.P1, r.O1, r.P2, r.O2);
    TCompoundFragment* out = DocTables(doc).SplitRangesByRow(*in);
    EXPECT_EQ(Ranges(*out), c.Out);
    ReleaseFragment(out);
    ReleaseFragment(in);
  }
}

TEST(TableSelection, ExpandRangesToCells) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  struct {
    std::vector<TRange> In;
    const char* Out;
  } const cases[] = {
      {{{2, 0, 3, 1}}, "2:0-2:1 3:0-3:2"},                // two cells, widened
      {{{6, 1, 6, 2}}, "6:0-7:3"},                        // a cell of two paragraphs
      {{{1, 0, 1, 1}, {1, 1, 1, 2}}, "1:0-1:2"},          // a second range in the same cell adds nothing
      {{{3, 1, 5, 0}}, "3:0-3:2 4:0-4:1"},                // an end at offset 0 covers nothing of its paragraph
      {{{0, 1, 0, 2}, {5, 0, 5, 1}}, "0:1-0:2 5:0-5:2"},  // outside the table a range stays
  };
  for (const auto& c : cases) {
    TCompoundFragment* in = AcquireFragment();
    in->SetCount(0);
    for (const TRange& r : c.In) in->Add(r.P1, r.O1, r.P2, r.O2);
    TCompoundFragment* out = DocTables(doc).ExpandRangesToCells(*in);
    EXPECT_EQ(Ranges(*out), c.Out);
    ReleaseFragment(out);
    ReleaseFragment(in);
  }
}

TEST(TableSelection, SelectionTypesAndSelectedCells) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  struct {
    std::vector<TRange> Sel;
    int Type;
    std::vector<int32_t> Cells;
  } const cases[] = {
      {{{1, 0, 1, 1}}, 0, {1}},                    // part of one cell
      {{{2, 0, 2, 1}, {6, 0, 7, 1}}, 1, {2, 6}},   // the middle column
      {{{1, 0, 1, 1}, {5, 0, 5, 1}}, 1, {1, 5}},   // the first column
      {{{1, 0, 3, 1}}, 2, {1, 2, 3}},              // the first row
      {{{5, 0, 9, 1}}, 2, {5, 6, 8, 9}},           // the second row with its row end
      {{{1, 0, 8, 1}}, 3, {1, 2, 3, 4, 5, 6, 8}},  // every cell
      {{{2, 0, 2, 1}, {5, 0, 5, 1}}, 0, {2, 5}},   // cells of different columns
      {{{0, 0, 1, 1}}, 0, {}},                     // partly outside the table
  };
  for (const auto& c : cases) {
    Select(doc, c.Sel);
    EXPECT_EQ(DocTables(doc).GetTableSelectionType(), c.Type) << Ranges(*DocSelection(doc).Selection);
    EXPECT_EQ(DocTables(doc).GetSelectedCellStarts(), c.Cells) << Ranges(*DocSelection(doc).Selection);
  }
  PlaceCaret(doc, 6);
  EXPECT_EQ(DocTables(doc).GetTableSelectionType(), 0);
  EXPECT_EQ(DocTables(doc).GetSelectedCellStarts(), (std::vector<int32_t>{6}));
  PlaceCaret(doc, 0);
  EXPECT_EQ(DocTables(doc).GetTableSelectionType(), 0);
  EXPECT_EQ(DocTables(doc).GetSelectedCellStarts(), (std::vector<int32_t>{}));
}

TEST(TableSelection, CaretInTablesOfOneCellRows) {
  TTestDoc rows("A{cell}\n{row 0 1000}\nB{cell}\n{row 0 1000}");
  PlaceCaret(rows.Doc(), 2);
  EXPECT_EQ(DocTables(rows.Doc()).GetTableSelectionType(), 2);
  TTestDoc one("A{cell}\n{row 0 1000}");
  PlaceCaret(one.Doc(), 0);
  EXPECT_EQ(DocTables(one.Doc()).GetTableSelectionType(), 3);
}

TEST(TableSelection, MergesWidenTheSelection) {
  TTestDoc t(
      "A{cell}\nB{cell}\n{row 0 1440+ 2880}\n"
      "{cell}\nC{cell}\n{row 0 1440^ 2880}\n"
      "{cell}\nD{cell}\n{row 0 1440^ 2880}\n"
      "E{cell}\nF{cell}\n{row 0 1440 2880}");
  TDoc& doc = t.Doc();
  EXPECT_EQ(DocTables(doc).GetContinuationColumns(0), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(DocTables(doc).GetContinuationColumns(1), (std::vector<int32_t>{}));
  // Merges in a cell of no width and the cell before it, which end at one
  // edge: each goes on in its own column.
  TTestDoc edge(
      "A{cell}\nZ{cell}\nB{cell}\n{row 0 1000+ 1000+ 2000}\n"
      "{cell}\n{cell}\nC{cell}\n{row 0 1000^ 1000^ 2000}\n"
      "{cell}\n{cell}\nD{cell}\n{row 0 1000^ 1000^ 2000}");
  EXPECT_EQ(DocTables(edge.Doc()).GetContinuationColumns(0), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(DocTables(edge.Doc()).GetContinuationColumns(1), (std::vector<int32_t>{1, 1}));
  // The cell of no width whose own row below starts a merge of its own:
  // the merge stops there and does not pass to the cell before it.
  TTestDoc stop(
      "A{cell}\nZ{cell}\nB{cell}\n{row 0 1000+ 1000+ 2000}\n"
      "{cell}\nY{cell}\nC{cell}\n{row 0 1000^ 1000+ 2000}");
  EXPECT_EQ(DocTables(stop.Doc()).GetContinuationColumns(1), (std::vector<int32_t>{}));
  // A row below with one cell at the edge continues the merge there.
  TTestDoc fewer(
      "A{cell}\nZ{cell}\nB{cell}\n{row 0 1000 1000+ 2000}\n"
      "{cell}\nC{cell}\n{row 0 1000^ 2000}");
  EXPECT_EQ(DocTables(fewer.Doc()).GetContinuationColumns(1), (std::vector<int32_t>{0}));
  // The merged cell and the cell below the merge: the whole first column.
  Select(doc, {{0, 0, 0, 1}, {9, 0, 9, 1}});
  EXPECT_EQ(DocTables(doc).GetTableSelectionType(), 1);
  // The merged cell alone leaves the last row out.
  Select(doc, {{0, 0, 0, 1}});
  EXPECT_EQ(DocTables(doc).GetTableSelectionType(), 0);
}

}  // namespace

}  // namespace tableselectiontest
