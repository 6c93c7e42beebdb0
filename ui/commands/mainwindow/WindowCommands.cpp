#include "ui/commands/mainwindow/WindowCommands.h"

#include <vector>

#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/manager/CommandFamilies.h"

namespace {

constexpr TCommandId cmdActivateFirst = 90105, cmdActivateLast = 90113;

class TWindowCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id >= cmdActivateFirst && id <= cmdActivateLast; }
  void Execute(TCommandId id, const void*) override {
    // The n-th document of the open list, counted from 0.
    const std::vector<TDoc*> docs = GetOpenDocumentsService().OpenDocuments();
    const size_t index = static_cast<size_t>(id - cmdActivateFirst);
    if (index < docs.size() && docs[index]) GetOpenDocumentsService().ActivateDocument(*docs[index]);
  }
};

TWindowCommands g_window;

}  // namespace

void RegisterWindowCommands() { AddCommandFamilyPart(TCommandFamily::Window, &g_window); }
void UnregisterWindowCommands() { RemoveCommandFamilyPart(TCommandFamily::Window, &g_window); }
