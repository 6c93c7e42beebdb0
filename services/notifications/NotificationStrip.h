// The notification strip's window: a borderless pop-up of hypertext above
// the status bar's notification indicator, one block per shown entry.  It
// closes on Esc, when it loses activation and after a link click; a
// closing other than by a link marks every shown entry seen.
#pragma once
#include "foundation/forms/BaseForms.h"
#include "platform/base/Types.h"

class THyperBox;

class TNotificationForm : public TPopupStayOnTopForm {
 public:
  explicit TNotificationForm(TComponent* owner);
  ~TNotificationForm() override;
  const char* ClassName() const override { return "TNotificationForm"; }
  THyperBox* Box() const { return FBox; }
  // Lays the strip's text out and places the window over the anchor (the
  // indicator, screen pixels), inside the work area.
  void Place(const TRect& anchor, const TRect& workArea);
  void KeyDown(uint16_t& key, TShiftState shift) override;

 private:
  THyperBox* FBox;
};

// The open strip window (null when none).
TNotificationForm* NotificationStripWindow();
// The indicator's place the next strip opens above (screen pixels).
void SetNotificationAnchor(const TRect& anchor);
// Lets the notifications open and close their window.
void InstallNotificationStripWindow();
