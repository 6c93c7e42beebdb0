// The character grid's arithmetic: which cell a point is, how the current
// character scrolls the grid, what the keys move to, the scroll bar.
#include "ui/dialogs/symbols/CharMap.h"

#include <gtest/gtest.h>

#include "foundation/controls/ScrollBarEx.h"
#include "platform/controls/Cursors.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"

namespace {

// A grid of n characters (codes 0x100 + index), at the top.
struct TGrid {
  explicit TGrid(int n) {
    for (int i = 0; i < n; ++i) Map.Chars.push_back(0x100 + i);
    Map.UpdateRows();
  }
  int32_t Code(int index) const { return 0x100 + index; }
  void Select(int index, int32_t hint = cmNone) { Map.SetCurrent(Code(index), u"", false, hint); }
  TCharMap Map{nullptr};
};

}  // namespace

TEST(CharMap, CellAtFindsTheCellOrTheNearestOne) {
  // 40 characters: rows 0 and 1 full, row 2 holds columns 0 to 7.
  TGrid g(40);
  const int32_t w = g.Map.CellWidth(), h = g.Map.CellHeight();
  struct TCase {
    int32_t X, Y;
    bool Nearest;
    int32_t Index;
  } cases[] = {
      {0, 0, false, 0},
      {3 * w + 1, h + 1, false, 19},
      {-50, -50, false, 0},                    // clamped into the grid
      {g.Map.Width() + 40, 0, false, 15},      // over the bar: the last column
      {15 * w + 2, 2 * h + 2, false, cmNone},  // below the last character
      {15 * w + 2, 2 * h + 2, true, 31},       // one row up is nearer than eight columns left
      {2 * w + 2, 4 * h + 2, true, 34},        // rows below: the last row's cell in that column
      {7 * w + 2, 2 * h + 2, false, 39},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << (c.Nearest ? " nearest" : ""));
    EXPECT_EQ(g.Map.CellAt(c.X, c.Y, c.Nearest), c.Index);
  }
  TGrid empty(0);
  EXPECT_EQ(empty.Map.CellAt(10, 10, false), 0);
}

TEST(CharMap, MakingACharacterCurrentScrollsItsRowIntoView) {
  // 200 characters: 13 rows, 5 visible, the top row at most 8.
  TGrid g(200);
  struct TCase {
    int Index;
    int32_t Hint;
    int32_t Top;
  } cases[] = {
      {100, cmNone, 2},  // row 6 below the view: it becomes the bottom row
      {40, cmNone, 2},   // row 2 is visible: no scrolling
      {0, cmNone, 0},    // above: it becomes the top row
      {16, 120, 1},      // a hint below the view would scroll to row 3, but row 1 must stay visible
      {80, 48, 1},       // row 5 is below: the hint's row 3 is already visible
      {199, cmNone, 8},  // the last row
      {10, 20, 0},       // a hint above the view: its row becomes the top
      {190, 199, 8},     // never past the last page
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.Index << " hint " << c.Hint);
    g.Select(c.Index, c.Hint);
    EXPECT_EQ(g.Map.Current(), g.Code(c.Index));
    EXPECT_EQ(g.Map.SelectedIndex(), c.Index);
    EXPECT_EQ(g.Map.TopRow(), c.Top);
    EXPECT_EQ(g.Map.ScrollBar()->Position, c.Top);
  }
  // A code the grid lacks gives its first character.
  g.Map.SetCurrent(0x41, u"", false, cmNone);
  EXPECT_EQ(g.Map.Current(), g.Code(0));
}

TEST(CharMap, KeysMoveWithinTheCharacters) {
  TGrid g(200);  // the last index 199 lies in row 12, the last row
  struct TCase {
    int From;
    int32_t Top;
    uint16_t Key;
    int32_t To;
    int32_t TopAfter;
  } cases[] = {
      {1, 0, VK_LEFT, 0, 0},        {0, 0, VK_LEFT, 0, 0},     {199, 8, VK_RIGHT, 199, 8}, {5, 0, VK_UP, cmNone, 0},
      {195, 8, VK_DOWN, cmNone, 8}, {180, 8, VK_DOWN, 196, 8}, {178, 8, VK_DOWN, 194, 8},  {100, 2, VK_HOME, 0, 0},
      {3, 0, VK_END, 199, 8},       {5, 0, VK_PRIOR, 0, 0},    {100, 6, VK_PRIOR, 32, 2},  {199, 8, VK_NEXT, cmNone, 8},
      {5, 0, VK_NEXT, 64, 4},       {70, 4, VK_NEXT, 128, 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.From << " key " << c.Key);
    // Place the view first, then the current character inside it.
    g.Select(c.Top * 16);
    g.Select(c.Top * 16 + 4 * 16 < 200 ? c.Top * 16 + 4 * 16 : 199);
    g.Select(c.From);
    ASSERT_EQ(g.Map.TopRow(), c.Top);
    int32_t hint = cmNone;
    EXPECT_EQ(g.Map.KeyTarget(c.Key, hint), c.To);
    uint16_t key = c.Key;
    g.Map.KeyDown(key, 0);
    EXPECT_EQ(g.Map.SelectedIndex(), c.To == cmNone ? c.From : c.To);
    EXPECT_EQ(g.Map.TopRow(), c.TopAfter);
  }
}

TEST(CharMap, TheBarScrollsWholeRowsAndHidesThePreview) {
  TGrid few(40);
  EXPECT_EQ(few.Map.TotalRows(), 5);
  EXPECT_FALSE(few.Map.ScrollBar()->Enabled());

  TGrid g(200);
  EXPECT_EQ(g.Map.TotalRows(), 13);
  EXPECT_TRUE(g.Map.ScrollBar()->Enabled());
  bool shown = false;
  g.Map.OnPreview = [&](TCharMap*, bool s, TPoint) { shown = s; };
  g.Map.SelectIndex(3);
  EXPECT_TRUE(g.Map.PreviewShown());
  EXPECT_TRUE(shown);
  g.Map.ScrollBar()->SetPosition(6);
  EXPECT_EQ(g.Map.TopRow(), 6);
  EXPECT_FALSE(g.Map.PreviewShown());
  EXPECT_FALSE(shown);
  EXPECT_EQ(g.Map.Current(), g.Code(3));  // the current character stays
  g.Map.ScrollBar()->SetPosition(50);
  EXPECT_EQ(g.Map.TopRow(), 8);
}

TEST(CharMap, FavouritesTellTheSameCodeInTwoFontsApart) {
  TCharMap fav(nullptr);
  fav.Favourites = true;
  fav.VisibleRows = 1;
  fav.Chars = {0x41, 0x42, 0x41};
  fav.Fonts = {u"Arial", u"Arial", u"DejaVu Sans"};
  fav.UpdateRows();
  fav.SetCurrent(0x41, u"DejaVu Sans", false, cmNone);
  EXPECT_EQ(fav.SelectedIndex(), 2);
  EXPECT_EQ(fav.CurrentFont(), u"DejaVu Sans");
  fav.SetCurrent(0x41, u"Arial", false, cmNone);
  EXPECT_EQ(fav.SelectedIndex(), 0);
  // The key moves take the entry's own font.
  fav.SelectIndex(2);
  EXPECT_EQ(fav.CurrentFont(), u"DejaVu Sans");
}

// While the button is held the grid follows the pointer, hidden; a point
// outside the grid picks the nearest cell; the release gives it back.
TEST(CharMap, ADragHidesThePointerAndPicksTheNearestCell) {
  TGrid g(40);
  const int32_t w = g.Map.CellWidth(), h = g.Map.CellHeight();
  g.Map.MouseDown(TMouseButton::mbLeft, 0, w + 2, 2);
  EXPECT_EQ(g.Map.Current(), g.Code(1));
  EXPECT_TRUE(ControlCursorHidden(g.Map));
  g.Map.MouseMove(ssLeft, 2 * w + 2, 6 * h);
  EXPECT_EQ(g.Map.Current(), g.Code(34)) << "below the grid: the last row's cell in that column";
  g.Map.MouseUp(TMouseButton::mbLeft, 0, 2 * w + 2, 6 * h);
  EXPECT_FALSE(ControlCursorHidden(g.Map));
}
