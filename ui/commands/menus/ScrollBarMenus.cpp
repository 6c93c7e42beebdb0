/*
 * Installs a callback that opens the vertical or horizontal scroll bar's pop-up menu at a screen
 * point; when GetPopupMenu gives null, nothing opens.
 */
#include "ui/commands/menus/ScrollBarMenus.h"

#include "platform/controls/Menus.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/docwindow/form/ScrollBarMenus.h"

void RegisterScrollBarMenus() {
  SetScrollBarMenuShower([](bool vertical, TPoint screen) {
    // Made on first use, owned by the main window.
    static TPopupMenu* verticalMenu = nullptr;
    static TPopupMenu* horizontalMenu = nullptr;
    TPopupMenu* menu = vertical ? GetPopupMenu(verticalMenu, "VSCRLBAR") : GetPopupMenu(horizontalMenu, "HSCRLBAR");
    if (menu) menu->Popup(screen.X, screen.Y);
  });
}
