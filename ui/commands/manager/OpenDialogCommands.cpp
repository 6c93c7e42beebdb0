/*
 * Keeps the list of command sets that open dialogs have registered and lets one shared executor
 * run their ids. Adding or removing a set puts that executor into the command families the sets
 * still use. A lookup by id then picks the set whose Execute gets the call.
 */
#include "ui/commands/manager/OpenDialogCommands.h"

#include <algorithm>
#include <vector>

#include "foundation/seams/DialogCommandBars.h"
#include "ui/commands/manager/CommandFamilies.h"

namespace {

// Holds bare pointers, so a set must stay alive until it is removed.
std::vector<const TDialogCommands*>& Sets() {
  static std::vector<const TDialogCommands*> sets;
  return sets;
}

// One part in every family that runs the ids of the registered sets.
class TDialogCommandPart : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return FindDialogCommands(id) != nullptr; }
  void Execute(TCommandId id, const void*) override {
    if (const TDialogCommands* set = FindDialogCommands(id))
      if (set->Execute) set->Execute(id);
  }
};

TDialogCommandPart g_part;

bool FamilyOf(const TDialogCommands& set, TCommandFamily family) {
  for (TCommandId id : set.Ids) {
    TCommandFamily f;
    if (CommandFamilyOf(id, f) && f == family) return true;
  }
  return false;
}

// The part sits in the families that some registered set uses.
void SyncFamilies() {
  for (int i = 0; i < kCommandFamilyCount; ++i) {
    const auto family = static_cast<TCommandFamily>(i);
    // Taking the part out first keeps it from joining a family twice, and drops it from a family
    // whose last set has gone.
    RemoveCommandFamilyPart(family, &g_part);
    for (const TDialogCommands* set : Sets())
      if (FamilyOf(*set, family)) {
        AddCommandFamilyPart(family, &g_part);
        break;
      }
  }
}

}  // namespace

void AddDialogCommands(const TDialogCommands* commands) {
  if (!commands) return;
  // A set that is added again moves to the end, where the lookup starts.
  std::erase(Sets(), commands);
  Sets().push_back(commands);
  SyncFamilies();
}

void RemoveDialogCommands(const TDialogCommands* commands) {
  if (!commands) return;
  std::erase(Sets(), commands);
  SyncFamilies();
}

const TDialogCommands* FindDialogCommands(TCommandId id) {
  const auto& sets = Sets();
  for (auto it = sets.rbegin(); it != sets.rend(); ++it)
    if (std::find((*it)->Ids.begin(), (*it)->Ids.end(), id) != (*it)->Ids.end()) return *it;
  return nullptr;
}
