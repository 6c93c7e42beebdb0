// The edit commands around the clipboard beyond Copy and Paste: Paste
// Special, the Vedovo Ruda's commands (append, cut to it, empty it, paste
// from it, collecting), Duplicate, and copying and pasting all formatting.
#pragma once

// Adds them to the edit family (start-up) and takes them away.
void RegisterClipboardExtraCommands();
void UnregisterClipboardExtraCommands();
