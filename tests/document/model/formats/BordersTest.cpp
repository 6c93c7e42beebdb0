/*
 * Exercises border handling from single sides up to whole tables: sharing equal border sets in one
 * table, deciding which of two sides wins on a common edge, and turning undefined or preferred
 * cell widths into concrete right edges. Side and BoxSet build the input for the set and
 * precedence checks. The set table is shared between tests, so indices are compared with one
 * another and just the cleared set is tied to a fixed one, 0. The width tests run on the
 * CellWidths fixture, which owns the rows while the list given to DistributeCellWidths refers to
 * them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/model/formats/Borders.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "foundation/core/List.h"

namespace {

// Spacing and Extra are not set here and stay as TBorderSide leaves them, so assigning the result
// to a side of a cleared set also overwrites the spacing of 80 found there.
TBorderSide Side(int32_t style, int32_t width = 10, int32_t color = AutoColor) {
  TBorderSide s;
  s.Style = style;
  s.Width = width;
  s.Color = color;
  return s;
}

// Four single sides and a between side.
TBorderSet BoxSet() {
  TBorderSet set;
  ClearBorderSet(set);
  // Whole sides are assigned, the between side included, so a variant has to move away from width
  // 15 or colour 0xFF to count as different.
  for (TBorderSide& side : set.Sides) side = Side(BorderSingle, 15, 0xFF);
  return set;
}

// ---------------------------------------------------------------------------
// The shared table

TEST(BorderSets, ClearedSetIsIndexZero) {
  TBorderSet set;
  // One side is filled first, so the checks below show that clearing overwrites old contents.
  set.Sides[bsTop] = Side(3, 40);
  ClearBorderSet(set);
  for (const TBorderSide& s : set.Sides) {
    EXPECT_EQ(s.Width, 0);
    EXPECT_EQ(s.Style, BorderNone);
    EXPECT_EQ(s.Color, AutoColor);
    EXPECT_EQ(s.Spacing, 80);
  }
  EXPECT_EQ(InternBorderSet(set), 0);
  // A lower bound and not an exact count, because other tests add their own sets to the same
  // table.
  EXPECT_GE(BorderSetCount(), 1);
}

TEST(BorderSets, EqualSetsShareAnIndex) {
  const int32_t box = InternBorderSet(BoxSet());
  // Index 0 belongs to the cleared set, so a set with visible sides must get a higher one.
  EXPECT_GT(box, 0);
  EXPECT_EQ(InternBorderSet(BoxSet()), box);
  using TChange = void (*)(TBorderSet&);
  // Base, where given, is applied to both sets and Variant to the second alone. Same tells whether
  // the two must still end up with one index, which holds when the difference disappears in
  // normalising: spacings of 620 and 700 both count as 620.
  const struct {
    const char* What;
    TChange Base, Variant;
    bool Same;
  } cases[] = {
      {"a spacing above the limit", [](TBorderSet& s) { s.Sides[bsLeft].Spacing = 620; },
       [](TBorderSet& s) { s.Sides[bsLeft].Spacing = 700; }, true},
      {"the between side's spacing", nullptr, [](TBorderSet& s) { s.Sides[bsBetween].Spacing = 300; }, true},
      {"the colour of an absent side", [](TBorderSet& s) { s.Sides[bsRight] = Side(BorderNone); },
       [](TBorderSet& s) { s.Sides[bsRight] = Side(BorderNone, 40, 0xFF00); }, true},
      {"the extra words", nullptr, [](TBorderSet& s) { s.Sides[bsTop].Extra[1] = 5; }, true},
      {"a width", nullptr, [](TBorderSet& s) { s.Sides[bsTop].Width = 30; }, false},
      {"a colour", nullptr, [](TBorderSet& s) { s.Sides[bsRight].Color = 0; }, false},
      {"a style", nullptr, [](TBorderSet& s) { s.Sides[bsBottom].Style = 3; }, false},
      {"the top spacing", nullptr, [](TBorderSet& s) { s.Sides[bsTop].Spacing = 100; }, false},
  };
  for (const auto& c : cases) {
    TBorderSet base = BoxSet(), variant = BoxSet();
    if (c.Base) {
      c.Base(base);
      c.Base(variant);
    }
    c.Variant(variant);
    // Comparing the two results keeps the check independent of how many sets the table already
    // holds.
    EXPECT_EQ(InternBorderSet(base) == InternBorderSet(variant), c.Same) << c.What;
  }
}

// Limits seen in the stored copy: a spacing of -40 becomes 0 and 9999 becomes 620, while the
// between side loses its spacing altogether but keeps its width of 7.
TEST(BorderSets, StoredCopiesAreNormalised) {
  TBorderSet set = BoxSet();
  set.Sides[bsTop].Spacing = -40;
  set.Sides[bsRight].Spacing = 9999;
  set.Sides[bsBetween].Width = 7;
  set.Sides[bsBetween].Spacing = 400;
  const TBorderSet* stored = GetBorderSet(InternBorderSet(set));
  EXPECT_EQ(stored->Sides[bsTop].Spacing, 0);
  EXPECT_EQ(stored->Sides[bsRight].Spacing, 620);
  EXPECT_EQ(stored->Sides[bsBetween].Spacing, 0);
  EXPECT_EQ(stored->Sides[bsBetween].Width, 7);
}

// ---------------------------------------------------------------------------
// Precedence on a shared edge

TEST(BorderPrecedence, WhichSideWins) {
  // Result is 1 when A wins, -1 when B wins and 0 for a tie. The rows show the ranking: undefined
  // loses to absent, absent to present whatever the widths, and a single line beats a double one
  // even at width 5 against 60. Width decides within a style, and at equal width the darker colour
  // wins.
  const int32_t U = UndefinedProp;
  const struct {
    const char* What;
    TBorderSide A, B;
    int Result;
  } cases[] = {
      {"wider single", Side(1, 30), Side(1, 10), 1},
      {"defined against undefined", Side(1, 10), Side(U), 1},
      {"undefined against defined", Side(U), Side(BorderNone), -1},
      {"two undefined", Side(U, 5), Side(U, 50), 0},
      {"two absent", Side(BorderNone, 5, 0), Side(BorderNone, 50), 0},
      {"absent against present", Side(BorderNone, 90), Side(3, 5), -1},
      {"present against absent", Side(3, 5), Side(BorderNone, 90), 1},
      {"single against a wider double", Side(1, 5), Side(3, 60), 1},
      {"double against single", Side(3, 60), Side(1, 5), -1},
      {"two other styles: the wider", Side(3, 20), Side(2, 10), 1},
      {"equal", Side(3, 20, 0xFF), Side(3, 20, 0xFF), 0},
      {"the darker colour", Side(1, 10, 0x000080), Side(1, 10, 0x00FFFF), 1},
      {"automatic counts as black", Side(1, 10, 0x202020), Side(1, 10, AutoColor), -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareBorderSides(c.A, c.B), c.Result) << c.What;
    // Swapping the arguments must flip the sign; otherwise the winner on an edge would depend on
    // which cell was looked at first.
    EXPECT_EQ(CompareBorderSides(c.B, c.A), -c.Result) << c.What << " (swapped)";
  }
  // With owners, a horizontal segment beats a vertical one of equal width.
  const uint8_t horizontal = 0, vertical = 1;
  // Orientation is weighed before colour: the horizontal side wins although the vertical one is
  // black and therefore darker.
  EXPECT_EQ(CompareBorderSides(Side(1, 10, 0xFF), Side(1, 10, 0), &horizontal, &vertical), 1);
  EXPECT_EQ(CompareBorderSides(Side(1, 10, 0), Side(1, 10, 0xFF), &vertical, &horizontal), -1);
  EXPECT_EQ(CompareBorderSides(Side(1, 10), Side(1, 10), &vertical, &vertical), 0);
}

TEST(BorderPrecedence, IsATotalOrder) {
  // Sides of every kind that can meet, including different colours of equal
  // luminance and different styles of equal width.
  std::vector<TBorderSide> sides = {Side(UndefinedProp), Side(BorderNone), Side(BorderNone, 20, 0xFF)};
  for (int32_t style : {1, 2, 3, 6})
    for (int32_t width : {10, 20})
      for (int32_t color : {AutoColor, 0x0000FF, 0xFF0000, 0x00FF00, 0x000000})
        sides.push_back(Side(style, width, color));
  const size_t n = sides.size();
  // Every triple of the 43 sides is tried (3 listed, plus 4 styles by 2 widths by 5 colours). With
  // i equal to j, the sign check also forces a side to tie with itself.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      const int ij = CompareBorderSides(sides[i], sides[j]);
      ASSERT_EQ(ij, -CompareBorderSides(sides[j], sides[i])) << i << " " << j;
      for (size_t k = 0; k < n; ++k) {
        const int jk = CompareBorderSides(sides[j], sides[k]);
        // If i is at least j and j at least k, then i is at least k, and strictly greater when
        // either step was strict. Sorting by this comparison relies on that; a cycle would make
        // the result depend on the input order.
        if (ij >= 0 && jk >= 0) {
          const int ik = CompareBorderSides(sides[i], sides[k]);
          ASSERT_GE(ik, 0) << i << " " << j << " " << k;
          if (ij > 0 || jk > 0) {
            ASSERT_GT(ik, 0) << i << " " << j << " " << k;
          }
        }
      }
    }
}

TEST(BorderPrecedence, SortingIsStable) {
  struct TSegment {
    uint8_t Orientation;
    TBorderSide Side;
    // The position in the input, which tells apart segments that compare as equal.
    int Tag;
  };
  std::vector<TSegment> segments = {
      {1, Side(1, 10), 0}, {0, Side(1, 30), 1}, {1, Side(BorderNone), 2}, {1, Side(1, 10), 3},
      {0, Side(1, 10), 4}, {1, Side(BorderNone), 5}, {1, Side(1, 10), 6},
  };
  // The second accessor hands over the address of the orientation byte, the same kind of owner
  // pointer that CompareBorderSides takes. Weakest comes first, so when segments are drawn in this
  // order the strongest ends on top.
  SortBySidePrecedence(
      segments.begin(), segments.end(), [](const TSegment& s) -> const TBorderSide& { return s.Side; },
      [](const TSegment& s) -> const void* { return &s.Orientation; });
  std::string order;
  for (const TSegment& s : segments) order += std::to_string(s.Tag);
  // Absent first, then the vertical thin ones in their order, the
  // horizontal thin one, the wide one last.
  EXPECT_EQ(order, "2503641");
}

// ---------------------------------------------------------------------------
// Table edges

TEST(TableEdges, Tolerance) {
  // Differences up to 3 twips count as equal. Beyond that Diff is the full A - B, not the part
  // above the limit: 100 against 104 gives -4.
  const struct {
    int32_t A, B;
    bool Near;
    int32_t Diff;
  } cases[] = {{100, 103, true, 0}, {100, 104, false, -4}, {100, 97, true, 0},
               {100, 96, false, 4}, {96, 100, false, -4},  {5, 5, true, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(NearlyEqualTwips(c.A, c.B), c.Near) << c.A << " " << c.B;
    EXPECT_EQ(DiffBeyondTolerance(c.A, c.B), c.Diff) << c.A << " " << c.B;
  }
  TList edges;
  for (int32_t e : {100, 200, 202}) edges.AddInt(e);
  // 200 and 202 are both 1 away from 201, and the later one is taken. 197 still reaches 200 at
  // distance 3, while 150 has no edge near it and comes back unchanged.
  EXPECT_EQ(SnapToKnownEdge(201, edges), 202);
  EXPECT_EQ(SnapToKnownEdge(197, edges), 200);
  EXPECT_EQ(SnapToKnownEdge(98, edges), 100);
  EXPECT_EQ(SnapToKnownEdge(150, edges), 150);
}

TEST(TableEdges, CopyCellBordersCopiesTheFourSides) {
  TTableRow row;
  row.Def.Cells[0].Borders[2] = Side(3, 40, 0xFF);
  row.Def.Cells[0].RightEdge = 1000;
  row.Def.Cells[1].RightEdge = 2000;
  CopyCellBorders(row.Def.Cells[0], row.Def.Cells[1]);
  EXPECT_EQ(row.Def.Cells[1].Borders[2].Width, 40);
  // The edge is not a border, so the target keeps its own position and the row's geometry does not
  // move.
  EXPECT_EQ(row.Def.Cells[1].RightEdge, 2000);
}

// ---------------------------------------------------------------------------
// Distributing cell widths

class CellWidths : public ::testing::Test {
 protected:
  // A row at a left position with cells ending at the given edges.
  TTableRow& AddRow(int32_t left, std::vector<int32_t> edges, int32_t preferred = 0) {
    // Rows are allocated one by one, so the references returned and the pointers in FList stay
    // valid when FRows grows. Clearing FList in a test drops a row from the next call but does not
    // destroy it.
    FRows.push_back(std::make_unique<TTableRow>());
    TTableRow& row = *FRows.back();
    row.Def.Left = left;
    row.Def.PreferredWidth = preferred;
    // The count is set before the edges are written. A non-fatal check is needed here, since a
    // fatal one cannot be used in a function that returns a value.
    EXPECT_TRUE(row.Def.SetCellCount(static_cast<int32_t>(edges.size())));
    row.Def.WidthsChanged = 1;
    for (size_t i = 0; i < edges.size(); ++i) row.Def.Cells[i].RightEdge = edges[i];
    FList.Add(&row);
    return row;
  }
  std::vector<int32_t> Edges(const TTableRow& row) {
    // The left position comes first, so a row without cells yields one value and neighbouring
    // values give the cell widths.
    std::vector<int32_t> e{row.Def.Left};
    for (int i = 0; i < row.Def.CellCount(); ++i) e.push_back(row.Def.Cells[i].RightEdge);
    return e;
  }
  std::vector<std::unique_ptr<TTableRow>> FRows;
  TList FList;
};

TEST_F(CellWidths, UndefinedEdgesShareTheAvailableWidth) {
  const int32_t U = UndefinedProp;
  TTableRow& even = AddRow(0, {U, U, U});
  TTableRow& rounded = AddRow(100, {U, 500, U});
  TTableRow& defined = AddRow(0, {1000, 2000});
  // With true, defined widths are kept, yet undefined edges are still filled. A single undefined
  // edge is enough to redo the whole row: in the second row the given 500 is replaced by 3100.
  DistributeCellWidths(FList, 9000, true);
  EXPECT_EQ(Edges(even), (std::vector<int32_t>{0, 3000, 6000, 9000}));
  EXPECT_EQ(even.Def.FillWidth, 9000);
  EXPECT_EQ(even.Def.AppliedWidth, 9000);
  EXPECT_EQ(Edges(rounded), (std::vector<int32_t>{100, 3100, 6100, 9100}));
  EXPECT_EQ(Edges(defined), (std::vector<int32_t>{0, 1000, 2000}));
  EXPECT_EQ(defined.Def.AppliedWidth, 0);
  for (const auto& row : FRows) {
    EXPECT_EQ(row->Def.FillWidth, 9000);
    EXPECT_EQ(row->Def.WidthsChanged, 0);
  }
  FList.Clear();
  TTableRow& thirds = AddRow(0, {U, U, U});
  DistributeCellWidths(FList, 1000, true);
  // Each edge is rounded from the exact total, 333.3 and 666.7, so the last one lands on 1000.
  // Adding up rounded widths of 333 would stop at 999.
  EXPECT_EQ(Edges(thirds), (std::vector<int32_t>{0, 333, 667, 1000}));
}

TEST_F(CellWidths, RowsAreScaledToTheirPreferredWidth) {
  // Half of 9000 around the leftmost position.
  TTableRow& first = AddRow(720, {3720, 6720, 9720}, 2500);
  TTableRow& second = AddRow(1000, {5000, 9720}, 2500);
  TTableRow& fixed = AddRow(720, {2720}, 0);
  // A preferred width of 5000 stands for the full available width, so 2500 asks for 4500. The rows
  // span 720 to 9720, which gives a factor of one half around 720: the second row's left goes from
  // 1000 to 720 + 280 / 2 = 860. A preferred width of 0 leaves a row as it is.
  DistributeCellWidths(FList, 9000, false);
  EXPECT_EQ(Edges(first), (std::vector<int32_t>{720, 2220, 3720, 5220}));
  EXPECT_EQ(Edges(second), (std::vector<int32_t>{860, 2860, 5220}));
  EXPECT_EQ(Edges(fixed), (std::vector<int32_t>{720, 2720}));
  EXPECT_EQ(first.Def.AppliedWidth, 4500);
  // Applied once: a second pass changes nothing.
  DistributeCellWidths(FList, 9000, false);
  EXPECT_EQ(Edges(first), (std::vector<int32_t>{720, 2220, 3720, 5220}));
  // Kept widths are not scaled.
  FList.Clear();
  TTableRow& kept = AddRow(0, {9000}, 2500);
  DistributeCellWidths(FList, 9000, true);
  EXPECT_EQ(Edges(kept), (std::vector<int32_t>{0, 9000}));
}

TEST_F(CellWidths, SmallChangesKeepTheOldEdge) {
  // Scaled by 4502 / 4500: every edge moves by less than 4 twips.
  TTableRow& row = AddRow(0, {1500, 3000, 4500}, 5000);
  // The last edge would go from 4500 to 4502, within the tolerance, so it stays. The target width
  // is recorded all the same.
  DistributeCellWidths(FList, 4502, false);
  EXPECT_EQ(Edges(row), (std::vector<int32_t>{0, 1500, 3000, 4500}));
  EXPECT_EQ(row.Def.AppliedWidth, 4502);
}

TEST_F(CellWidths, TablesWithoutWidthAreLeftAlone) {
  const int32_t U = UndefinedProp;
  // No cells at all, cells of no width, and undefined edges filled for a
  // width of 0: nothing to scale.
  TTableRow& empty = AddRow(300, {}, 5000);
  TTableRow& flat = AddRow(300, {300, 300}, 5000);
  // Both rows start and end at 300, so the span is 0 and a scale factor would mean dividing by it.
  DistributeCellWidths(FList, 9000, false);
  EXPECT_EQ(Edges(empty), (std::vector<int32_t>{300}));
  EXPECT_EQ(Edges(flat), (std::vector<int32_t>{300, 300, 300}));
  FList.Clear();
  TTableRow& zero = AddRow(0, {U, U}, 5000);
  DistributeCellWidths(FList, 0, false);
  EXPECT_EQ(Edges(zero), (std::vector<int32_t>{0, 0, 0}));
  FList.Clear();
  // An empty list has no leftmost row to measure from; the call just has to return.
  DistributeCellWidths(FList, 9000, false);
}

}  // namespace
