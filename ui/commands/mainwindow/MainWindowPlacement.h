// The main window's state and normal place, kept in the settings per
// screen size.
#pragma once

// Registers the settings client that restores the window when the settings
// are read and records it before they are saved.
void RegisterMainWindowPlacement();
void UnregisterMainWindowPlacement();
