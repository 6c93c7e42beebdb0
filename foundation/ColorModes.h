// The user's colour palette: the automatic colour 0xFF000000 first, then
// the palette colours; and the 72 colours of the default palette.  The
// settings keep the palette ("ColPal") and the last "More Colors..." colour
// ("MoreCols") in their section "ColorScheme".
#pragma once
#include <cstdint>
#include <vector>

constexpr uint32_t AutomaticColor = 0xFF000000u;
std::vector<uint32_t>& UserColorPalette();
extern const uint32_t DefaultPaletteColors[72];
// The palette made of the automatic colour and the 72 defaults.
void ResetUserColorPalette();
// The last colour chosen through "More Colors...".
extern uint32_t MoreColorsColor;
