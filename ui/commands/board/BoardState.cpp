/*
 * Keeps the layout of two side boards as bits and packed halves in TViewOptions and changes it by
 * command id. DisCBTabs has one bit per switched-off pane and CBTabs2 one per pane on the second
 * board; CBTab and CB_cx pack one value per board, side 0 in the low 16 bits and side 1 in the
 * high. ApplyBoardCommand edits them directly and through the small accessors and, unless it
 * returns early, finishes with MakeControlBoardConsistent.
 */
#include "ui/commands/board/BoardState.h"

#include <algorithm>

#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"

namespace {

constexpr uint32_t kAll = (1u << ControlBoardPaneCount) - 1;

// An empty set also gives 0, so a caller that must tell it from pane 0 has to test the set first.
int32_t Highest(uint32_t set) {
  for (int32_t i = ControlBoardPaneCount - 1; i >= 0; --i)
    if (set & (1u << i)) return i;
  return 0;
}

// The panes on the first board: neither switched off nor on the second.
uint32_t FirstBoardSet(const TViewOptions& v) { return kAll & ~v.DisCBTabs & ~v.CBTabs2; }

}  // namespace

int32_t BoardActivePane(const TViewOptions& view, int side) {
  return static_cast<int32_t>(side == 0 ? view.CBTab & 0xFFFF : view.CBTab >> 16);
}

void SetBoardActivePane(TViewOptions& view, int side, int32_t pane) {
  // Only 16 bits are kept, so a pane of -1 would read back as 65535.
  const uint32_t p = static_cast<uint32_t>(pane) & 0xFFFF;
  view.CBTab = side == 0 ? (view.CBTab & 0xFFFF0000u) | p : (view.CBTab & 0xFFFF) | (p << 16);
}

int32_t BoardExtraWidth(const TViewOptions& view, int side) {
  const uint32_t w = static_cast<uint32_t>(view.CB_cx);
  return static_cast<int32_t>(side == 0 ? w & 0xFFFF : w >> 16);
}

void SetBoardExtraWidth(TViewOptions& view, int side, int32_t width) {
  // The clamp keeps a wide value out of the other board's half: 70000 is stored as 65535.
  const uint32_t w = static_cast<uint32_t>(std::clamp(width, 0, 0xFFFF));
  const uint32_t old = static_cast<uint32_t>(view.CB_cx);
  view.CB_cx = static_cast<int32_t>(side == 0 ? (old & 0xFFFF0000u) | w : (old & 0xFFFF) | (w << 16));
}

int BoardOfPane(const TViewOptions& view, int32_t pane) {
  const uint32_t bit = 1u << pane;
  // The off bit wins: a pane with both bits set counts as switched off.
  if (view.DisCBTabs & bit) return -1;
  return (view.CBTabs2 & bit) ? 1 : 0;
}

bool BoardAtRight(const TViewOptions& view, int side) {
  return view.ControlBoard[1] == cbRight || (view.ControlBoard[1] == cbBoth && side == 1);
}

bool ApplyBoardCommand(TViewOptions& v, int32_t id) {
  uint8_t& position = v.ControlBoard[1];
  if (id >= cmdFirstBoardPane && id < cmdFirstBoardPane + ControlBoardPaneCount) {
    const int32_t i = id - cmdFirstBoardPane;
    const uint32_t bit = 1u << i;
    if (v.DisCBTabs & bit) {
      v.DisCBTabs &= ~bit;
      v.CBTabs2 &= ~bit;
      SetBoardActivePane(v, 0, i);
    } else if (v.CBTabs2 & bit) {
      v.CBTabs2 &= ~bit;
      MakeControlBoardConsistent(v);
      SetBoardActivePane(v, 0, i);
    } else {
      v.DisCBTabs |= bit;
    }
  } else if (id >= cmdSecondBoardPane && id < cmdSecondBoardPane + ControlBoardPaneCount) {
    const int32_t i = id - cmdSecondBoardPane;
    const uint32_t bit = 1u << i;
    if (v.DisCBTabs & bit) {
      v.DisCBTabs &= ~bit;
      v.CBTabs2 |= bit;
      SetBoardActivePane(v, 1, i);
    } else if (v.CBTabs2 & bit) {
      v.DisCBTabs |= bit;
      v.CBTabs2 &= ~bit;
    } else {
      v.CBTabs2 |= bit;
      if ((v.DisCBTabs | v.CBTabs2) == kAll) {
        // Nothing stays on the first board: one board at the right holds
        // every shown pane.
        v.CBTabs2 = 0;
        position = cbRight;
        SetBoardActivePane(v, 0, i);
      } else {
        SetBoardActivePane(v, 0, Highest(FirstBoardSet(v)));
        SetBoardActivePane(v, 1, i);
      }
    }
  } else if (id == cmdCloseFirstBoard || id == cmdCloseSecondBoard) {
    if (position != cbBoth) {
      v.ControlBoard[0] = v.ControlBoard[0] ? 0 : 1;
      return true;
    }
    if (id == cmdCloseFirstBoard) {
      // The right board stays, alone, with its panes, pane and width.
      position = cbRight;
      // Computed before CBTabs2 is cleared: with 11 panes and CBTabs2 = 0x700, DisCBTabs becomes
      // 0x0FF, which leaves panes 8 to 10 on the one board.
      v.DisCBTabs = kAll & ~v.CBTabs2;
      v.CBTabs2 = 0;
      SetBoardActivePane(v, 0, BoardActivePane(v, 1));
      SetBoardExtraWidth(v, 0, BoardExtraWidth(v, 1));
    } else {
      position = cbLeft;
      v.DisCBTabs |= v.CBTabs2;
      v.CBTabs2 = 0;
    }
  } else if (id >= cmdBoardLeft && id <= cmdBoardBoth) {
    position = static_cast<uint8_t>(id - cmdBoardLeft);
    v.CBTabs2 = 0;
    if (id == cmdBoardBoth) {
      if (v.DisCBTabs & kAll) {
        v.CBTabs2 = v.DisCBTabs & kAll;
        v.DisCBTabs = 0;
      } else {
        // The five highest panes other than the first board's active one.
        const int32_t active = BoardActivePane(v, 0);
        int moved = 0;
        // With pane 8 active this moves panes 10, 9, 7, 6 and 5.
        for (int32_t i = ControlBoardPaneCount - 1; i >= 0 && moved < 5; --i)
          if (i != active) {
            v.CBTabs2 |= 1u << i;
            ++moved;
          }
      }
    }
  } else if (id == cmdSwapBoards) {
    if (position != cbBoth) return true;
    // Panes that are switched off stay off, and the two widths are not exchanged.
    v.CBTabs2 = FirstBoardSet(v);
    const int32_t first = BoardActivePane(v, 0);
    SetBoardActivePane(v, 0, BoardActivePane(v, 1));
    SetBoardActivePane(v, 1, first);
  } else {
    return false;
  }
  MakeControlBoardConsistent(v);
  return true;
}

TSelectorRows BalanceSelectorRows(int32_t count, int32_t width, int32_t buttonWidth, int32_t spacing) {
  TSelectorRows rows;
  if (count <= 0) return rows;
  // Example: 11 buttons of 24 with spacing 2 in a width of 200 give a capacity of 198 / 26 = 7,
  // then 2 rows of 6, so the second row holds 5 instead of 4.
  const int32_t capacity = std::max(1, (width - spacing) / std::max(1, buttonWidth + spacing));
  rows.Rows = (count + capacity - 1) / capacity;
  rows.PerRow = (count + rows.Rows - 1) / rows.Rows;
  return rows;
}
