/*
 * Routes the install and factory settings commands of the file family to their dialogs; Execute
 * takes every id but cmdInstallCopy as factory settings, so it relies on Handles having filtered
 * the ids.
 */
#include "services/install/InstallCommands.h"

#include "foundation/CommandIds.h"
#include "services/install/FactorySettings.h"
#include "services/install/InstallDialog.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

class TInstallCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdFactorySettings || id == cmdInstallCopy; }
  void Execute(TCommandId id, const void*) override {
    if (id == cmdInstallCopy)
      RunInstallToDialog();
    else
      RunFactorySettingsDialog();
  }
};

TInstallCommands g_commands;

}  // namespace

void RegisterInstallCommands() { AddCommandFamilyPart(TCommandFamily::File, &g_commands); }
