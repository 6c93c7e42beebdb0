// The highlight set of the Quick Personalization wizard: while the wizard
// talks about a part of the main window it toggles that part's bit once a
// second and repaints the part, whose own paint then asks the registered
// painter to frame it.  Without a painter (the default) nothing is drawn.
#pragma once
#include <cstdint>

class TCanvas;
class TControl;

// Bits of the highlight set.
constexpr uint8_t phToolbar = 0x01, phControlBoard = 0x02, phDocBar = 0x04, phRulers = 0x08, phTyping = 0x10;

// The set (0: nothing highlighted).
uint8_t& PersonalizeHighlight();

// Draws the frame around `highlighted` on the canvas of `painted` (the
// control itself or one of its children), in the painted control's
// coordinates.
using TPersonalizeHighlightPainter = void (*)(TControl& highlighted, TControl& painted, TCanvas& canvas);
void SetPersonalizeHighlightPainter(TPersonalizeHighlightPainter painter);  // null: none

// Called at the end of a paint: frames `highlighted` when its bit is in the
// set and a painter is registered.
void DrawPersonalizeHighlight(uint8_t bit, TControl& highlighted, TControl& painted, TCanvas& canvas);
