// The toolbar manager's own drop-down menus (the names in angle brackets of
// DropDownMenuOf): the underline kinds, the column layouts, the date and
// time formats of the document's language, the recent languages and the
// List Gallery's bullets, numbering and outline lists (one picture item per
// entry after "(None)"; a click runs the list command with the entry) and
// the Format Palette (one sample item per format; a click applies the
// format to the selection, or loads it into the Format Brush) and the
// table templates (TableTemplateMenu.h).
#pragma once
#include <cstdint>
#include <string_view>

class TMenu;
class TDoc;

// Fills the menu (emptied before) with the items of a manager's own menu;
// false for a name that is not one of them.  doc: the document the items
// act on (null: none open).
bool FillOwnDropDownMenu(TMenu& menu, std::string_view name, TDoc* doc);

// The underline kinds of the Underline menu, in its order.
extern const int32_t kUnderlineMenuKinds[18];
// The columns preset of index 0-7 applied to the section at the caret.
bool ApplyColumnPreset(TDoc& doc, int preset);
