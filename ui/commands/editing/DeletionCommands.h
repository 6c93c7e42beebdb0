// The edit commands that delete: the Delete and Backspace keys, the previous
// and next word, the current line and its parts before and after the
// caret, and Cut (a copy to the clipboard, then the deletion).
#pragma once

// Adds them to the edit family (start-up) and takes them away.
void RegisterDeletionCommands();
void UnregisterDeletionCommands();
