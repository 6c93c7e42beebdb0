// The end of the program with open documents: the questions about their
// changes when the user closes, and the safe copies that keep the changes
// when the system ends the program without a question.
#pragma once

class TDoc;

// Writes the safe copy of a modified document (not the Vedovo Ruda's) and
// keeps it past the document's end, so that the next start offers it;
// true when the document's changes are kept (or it has none).
bool KeepChangesForNextStart(TDoc& doc);
// True when a print request of another copy can be served here.
bool CanServePrintRequests();
// Command 360 "Exit" closes the main window (CloseMainWindow), which asks
// about the changes; a part of the file family from start-up on.
void RegisterExitCommand();
void UnregisterExitCommand();
