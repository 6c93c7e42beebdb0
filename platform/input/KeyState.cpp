/*
 * Answers key questions from Qt's live modifier and button state, and keeps its own Caps Lock
 * flag, which is inferred from the keys reported to it.
 */
#include "platform/input/KeyState.h"

#include <QGuiApplication>

#include "platform/input/Keys.h"

bool IsVirtualKeyDown(uint16_t key) {
  const auto mods = QGuiApplication::queryKeyboardModifiers();
  const auto buttons = QGuiApplication::mouseButtons();
  switch (key) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: return mods & Qt::ShiftModifier;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return mods & Qt::ControlModifier;
    case VK_MENU: case VK_LMENU: case VK_RMENU: return mods & Qt::AltModifier;
    case VK_LBUTTON: return buttons & Qt::LeftButton;
    case VK_RBUTTON: return buttons & Qt::RightButton;
    case VK_MBUTTON: return buttons & Qt::MiddleButton;
    default: return false;
  }
}

namespace {
bool gCapsLock = false;
}  // namespace

bool IsCapsLockToggled() { return gCapsLock; }
void NoteCapsLockToggled(bool on) { gCapsLock = on; }

void NoteKeyForCapsLock(bool capsLockKey, char16_t typed, bool shift) {
  if (capsLockKey) {
    gCapsLock = !gCapsLock;
    return;
  }
  const QChar c(typed);
  // Digits and letters without case say nothing about Caps Lock, so the flag stays.
  if (typed == 0 || !c.isLetter() || c.isUpper() == c.isLower()) return;
  // "A" without Shift means on, "A" with Shift off, and "a" with Shift on.
  gCapsLock = c.isUpper() != shift;
}

void SwitchCapsLockOff() { gCapsLock = false; }
