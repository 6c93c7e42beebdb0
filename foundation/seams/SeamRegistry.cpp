/*
 * Collects seam names and queries in one map, and runs the queries only when the seams at default
 * are asked for, so the answer reflects the registrations of that moment.
 */
#include "foundation/seams/SeamRegistry.h"

#include <map>

namespace {
// Built on first use: seams register from static initialisers of any order.
std::map<std::string, TSeamDefaultQuery>& Seams() {
  static std::map<std::string, TSeamDefaultQuery> seams;
  return seams;
}
}  // namespace

bool RegisterSeam(const char* name, TSeamDefaultQuery atDefault) {
  Seams().emplace(name, atDefault);
  return true;
}

std::vector<std::string> RegisteredSeams() {
  std::vector<std::string> names;
  // The map iterates in key order, which sorts the names.
  for (const auto& [name, query] : Seams()) names.push_back(name);
  return names;
}

std::vector<std::string> SeamsAtDefault() {
  std::vector<std::string> names;
  for (const auto& [name, query] : Seams())
    if (query()) names.push_back(name);
  return names;
}
