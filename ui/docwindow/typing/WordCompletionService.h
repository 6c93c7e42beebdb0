// What the document window asks of word completion as the user types: the
// pop-up of completions shown or hidden after each typed character, and the
// keys it takes while shown (Enter completes, Esc closes, Up and Down choose).
// The proofing windows register the service at start-up; the null service
// shows nothing and takes no key.
#pragma once
#include <cstdint>

#include "platform/input/Keys.h"

class TDocForm;

class TWordCompletionService {
 public:
  virtual ~TWordCompletionService() = default;
  // After a character was typed into the form's document.
  virtual void CharTyped(TDocForm& /*form*/, uint32_t /*ch*/) {}
  // A key before the hot keys; true when word completion took it.
  virtual bool KeyDown(TDocForm& /*form*/, uint16_t /*key*/, TShiftState /*shift*/) { return false; }
  // The pop-up goes (the caret moved away, the window closes).
  virtual void Hide() {}
  // A document window goes: the pop-up goes with it (made again when next
  // shown), so that no window of the toolkit outlives the document windows
  // into the program's exit, where freeing it would find the toolkit gone.
  virtual void WindowGone(TDocForm& /*form*/) {}
};

TWordCompletionService& GetWordCompletionService();
// Registers a service (nil puts the null service back); the caller keeps it.
void SetWordCompletionService(TWordCompletionService* service);
