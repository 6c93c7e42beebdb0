// The sound events: numbered events that every part of the program fires,
// and their names as sound scheme files use them.
#pragma once
#include <cstdint>
#include <string>

struct TSoundEventName {
  int32_t Id;
  const char* Name;
};
constexpr int32_t SoundEventCount = 108;
// The table, sorted by name in plain byte order.
const TSoundEventName* SoundEventNames();
// The id of an event name (exact case); -1 for a name not in the table.
int32_t EventIdByName(const std::string& name);
