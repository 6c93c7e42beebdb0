// The chevrons of the More/Less buttons: pointing down while the replace
// part is hidden (More), up while it is shown (Less).
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

class TBitmap;
class TCanvas;

// The Find pane's glyph: two stacked solid chevrons of a rows each (a is a
// quarter of the area's width rounded up to even), one pixel line per row,
// row n spanning n + 1 pixels each side of the centre, the pair centred in
// the area.
void DrawStackedChevrons(TCanvas& canvas, const TRect& area, bool up, TColor color);
// The grey the pane's chevrons are drawn in.
constexpr TColor kChevronGrey = 0x808080;

// The Find/Replace window's glyph beside the button's caption: a double
// chevron outline in a square of the given size, on the background colour.
void DrawDoubleChevron(TBitmap& glyph, int32_t size, bool up, TColor color, TColor background);
