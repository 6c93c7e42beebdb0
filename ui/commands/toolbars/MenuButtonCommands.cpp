#include "ui/commands/toolbars/MenuButtonCommands.h"

#include "foundation/CommandIds.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/toolbars/CommandBarBand.h"

namespace {

class TMenuButtonCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdChangeCase || id == cmdSplitSettings; }
  void Execute(TCommandId id, const void*) override {
    // The band opens the button's menu (its bar shown first when needed);
    // without the button on a shown bar nothing opens.
    if (TCommandBarBand* band = CommandBarBand()) (void)band->RunCommand(id);
  }
};

TMenuButtonCommands g_menuButtons;

}  // namespace

void RegisterMenuButtonCommands() {
  AddCommandFamilyPart(TCommandFamily::Edit, &g_menuButtons);
  AddCommandFamilyPart(TCommandFamily::View, &g_menuButtons);
}

void UnregisterMenuButtonCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Edit, &g_menuButtons);
  RemoveCommandFamilyPart(TCommandFamily::View, &g_menuButtons);
}
