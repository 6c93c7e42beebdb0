/*
 * Holds two key hooks and a borrowed pointer to the stroke being handled, which its setter must
 * clear before that stroke goes away.
 */
#include "platform/input/Keys.h"

#include <QGuiApplication>

namespace {
TKeyHook g_hook;
TKeyHook g_systemHook;
const TKeyStroke* g_stroke = nullptr;
}  // namespace

const TKeyStroke* CurrentKeyStroke() { return g_stroke; }
void SetCurrentKeyStroke(const TKeyStroke* stroke) { g_stroke = stroke; }

// The hook starts out empty, and calling an empty std::function throws.
void SetKeyHook(TKeyHook hook) { g_hook = std::move(hook); }
const TKeyHook& GetKeyHook() { return g_hook; }

void SetSystemHotKeyHook(TKeyHook hook) { g_systemHook = std::move(hook); }
const TKeyHook& GetSystemHotKeyHook() { return g_systemHook; }

TShiftState GetModifierState() {
  // Asks the system for the present state, not that of the last event handled.
  const auto m = QGuiApplication::queryKeyboardModifiers();
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (m & Qt::AltModifier) s |= ssAlt;
  return s;
}
