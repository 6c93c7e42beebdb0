// The view commands that switch what the screen shows: special symbols,
// page margin borders, rulers, scroll bars, the tool band, the document
// bar, the status bar, full screen, white space, the view modes,
// Spotlight, split view and the colour modes.
// Each changes the "View" settings (or the document's view) in memory and
// refreshes the interface at once; the settings file keeps them at exit.
// Commands whose pane or dialog is not part of the program (the Control
// Board, the document map, ...) are not run here and stay unavailable; the
// Zoom and Spotlight dialogs are opened by ui/commands/viewforms.
#pragma once
#include <cstdint>

class TDoc;

// View "Flags" bits switched by these commands.
constexpr uint32_t vfPageMarginBorders = 0x20, vfSpecialSymbols = 0x40, vfDocBarFileExtensions = 0x80,
                   vfDocBarSorted = 0x400, vfDocBarHorizontalButtons = 0x800, vfDocBarCentred = 0x8000;

// Lays every open document's window out again (rulers and scroll bars
// follow the switches).
void RelayoutDocumentWindows();

// Adds them to the view family (the start-up does this).
void RegisterViewCommands();
void UnregisterViewCommands();
