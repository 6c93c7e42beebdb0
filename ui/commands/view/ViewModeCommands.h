// The view-mode commands of the View menu and the status bar's view
// buttons: Draft (8100), Print Layout (8101) and Draft wrapped to the
// window (8102).
#pragma once

// Adds them to the view family (the start-up does this).
void RegisterViewModeCommands();
void UnregisterViewModeCommands();
