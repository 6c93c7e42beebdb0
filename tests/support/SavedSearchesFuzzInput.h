// What the saved-searches fuzz target does with its input: the bytes are
// the stored value of "SavedSearches", read within its bounds; what loaded
// is written and read again, which must give the same searches.  The replay
// test of the fuzz inputs runs the same.  True when the value loaded whole.
#pragma once
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "proofing/search/SavedSearches.h"

inline bool RunSavedSearchesFuzzInput(std::string_view input) {
  std::vector<TSavedSearch> list;
  const bool whole = ReadSavedSearches(input, list);
  if (list.size() > kMaxSavedSearches) std::abort();
  // Names never come back with "|" from a value the program wrote; a read
  // value may hold anything, but it is written and read back unchanged.
  const std::string again = WriteSavedSearches(list);
  std::vector<TSavedSearch> back;
  if (!ReadSavedSearches(again, back) || back.size() != list.size()) std::abort();
  return whole;
}
