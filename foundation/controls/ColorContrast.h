// Contrast between two colours after the rule of the Web Content
// Accessibility Guidelines, and a nudge of a colour until it reads on its
// background.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

// Relative luminance of a 24-bit colour (red in the low byte); cached per
// colour value for the life of the program.
double RelativeLuminance(TColor colour);
// (L lighter + 0.05) / (L darker + 0.05) x 100, truncated: 100 is no
// contrast, 2100 black on white.
int32_t ContrastRatio100(TColor colour1, TColor colour2);
// The colour itself when its ratio is 350 or more; otherwise the darker or
// lighter variant (step per channel, up to six steps) with the best ratio.
TColor EnsureContrastColor(TColor colour, TColor background, int32_t step);
