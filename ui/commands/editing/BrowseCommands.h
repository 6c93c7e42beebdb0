// The edit commands that move between browse objects (the previous and next
// buttons under the vertical scroll bar and Ctrl+PgUp/PgDn, with the object
// kind chosen by ids 4230 to 4242: find hit, graphic, heading, section,
// page, field, hyperlink, bookmark, footnote, endnote, table) and the
// actions of find and replace on the find and replace texts of the program:
// find next, replace, repeat, replace all, and the find options.
#pragma once

// Adds them to the edit family (start-up) and takes them away.
void RegisterBrowseCommands();
void UnregisterBrowseCommands();
