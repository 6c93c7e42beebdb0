// Hands the object commands the dialogs they run (the start-up does this).
#pragma once

void RegisterObjectDialogParts();
