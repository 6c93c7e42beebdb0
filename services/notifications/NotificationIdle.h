// The notifications' share of the main window's idle pass and timer: the
// automatic update check and what it posts, showing queued entries once the
// program has rested, the deferred link actions and the indicator's blink.
#pragma once
#include <cstdint>

// Posts or withdraws the entries of lasting states: the backup tool off
// (kind 3), the "Standard" sound scheme not in use (kind 7), the files
// whose full access was denied (kind 4; the list is emptied), and the fonts
// the open documents use that this system lacks (kind 9, once the active
// document is laid out).
void NotificationStateIdleStep();
// One idle pass (msSinceFirstIdle: since the main window's first one).
void NotificationIdlePass(uint32_t msSinceFirstIdle);
// Registers the steps with the main window.
void InstallNotificationIdleSteps();
