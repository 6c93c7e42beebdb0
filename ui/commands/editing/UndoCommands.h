// The edit commands that take changes back and make them again: Undo and
// Redo one step (Ctrl+Z, the Edit menu, the tool bar), Undo all and Redo
// all, on the command's target document.
#pragma once

// Adds them to the edit family (start-up) and takes them away.
void RegisterUndoCommands();
void UnregisterUndoCommands();
