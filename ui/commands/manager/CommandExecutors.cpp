/*
 * Keeps the registered executors and the submenu ids in function-local statics, created on first
 * use, and searches the executors from the back so that a later registration wins for an id that
 * two of them accept.
 */
#include "ui/commands/manager/CommandExecutors.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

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

// Removes each occurrence, since registering twice lists the pointer twice; the list does not own
// executors, so unregister one before destroying it.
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

void NoteMenuOpener(TCommandId id) {
  if (id > 0) Openers().insert(id);
}

TCommandExecutor* FindCommandOwner(TCommandId id) {
  auto& list = Executors();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->Owns(id)) return *it;
  return nullptr;
}

bool IsMenuOpener(TCommandId id) { return Openers().count(id) > 0; }
