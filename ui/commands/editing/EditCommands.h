// The edit family's commands beyond typing, copying, pasting and undo:
// deletion and Cut, the special characters and breaks, the selections, the
// Vedovo Ruda, Duplicate and the formatting copies, the paragraph and case
// commands, Calculate, browsing and the find actions.
#pragma once

// Adds them all to the edit family (start-up) and takes them away.
void RegisterEditCommands();
void UnregisterEditCommands();
