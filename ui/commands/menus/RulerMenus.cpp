/*
 * Gives the rulers a single static object that opens their pop-up menus at a screen point and
 * passes their commands, with or without a value, to the command manager; RegisterRulerServices
 * installs it.
 */
#include "ui/commands/menus/RulerMenus.h"

#include "platform/controls/Menus.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/docwindow/rulers/RulerServices.h"

namespace {

class TCommandRulerServices : public TRulerServices {
 public:
  void ShowMenu(bool vertical, TPoint screen) override {
    // Made on first use, one for all horizontal and one for all vertical
    // rulers.
    static TPopupMenu* horizontalMenu = nullptr;
    static TPopupMenu* verticalMenu = nullptr;
    TPopupMenu* menu = vertical ? GetPopupMenu(verticalMenu, "VRULER") : GetPopupMenu(horizontalMenu, "RULER");
    if (menu) menu->Popup(screen.X, screen.Y);
  }
  void RunCommand(int32_t command) override { ExecuteCommand(static_cast<TCommandId>(command)); }
  void RunValueCommand(int32_t command, int32_t value) override {
    // The value goes by address, and that address is good only until this call returns.
    ExecuteParamCommand(static_cast<TCommandId>(command), &value);
  }
};

TCommandRulerServices g_services;

}  // namespace

void RegisterRulerServices() { SetRulerServices(&g_services); }
