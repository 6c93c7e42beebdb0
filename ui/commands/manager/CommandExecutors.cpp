#include "ui/commands/manager/CommandExecutors.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "foundation/core/Ranges.h"

namespace {

std::vector<TCommandExecutor*>& Executors() {
  static std::vector<TCommandExecutor*> list;
  return list;
}

std::unordered_set<TCommandId>& Openers() {
  static std::unordered_set<TCommandId> ids;
  return ids;
}

}  // namespace

void RegisterCommandExecutor(TCommandExecutor* executor) {
  if (executor) Executors().push_back(executor);
}

void UnregisterCommandExecutor(TCommandExecutor* executor) {
  auto& list = Executors();
  list.erase(std::remove(list.begin(), list.end(), executor), list.end());
}

TCommandExecutor* FindCommandExecutor(TCommandId id) {
  auto& list = Executors();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->Handles(id)) return *it;
  return nullptr;
}

bool IsExecutableCommandRange(TCommandId id) {
  return InRange(id, 100, 17999) || InRange(id, 90000, 92999) || InRange(id, 100000, 102999) ||
         InRange(id, 200000, 217999);
}

void NoteMenuOpener(TCommandId id) {
  if (id > 0) Openers().insert(id);
}

bool IsMenuOpener(TCommandId id) { return Openers().count(id) > 0; }
