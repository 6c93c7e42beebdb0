// Colours as HTML and CSS text and back, for the HTML reader and writer,
// the EPUB export and the format tags of AutoCorrect replacements; and the
// CSS underline-style keywords.  Colour values are the document model's:
// red in bits 0-7, green 8-15, blue 16-23, 0xff000000 the automatic colour.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

// "#rrggbb" in lower case from the low 24 bits (the automatic colour gives
// "#000000").
std::string ColorToHexText(TColor color);
// The name of one of the 16 basic HTML colours for exactly that value, else
// ColorToHexText.
std::string ColorToCss(TColor color);
// Reads "#rrggbb" (or longer), "rgb(r, g, b)" with numbers or percentages,
// or one of the CSS colour keywords (exact, case-sensitive: callers pass
// lower-case text), and writes the colour; text that is not understood
// leaves color as the caller set it.  Percentages above 100 count as 100.
void ParseCssColor(std::string_view text, TColor& color);
// "dashed" 7, "double" 3, "dotted" 4, "solid" 1, "wavy" 11 (exact); any
// other text leaves kind unchanged.
void ParseCssUnderlineStyle(std::string_view text, uint8_t& kind);
