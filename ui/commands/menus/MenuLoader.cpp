/*
 * Turns named menu data into trees of menu items and makes the main window's menus from them.
 * Records come from the language pack or the built-in resource, AddItems builds the items, and the
 * finished tree is bound to the command click and refreshed whenever it opens. The main window's
 * menus are made by a start-up hook and kept in one global struct.
 */
#include "ui/commands/menus/MenuLoader.h"

#include <memory>

#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/startup/Startup.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Resources.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "ui/commands/menus/MenuRefresh.h"

namespace {

TMainWindowMenus g_mainWindowMenus;

// A translated menu larger than this is not a menu.
constexpr size_t kMaxMenuTextBytes = 1 << 20;

// Translates the text to the binary form and reads that back, so a translation passes the same
// checks as a built-in menu. False at any step makes the caller fall back to the resource.
bool TranslatedRecords(std::string_view name, TMenuRecords& records) {
  std::string path, text, bytes;
  if (!ExtractPackFile("Menus/" + std::string(name) + ".txt", path)) return false;
  if (!ReadPackFileBytes(path, text) || text.size() > kMaxMenuTextBytes) return false;
  if (!MenuTextToRecords(text, bytes)) return false;
  try {
    records = ReadMenuRecords(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  } catch (const EMenuRecordError&) {
    return false;
  }
  return !records.empty();
}

// The special items get the shared menus as their children.
void AddItems(TMenuItem& parent, const TMenuRecords& records, int depth);

void FillShared(TMenuItem& item, std::string_view sharedName, const char* caption, int depth) {
  item.SetCaption(caption);
  // What the menu data placed under the item gives way to the shared menu.
  item.Clear();
  // A shared menu may itself hold one of the special items, which would load it again without end;
  // the depth limit stops that and leaves the innermost item without children.
  if (depth >= MaxMenuDepth) return;
  AddItems(item, LoadMenuRecords(sharedName), depth + 1);
}

void AddItems(TMenuItem& parent, const TMenuRecords& records, int depth) {
  for (const TMenuRecord& r : records) {
    auto item = std::make_unique<TMenuItem>(parent.MenuKind());
    item->SetCaption(r.Caption);
    item->Tag = static_cast<int32_t>(r.Id);
    // The parent takes ownership here, so the children are added through the pointer it returns.
    TMenuItem* added = parent.Add(std::move(item));
    if (added->Tag == cmdPasteOptionsMenu) {
      FillShared(*added, "PASTEOPTIONS", Txt(txtMenuPasteOptions), depth);
    } else if (added->Tag == cmdCellAlignmentMenu) {
      FillShared(*added, "CELLALIGN", Txt(txtMenuCellAlignment), depth);
    } else {
      AddItems(*added, r.Children, depth + 1);
    }
  }
}

}  // namespace

// Damaged built-in records give an empty menu instead of an exception, so callers need no handler.
TMenuRecords LoadMenuRecords(std::string_view name) {
  TMenuRecords records;
  if (TranslatedRecords(name, records)) return records;
  const TResourceData data = FindResource("_MENU", name);
  if (!data) return {};
  try {
    return ReadMenuRecords(data.Data, data.Size);
  } catch (const EMenuRecordError&) {
    return {};
  }
}

void LoadMenuFromResource(TMenu& menu, std::string_view name) { AddItems(*menu.Items(), LoadMenuRecords(name), 0); }

void AppendMenuFromResource(TMenuItem& item, std::string_view name) {
  TMenuItem temporary(item.MenuKind());
  AddItems(temporary, LoadMenuRecords(name), 0);
  // Extract(0) takes the first item left while the insert position moves on, which keeps the
  // order: A and B put before X give A, B, X. Inserting at 0 each time would give B, A, X.
  for (int i = 0; temporary.Count() > 0; ++i) item.Insert(i, temporary.Extract(0));
}

TPopupMenu* GetPopupMenu(TPopupMenu*& variable, std::string_view name, TComponent* owner) {
  // A variable that is already set is returned as it is; name and owner matter on the first call
  // only.
  if (variable) return variable;
  if (!owner && Application) owner = Application->MainForm;
  auto* menu = new TPopupMenu(owner);
  LoadMenuFromResource(*menu, name);
  menu->OnPopup = [](TMenu* m, TMenuItem*) { RefreshMenu(*m); };
  BindMenuItems(*menu->Items());
  variable = menu;
  return menu;
}

TMenuItem* FindMenuItemByCommand(TMenuItem* root, intptr_t id) {
  if (!root) return nullptr;
  // Walking from the last child back means that of two siblings with the same id the later one is
  // found.
  for (int i = root->Count() - 1; i >= 0; --i)
    if (TMenuItem* found = FindMenuItemByCommand(root->Items(i), id)) return found;
  return root->Tag == id ? root : nullptr;
}

TMenuItem* FindMenuItemByCommand(TMenu& menu, intptr_t id) {
  // The root item stands for the menu itself and carries no command.
  TMenuItem* root = menu.Items();
  // Starts at the children so that an id equal to the root's own tag cannot return the root.
  for (int i = root->Count() - 1; i >= 0; --i)
    if (TMenuItem* found = FindMenuItemByCommand(root->Items(i), id)) return found;
  return nullptr;
}

TMainWindowMenus CreateMainWindowMenus(TForm& mainForm) {
  TMainWindowMenus menus;
  menus.Main = new TMainMenu(&mainForm);
  LoadMenuFromResource(*menus.Main, "MAIN");
  // Binding follows loading, because the items have to exist before they can be bound.
  BindMenuItems(*menus.Main->Items());
  menus.Main->OnPopup = [](TMenu* m, TMenuItem*) { RefreshMenu(*m); };
  menus.Main->AttachTo(&mainForm);
  GetPopupMenu(menus.ToolBand, "TBAR", &mainForm);
  GetPopupMenu(menus.DocumentBar, "DOCBAR", &mainForm);
  GetPopupMenu(menus.StatusBar, "STATBAR", &mainForm);
  return menus;
}

const TMainWindowMenus& MainWindowMenus() { return g_mainWindowMenus; }

void RegisterMenuParts() {
  TProgramHooks& h = ProgramHooks();
  h.CreateMenus = [] {
    // Without a main window nothing is made and the pointers stay null.
    if (Application && Application->MainForm) g_mainWindowMenus = CreateMainWindowMenus(*Application->MainForm);
  };
}
