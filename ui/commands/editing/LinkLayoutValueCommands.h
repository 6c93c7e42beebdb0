// The drop-down commands that open a hyperlink target (202500, the value a
// wide text) and convert the selection between two given keyboard layouts
// (204000, the value a TLayoutChoice whose Source and Target index the
// installed layouts).
#pragma once
#include <cstdint>

// Adds them to the drop-down family (start-up) and takes them away.
void RegisterLinkLayoutValueCommands();
void UnregisterLinkLayoutValueCommands();
