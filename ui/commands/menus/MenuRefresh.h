// Makes a menu built from a menu resource live: binds its command items to
// the command click, refreshes the items before the menu opens (enabled and
// checked state, captions that follow the state, visibility, hot-key texts,
// access keys) and fills its dynamic parts (recent documents, open windows).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TMenu;
class TMenuItem;

// Gives every item of the tree with a non-zero tag and no click handler yet
// the command click (HandleMenuClick).
void BindMenuItems(TMenuItem& root);
// The command click of menu items: runs the item's tag as a command.  While a
// command chosen from the main menu runs, MainMenuCommandRunning is true
// (bit 6 of the command state flags).
void HandleMenuClick(TMenuItem* item);
bool MainMenuCommandRunning();

// Refreshes the whole menu before it, or one of its submenus, opens.
void RefreshMenu(TMenu& menu);

// What the refresh of one item works on: the per-id rules change these.
struct TMenuItemRefresh {
  TMenuItem* Item = nullptr;
  int32_t Id = 0;
  bool InMainMenu = false;
  bool Enabled = false;
  bool Checked = false;
  bool Visible = true;
  bool Default = false;
  bool Break = false;
  // The caption without its hot-key text; a rule that fixes the caption sets
  // it and FixedCaption.
  std::string Caption;
  bool FixedCaption = false;
};
// A rule of another part of the program for the items of one command id (the
// document-dependent captions and marks); it runs after the built-in rules.
using TMenuItemRule = std::function<void(TMenuItemRefresh&)>;
void SetMenuItemRule(int32_t id, TMenuItemRule rule);
void ClearMenuItemRules();
// The ids that have a rule, ascending.
std::vector<int32_t> MenuItemRuleIds();

// Refreshes one item (not its children).  True when its caption or
// visibility changed.
bool RefreshMenuItem(TMenuItem& item, bool inMainMenu);

// Access keys of every submenu of the tree: a child whose key an earlier
// sibling already uses gets the first free letter or digit of its caption.
void AssignAccessKeys(TMenuItem& item);
// Removes the separators of the item's children that have only placeholders
// before or after them, or only placeholders between them and the separator
// before.
void TidyMenuSeparators(TMenuItem& item);

// The documents of the dispatcher, as the menus need them.  The document
// dispatcher registers its own; until then no document is open and none
// opens.
class TMenuDocumentSource {
 public:
  virtual ~TMenuDocumentSource() = default;
  // The window captions of the open documents in the window order, and the
  // index of the active one (-1 for none).
  virtual std::vector<std::string> OpenWindowCaptions(int32_t& activeIndex) {
    activeIndex = -1;
    return {};
  }
  virtual bool IsDocumentOpen(const std::string& path) { return false; }
  // Opens a file (format detected); false when it did not open.
  virtual bool OpenDocument(const std::string& path) { return false; }
  // Opens what a favourite names: a document, a document project or a
  // folder; false when nothing opened.
  virtual bool OpenPath(const std::string& path) { return false; }
};
void SetMenuDocumentSource(TMenuDocumentSource* source);
TMenuDocumentSource& MenuDocumentSource();

// Dynamic lists, inserted at index among the item's children.  Tags: a
// recent document minus its index, a recently closed one minus (256 plus
// its index), an open window 90105 plus its index.
void ListRecentDocuments(TMenuItem& item, int index);
void ListOpenWindows(TMenuItem& item, int index);
// The click of a recent or recently closed document's item.
void OpenRecentDocument(TMenuItem* item);
// The Favorites tree: every shortcut (".lnk") and folder below the Favorites
// folder, folders as submenus (tag 1) before the shortcuts, each level sorted
// by caption; an empty folder shows a disabled "(Empty)".  A shortcut's tag
// is minus its index in the listing.  The listing is read again while bit 5
// of the command state flags is set (at start, and by MarkFavoritesStale).
void ListFavorites(TMenuItem& item, int index);
void MarkFavoritesStale();
void OpenFavorite(TMenuItem* item);
