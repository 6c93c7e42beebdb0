// The format criteria of a search and the format given to replaced text:
// the commands of the Find/Replace window's format bars (font 12001,
// paragraph 9001, style 9301 and language 12441 for the find side, the next
// id of each for the replacement side) and the hints of their buttons.
#pragma once
#include <cstdint>
#include <string>

class TPopupMenu;

// Side 0 edits FindFormat, side 1 ReplaceFormat.

// The font dialog (the language criterion kept), the paragraph dialog, the
// Style name dialog (an empty name: no style); true on OK.
bool EditFindFontFormat(int side);
bool EditFindParFormat(int side);
bool EditFindStyle(int side);
// The language choice: a menu of the languages whose first item clears the
// criterion, put up at the screen point; ChooseFindLanguage is what its
// items do (language 0: none).  ChooseFindStyle sets the style criterion.
void ShowFindLanguageMenu(int side, int32_t x, int32_t y);
TPopupMenu* FindCriteriaMenu();
void ChooseFindStyle(int side, const std::u16string& name);
void ChooseFindLanguage(int side, int32_t language);

// The hint of a format bar button (0 font, 1 paragraph, 2 style, 3
// language) from the side's criteria.
std::string FindFormatHint(int side, int button);

// The executors of the eight commands (Font and Paragraph families).
void RegisterFindFormatCommands();
void UnregisterFindFormatCommands();
