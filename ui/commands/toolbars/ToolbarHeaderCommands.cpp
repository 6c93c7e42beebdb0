/*
 * Claims the commands whose tool band button has a menu and, for part of them, opens that menu
 * when the command is run. Three executors, one per command family, each hold a list of ids that
 * open and a list of quiet ids that are handled but do nothing. Registration hands out their
 * addresses, which stay valid because the objects are static.
 */
#include "ui/commands/toolbars/ToolbarHeaderCommands.h"

#include <initializer_list>
#include <vector>

#include "foundation/CommandIds.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/toolbars/CommandBarBand.h"

namespace {

// The band shows the button's menu; a band that is hidden, or a layout
// without the button, leaves the command without effect.
void DropDownOnBand(TCommandId id) {
  // One flag serves all ids: if RunCommand leads back to Execute, the nested call returns at once
  // instead of calling the band again without end.
  static bool running = false;
  if (running) return;
  running = true;
  TCommandBarBand* band = CommandBarBand();
  if (band && band->Visible()) (void)band->RunCommand(id);
  running = false;
}

class THeaderCommands : public TCommandExecutor {
 public:
  THeaderCommands(std::initializer_list<TCommandId> menus, std::initializer_list<TCommandId> quiet)
      : FMenus(menus), FQuiet(quiet) {}
  bool Handles(TCommandId id) const override { return In(FMenus, id) || In(FQuiet, id); }
  void Execute(TCommandId id, const void*) override {
    // Quiet ids fall through here without effect.
    if (In(FMenus, id)) DropDownOnBand(id);
  }

 private:
  static bool In(const std::vector<TCommandId>& ids, TCommandId id) {
    for (TCommandId i : ids)
      if (i == id) return true;
    return false;
  }
  std::vector<TCommandId> FMenus, FQuiet;
};

THeaderCommands gParagraph({9235}, {});
THeaderCommands gFont({}, {12150});
THeaderCommands gObject({cmdSectionBreakType, cmdTableInsertItem, cmdTableSelectItem, cmdCellAlignment},
                        {cmdReducePictureColors, cmdInsertSectionBreak, cmdCellShading});

}  // namespace

void RegisterToolbarHeaderCommands() {
  AddCommandFamilyPart(TCommandFamily::Paragraph, &gParagraph);
  AddCommandFamilyPart(TCommandFamily::Font, &gFont);
  AddCommandFamilyPart(TCommandFamily::Object, &gObject);
}

void UnregisterToolbarHeaderCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Object, &gObject);
  RemoveCommandFamilyPart(TCommandFamily::Font, &gFont);
  RemoveCommandFamilyPart(TCommandFamily::Paragraph, &gParagraph);
}
