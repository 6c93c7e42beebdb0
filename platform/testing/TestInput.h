// Synthetic input for tests: events go through the windowing system's
// event path of the control, exactly like real input.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "platform/testing/ForeignData.h"

class TControl;
class TDataObject;

void SimulateMouseDown(TControl* c, TMouseButton button, int32_t x, int32_t y, TShiftState shift = 0);
void SimulateMouseUp(TControl* c, TMouseButton button, int32_t x, int32_t y, TShiftState shift = 0);
void SimulateMouseMove(TControl* c, int32_t x, int32_t y, TShiftState shift = 0);
// The pointer leaves the control.
void SimulateMouseLeave(TControl* c);
// The focus events a pop-up menu sends the focused control as it opens
// (out) and closes (in).
void SimulatePopupFocusChange(TControl* c, bool in);
// Press and release of the left button.
void SimulateClick(TControl* c, int32_t x, int32_t y, TShiftState shift = 0);
void SimulateDblClick(TControl* c, int32_t x, int32_t y, TShiftState shift = 0);
void SimulateWheel(TControl* c, int32_t delta, int32_t x, int32_t y, TShiftState shift = 0);
// Press or release alone of a virtual key (modifier keys held down).
void SimulateKeyDown(TControl* c, uint16_t vk, TShiftState shift = 0, char16_t ch = 0);
void SimulateKeyUp(TControl* c, uint16_t vk, TShiftState shift = 0);
// Press or release of a key of the numeric keypad that gives the virtual key
// (with Num Lock off its digits give Home, End, the arrows, PgUp, PgDn, Ins
// and Clear).
void SimulateKeypadKeyDown(TControl* c, uint16_t vk, TShiftState shift = 0);
void SimulateKeypadKeyUp(TControl* c, uint16_t vk, TShiftState shift = 0);
// Press and release of a virtual key; ch is the character it types (0: none).
void SimulateKey(TControl* c, uint16_t vk, TShiftState shift = 0, char16_t ch = 0);
// The horizontal wheel (positive: to the right).
void SimulateWheelHorz(TControl* c, int32_t delta, int32_t x, int32_t y, TShiftState shift = 0);
// Press and release of the dead key for an acute accent (its character
// comes with the next key, as typed text).
void SimulateDeadKey(TControl* c);
// Typed text in one key event without a key of its own (a character of two
// UTF-16 units, a compose result).
void SimulateText(TControl* c, std::u16string_view text);
// An input method event: the preedit text with its cursor, and the text
// committed (either may be empty).
void SimulateInputMethod(TControl* c, std::u16string_view preedit, int32_t cursor, std::u16string_view commit);

// Drags the data over the target through the points in turn, then drops it
// at the last one (or leaves when drop is false), exactly as the system's
// drag delivers it; gives the effect the target chose.
uint32_t SimulateDataDrag(const TDataObject& data, uint32_t allowed, TControl* target, const std::vector<TPoint>& path,
                          TShiftState shift = 0, bool drop = true);
// The same for data of another program, by MIME type.
uint32_t SimulateForeignDrop(TControl* target, TPoint pos, const TMimeItems& items, uint32_t allowed,
                             TShiftState shift = 0);
// While it lives, DoDragDrop takes its data to the target along the path
// instead of running the system's drag.
class TScriptedDrag {
 public:
  TScriptedDrag(TControl* target, std::vector<TPoint> path, TShiftState shift = 0, bool drop = true);
  ~TScriptedDrag();
  TScriptedDrag(const TScriptedDrag&) = delete;
  TScriptedDrag& operator=(const TScriptedDrag&) = delete;
  int Drags = 0;
};
// Puts the keyboard state back to no modifier held: the toolkit takes the
// modifier state from the last key press a test simulated, and the next
// test must not inherit it.
void ResetSimulatedKeyboardState();

// Input as the windowing system delivers it: a key press and release go to
// the window that has the keyboard focus and there, after the shortcut
// handling, to its focused control.  text is what the key types (empty for
// none; a character outside the basic plane is one event of two units).
// False when no window has the focus.
bool SimulateSystemKey(uint16_t vk, TShiftState shift, std::u16string_view text);
// The same, to the form's window whether or not it is the active one, as
// the windowing system delivers keys without a window manager.
void SimulateSystemKeyTo(TControl* form, uint16_t vk, TShiftState shift, std::u16string_view text);
// No window of the program is the active one any more (as after a dialog
// closed with no window manager to give the activation back).
void DeactivateWindows();
// AltGr with a key, as the windowing system delivers it: the character of
// the layout's third level, with the group-switch modifier and neither Ctrl
// nor Alt (AltGr+e on a German layout gives u"\u20AC").
bool SimulateSystemAltGrKey(std::u16string_view text);
// The form's menu bar has the keyboard (a title highlighted, as after Alt
// or F10) or one of its menus is open.
bool MenuBarActive(TControl* form);
// A left click on the index-th title of the form's menu bar, pressed and
// released there as the windowing system delivers it: that menu opens.
// False when the form has no bar or the bar no such title.
bool SimulateMenuBarClick(TControl* form, int index);
// The index-th title of the form's menu bar, in the form's client pixels
// (empty when there is none).
TRect MenuBarTitleRect(TControl* form, int index);
// True while a pop-up menu is open.
bool PopupMenuOpen();
// The control that has the keyboard focus; null for none.
TControl* FocusedControl();
// Moves the mouse pointer to a screen point (what GetCursorPos answers
// next).
void SetSimulatedCursorPos(TPoint screen);
