// The dialogs the object commands open: Picture, Horizontal Line, Columns,
// Insert Page Numbers and Page Numbering Format.
#pragma once

void RegisterObjectDialogParts();
