/*
 * Translates key presses between Qt's key codes and virtual-key codes, in both directions, along
 * with the Shift, Ctrl and Alt state. Letters, digits, function keys and number-pad digits lie in
 * contiguous ranges and are converted by arithmetic; other keys go through switches or one table,
 * which both directions scan from the top. StrokeFromQt joins the pieces, turning a Qt key event
 * into a key stroke with code, modifiers and typed character. No state is kept between calls, so a
 * dead key's pending accent has to be remembered by the caller.
 */
#include "platform/qt/QtKeys.h"

namespace {

struct TKeyPair {
  int Qt;
  uint16_t Vk;
};

// Row order matters, because several Qt keys share a virtual key and the reverse lookup takes the
// first match. VK_TAB gives Key_Tab rather than Key_Backtab, and VK_OEM_1 gives Key_Semicolon
// rather than Key_Colon. Put a new alias below the row that must win.
const TKeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR}, {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Printer, VK_PRINT}, {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP}, {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS}, {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Back, VK_BROWSER_BACK}, {Qt::Key_Forward, VK_BROWSER_FORWARD},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE}, {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeUp, VK_VOLUME_UP},
    // Punctuation keys of a US layout, shifted and unshifted.
    {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    // Shifted digits of a US layout.
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

}  // namespace

uint16_t VirtualKeyFromQt(int key, Qt::KeyboardModifiers mods) {
  // Must come before the general digit test, which would turn a keypad 5 into '5' instead of
  // VK_NUMPAD0 + 5. Keypad keys not handled here, such as Enter or the arrows, fall through and
  // get the same code as their main-keyboard twins.
  if (mods & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>(VK_NUMPAD0 + (key - Qt::Key_0));
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      // The decimal key may type a point or a comma, depending on the layout.
      case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint16_t>(VK_F1 + (key - Qt::Key_F1));
  for (const auto& k : kKeys)
    if (k.Qt == key) return k.Vk;
  // Zero means that the key has no virtual-key code.
  return 0;
}

// The keypad flag is lost on the way back: VK_NUMPAD5 and '5' both give Key_5.
int QtKeyFromVirtualKey(uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: break;
  }
  for (const auto& k : kKeys)
    if (k.Vk == vk) return k.Qt;
  return 0;
}

// Meta and keypad flags are dropped, so a round trip through QtFromShift does not restore them.
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods) {
  TShiftState s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (mods & Qt::AltModifier) s |= ssAlt;
  return s;
}

Qt::KeyboardModifiers QtFromShift(TShiftState shift) {
  Qt::KeyboardModifiers m;
  if (shift & ssShift) m |= Qt::ShiftModifier;
  if (shift & ssCtrl) m |= Qt::ControlModifier;
  if (shift & ssAlt) m |= Qt::AltModifier;
  return m;
}

// Zero means not a dead key, while a space means a dead key without an accent to show, so callers
// must not treat the two alike.
char16_t DeadKeyChar(int key) {
  switch (key) {
    case Qt::Key_Dead_Grave: return u'`';
    case Qt::Key_Dead_Acute: return 0x00B4;
    case Qt::Key_Dead_Circumflex: return u'^';
    case Qt::Key_Dead_Tilde: return u'~';
    case Qt::Key_Dead_Macron: return 0x00AF;
    case Qt::Key_Dead_Breve: return 0x02D8;
    case Qt::Key_Dead_Abovedot: return 0x02D9;
    case Qt::Key_Dead_Diaeresis: return 0x00A8;
    case Qt::Key_Dead_Abovering: return 0x02DA;
    case Qt::Key_Dead_Doubleacute: return 0x02DD;
    case Qt::Key_Dead_Caron: return 0x02C7;
    case Qt::Key_Dead_Cedilla: return 0x00B8;
    case Qt::Key_Dead_Ogonek: return 0x02DB;
    default: break;
  }
  // The other dead keys (the whole range Qt gives them) have no spacing
  // form here; they still count as pending.
  return key >= Qt::Key_Dead_Grave && key <= 0x0100129f ? u' ' : 0;
}

TKeyStroke StrokeFromQt(const QKeyEvent& e) {
  TKeyStroke k;
  // This can be 0 for a key outside the ranges and the table, such as an accented letter; the
  // typed character below then still identifies the input.
  k.Key = VirtualKeyFromQt(e.key(), e.modifiers());
  k.Shift = ShiftFromQt(e.modifiers());
  k.Up = e.type() == QEvent::KeyRelease;
  k.Repeat = e.isAutoRepeat();
  k.Keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
  const QString t = e.text();
  // Char holds a single UTF-16 unit, so longer text, including a surrogate pair, is not stored.
  if (t.size() == 1) k.Char = t.at(0).unicode();
  return k;
}
