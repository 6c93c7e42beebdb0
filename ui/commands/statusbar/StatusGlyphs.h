// The small pictures of the status bar, by their cell of the shared glyph
// strip: the status icons (7 safe copy, 8 restored from a safe copy, 9
// encrypted), colour mode (19), notifications (20 all seen, 21 some
// unseen), and the spelling indicator (23 checking off, 24 idle, 25 clean,
// 26 text without spellchecker, 27 misspellings, 28 to 33 the turning
// frames while checking).
#pragma once
#include <cstdint>

#include "platform/graphics/Graphics.h"

// Draws the picture of the cell centred in the rectangle; s is the scale
// (pixels per picture unit, at least 1).
void DrawStatusGlyph(TCanvas& canvas, int32_t cell, const TRect& r, int32_t s);
