// The clipboard commands that run today: Copy (3340), Paste (3360) and the
// pastes of a chosen mode (3380 to 3384: as environment, as new rows, as
// new columns, cells, cell contents), through the clipboard manager and the
// paste operation of the document.
#pragma once

// Adds them to the edit family (the start-up does this).
void RegisterClipboardCommands();
void UnregisterClipboardCommands();
