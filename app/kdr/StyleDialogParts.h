// The style dialogs for the commands and the format panes (kdr's
// start-up).
#pragma once

void RegisterStyleDialogParts();
