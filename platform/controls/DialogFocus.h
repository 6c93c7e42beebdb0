// Where the keyboard is as a window opens: on the control its constructor
// or OnShow gave it, else on its first field (TForm::SetVisible); a window
// shown again keeps the control it had.  The first field is the first
// control in the window's Tab order that can take the keyboard and chooses
// no page: the tabs of a page strip are passed over.
#pragma once
#include <functional>

class TForm;
class TControl;
class TWinControl;

// The control chooses which page of its window shows (a tab of a page
// strip): Tab reaches it, but the window never opens on it.  The page is
// the control it shows; without one, a radio button's page is shown while
// it is checked (a strip that changes what one list shows).
void SetPageSelector(TWinControl* control, const TControl* page = nullptr);
bool IsPageSelector(const TWinControl* control);

// Ctrl+Tab and Ctrl+PageDown (forward), Ctrl+Shift+Tab and Ctrl+PageUp:
// the next (previous) enabled tab of the window's page strip after the one
// whose page shows, round, is pressed, and the keyboard goes to the first
// field of its page (of the window after the strip, for a tab without a
// page).  False when the window has no page strip.
bool TurnPage(TForm& form, bool forward);
// A window that draws its page strip itself turns its pages with turn
// (which also gives the keyboard to the page shown) instead.
void SetPageTurner(TForm& form, std::function<void(bool forward)> turn);

// The window's first field; null when it has none.
TWinControl* FirstField(const TForm& form);

// A control made after its window's form was read comes in the Tab order
// right after previous (else it would come after every other control).
void PlaceInTabOrderAfter(TWinControl* control, TWinControl* previous);
