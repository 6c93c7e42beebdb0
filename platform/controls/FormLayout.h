// Room for captions: how wide a control must be to show its caption whole,
// as it draws it in its font, and the fitting of a window's controls to
// their captions and of the window to its controls.
#pragma once
#include <cstdint>

#include "platform/controls/Controls.h"

// The width that shows the control's caption on one line: the text in the
// control's font and what the control draws beside it (the box of a check
// box, the dot of a radio button, the frame of a button); for a list that
// draws its own items, the widest item with the frame and scroll bar; for
// a drop-down list, its widest item (any may come to be chosen) with the
// frame and button; 0 for a
// control that shows no caption of its own or an empty one.
int32_t CaptionWidth(const TControl& control);
// What the control draws beside its caption, in width (0 for a label).
int32_t CaptionChromeWidth(const TControl& control);
// Whether the caption goes on over further lines where it does not fit the
// width: a label with WordWrap, and a label, check box or radio button at
// least two lines high.
bool CaptionWraps(const TControl& control);
// The height the caption takes wrapped at the control's width.
int32_t WrappedCaptionHeight(const TControl& control);
// Whether the control shows its caption whole within its bounds.
bool CaptionFits(const TControl& control);

// Fits the controls of a window, and those of the containers on it, to
// their captions: a caption that wraps gets the height it needs, any other
// one the width.  Whatever lies right of (or below) the grown control moves
// over as far as the gap before it is too narrow (a control spanning that
// line grows with it), so nothing comes to overlap; what an up-down button
// beside its edit would cover moves over the same way; a container grows
// to hold what it holds (the controls shown), keeping its margins.
// Controls placed by alignment are left to it.  gap: the least distance kept before a neighbour.
void FitControlsToCaptions(TWinControl* window, int32_t gap);
