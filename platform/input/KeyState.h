// The state of keys and mouse buttons at this moment.
#pragma once
#include <cstdint>

// True while the key is down.  The windowing system reports the modifier
// keys (Shift, Ctrl, Alt, with their left and right codes) and the mouse
// buttons; every other key reads as up.
bool IsVirtualKeyDown(uint16_t key);

// Whether Caps Lock is on, as the keyboard last showed it: a press of the
// key toggles it, and every typed letter tells it by its case against the
// Shift key.
bool IsCapsLockToggled();
void NoteCapsLockToggled(bool on);
// A typed key: the Caps Lock key, or a character with the Shift state.
void NoteKeyForCapsLock(bool capsLockKey, char16_t typed, bool shift);
// Switches Caps Lock off as far as the program can: the windowing system
// gives no way to change the key's light, so only the program's idea of
// it changes until the next letter is typed.
void SwitchCapsLockOff();
