#include "document/layout/boxes/BoxLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/model/formats/Borders.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"

namespace {

// Rows of cells with right edges and single borders of the given widths
// (0: no border).
struct TRowSpec {
  int32_t Left;
  std::vector<int32_t> Edges;
  std::vector<int32_t> LeftBorders, RightBorders, TopBorders, BottomBorders;
  std::vector<char> Merge;  // '+' merge start, '^' continuation, ' ' none
};

std::unique_ptr<TTableRow> MakeRow(const TRowSpec& s) {
  auto row = std::make_unique<TTableRow>();
  TRowDefinition& d = row->Def;
  d.Left = s.Left;
  EXPECT_TRUE(d.SetCellCount(static_cast<int32_t>(s.Edges.size())));
  auto side = [](int32_t w) {
    TBorderSide b;
    b.Width = w;
    b.Style = w > 0 ? BorderSingle : BorderNone;
    return b;
  };
  for (size_t i = 0; i < s.Edges.size(); ++i) {
    TTableCell& c = d.Cells[i];
    c.RightEdge = s.Edges[i];
    c.Borders[bsLeft] = side(s.LeftBorders[i]);
    c.Borders[bsRight] = side(s.RightBorders[i]);
    c.Borders[bsTop] = side(s.TopBorders[i]);
    c.Borders[bsBottom] = side(s.BottomBorders[i]);
    if (!s.Merge.empty() && s.Merge[i] != ' ') {
      c.Merged = 1;
      c.MergeFirst = s.Merge[i] == '+';
    }
  }
  return row;
}

TEST(ResolveTableBorders, EdgesWithinThreeTwipsShareTheWidestBorder) {
  std::vector<std::unique_ptr<TTableRow>> own;
  // Row 1's inner edge lies 2 twips right of row 0's: one edge.  Row 2's
  // lies 10 twips left: an edge of its own.
  own.push_back(MakeRow({0, {1000, 2000}, {10, 10}, {20, 30}, {15, 15}, {40, 0}, {}}));
  own.push_back(MakeRow({0, {1002, 2000}, {10, 60}, {10, 10}, {25, 25}, {5, 5}, {}}));
  own.push_back(MakeRow({0, {990, 2000}, {10, 0}, {10, 10}, {0, 0}, {0, 0}, {}}));
  std::vector<TTableRow*> rows;
  for (auto& r : own) rows.push_back(r.get());
  const std::vector<TResolvedRow> out = ResolveTableBorders(2000, rows);
  ASSERT_EQ(out.size(), 3u);
  // The edge at 1000/1002: row 0's right border 20, row 1's left border 60.
  EXPECT_EQ(out[0].Right[0], 60);
  EXPECT_EQ(out[1].Left[1], 60);
  EXPECT_EQ(out[1].Right[0], 60);
  EXPECT_EQ(out[2].Right[0], 10);  // 990 is another edge
  // The outer left edge: every row's left border, the widest.
  EXPECT_EQ(out[0].Left[0], 10);
  EXPECT_EQ(out[2].Left[0], 10);
  // The right edge at 2000: 30 from row 0.
  EXPECT_EQ(out[2].Right[1], 30);
  // Between rows the shared height is the larger of the bottom above and
  // the top below; the outer edges take their own.
  EXPECT_EQ(out[0].Above, 15);
  EXPECT_EQ(out[0].Below, 40);
  EXPECT_EQ(out[1].Above, 40);
  EXPECT_EQ(out[1].Below, 5);
  EXPECT_EQ(out[2].Above, 5);
  EXPECT_EQ(out[2].Below, 0);
}

TEST(ResolveTableBorders, AVerticalMergeHasNoBordersInsideIt) {
  std::vector<std::unique_ptr<TTableRow>> own;
  own.push_back(MakeRow({0, {1000, 2000}, {0, 0}, {0, 0}, {10, 10}, {70, 10}, {'+', ' '}}));
  own.push_back(MakeRow({0, {1000, 2000}, {0, 0}, {0, 0}, {20, 10}, {30, 10}, {'^', ' '}}));
  own.push_back(MakeRow({0, {1000, 2000}, {0, 0}, {0, 0}, {20, 10}, {30, 10}, {'^', ' '}}));
  std::vector<TTableRow*> rows;
  for (auto& r : own) rows.push_back(r.get());
  const std::vector<TResolvedRow> out = ResolveTableBorders(2000, rows);
  EXPECT_EQ(out[0].Bottom[0], 0);  // the merge goes on
  EXPECT_EQ(out[1].Top[0], 0);
  EXPECT_EQ(out[1].Bottom[0], 0);
  EXPECT_EQ(out[2].Top[0], 0);
  EXPECT_EQ(out[2].Bottom[0], 70);  // the last continuation takes the merge's bottom
  EXPECT_EQ(out[0].Below, 10);
  EXPECT_EQ(out[2].Below, 70);
}

// A merge's last continuation takes the bottom border of the nearest merge
// start above it at its edge (within 3 twips), not of an earlier merge in
// the same column nor of one in another column.
TEST(ResolveTableBorders, AMergeEndsWithTheBottomOfTheNearestStartAtItsEdge) {
  std::vector<std::unique_ptr<TTableRow>> own;
  const std::vector<int32_t> none{0, 0}, thin{5, 5};
  own.push_back(MakeRow({0, {1000, 2000}, none, none, thin, {70, 50}, {'+', '+'}}));
  own.push_back(MakeRow({0, {1000, 2000}, none, none, thin, thin, {'^', '^'}}));
  own.push_back(MakeRow({0, {1000, 2000}, none, none, thin, thin, {'^', ' '}}));
  own.push_back(MakeRow({0, {1002, 2000}, none, none, thin, {90, 5}, {'+', ' '}}));
  own.push_back(MakeRow({0, {1000, 2000}, none, none, thin, thin, {'^', ' '}}));
  std::vector<TTableRow*> rows;
  for (auto& r : own) rows.push_back(r.get());
  const std::vector<TResolvedRow> out = ResolveTableBorders(2000, rows);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].Bottom, (std::vector<int32_t>{0, 0}));   // both merges go on
  EXPECT_EQ(out[1].Bottom, (std::vector<int32_t>{0, 50}));  // the right merge ends
  EXPECT_EQ(out[2].Bottom, (std::vector<int32_t>{70, 5}));  // the left one ends
  EXPECT_EQ(out[3].Bottom, (std::vector<int32_t>{0, 5}));   // a new one at 1002
  EXPECT_EQ(out[4].Bottom, (std::vector<int32_t>{90, 5}));  // ends with its own start's
}

TEST(ResolveTableBorders, UndefinedEdgesAreFilledForTheWidth) {
  std::vector<std::unique_ptr<TTableRow>> own;
  own.push_back(MakeRow({0, {UndefinedProp, UndefinedProp}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {}}));
  std::vector<TTableRow*> rows{own[0].get()};
  (void)ResolveTableBorders(3000, rows);
  EXPECT_EQ(own[0]->Def.Cells[0].RightEdge, 1500);
  EXPECT_EQ(own[0]->Def.Cells[1].RightEdge, 3000);
  EXPECT_EQ(own[0]->Def.FillWidth, 3000);
}

}  // namespace
