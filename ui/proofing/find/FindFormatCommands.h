// The format criteria of a search and the format given to replaced text:
// the commands of the Find/Replace window's format bars (font 12001,
// paragraph 9001, style 9301 and language 12441 for the find side, the next
// id of each for the replacement side) and the hints of their buttons.
#pragma once
#include <cstdint>
#include <string>

class TPopupMenu;

// Side 0 edits FindFormat, side 1 ReplaceFormat.
constexpr int32_t cmdFindFontFormat = 12001, cmdFindParFormat = 9001, cmdFindStyle = 9301, cmdFindLanguage = 12441;

// The font dialog (the language criterion kept), the paragraph dialog;
// true on OK.
bool EditFindFontFormat(int side);
bool EditFindParFormat(int side);
// The style and language choices: a menu of the active document's styles
// (the language list) whose first item clears the criterion.  The menu is
// put up at the screen point; ChooseFindStyle and ChooseFindLanguage are
// what its items do (an empty name, language 0: none).
void ShowFindStyleMenu(int side, int32_t x, int32_t y);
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
