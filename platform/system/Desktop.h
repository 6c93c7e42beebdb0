// What the desktop tells the settings about itself: the screens, the
// user's name, whether the locale measures in metric units and whether the
// desktop uses a dark colour scheme.
#pragma once
#include <string>
#include <vector>

#include "platform/base/Types.h"

// The rectangles of the attached screens in desktop pixels, the primary
// screen first; one 1024 x 768 screen when none is known.
std::vector<TRect> DesktopScreens();
// Logical pixels per inch of the primary screen (96 when unknown).
int32_t DesktopScreenDpi();
// The smallest size a top-level window can have.
TSize MinimumWindowSize();
// The login name's full name when the system knows one, else the login
// name (UTF-8).
std::string SystemUserName();
// True when the user's locale measures in metric units.
bool LocaleUsesMetricSystem();
// True when the desktop's window colours are dark (light text on a dark
// window background).
bool DesktopUsesDarkColors();
