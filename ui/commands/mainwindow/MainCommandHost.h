// What the command rules ask of the main window, answered by it while it
// exists: whether it is enabled, the open documents and their windows, the
// clipboard and the Vedovo Ruda, the view and toolbar settings, the
// spelling options, and requests for another interface refresh.
#pragma once
#include <cstdint>

// Registers the main window's answers (the main window does this when it is
// made) and puts the null host back.
void RegisterMainCommandHost();
void UnregisterMainCommandHost();

// The clipboard's content changed (the main window's clipboard listener):
// the paste commands read it again at the next refresh, and the idle
// handler looks at it for the clipboard history and the Vedovo Ruda.
void NoteClipboardChanged();

// The watch of changes nobody heard of: the tick at which the clipboard's
// sequence number was seen to move without a notification (0: none
// pending).  A notification clears it.
uint32_t& ClipboardChangeTick();
