// The extended open and save dialogs (preview panel, folder history row)
// for every document dialog, and the Favorites commands: "Add to
// Favorites" (1260, writing through 200600) and "Organize Favorites" (1270);
// "Backup Options..." (123) with the Backup Files dialog.
#pragma once

void RegisterFileDialogParts();
