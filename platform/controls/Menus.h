// Menus: a tree of menu items under a main menu (the menu bar of a form) or
// a pop-up menu.  An item has a caption ("&" marks its access key, "&&" is
// a literal ampersand, "-" is a separator line, a tab separates the key
// text shown at the right), a tag, checked, enabled, visible and default
// (bold) marks, a column-break mark, an image index and a click handler.
// The windowing system's menus are made when the menu is first shown and
// follow every change of the tree and of the marks.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/controls/Controls.h"

class TBitmap;
class TMenu;
class TForm;
struct TNativeMenuItem;
struct TNativeMenuState;

class TMenuItem {
 public:
  // kind: the menu kind byte of the item's menu (0 the main menu).
  explicit TMenuItem(uint8_t kind = 0);
  ~TMenuItem();
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  // The caption is "-".
  bool IsLine() const { return FCaption == "-"; }

  intptr_t Tag = 0;
  std::string Name;
  uint8_t MenuKind() const { return FKind; }

  bool Checked() const { return FChecked; }
  void SetChecked(bool on);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool on);
  bool Visible() const { return FVisible; }
  void SetVisible(bool on);
  // Drawn in bold (the default item of its menu).
  bool Default() const { return FDefault; }
  void SetDefault(bool on);
  // Starts a new column of its menu.
  bool Break() const { return FBreak; }
  void SetBreak(bool on);
  int32_t ImageIndex = -1;
  // An item shown as a picture instead of its caption (the caption stays
  // its name): the picture, and the one shown while the item is
  // highlighted (the plain one when none).  Set before the item is added.
  std::shared_ptr<const TBitmap> Picture;
  std::shared_ptr<const TBitmap> HighlightedPicture;

  // The children.  An item with children opens a submenu.
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems[static_cast<size_t>(index)].get(); }
  TMenuItem* Parent() const { return FParent; }
  int IndexOf(const TMenuItem* item) const;
  // The item's place among its parent's children (-1 without parent).
  int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
  TMenuItem* Add(std::unique_ptr<TMenuItem> item);
  // Inserts at index (0 to Count()).
  TMenuItem* Insert(int index, std::unique_ptr<TMenuItem> item);
  // Takes a child out without freeing it.
  std::unique_ptr<TMenuItem> Extract(int index);
  // Frees a child, or every child.
  void Delete(int index);
  void Clear();
  // The menu the tree belongs to (null for a loose item).
  TMenu* GetParentMenu() const;

  // Runs OnClick (nothing without one).
  void Click();
  std::function<void(TMenuItem*)> OnClick;

  // Makes the windowing system's menu of the item's children again from
  // the tree (after captions or visibility changed).
  void RebuildHandle();

 private:
  friend class TMenu;
  friend class TMainMenu;
  friend class TPopupMenu;
  friend struct TNativeMenuItem;
  friend TNativeMenuState NativeMenuItemState(TMenuItem* item);
  friend void SimulateSubmenuOpen(TMenuItem* item);
  friend void SimulateMenuChoice(TMenuItem* item);
  std::string FCaption;
  uint8_t FKind;
  bool FChecked = false, FEnabled = true, FVisible = true, FDefault = false, FBreak = false;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item only
  std::vector<std::unique_ptr<TMenuItem>> FItems;
  std::unique_ptr<TNativeMenuItem> FNative;
  void SyncNative();
  void NativeChildAdded(int index);
};

class TMenu : public TComponent {
 public:
  ~TMenu() override;
  const char* ClassName() const override { return "TMenu"; }
  // The root item; its children are the menu's top level.
  TMenuItem* Items() const { return FItems.get(); }
  // The menu kind byte its items are created with.
  uint8_t Kind() const { return FKind; }
  // Runs before the menu, or one of its submenus, opens on the screen
  // (item: the item whose children open; the root item for the menu).
  std::function<void(TMenu*, TMenuItem* item)> OnPopup;
  void DoPopup(TMenuItem* item);

 protected:
  TMenu(TComponent* owner, uint8_t kind);

 private:
  std::unique_ptr<TMenuItem> FItems;
  uint8_t FKind;
};

// The menu bar of a form.
class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* owner);
  ~TMainMenu() override;
  const char* ClassName() const override { return "TMainMenu"; }
  // Shows the menu as the form's menu bar (null: the form has none).  The
  // form's aligned controls go below it.
  void AttachTo(TForm* form);
  TForm* Form() const { return FForm; }
  // Height of the bar in pixels (0 when not attached).
  int32_t BarHeight() const;

 private:
  TForm* FForm = nullptr;
  struct TBar;
  std::unique_ptr<TBar> FBar;
};

class TPopupMenu : public TMenu {
 public:
  // kind: the menu kind byte of the items read into it.
  explicit TPopupMenu(TComponent* owner, uint8_t kind = 1);
  ~TPopupMenu() override;
  const char* ClassName() const override { return "TPopupMenu"; }
  // OnPopup, then the menu opens at the screen point; the call returns at
  // once and a chosen item's click runs from the message loop.
  void Popup(int32_t x, int32_t y);
  // Opens at x below the rectangle to keep clear (above it when the screen
  // has no room below), with the item (a top-level item, or null) made
  // the active one, as if the user had moved to it.
  void Popup(int32_t x, const TRect& keepClear, TMenuItem* active);
  // The highlighted top-level item of the open menu (null: none).
  TMenuItem* ActiveItem() const;
  // Where the menu last opened (screen, its top left).
  TPoint PopupPoint() const { return FPopupPoint; }
  // Closes the menu when it is open.
  void CloseUp();
  bool IsOpen() const;

 private:
  void MakeNative();
  TPoint FPopupPoint{};
};

// ---- for tests: the windowing system's side of an item.
struct TNativeMenuState {
  bool Exists = false;  // the windowing system's item was made
  std::string Text;     // its text (caption and key text)
  bool Checkable = false, Checked = false, Enabled = false, Visible = false, Bold = false, Separator = false;
  bool HasSubmenu = false;
  int32_t SubmenuCount = 0;  // entries of its submenu
  bool Active = false;       // the highlighted entry of its open menu
  // A picture item: what its entry shows now is its highlighted picture.
  bool ShowsHighlightedPicture = false;
};
TNativeMenuState NativeMenuItemState(TMenuItem* item);
// Opens the item's submenu through the windowing system (its about-to-open
// signal runs the menu's OnPopup) and closes it again.
void SimulateSubmenuOpen(TMenuItem* item);
// Chooses the item through the windowing system's menu (its triggered
// signal runs the click).
void SimulateMenuChoice(TMenuItem* item);
