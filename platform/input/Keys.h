// Virtual-key codes are the program's internal key format (the hot-key table
// and the settings store them); the platform layer translates the windowing
// system's key events into them.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/base/Types.h"

enum : uint16_t {
  VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
  VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
  VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
  VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SELECT = 0x29, VK_PRINT = 0x2A,
  VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F,
  // '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
  VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
  VK_NUMPAD0 = 0x60, VK_NUMPAD9 = 0x69, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
  VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
  VK_F13, VK_F14, VK_F15, VK_F16, VK_F17, VK_F18, VK_F19, VK_F20, VK_F21, VK_F22, VK_F23, VK_F24,
  VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
  VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5,
  VK_BROWSER_BACK = 0xA6, VK_BROWSER_FORWARD = 0xA7,
  VK_VOLUME_MUTE = 0xAD, VK_VOLUME_DOWN = 0xAE, VK_VOLUME_UP = 0xAF,
  VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
  VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
  VK_OEM_102 = 0xE2,
};

// A dead key was pressed: sent to the control that has the keyboard, the
// key's spacing character in wParam.  The character it combines with comes
// later as typed text.
constexpr uint32_t WM_DEADCHAR = 0x0103;

class TControl;

// A key stroke on its way to a control.
struct TKeyStroke {
  uint16_t Key = 0;          // virtual-key code
  TShiftState Shift = 0;     // ssShift, ssCtrl, ssAlt
  bool Up = false;           // key released
  bool Repeat = false;       // auto-repeat
  char16_t Char = 0;         // the character it types, 0 for none
  // The key lies on the numeric keypad.  With Num Lock off the keypad's
  // digits give the navigation keys' codes; this tells them apart from the
  // dedicated navigation keys.
  bool Keypad = false;
};

// The hot keys: the key path (platform/controls/KeyRouting.h) offers a
// stroke to this hook after the focused control's own keys, its dialog's
// access keys and the menu bar; returning true consumes the stroke.  The
// hot-key manager installs itself here.
using TKeyHook = std::function<bool(TControl* control, const TKeyStroke& stroke)>;
void SetKeyHook(TKeyHook hook);
const TKeyHook& GetKeyHook();
// Keys registered with the system as hot keys (Escape while a long search
// runs): this hook gets every stroke first, whichever control and window
// have the keyboard, modal or not.
void SetSystemHotKeyHook(TKeyHook hook);
const TKeyHook& GetSystemHotKeyHook();

// The key stroke that a control is handling right now (its character is
// known before the character reaches the control); null outside key
// handling.
const TKeyStroke* CurrentKeyStroke();
void SetCurrentKeyStroke(const TKeyStroke* stroke);

// Current state of the modifier keys.
TShiftState GetModifierState();
