// Steps of the idle handler and the timers that other code and the tests
// call on their own.
#pragma once
#include <cstdint>

class TDoc;

// Paginates a few more pages of the document while the user rests (at most
// 50 ms a call, up to 1000 pages, where it marks the page limit reached);
// nothing while the mouse selects in its window, once its pagination is
// complete or at the limit.  New pages refresh the interface (the status
// bar's page total).
void BackgroundLayoutStep(TDoc& doc);

// The find pane's search slice, run by the idle handler after the
// interface refresh; nil: none.
using TFindPaneIdleStep = void (*)();
void SetFindPaneIdleStep(TFindPaneIdleStep step);

// The notifications' share of the idle pass, while the main window is
// enabled (the automatic update check and what it posts, queued entries
// shown once the first idle pass is more than 3000 ms old, the deferred link
// action), and of the 100 ms timer (the indicator's blink).  The services
// register them; nil: none.
struct TNotificationIdleSteps {
  void (*IdlePass)(uint32_t msSinceFirstIdle) = nullptr;
  void (*TimerStep)() = nullptr;
  // True while the timer step has something to do (a notice blinks).
  bool (*TimerWanted)() = nullptr;
};
void SetNotificationIdleSteps(const TNotificationIdleSteps& steps);
