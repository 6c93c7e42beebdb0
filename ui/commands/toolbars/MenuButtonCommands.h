// The commands of tool-band buttons that only open their menu (Change Case
// of the Edit bar, Split Settings of the split bar): from a menu or a hot
// key they drop the button's menu down too.
#pragma once

// Adds them to the edit and view families (start-up) and takes them away.
void RegisterMenuButtonCommands();
void UnregisterMenuButtonCommands();
