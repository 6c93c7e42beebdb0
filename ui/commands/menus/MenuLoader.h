// Every menu of the program is built from its "_MENU" resource, or from the
// loaded language pack's "Menus/<NAME>.txt" when that is a valid
// translation.  An item's tag is its command id.  Items 3370 and 16119
// always get the shared menus "PASTEOPTIONS" and "CELLALIGN" as their
// children, whatever the menu data put there.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/commands/menus/MenuRecords.h"

class TComponent;
class TForm;
class TMainMenu;
class TMenu;
class TMenuItem;
class TPopupMenu;

// The records of a menu: the pack's translation when it has a valid one,
// else the built-in resource; empty when neither exists or the built-in
// records are damaged.
TMenuRecords LoadMenuRecords(std::string_view name);

// Fills the menu's tree (after what it holds) from the menu of that name.
void LoadMenuFromResource(TMenu& menu, std::string_view name);
// Reads the named menu and puts its top-level items, in their order, at the
// front of the item's children.
void AppendMenuFromResource(TMenuItem& item, std::string_view name);

// The pop-up menu kept in the caller's variable: made on first use (owned by
// owner, the main window when null), filled from the named menu, refreshed
// before it opens and bound to the command click.
TPopupMenu* GetPopupMenu(TPopupMenu*& variable, std::string_view name, TComponent* owner = nullptr);

// Depth first, each item's children from the last to the first before the
// item itself: the deepest, last item whose tag is the id; null for none.
TMenuItem* FindMenuItemByCommand(TMenuItem* root, intptr_t id);
TMenuItem* FindMenuItemByCommand(TMenu& menu, intptr_t id);

// The main window's menus: the menu bar from "MAIN" (refreshed before it
// opens, bound to the command click, shown on the form) and the context
// menus of the tool band ("TBAR"), document bar ("DOCBAR") and status bar
// ("STATBAR").  Made once, by the main window, after it exists.
struct TMainWindowMenus {
  TMainMenu* Main = nullptr;
  TPopupMenu* ToolBand = nullptr;
  TPopupMenu* DocumentBar = nullptr;
  TPopupMenu* StatusBar = nullptr;
};
TMainWindowMenus CreateMainWindowMenus(TForm& mainForm);
// The menus start-up made for the main window (all null before); they belong
// to the main window and live as long as it does.
const TMainWindowMenus& MainWindowMenus();
// Start-up: the main window's menus are made right after the main window
// (the CreateMenus step).
void RegisterMenuParts();
