// The state of keys and mouse buttons at this moment.
#pragma once
#include <cstdint>

// True while the key is down.  The windowing system reports the modifier
// keys (Shift, Ctrl, Alt, with their left and right codes) and the mouse
// buttons; every other key reads as up.
bool IsVirtualKeyDown(uint16_t key);
