// The document dispatcher's part of the program: its start-up hooks and
// the open-document services of the main window and the menus.
#pragma once

void RegisterDocumentParts();
