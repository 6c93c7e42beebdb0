// The keyboard layouts of the desktop, from the system's keyboard
// description (XKB).  A layout handle carries the layout's language id in
// its low 16 bits and its position among the installed layouts in the high
// 16 bits.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using TKeyboardLayout = uint32_t;

// The installed layouts, in the order the desktop lists them.
std::vector<TKeyboardLayout> InstalledKeyboardLayouts();
// The layout in use: the first installed one until another is activated.
TKeyboardLayout CurrentKeyboardLayout();
// Makes an installed layout the one in use (the program's own notion: the
// desktop's layout switch is left alone); nothing for an unknown handle.
void ActivateKeyboardLayout(TKeyboardLayout layout);
// The key (an opaque key code) that types the character in the layout, and
// whether Shift is needed; false when no key types it without Ctrl or Alt.
bool KeyForChar(char32_t c, TKeyboardLayout layout, uint32_t& key, bool& shift);
// The character the key types in the layout, with Shift when asked; 0 for
// none (a dead key, a key the layout lacks).
char32_t CharForKey(uint32_t key, bool shift, TKeyboardLayout layout);
// Sets the installed layouts by their XKB names (layouts "us,de", variants
// ",nodeadkeys"); empty layouts go back to the desktop's own settings
// (XKB_DEFAULT_LAYOUT, else /etc/default/keyboard, else "us").
void SetKeyboardLayoutNames(const std::string& layouts, const std::string& variants);
