/*
 * Keeps a table of resources keyed by upper-cased type and name; registration and lookup fold case
 * the same way, so they must stay in step. The bytes are not copied, so registered memory must
 * outlive its use.
 */
#include "platform/base/Resources.h"

#include <algorithm>
#include <map>

#include "platform/base/SysUtils.h"

namespace {

struct TEntry {
  std::string Name;
  TResourceData Data;
};

// Created on first use, so registration during static initialization does not depend on the order
// of source files.
std::map<std::pair<std::string, std::string>, TEntry>& Table() {
  static std::map<std::pair<std::string, std::string>, TEntry> table;
  return table;
}

TResourceData Require(std::string_view type, std::string_view name) {
  TResourceData d = FindResource(type, name);
  if (!d) throw EResNotFound("Resource " + std::string(name) + " not found");
  return d;
}

}  // namespace

void RegisterResource(const char* type, const char* name, const uint8_t* data, size_t size) {
  // A second registration under the same key replaces the first.
  Table()[{UpperCaseAscii(type), UpperCaseAscii(name)}] = TEntry{name, TResourceData{data, size}};
}

TResourceData FindResource(std::string_view type, std::string_view name) {
  auto& t = Table();
  auto it = t.find({UpperCaseAscii(type), UpperCaseAscii(name)});
  return it == t.end() ? TResourceData{} : it->second.Data;
}

std::vector<std::string> ResourceNames(std::string_view type) {
  std::vector<std::string> names;
  const std::string u = UpperCaseAscii(type);
  for (auto& [key, entry] : Table())
    if (key.first == u) names.push_back(entry.Name);
  return names;
}

// Whichever lookup runs first, a missing resource raises: FindResource alone just yields size 0.
TResourceStream::TResourceStream(std::string_view type, std::string_view name)
    : TPointerStream(Require(type, name).Data, FindResource(type, name).Size) {}
