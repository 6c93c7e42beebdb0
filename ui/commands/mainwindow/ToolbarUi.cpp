/*
 * Opens the drop-down menus of toolbar buttons and answers the toolbars' requests for warnings,
 * document focus and undo step names. One popup menu serves every button: each drop-down empties
 * it, fills it from a menu resource or from the manager, refreshes it, splits it into columns and
 * opens it below the button. A single service object is created on registration and handed to the
 * toolbars as a plain pointer, so it has to be withdrawn from them before it is destroyed.
 */
#include "ui/commands/mainwindow/ToolbarUi.h"

#include <algorithm>

#include "foundation/CommandIds.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/SystemInfo.h"
#include "ui/commands/menus/CommandCalls.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/menus/MenuRefresh.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarMenus.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

std::unique_ptr<TMainToolbarUi> g_toolbarUi;

// Fills the menu from the named drop-down menu (left empty for a menu this
// program does not build).
void FillDropDownMenu(TMenu& menu, std::string_view name) {
  if (name.empty()) return;
  // The first character decides the source: a leading '<' marks a menu that the manager builds for
  // the target document, and other names are looked up as menu resources.
  if (name.front() != '<') {
    LoadMenuFromResource(menu, name);
    return;
  }
  // The manager's own menus.
  (void)FillOwnDropDownMenu(menu, name, GetCommandTargetDoc());
}

}  // namespace

TMainToolbarUi::TMainToolbarUi() = default;
TMainToolbarUi::~TMainToolbarUi() = default;

void TMainToolbarUi::ShowDropDownMenu(TCommandBarButton& button, std::string_view menu) {
  // Created on the first drop-down and then kept, so the pop-up handler is attached just once.
  if (!FMenu) {
    FMenu = std::make_unique<TPopupMenu>(nullptr);
    FMenu->OnPopup = [](TMenu* m, TMenuItem*) { RefreshMenu(*m); };
  }
  if (FMenu->IsOpen()) FMenu->CloseUp();
  TMenuItem* root = FMenu->Items();
  root->Clear();
  FillDropDownMenu(*FMenu, menu);
  BindMenuItems(*root);
  // A disabled line stands in for an empty menu, so the user sees that there is nothing to choose.
  if (root->Count() == 0) {
    auto item = std::make_unique<TMenuItem>(FMenu->Kind());
    item->SetCaption(Txt(button.Command() == cmdInsertFile ? txtMenuNoHistory : txtMenuEmpty));
    item->SetEnabled(false);
    root->Add(std::move(item));
  }
  // The refresh runs from the menu's pop-up event, before it shows; a tall
  // menu is split into columns that fit the larger room above or below.
  RefreshMenu(*FMenu);
  const TRect area = GetMonitorWorkArea(&button);
  const TPoint top = button.ClientToScreen({0, 0});
  const int32_t below = area.Bottom - (top.Y + button.Height());
  const int32_t above = top.Y - area.Top;
  int32_t visible = 0;
  for (int i = 0; i < root->Count(); ++i) visible += root->Items(i)->Visible();
  // Picture items (the list galleries) are as high as their pictures.
  int32_t itemHeight = ScaleByDpi(22);
  for (int i = 0; i < root->Count(); ++i)
    if (const TMenuItem* item = root->Items(i); item->Visible() && item->Picture)
      itemHeight = std::max(itemHeight, item->Picture->Height());
  // With a work area from 0 to 1040 and a 24 high button at 100, there is 916 below and 100 above,
  // so the columns are computed for 916 less the scaled margin.
  const TMenuColumns columns = ComputeMenuColumns(visible, itemHeight, std::max(below, above) - ScaleByDpi(20));
  int32_t shown = 0;
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* item = root->Items(i);
    if (!item->Visible()) continue;
    // Hidden items do not count. With 10 per column, the visible items 10 and 20, counted from 0,
    // start new columns.
    if (columns.Columns > 1 && shown > 0 && shown % columns.PerColumn == 0) item->SetBreak(true);
    ++shown;
  }
  FPoint = {top.X, top.Y + button.Height()};
  FMenu->Popup(FPoint.X, FPoint.Y);
}

void TMainToolbarUi::ShowWarning(const std::string& text) { WarningMsg(text); }

void TMainToolbarUi::FocusDocument() { FocusActiveDocument(); }

std::string TMainToolbarUi::UndoRedoName(bool redo) { return CommandCalls().UndoStepName(redo); }

void RegisterToolbarUi() {
  if (!g_toolbarUi) g_toolbarUi = std::make_unique<TMainToolbarUi>();
  SetToolbarUiService(g_toolbarUi.get());
}

void UnregisterToolbarUi() {
  // The service is withdrawn only if it is still this object, so one set later by other code stays
  // in place.
  if (g_toolbarUi && &ToolbarUiService() == g_toolbarUi.get()) SetToolbarUiService(nullptr);
  g_toolbarUi.reset();
}

TMainToolbarUi* MainToolbarUi() { return g_toolbarUi.get(); }
