// What the status bar needs of parts above it: the notification strip
// (its indicator, blink and opening) and moving to the next spelling
// issue.  Those parts register their service at start-up; until then the
// null service shows no notification and finds no spelling issue.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

class TStatusBarServices {
 public:
  virtual ~TStatusBarServices() = default;
  // 0 nothing shown (the field hides), 1 every notification seen, 2 some
  // unseen.
  virtual int32_t NotificationIndicator() = 0;
  // The blink of new notifications is in its off phase.
  virtual bool NotificationBlinkOff() = 0;
  // Opens the strip above the indicator (its place in screen pixels).
  virtual void ShowNotificationStrip(const TRect& indicator) = 0;
  // Selects the next misspelling (or word without a spellchecker) of the
  // active document; false when there is none.
  virtual bool GoToNextSpellingIssue() = 0;
};

class NullStatusBarServices : public TStatusBarServices {
 public:
  int32_t NotificationIndicator() override { return 0; }
  bool NotificationBlinkOff() override { return false; }
  void ShowNotificationStrip(const TRect&) override {}
  bool GoToNextSpellingIssue() override { return false; }
};

TStatusBarServices& GetStatusBarServices();
// Registers the service (nullptr puts the null service back).
void SetStatusBarServices(TStatusBarServices* services);
