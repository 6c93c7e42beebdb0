// Where the keyboard is as a window opens: on the control its constructor
// or OnShow gave it, else on its first field (TForm::SetVisible); a window
// shown again keeps the control it had.  The first field is the first
// control in the window's Tab order that can take the keyboard and chooses
// no page: the tabs of a page strip are passed over.
#pragma once

class TForm;
class TWinControl;

// The control chooses which page of its window shows (a tab of a page
// strip): Tab reaches it, but the window never opens on it.
void SetPageSelector(TWinControl* control);
bool IsPageSelector(const TWinControl* control);

// The window's first field; null when it has none.
TWinControl* FirstField(const TForm& form);

// A control made after its window's form was read comes in the Tab order
// right after previous (else it would come after every other control).
void PlaceInTabOrderAfter(TWinControl* control, TWinControl* previous);
