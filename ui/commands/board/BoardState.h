// The Control Board commands as changes of the board state in the "View"
// settings: which panes are switched off, which live on the second board,
// the active pane of each board, where the boards stand and their widths.
// The board windows show the state; they hold none of their own.
#pragma once
#include <cstdint>

struct TViewOptions;

// View "Flags": the panes preview the item under the pointer.
constexpr uint32_t vfHoverPreviews = 0x200;

// Board positions ("ControlBoard" byte 1).
constexpr uint8_t cbLeft = 0, cbRight = 1, cbBoth = 2;

// The active pane of a board (0 first, 1 second).
int32_t BoardActivePane(const TViewOptions& view, int side);
void SetBoardActivePane(TViewOptions& view, int side, int32_t pane);
// The extra width of a board beyond the minimum.
int32_t BoardExtraWidth(const TViewOptions& view, int side);
void SetBoardExtraWidth(TViewOptions& view, int side, int32_t width);
// The board a pane lives on: 0 first, 1 second, -1 switched off.
int BoardOfPane(const TViewOptions& view, int32_t pane);
// The board that stands at the right edge of the window.
bool BoardAtRight(const TViewOptions& view, int side);

// Runs a board command (6420-6430, 6450-6460, 6501, 6502, 6505-6507,
// 6511) on the state and makes it consistent.  A close command with one
// board switches the boards off.  False for other ids.
bool ApplyBoardCommand(TViewOptions& view, int32_t id);

// The rows of selector buttons: capacity c per row for the width, rows
// r = ceil(n / c), k = ceil(n / r) buttons per row, so rows are balanced.
struct TSelectorRows {
  int32_t Rows = 0;
  int32_t PerRow = 0;
};
TSelectorRows BalanceSelectorRows(int32_t count, int32_t width, int32_t buttonWidth, int32_t spacing);
