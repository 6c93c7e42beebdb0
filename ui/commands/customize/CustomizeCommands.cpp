/*
 * Sends the hot key command to its own dialog and both toolbar commands to one shared window. The
 * handler keeps no state.
 */
#include "ui/commands/customize/CustomizeCommands.h"

#include "foundation/CommandIds.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/commands/customize/HotKeyDialogs.h"
#include "ui/commands/manager/CommandFamilies.h"

namespace {

class TCustomizeCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdHotKeys || id == cmdCustomizeToolbars || id == cmdCustomizeToolbars2;
  }
  void Execute(TCommandId id, const void*) override {
    if (id == cmdHotKeys)
      RunHotKeysDialogCommand();
    else
      OpenCustomizeToolbars();
  }
};

// The command family is given this object's address, so it needs static storage.
TCustomizeCommands g_commands;

}  // namespace

void RegisterCustomizeCommands() { AddCommandFamilyPart(TCommandFamily::File, &g_commands); }
