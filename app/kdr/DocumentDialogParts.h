// The document-wide dialogs: Document Properties (240, and offered before
// saving), Apply Document Template (15500) and the File Conversion dialog
// that plain-text reading and saving ask, Save As Web Page (230) and Save As
// eBook (231).
#pragma once

void RegisterDocumentDialogParts();
