// Where the document bar puts its tabs: the sizes it works with, the
// arrangement of the tabs and scroll buttons for each place of the bar, and
// the slot a dragged tab would go to.  Plain computations, so that the bar
// and its tests share them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"

// The bar's sizes, scaled to the screen once.
struct TDocBarMetrics {
  int32_t RH = 26;              // a row of tabs; a column of vertical tabs
  int32_t MinSize = 60;         // least width of a side bar
  int32_t BandWidth = 100;      // the bar in a vertical tool band
  int32_t EmbeddedRoom = 120;   // room per tab inside the tool band
  int32_t TW = 80;              // preferred tab width
  int32_t TN = 60;              // tab width when crowded
  int32_t TX = 160;             // widest tab
  int32_t SB = 32;              // length of a scroll button
  int32_t CaptionReserve = 35;  // room for the icon and margins
  int32_t B = 1;                // border
  int32_t S = 2;                // small spacing
  int32_t M = 4;                // 2 S
  int32_t L = 2;                // line thickness of the drop marker
  int32_t BS = 30;              // toolbar button side (inside the tool band)
  int32_t P = 2;                // toolbar gap
  int32_t Close = 12;           // close button
  int32_t Icon = 16;            // file icon
};
// The metrics at 96 dpi scaled by dpi / 96 (truncating); the toolbar sizes
// are the tool band's own.
TDocBarMetrics ScaleDocBarMetrics(int32_t dpi, int32_t buttonSide, int32_t gap);

// The document bar's places ("DocBar" byte 1).
constexpr uint8_t dpEmbedded = 0, dpTop = 1, dpBottom = 2, dpLeft = 3, dpRight = 4;

struct TDocBarArrangeInput {
  uint8_t Position = dpBottom;
  bool Vertical = false;  // a side bar with rotated tabs
  int32_t Rows = 1;       // rows (columns of vertical tabs), 1 to 5
  bool Centred = false;
  int32_t Width = 0, Height = 0;
  int32_t Count = 0;  // tabs
  int32_t First = 0;  // the first visible tab before arranging
  int32_t Active = -1;
  bool ScrollToActive = false;
  // Inside the tool band: tabs per row, whether this is the overflow bar
  // (in the band's overflow window) and whether the band stands at a side.
  int32_t EmbeddedPerRow = 1;
  bool OverflowBar = false;
  bool VerticalBand = false;
  // The overflow bar shows "More..." under its tabs: some documents have
  // no tab on either bar.
  bool More = false;
};

struct TDocBarArrangement {
  // The bar's new width and height (the input's where it keeps them).
  int32_t Width = 0, Height = 0;
  int32_t First = 0;
  int32_t PerRow = 1;     // n: tabs per row (per column)
  int32_t EmptyRows = 0;  // E: empty leading rows
  int32_t Visible = 0;    // tabs shown
  bool Scroll = false;
  TRect Back, Forward;  // scroll buttons while Scroll
  bool BackEnabled = false, ForwardEnabled = false;
  // One rectangle per tab; empty for a hidden tab.
  std::vector<TRect> Tabs;
  // "More..." across the overflow bar under its last row (empty without).
  TRect More;
};
TDocBarArrangement ArrangeDocBar(const TDocBarArrangeInput& in, const TDocBarMetrics& m);

// Inside the tool band the documents share two bars: the band's bar for
// the document bar takes the first rows-full, the second bar in that bar's
// overflow window the next ones (at most 15 rows, and no more than half
// the monitor's height), and "More..." lists every document when even that
// is full.
struct TDocBarSplitInput {
  int32_t Open = 0;          // open documents
  int32_t BandBarWidth = 0;  // the band's bar that holds the document bar
  int32_t Rows = 1;          // its rows
  bool VerticalBand = false;
  int32_t MonitorWidth = 0, MonitorHeight = 0;
};
struct TDocBarSplit {
  int32_t PerRow = 1;  // tabs per row of the main bar
  int32_t Main = 0;    // the first documents: tabs on the main bar
  int32_t OverflowPerRow = 1;
  int32_t OverflowWidth = 0;
  int32_t Overflow = 0;  // the next ones: tabs on the overflow bar
  bool More = false;     // the rest have no tab
};
TDocBarSplit SplitEmbeddedDocBar(const TDocBarSplitInput& in, const TDocBarMetrics& m);

// The first visible tab after a scroll button's click (direction -1 or +1):
// one page minus one tab further, so the last tab of the old page stays.
int32_t ScrollDocBar(int32_t first, int32_t count, int32_t perRow, int32_t rowsPerPage, int32_t direction);

struct TDocBarSlotInput {
  TPoint Point;  // client coordinates of the bar
  TRect Client;
  uint8_t Position = dpBottom;
  bool Vertical = false;
  bool OverflowBar = false;
  int32_t Rows = 1;
  TDocBarArrangement Arranged;
  // Per tab: the index of its document in the open list.
  std::vector<int32_t> OpenIndex;
  int32_t DragDistance = 4;
};
struct TDocBarDropSlot {
  int32_t Slot = -1;    // index in the tab list, -1 none
  int32_t Target = -1;  // index in the open list
  TPoint Marker;
  bool Outside = false;  // well away from the bar: releasing closes
  // The slot is on the partner bar (the marker in its coordinates).
  bool InPartner = false;
};
TDocBarDropSlot FindDocBarDropSlot(const TDocBarSlotInput& in, const TDocBarMetrics& m);

// The rows a top or bottom bar gets while the user drags its inner edge, d
// pixels from its outer edge: 1 to 5.
int32_t DocBarRowsForDistance(int32_t d, const TDocBarMetrics& m);
// The snapped width of a side bar with vertical tabs, and its columns.
int32_t DocBarColumnsForWidth(int32_t width, const TDocBarMetrics& m);
