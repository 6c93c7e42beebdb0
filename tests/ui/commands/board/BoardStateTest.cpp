// The board commands as changes of the board state, each followed by the
// normalisation, and the balanced rows of selector buttons.
#include <gtest/gtest.h>

#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "ui/commands/board/BoardState.h"

namespace boardstatetest {

namespace {

// Bit n stands for pane n, so Bits({9, 10}) is 0x200 + 0x400 = 0x600.
uint32_t Bits(std::initializer_list<int> panes) {
  uint32_t set = 0;
  for (int p : panes) set |= 1u << p;
  return set;
}

struct TState {
  uint8_t Position;
  uint32_t Hidden, Second;
  int32_t First, SecondActive;
};

// CBTab holds both active panes, the first board's in the low 16 bits and the second's in the high
// 16: First 4 and SecondActive 10 give 0xA0004. ControlBoard[0] is 1, so every state made here
// starts with the boards switched on.
TViewOptions Make(const TState& s) {
  TViewOptions v;
  v.ControlBoard[0] = 1;
  v.ControlBoard[1] = s.Position;
  v.DisCBTabs = s.Hidden;
  v.CBTabs2 = s.Second;
  v.CBTab = static_cast<uint32_t>(s.First) | (static_cast<uint32_t>(s.SecondActive) << 16);
  return v;
}

struct TCase {
  const char* What;
  TState Before;
  int32_t Command;
  TState After;
};

// Panes are numbered 0 to 10, so 0x7FF is the set of all eleven. In these cases 6422 to 6424
// switch panes 2 to 4 on or off, and 6450 and 6452 move panes 0 and 2 to the other board. In the
// second case pane 4 is hidden while the second board has 9 and 10: the first board takes over 10,
// which leaves its set, and the second board falls back to 9.
TEST(BoardState, CommandsLeaveEveryBoardAVisiblePane) {
  const TCase cases[] = {
      {"hiding the first board's active pane shows the highest one left", {cbLeft, 0, 0, 4, 0}, 6424,
       {cbLeft, Bits({4}), 0, 10, 0}},
      {"hiding it with two boards takes the highest from the second board", {cbBoth, 0, Bits({9, 10}), 4, 10}, 6424,
       {cbBoth, Bits({4}), Bits({9}), 10, 9}},
      {"hiding the last pane shows Headings again", {cbLeft, 0x7FF & ~Bits({3}), 0, 3, 0}, 6423,
       {cbLeft, 0x7FF & ~Bits({0}), 0, 0, 0}},
      {"a hidden pane comes back active", {cbLeft, Bits({2}), 0, 0, 0}, 6422, {cbLeft, 0, 0, 2, 0}},
      {"left and right without hidden panes moves the five highest", {cbLeft, 0, 0, 10, 0}, cmdBoardBoth,
       {cbBoth, 0, Bits({5, 6, 7, 8, 9}), 10, 9}},
      {"left and right with hidden panes makes them the right board", {cbLeft, Bits({1, 2}), 0, 0, 0}, cmdBoardBoth,
       {cbBoth, 0, Bits({1, 2}), 0, 2}},
      {"right alone empties the second board", {cbBoth, 0, Bits({9, 10}), 0, 10}, cmdBoardRight,
       {cbRight, 0, 0, 0, 10}},
      {"moving the last pane of the first board leaves one board at the right", {cbBoth, 0x7FF & ~Bits({0, 3}),
       Bits({3}), 0, 3}, 6450, {cbRight, 0x7FF & ~Bits({0, 3}), 0, 0, 3}},
      {"moving a pane to the second board", {cbBoth, 0, Bits({10}), 2, 10}, 6452, {cbBoth, 0, Bits({2, 10}), 9, 2}},
      {"closing the left board keeps the right board's panes and pane", {cbBoth, Bits({1}), Bits({7, 8}), 0, 8},
       cmdCloseFirstBoard, {cbRight, 0x7FF & ~Bits({7, 8}), 0, 8, 8}},
      {"closing the right board hides its panes", {cbBoth, 0, Bits({7, 8}), 0, 8}, cmdCloseSecondBoard,
       {cbLeft, Bits({7, 8}), 0, 0, 8}},
      {"swap exchanges the sets and the active panes", {cbBoth, Bits({5}), Bits({7, 8}), 0, 8}, cmdSwapBoards,
       {cbBoth, Bits({5}), 0x7FF & ~Bits({5, 7, 8}), 8, 0}},
  };
  for (const TCase& c : cases) {
    TViewOptions v = Make(c.Before);
    // ASSERT stops the whole test at a command that is not handled, while the EXPECT lines let the
    // remaining cases run; c.What tells which one failed.
    ASSERT_TRUE(ApplyBoardCommand(v, c.Command)) << c.What;
    EXPECT_EQ(v.ControlBoard[1], c.After.Position) << c.What;
    EXPECT_EQ(v.DisCBTabs, c.After.Hidden) << c.What;
    EXPECT_EQ(v.CBTabs2, c.After.Second) << c.What;
    EXPECT_EQ(BoardActivePane(v, 0), c.After.First) << c.What;
    // With a single board the second active pane is only a leftover, such as the 10 in the "right
    // alone" case, so it is compared only when both boards show.
    if (c.After.Position == cbBoth) {
      EXPECT_EQ(BoardActivePane(v, 1), c.After.SecondActive) << c.What;
    }
  }
}

TEST(BoardState, CloseWithOneBoardSwitchesTheBoardsOffAndTheWidthGoesAlong) {
  TViewOptions v = Make({cbLeft, 0, 0, 0, 0});
  ASSERT_TRUE(ApplyBoardCommand(v, cmdCloseFirstBoard));
  EXPECT_EQ(v.ControlBoard[0], 0);
  // Closing the left of two boards makes the right one the first board, so its width of 70 has to
  // move from slot 1 to slot 0 and replace the 10.
  TViewOptions both = Make({cbBoth, 0, Bits({9}), 0, 9});
  SetBoardExtraWidth(both, 0, 10);
  SetBoardExtraWidth(both, 1, 70);
  ASSERT_TRUE(ApplyBoardCommand(both, cmdCloseFirstBoard));
  EXPECT_EQ(BoardExtraWidth(both, 0), 70);
}

TEST(BoardState, StoredIdsAndBadValuesAreRepaired) {
  EXPECT_EQ(PaneIndexFromStoredId(7), 2) << "stored id 7 is the Index pane";
  EXPECT_EQ(PaneIndexFromStoredId(10), 8);
  EXPECT_EQ(PaneIndexFromStoredId(99), 0);
  // Stored sets number the panes differently, yet the full set must survive the way there and
  // back. Stored bit 9 becomes pane 6.
  EXPECT_EQ(PaneSetToStored(PaneSetFromStored(0x7FF)), 0x7FFu);
  EXPECT_EQ(PaneSetFromStored(1u << 9), Bits({6}));
  // Each value is out of range: position 7, sets with bits above pane 10, active panes 40 and,
  // below, a switch of 9. With every pane hidden, pane 0 is brought back, which leaves 0x7FF
  // without bit 0, or 0x7FE.
  TViewOptions v = Make({7, 0xFFFF, 0xFFFF, 40, 40});
  v.ControlBoard[0] = 9;
  MakeControlBoardConsistent(v);
  EXPECT_EQ(v.ControlBoard[0], 1);
  EXPECT_EQ(v.ControlBoard[1], cbLeft);
  EXPECT_EQ(v.DisCBTabs, 0x7FEu) << "all hidden shows Headings";
  EXPECT_EQ(v.CBTabs2, 0u);
  EXPECT_EQ(BoardActivePane(v, 0), 0);
}

TEST(BoardState, SelectorRowsAreBalancedAtTheMinimumWidth) {
  // The width is 7 * 32 + 2 = 226, exactly enough for seven buttons with their gaps. Eleven
  // buttons need two rows, and spreading them evenly gives 6 in the fuller one. Seven still fit in
  // one row, and no buttons give no rows.
  const int32_t s = 30, p = 2, w = 7 * (s + p) + p;
  const TSelectorRows eleven = BalanceSelectorRows(11, w, s, p);
  EXPECT_EQ(eleven.Rows, 2);
  EXPECT_EQ(eleven.PerRow, 6) << "6 and 5, not 7 and 4";
  const TSelectorRows seven = BalanceSelectorRows(7, w, s, p);
  EXPECT_EQ(seven.Rows, 1);
  EXPECT_EQ(BalanceSelectorRows(0, w, s, p).Rows, 0);
}

}  // namespace

}  // namespace boardstatetest
