// Pointer shapes by number, for windows that choose among more shapes than
// TCursor names: 0 the control's own, 1 arrow, 2 north-east/south-west
// sizing, 3 north-south, 4 north-west/south-east, 5 west-east, 6 wait, 7 no,
// 8 hand, 9 text; 10 and up the program's own shapes, shown as the nearest
// standard shape.
#pragma once
#include <cstdint>

class TControl;

void SetPointerShape(TControl& control, int32_t shape);
