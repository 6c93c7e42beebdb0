// What the panes of the Control Board tell the command rules: each pane
// that has highlighted items registers a counter for its kind, and the
// main window's command host answers from it (0 for a kind nobody
// registered).
#pragma once
#include <functional>

#include "ui/commands/manager/CommandHost.h"

using TPaneCounter = std::function<int()>;

// Registers (nil: removes) the counter of a pane kind.
void SetPaneSelectionCounter(TCommandPane pane, TPaneCounter counter);
// The highlighted items of the pane, 0 without a counter.
int PaneSelectionCountOf(TCommandPane pane);
bool PaneCounterRegistered(TCommandPane pane);
