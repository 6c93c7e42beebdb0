/*
 * Keeps one process-wide stamp that starts at 0, so before any activity idleness counts from tick
 * zero.
 */
#include "foundation/startup/UserActivity.h"

#include "platform/base/Clock.h"

namespace {
uint32_t g_stamp = 0;
}

uint32_t GetTickCount31() { return GetTickCount() & 0x7FFFFFFFu; }

void NoteUserActivity() { g_stamp = GetTickCount31(); }

uint32_t LastUserActivity() { return g_stamp; }

bool IsUserIdleFor(uint32_t ms) { return ((GetTickCount31() - g_stamp) & 0x7FFFFFFFu) >= ms; }
