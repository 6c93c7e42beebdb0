// What the command rules ask of the main window, answered by it while it
// exists: whether it is enabled, the open documents, the Vedovo Ruda, the
// status bar, and requests for another interface refresh.
#pragma once

// Registers the main window's answers (the main window does this when it is
// made) and puts the null host back.
void RegisterMainCommandHost();
void UnregisterMainCommandHost();
