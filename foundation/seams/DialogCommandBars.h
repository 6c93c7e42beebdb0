// Command bars inside dialogs.  A dialog that shows some of its actions as
// command buttons (the list format dialog's gallery bars) gives its
// commands to the host while it is open: they join their command families,
// so that a click on a bar button, a hot key or any other caller runs them
// through the program's command door, and the enabled and checked rules
// the dialog gives are the commands' own.  The bars are the program's own
// command bars (glyphs, hints, states).  The command layer registers the
// host at start-up; until then a dialog gets no bar and its commands join
// nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TControl;
class TWinControl;

// The commands of an open dialog.
struct TDialogCommands {
  // The ids it runs.
  std::vector<int32_t> Ids;
  // Whether a command can run now; whether its button shows pressed (may
  // be empty: never).
  std::function<bool(int32_t id)> Enabled;
  std::function<bool(int32_t id)> Checked;
  // Runs an enabled command.
  std::function<void(int32_t id)> Execute;
};

// Special ids of a bar's list: an empty place, the start of a new row.
constexpr int32_t dcbEmptySlot = -1, dcbNewRow = -2;

class TDialogCommandBarHost {
 public:
  virtual ~TDialogCommandBarHost() = default;
  // The dialog's commands join their families (the one added last is asked
  // first) and leave them again; the set lives until it is removed.
  virtual void AddCommands(const TDialogCommands* commands) = 0;
  virtual void RemoveCommands(const TDialogCommands* commands) = 0;
  // A bar of the ids in the parent at (left, top), its rows at most
  // columns buttons wide and as tall as its rows need; nil without a host.
  // The parent owns it.
  virtual TControl* MakeBar(TWinControl* parent, const std::string& name, const std::vector<int32_t>& ids, int32_t left,
                            int32_t top, int32_t columns) = 0;
  // Every button of the bar takes its command's enabled and checked state.
  virtual void UpdateBar(TControl* bar) = 0;
  // The bar's button of a command, nil when it has none.
  virtual TControl* BarButton(TControl* bar, int32_t id) = 0;
};

class NullDialogCommandBarHost : public TDialogCommandBarHost {
 public:
  void AddCommands(const TDialogCommands*) override {}
  void RemoveCommands(const TDialogCommands*) override {}
  TControl* MakeBar(TWinControl*, const std::string&, const std::vector<int32_t>&, int32_t, int32_t, int32_t) override {
    return nullptr;
  }
  void UpdateBar(TControl*) override {}
  TControl* BarButton(TControl*, int32_t) override { return nullptr; }
};

TDialogCommandBarHost& GetDialogCommandBarHost();
// Registers the host (nullptr puts the null host back).
void SetDialogCommandBarHost(TDialogCommandBarHost* host);
