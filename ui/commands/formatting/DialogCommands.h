// The commands outside the font and paragraph families that open a
// formatting dialog: Page settings (260), Insert drop cap (3595), Footnote
// & endnote (5050), Note options (5074) and Drop cap format (15130).  Each
// is available while its dialog is part of the program.
#pragma once

// Adds them to their families (the start-up does this).
void RegisterFormatDialogCommands();
void UnregisterFormatDialogCommands();
