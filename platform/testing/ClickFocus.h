// The focus a click gives a control that takes it on a click, as the
// windowing system's press does before the press reaches the control
// (SimulateClick sends only the press and release).
#pragma once

class TControl;

void SimulateClickFocus(TControl* c);
