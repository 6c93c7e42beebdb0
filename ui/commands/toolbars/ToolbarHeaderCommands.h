// The commands that stand for a drop-down of the tool band: Spacing before
// & after (9235), Change section break type (15640), Insert and Select
// table item (15940, 15950) and Cell alignment (16170) open their button's
// menu when run; Underline color (12150), Reduce picture colors (15049),
// Insert section break (15670) and Cell shading (16180) run nothing
// themselves: their buttons' menus and colour grids run the items.
#pragma once

void RegisterToolbarHeaderCommands();
void UnregisterToolbarHeaderCommands();
