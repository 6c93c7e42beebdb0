// The pop-up menus of the document window's scroll bars: a right press on
// a bar opens "VSCRLBAR" or "HSCRLBAR" (Hide switches the bar off).  The
// menus are the command layer's, which registers how they open; until it
// does no menu opens.
#pragma once
#include <functional>

#include "platform/base/Types.h"

// Opens the menu of the vertical (or horizontal) bar at a screen point.
using TScrollBarMenuShower = std::function<void(bool vertical, TPoint screen)>;
void SetScrollBarMenuShower(TScrollBarMenuShower shower);
// False when no menu is registered.
bool ShowScrollBarMenu(bool vertical, TPoint screen);
