// The zoom commands: the fit kinds and 100 % (6170 to 6174), one step out
// or in (6195, 6196) and the zoom value of the zoom box and the status bar
// (206100).  A zoom value is 32 bits: the low 16 a percentage, the high 16
// a fit kind (1 page width, 2 text width, 3 whole page, 4 two pages).  The
// record of 206100 is the percentage (16 bits) followed by the fit kind (a
// byte); a 32-bit zoom value reads the same.
#pragma once
#include <cstdint>

// The step of 6195 and 6196, in percent points.
constexpr int32_t kZoomCommandStep = 10;

// Adds them to the view and the drop-down families (the start-up does this).
void RegisterZoomCommands();
void UnregisterZoomCommands();
