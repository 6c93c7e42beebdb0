// The picture of a window as it shows on the screen (children included),
// for tests that keep a screenshot.
#pragma once
#include <string>

class TBitmap;
class TControl;

// Renders the control with its children into the bitmap (resized to it).
void GrabWindowImage(TControl& control, TBitmap& image);
// Writes the control's picture as a PNG file; false when it cannot.
bool SaveWindowImage(TControl& control, const std::string& path);
