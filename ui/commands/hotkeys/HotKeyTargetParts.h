// The program's answers to what the hot keys do in documents: the active
// document window, its styles' shortcuts, symbols, Alt codes and Alt+X,
// the current colours of the formatting tools and the command bars' hover.
#pragma once

// Registers the targets (start-up of kdr); tests register them too.
void RegisterHotKeyTargetParts();
void UnregisterHotKeyTargetParts();
