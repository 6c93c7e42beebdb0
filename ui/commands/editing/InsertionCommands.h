// The edit commands that insert: the page and column breaks, the special
// characters (non-breaking space and hyphen, optional hyphen, dashes,
// quotes, ellipsis, spaces, the symbols of the symbol menu), the section
// breaks and the page-number fields; files and pictures chosen in the open
// dialogs (Insert > File, Insert > Picture, the Clipart Gallery).  Enter,
// Shift+Enter and Tab are the typing commands'.
#pragma once

// Adds them to the edit family (start-up) and takes them away.
void RegisterInsertionCommands();
void UnregisterInsertionCommands();
