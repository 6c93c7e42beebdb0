// The commands that open the document-wide dialogs: Document Properties
// (240) and Apply Document Template (15500).
#pragma once

void RegisterDocumentDialogParts();
