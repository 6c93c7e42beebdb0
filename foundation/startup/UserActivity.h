// The 31-bit tick count and the user-activity stamp that background work
// waits on: every command, hot key, scroll, clipboard change and input
// stamps the activity; background work asks whether the user has been idle
// long enough.
#pragma once
#include <cstdint>

// The tick count (milliseconds) with its top bit cleared: 0 to 2^31 - 1; it
// wraps after about 24.8 days.
uint32_t GetTickCount31();
// Stamps the user's activity with the current 31-bit tick count.
void NoteUserActivity();
// The stamp of the last activity.
uint32_t LastUserActivity();
// True when at least ms milliseconds passed since the last activity.  The
// difference is taken modulo 2^31, so the answer stays right when the tick
// count wrapped since the stamp.
bool IsUserIdleFor(uint32_t ms);
