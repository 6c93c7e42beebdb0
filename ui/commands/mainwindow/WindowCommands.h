// The window family's commands: cascading and tiling the document windows,
// minimising them all and undoing that, the active window's state
// (restore, minimise, maximise), activating a document by its number, and
// side-by-side viewing (on and off, synchronized scrolling, tiling the
// pair, restoring and swapping it).
#pragma once
#include <cstdint>

// Adds them to the window family (the start-up does this).
void RegisterWindowCommands();
void UnregisterWindowCommands();
