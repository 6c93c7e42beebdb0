// A top-level window that belongs to another: it stays above its owner and
// takes input while the owner is modal (a pop-up opened from a control of a
// modal dialog).
#pragma once

class TControl;
class TForm;

// Makes owner's window the owner of the top-level window (a form or a hint
// window; nil: none).  The window must be given back (nil) before the
// owner goes.
void SetWindowOwner(TControl& window, TForm* owner);
