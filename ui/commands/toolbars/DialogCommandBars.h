// The program's host of command bars in dialogs
// (foundation/seams/DialogCommandBars.h): the bars are command bars of the
// tool band's kind, their buttons run their commands through the command
// door, and the dialogs' commands join the command families while they are
// registered.
#pragma once

// Registers the host with the seam; takes it away again.
void RegisterDialogCommandBarHost();
void UnregisterDialogCommandBarHost();
