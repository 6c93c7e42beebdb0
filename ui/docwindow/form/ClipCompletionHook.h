// The clip-name completion lives above the document window: the window
// tells it about each typed character, offers it the keys while its popup
// is shown, and hides it before clicks and other keys.  The program
// registers the completion at start-up; until then nothing is offered.
#pragma once
#include <cstdint>

#include "platform/base/Types.h"

class TDocForm;

class TClipCompletionHook {
 public:
  virtual ~TClipCompletionHook() = default;
  // After a character was typed in the window.
  virtual void CharTyped(TDocForm&) {}
  // A key pressed in the window (before the hot keys); true when the
  // completion took it.
  virtual bool Key(TDocForm&, uint16_t /*key*/, TShiftState) { return false; }
  // Hides the popup when it is shown.
  virtual void Hide() {}
};

TClipCompletionHook& GetClipCompletionHook();
// nil puts back the hook that offers nothing.
void SetClipCompletionHook(TClipCompletionHook* hook);
