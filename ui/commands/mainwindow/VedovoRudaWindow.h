// The Vedovo Ruda's own window in the document area: "Vedovo Ruda" (6400,
// F8, Edit > Vedovo Ruda > Show/Hide) shows it or hides it again, a start
// after a run that ended with it shown shows it once the main window is
// idle, and the "View" settings keep whether it is shown.  Hiding writes
// the Vedovo Ruda to its file; its document lives on with the clipboard
// manager.
#pragma once

class TDoc;

// The Vedovo Ruda's document when it is loaded; nil otherwise (asking
// loads nothing).
TDoc* LoadedVedovoRudaDocument();
// The Vedovo Ruda is loaded and its window is in the document area and
// visible.
bool VedovoRudaWindowShown();
// "Vedovo Ruda": a shown window is closed (the document goes to its file
// and stays loaded); otherwise the document opens in a window of its own
// (made from its file on first use) and becomes the active one.
void ToggleVedovoRudaWindow();
// The idle step of the pending "show the Vedovo Ruda" flag: the window
// shows with its stored placement, and the document that was active at
// the last exit (or last named on the command line) is active again.
void ShowVedovoRudaWhenIdle();

// The executor of 6400 (view family) and the settings' "shown" bit.
void RegisterVedovoRudaWindow();
void UnregisterVedovoRudaWindow();
