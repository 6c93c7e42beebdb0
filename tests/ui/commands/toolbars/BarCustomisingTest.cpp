// Customising the band with the mouse: where a dragged command lands on a
// bar, and what each gesture does to the layout.
#include <gtest/gtest.h>

#include <climits>

#include "foundation/CommandIds.h"
#include "platform/controls/Forms.h"
#include "ui/commands/toolbars/BarCustomising.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

class BarCustomising : public ::testing::Test {
 protected:
  void SetUp() override {
    SetToolbarMetrics(true, tbsNormal, 96);
    ToolbarState() = TToolbarState();
    Layout().SetDefaults();
    Layout().ButtonSize = tbsNormal;
  }
  void TearDown() override {
    ToolbarState() = TToolbarState();
    Layout().SetDefaults();
  }
  static TToolbarSettings& Layout() { return GetToolbarManager().ToolBandLayout(); }
};

TBarEdit Edit(TBarEditKind kind, int bar, int32_t command, int32_t from, int32_t target, int32_t value = 0) {
  TBarEdit e;
  e.Kind = kind;
  e.Bar = bar;
  e.Command = command;
  e.From = from;
  e.Target = target;
  e.Value = value;
  return e;
}

}  // namespace

TEST_F(BarCustomising, ADroppedCommandLandsBeforeWhatStoodAtTheTarget) {
  struct TCase {
    const char* What;
    int32_t From, Target;
    std::vector<int32_t> Expected;
  };
  const TCase cases[] = {
      {"new, in the middle", -1, 1, {10, 99, 20, 30}}, {"new, at the end", -1, 3, {10, 20, 30, 99}},
      {"new, past the end", -1, 9, {10, 20, 30, 99}},  {"moved forward", 0, 2, {20, 10, 30}},
      {"moved to the end", 0, 3, {20, 30, 10}},        {"moved back", 2, 0, {30, 10, 20}},
  };
  for (const TCase& c : cases) {
    std::vector<int32_t> list{10, 20, 30};
    const int32_t id = c.From >= 0 ? list[static_cast<size_t>(c.From)] : 99;
    MoveCommandInList(list, id, c.From, c.Target);
    EXPECT_EQ(list, c.Expected) << c.What;
  }
  // Onto its own place (before itself or before its neighbour) is no move.
  EXPECT_FALSE(DropChangesBar(1, 1));
  EXPECT_FALSE(DropChangesBar(1, 2));
  EXPECT_TRUE(DropChangesBar(1, 0));
  EXPECT_TRUE(DropChangesBar(1, 3));
  EXPECT_TRUE(DropChangesBar(-1, 1));
}

TEST_F(BarCustomising, EditsChangeTheLayoutOnlyWhenTheyChangeSomething) {
  TToolbarSettings& layout = Layout();
  const std::vector<int32_t> defaults = layout.Contents(tbFile);
  ASSERT_GE(defaults.size(), 3u);
  const int32_t first = defaults[0], second = defaults[1];

  // A move onto its own place, or naming another command than the one at
  // From (a stale drag), changes nothing and stores nothing.
  EXPECT_FALSE(ApplyBarEdit(layout, Edit(TBarEditKind::Insert, tbFile, first, 0, 1), false));
  EXPECT_FALSE(ApplyBarEdit(layout, Edit(TBarEditKind::Remove, tbFile, second, 0, 0), false));
  EXPECT_FALSE(layout.Changed);

  // A move copies the defaults in first.
  EXPECT_TRUE(ApplyBarEdit(layout, Edit(TBarEditKind::Insert, tbFile, first, 0, 2), false));
  ASSERT_TRUE(layout.BarContents[tbFile]);
  EXPECT_EQ((*layout.BarContents[tbFile])[0], second);
  EXPECT_EQ((*layout.BarContents[tbFile])[1], first);
  EXPECT_EQ(layout.BarContents[tbFile]->size(), defaults.size());
  EXPECT_TRUE(layout.Changed);

  // Every command dragged off: an empty stored list, not the defaults.
  while (!layout.Contents(tbFile).empty()) {
    const int32_t id = layout.Contents(tbFile).back();
    const auto last = static_cast<int32_t>(layout.Contents(tbFile).size()) - 1;
    ASSERT_TRUE(ApplyBarEdit(layout, Edit(TBarEditKind::Remove, tbFile, id, last, 0), false));
  }
  ASSERT_TRUE(layout.BarContents[tbFile]);
  EXPECT_TRUE(layout.Contents(tbFile).empty());
}

TEST_F(BarCustomising, WidthsAndRowsFollowTheirLimits) {
  TToolbarSettings& layout = Layout();
  constexpr int bar = 2;
  // A narrow stored width grows when a command comes from the list.
  layout.BarWidths[bar] = 10;
  ASSERT_TRUE(ApplyBarEdit(layout, Edit(TBarEditKind::Insert, bar, cmdFontNameBox, -1, 0), false));
  EXPECT_EQ(layout.BarWidths[bar], layout.MinimumBarWidth(bar));

  // The default width is not stored; any other is.
  const int32_t defaultWidth = layout.DefaultBarWidth(bar);
  ASSERT_TRUE(ApplyBarEdit(layout, Edit(TBarEditKind::BarWidth, bar, 0, -1, 0, defaultWidth + 40), false));
  EXPECT_EQ(layout.BarWidths[bar], defaultWidth + 40);
  ASSERT_TRUE(ApplyBarEdit(layout, Edit(TBarEditKind::BarWidth, bar, 0, -1, 0, defaultWidth), false));
  EXPECT_EQ(layout.BarWidths[bar], 0);
  // A vertical band stores the band's width.
  ASSERT_TRUE(ApplyBarEdit(layout, Edit(TBarEditKind::BarWidth, bar, 0, -1, 0, 222), true));
  EXPECT_EQ(layout.BandWidth, 222);

  // A wider box makes a bar that no longer holds it as wide as it needs.
  layout.BarWidths[bar] = layout.MinimumBarWidth(bar);
  ASSERT_TRUE(ApplyBarEdit(layout, Edit(TBarEditKind::BoxWidth, bar, cmdFontNameBox, -1, 0, 200), false));
  EXPECT_EQ(layout.DropDownWidth(bar, cmdFontNameBox), 200);
  EXPECT_GE(layout.BarWidth(bar), 200 + 2 * ToolbarMetrics().P);
  EXPECT_FALSE(ApplyBarEdit(layout, Edit(TBarEditKind::BoxWidth, bar, 180, -1, 0, 200), false)) << "not a box";

  // Rows: at least one; a double click on the grip goes back to the bar's own.
  EXPECT_FALSE(ApplyBarEdit(layout, Edit(TBarEditKind::Rows, bar, 0, -1, 0, 0), true));
  ASSERT_TRUE(ApplyBarEdit(layout, Edit(TBarEditKind::Rows, bar, 0, -1, 0, 4), true));
  EXPECT_EQ(layout.BarRowCount(bar), 4);
  ASSERT_TRUE(ApplyBarEdit(layout, Edit(TBarEditKind::DefaultRows, bar, 0, -1, 0), true));
  EXPECT_EQ(layout.BarRows[bar], 0);
  EXPECT_FALSE(ApplyBarEdit(layout, Edit(TBarEditKind::DefaultRows, bar, 0, -1, 0), true));

  // The stored layout keeps what the gestures set.
  TToolbarSettings reread(tsToolBands);
  reread.LoadFromBytes(layout.SaveToBytes());
  EXPECT_EQ(reread.DropDownWidth(bar, cmdFontNameBox), 200);
  EXPECT_EQ(reread.BandWidth, 222);
  EXPECT_EQ(reread.Contents(bar), layout.Contents(bar));
}

TEST_F(BarCustomising, TheDropPlaceIsTheNearestControlsNearerEdge) {
  TForm form(nullptr);
  form.SetClientSize(800, 200);
  auto* bar = new TCommandBar(&form);
  bar->SetParent(&form);
  const TToolbarMetrics& m = ToolbarMetrics();
  // Two buttons, a split button and a box on row one; one button on row two.
  constexpr int32_t kSplit = 15600;
  ASSERT_TRUE(IsSplitButtonCommand(kSplit));
  const std::vector<int32_t> ids{180, 240, kSplit, cmdFontNameBox, cbNewRow, 260};
  bar->BuildControls(ids, 0, 0, 0, INT32_MAX, 800);
  form.Show();
  ASSERT_EQ(bar->RowsUsed(), 2);
  auto control = [&](size_t index) -> TControl* {
    for (TControl* c : bar->CommandControls())
      if (CommandListIndex(*c) == static_cast<int32_t>(index)) return c;
    return nullptr;
  };
  TControl* second = control(1);
  TControl* split = control(2);
  TControl* box = control(3);
  ASSERT_TRUE(second && split && box);
  const int32_t y = second->Top() + second->Height() / 2;
  struct TCase {
    const char* What;
    int32_t X, Y, Target;
  };
  const int32_t arrowRight = split->Left() + m.S + m.N;
  const TCase cases[] = {
      {"left half of the second button", second->Left() + 2, y, 1},
      {"right half of the second button", second->BoundsRect().Right - 2, y, 2},
      {"the gap before the second button", second->Left() - 1, y, 1},
      {"the split button's arrow part", arrowRight - 2, y, 3},
      {"right of the box", box->BoundsRect().Right + 30, y, 4},
      {"the second row, right of its button", 300, y + m.S + m.P, 6},
      {"the second row, left of its button", 1, y + m.S + m.P, 5},
      {"below the rows", 2, bar->Height() - 1, 5},
  };
  for (const TCase& c : cases) {
    const TCommandDropPlace place = CommandDropPlace(*bar, TPoint{c.X, c.Y});
    ASSERT_TRUE(place.Valid) << c.What;
    EXPECT_EQ(place.Target, c.Target) << c.What;
    EXPECT_EQ(place.Caret.Width(), 2) << c.What;
    EXPECT_EQ(place.Caret.Height(), m.S) << c.What;
  }
  // The caret lies in the gap before or after the control.
  EXPECT_EQ(CommandDropPlace(*bar, TPoint{second->Left() + 2, y}).Caret.Left, second->Left() - m.P / 2 - 1);
  EXPECT_EQ(CommandDropPlace(*bar, TPoint{second->BoundsRect().Right - 2, y}).Caret.Left,
            second->BoundsRect().Right + m.P / 2 - 1);
  EXPECT_FALSE(CommandDropPlace(*bar, TPoint{-1, y}).Valid);
  EXPECT_FALSE(CommandDropPlace(*bar, TPoint{bar->Width(), y}).Valid);
}
