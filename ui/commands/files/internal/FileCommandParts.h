// The parts of the File family beside the core commands, each adding its
// own executor to the family.
#pragma once

// Close and Delete, the zip files and sending by e-mail.
void RegisterDocumentSetCommands();
void UnregisterDocumentSetCommands();
// The document project commands.
void RegisterProjectCommands();
void UnregisterProjectCommands();

// Save Selection As, the pictures' Save As and Add to Clip Library (of the
// Edit family).
void RegisterSelectionSaveCommands();
void UnregisterSelectionSaveCommands();

// After documents were closed: when a project is open and no document is
// left, asks whether to close the project too.
void AskToCloseProject();
