// The edit commands that the keyboard's Enter, Shift+Enter and Tab run
// through their hot keys: a paragraph end, a line break and a tab typed at
// the caret (over the selection) of the command's target document.
#pragma once

// Adds them to the edit family (start-up) and takes them away.
void RegisterTypingCommands();
void UnregisterTypingCommands();
