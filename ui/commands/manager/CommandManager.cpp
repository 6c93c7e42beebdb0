#include "ui/commands/manager/CommandManager.h"

// Placeholder bodies: no command is known or enabled yet.

std::string TCommandManager::GetCommandCaption(TCommandId, uint8_t flags) {
  return (flags & ccEmptyIfUnknown) ? std::string() : std::string("Unknown command");
}
std::string TCommandManager::GetCommandHotKeyText(TCommandId) { return {}; }
std::string TCommandManager::GetCommandHint(TCommandId, int32_t& helpContext) {
  helpContext = 0;
  return {};
}
void TCommandManager::ListCommandGroups(TStringList&, uint32_t) {}
std::string TCommandManager::GetClipboardCommandCaption(TCommandId) { return "&Paste"; }
void TCommandManager::ExecuteCommand(TCommandId) {}
void TCommandManager::ExecuteParamCommand(TCommandId, const void*) {}
std::string TCommandManager::GetUnavailableReasonText() { return "there is no active document"; }

TCommandManager& GetCommandManager() {
  static TCommandManager manager;
  return manager;
}
void ExecuteCommand(TCommandId id) { GetCommandManager().ExecuteCommand(id); }
void ExecuteParamCommand(TCommandId id, const void* value) { GetCommandManager().ExecuteParamCommand(id, value); }
bool IsCommandEnabled(TCommandId) { return false; }
int GetCommandChecked(TCommandId) { return csUnchecked; }
TDoc* GetCommandTargetDoc() { return nullptr; }
void PushCommandTargetDoc(TDoc*) {}
void PopCommandTargetDoc() {}
