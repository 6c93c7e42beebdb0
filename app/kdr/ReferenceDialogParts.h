// The hyperlink, field, date and time, table of contents and index dialogs
// for the commands that open them.
#pragma once

void RegisterReferenceDialogParts();
