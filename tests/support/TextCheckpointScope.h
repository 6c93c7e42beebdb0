// The checkpoint tables in tests: every buffer gets one while a TAllTables
// lives, and Walked answers by walking the text with no table at all.
#pragma once
#include <cstdint>
#include <limits>

#include "document/model/text/TextCheckpoints.h"

class TAllTables {
 public:
  TAllTables() : FSaved(TextCheckpointMinLength()) { SetTextCheckpointMinLength(0); }
  ~TAllTables() { SetTextCheckpointMinLength(FSaved); }
  TAllTables(const TAllTables&) = delete;
  TAllTables& operator=(const TAllTables&) = delete;

 private:
  int32_t FSaved;
};

template <class F>
auto Walked(F f) {
  const int32_t saved = TextCheckpointMinLength();
  SetTextCheckpointMinLength(std::numeric_limits<int32_t>::max());
  auto result = f();
  SetTextCheckpointMinLength(saved);
  return result;
}
