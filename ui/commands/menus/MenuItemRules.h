// The menu items whose captions, marks and visibility follow the state of
// the documents and the program: the Vedovo Ruda's Show/Hide, side by side,
// deleting cells, the spacing toggles, the note commands and the submenus
// named by how many pictures, drop caps, hyperlinks or notes the selection
// touches.  The program registers them with the menu refresh at start-up.
#pragma once

void RegisterMenuItemRules();
