/*
 * Adds nested section prefixes and portable paths on top of the store's virtual reads and writes.
 */
#include "foundation/SettingsStorage.h"

#include "foundation/PortablePaths.h"

void TSettingsStorage::PushSectionPrefix(const std::string& text) {
  // Keeps the length before the addition, so popping only has to cut the text back.
  FPrefixStack.push_back(FPrefix.size());
  FPrefix += text;
}

void TSettingsStorage::PopSectionPrefix() {
  if (FPrefixStack.empty()) return;
  FPrefix.resize(FPrefixStack.back());
  FPrefixStack.pop_back();
}

std::string TSettingsStorage::ReadPath(const std::string& name) { return DecodePortablePath(ReadString(name)); }

void TSettingsStorage::WritePath(const std::string& name, const std::string& path) {
  // An empty path writes nothing.
  if (!path.empty()) WriteValue(name, EncodePortablePath(path));
}
