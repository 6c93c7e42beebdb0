// The edit commands that select and move: Select All, Invert Selection, the
// selection of the current word, line, sentence, paragraph, page and
// section, the recent edit locations, Insert/Overwrite, and centring the
// document horizontally in its window.
#pragma once

// Adds them to the edit family (start-up) and takes them away.
void RegisterSelectionCommands();
void UnregisterSelectionCommands();
