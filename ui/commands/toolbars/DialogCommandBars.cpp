/*
 * Builds bars of command buttons for dialogs, reached through a seam so that a dialog deals only
 * with the registered host. MakeBar hands the bar out as a plain TControl, which UpdateBar and
 * BarButton cast back to TCommandBar. A click runs the button's command at once and then refreshes
 * the whole bar.
 */
#include "ui/commands/toolbars/DialogCommandBars.h"

#include <algorithm>

#include "foundation/seams/DialogCommandBars.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/OpenDialogCommands.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace {

class TProgramDialogCommandBars : public TDialogCommandBarHost {
 public:
  void AddCommands(const TDialogCommands* commands) override { AddDialogCommands(commands); }
  void RemoveCommands(const TDialogCommands* commands) override { RemoveDialogCommands(commands); }

  TControl* MakeBar(TWinControl* parent, const std::string& name, const std::vector<int32_t>& ids, int32_t left,
                    int32_t top, int32_t columns) override {
    if (!parent) return nullptr;
    auto* bar = new TCommandBar(parent);
    bar->Name = name;
    bar->SetParent(parent);
    // A click runs the command, then every button shows the state the
    // command left.
    bar->OnCommandClick = [bar](TControl* button) {
      ExecuteCommand(static_cast<TCommandId>(button->Tag));
      bar->UpdateState();
    };
    const TToolbarMetrics& m = ToolbarMetrics();
    // A column is a button side and a gap, and one more gap closes the row: with S 22 and P 2,
    // three columns give 3 * 24 + 2 = 74. Zero or negative counts become one column.
    const int32_t width = std::max(1, columns) * (m.S + m.P) + m.P;
    bar->SetBounds(left, top, width, m.S + 2 * m.P);
    std::vector<int32_t> list;
    for (int32_t id : ids) list.push_back(id == dcbEmptySlot ? cbEmptySlot : id == dcbNewRow ? cbNewRow : id);
    // Embedded: the bar's own rows, no band borders, as tall as it needs.
    bar->BuildControls(list, 0, bcEmbedded, -1, INT32_MAX, width);
    bar->UpdateState();
    return bar;
  }

  void UpdateBar(TControl* bar) override {
    // A null or another kind of control fails the cast and is ignored.
    if (auto* commands = dynamic_cast<TCommandBar*>(bar)) commands->UpdateState();
  }

  TControl* BarButton(TControl* bar, int32_t id) override {
    auto* commands = dynamic_cast<TCommandBar*>(bar);
    return commands ? commands->FindCommandControl(id) : nullptr;
  }
};

TProgramDialogCommandBars g_host;

}  // namespace

void RegisterDialogCommandBarHost() { SetDialogCommandBarHost(&g_host); }

void UnregisterDialogCommandBarHost() {
  // A host that someone else set in the meantime stays registered.
  if (&GetDialogCommandBarHost() == &g_host) SetDialogCommandBarHost(nullptr);
}
