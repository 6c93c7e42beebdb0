// The commands that open the view dialogs: "Activate document" (the
// document list), "Show Zoom dialog" and "Spotlight settings".
#pragma once

// Adds them to the window and view families (the start-up does this).
void RegisterViewFormCommands();
void UnregisterViewFormCommands();
