// Who gets a key stroke.  Every window of the program follows one order:
//  1. the focused control, for the keys it edits or moves with (what its
//     TKeyUse names: a text box types and edits, a list moves);
//  2. the control's dialog, for its Alt letters (the button, check box or
//     radio button the letter marks is pressed, a label's box focused; a
//     letter that several of them mark moves the focus among them) and
//     its page keys (Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and
//     Ctrl+PageUp change the page of a window with a page strip);
//  3. the main window's menu bar, for the keys of the main window's
//     controls: Alt with the letter of a title opens it, F10 (and Alt
//     alone, which the bar watches itself) highlights its first title;
//  4. the hot keys (the key hook);
//  5. only then the focused control with what is left (a document types
//     it), and the window's buttons with the Enter and Escape it left.
// Alt with a letter never types.  Outside a document the keys that type or
// edit at a caret (characters, Space, Enter, Tab, Backspace, Delete, Alt
// with keypad digits) go to the control and its window only, so no box,
// list or pane changes the document with them; Escape reaches the hot keys
// only after the control and its window left it.  A modal window or an
// open pop-up keeps all its keys from the menus and the hot keys.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/input/Keys.h"

class TForm;
class TWinControl;

// What a focused control does with keys before its window, the menus and
// the hot keys see them.
enum class TKeyUse : uint8_t {
  kuNone,      // edits nothing: buttons, check boxes, labels, pictures
  kuTextBox,   // a text box: characters, Enter, Backspace, Delete, the
               // arrows, Home and End (also with Shift or Ctrl), Ctrl+A, C,
               // V, X, Y, Z, Ctrl+Shift+Z, Ctrl+Insert and Shift+Insert
  kuList,      // a list: the arrows, Home and End (also with Shift or Ctrl),
               // Page Up and Down, Space and characters (to find an item)
  kuAllKeys,   // every key (a box that records key combinations)
  kuDocument,  // a document: its keys come after the menus and hot keys
};

// The stroke types its character: a printable one, without Ctrl or Alt (an
// AltGr character comes without them).
bool TypesCharacter(const TKeyStroke& stroke);
bool IsTextBoxKey(const TKeyStroke& stroke);
bool IsListKey(const TKeyStroke& stroke);
// The keys a control of the kind takes first.
bool KeyUseWants(TKeyUse use, const TKeyStroke& stroke);

// The stroke changes the page of a dialog with a page strip: Ctrl+Tab and
// Ctrl+PageDown forward, with Shift or Ctrl+PageUp back.
bool IsPageKey(const TKeyStroke& stroke);

// The steps a key-down is offered to, in this order, until one takes it.
enum : uint16_t {
  ksOwn = 0x01,          // the focused control first: its own key
  ksAccessKey = 0x02,    // the control of its dialog that the Alt letter marks
  ksMenu = 0x04,         // the main window's menu bar
  ksHotKeys = 0x08,      // the key hook
  ksControl = 0x10,      // the focused control, with what the others left
  ksDialog = 0x20,       // Enter or Escape the control left: its window's buttons
  ksTypes = 0x40,        // the control may type the stroke's character
  ksHotKeysLast = 0x80,  // the key hook, after the control and its window
  ksPage = 0x100,        // the page strip of its dialog (TurnPage)
};
// The steps of a key-down that reaches a control of the kind: wanted, the
// control takes it as its own (TControl::WantsKey); keepsKeys, its window
// is modal or a pop-up; mainWindow, it lies on the main window (whose menu
// bar Alt letters and F10 open).  An Alt letter that no step takes is
// dropped.
uint16_t KeyDownSteps(TKeyUse use, bool wanted, bool keepsKeys, bool mainWindow, const TKeyStroke& stroke);

// A character that can be an access key: a letter (of any script that has
// cases) or an ASCII digit.
bool IsAccessKeyCharacter(char16_t c);
// The access key a caption marks: the upper case of the character after its
// first single "&" ("&&" is a literal ampersand); 0 for none.
char16_t AccessKeyOf(std::u16string_view caption);
// The access key an Alt stroke asks for: its letter or digit in upper case,
// without Shift, Ctrl or the keypad; 0 for none.
char16_t AccessKeyOfStroke(const TKeyStroke& stroke);

// The form's menu bar takes the keyboard as after Alt alone (its first
// title highlighted; the same again leaves it); with an access key the
// title it marks opens instead, false when no title has it.  False when
// the form shows no menu bar.
bool EnterMenuBar(TForm* form, char16_t accessKey = 0);
// The visible, enabled control of the form whose caption marks the access
// key: a button is pressed, a check box or radio button clicked, a label's
// FocusControl focused; false when none has it.  A key that several
// controls mark presses none: each press moves the focus to the next of
// them, in the window's order, after the one that has it (the first when
// none has), and from the last back to the first.
bool PressAccessKey(TForm* form, char16_t accessKey);
// The controls whose captions mark the access key as PressAccessKey finds
// them (labels themselves, not their boxes), in the window's order.
std::vector<TWinControl*> AccessKeyOwners(TForm* form, char16_t accessKey);
