// A document's hyphenation settings: saved with the document, copied as a
// whole (the undo record of their change keeps such a copy).
#pragma once
#include <cstdint>

struct THyphSettings {
  uint8_t Automatic = 0;  // words at line ends are hyphenated automatically
  uint8_t Capitals = 1;   // words in capitals are hyphenated too
  int32_t Zone = 360;     // twips; a line is hyphenated only when more room is left (0: always)
  int32_t Limit = 0;      // most consecutive hyphenated lines, 0 no limit
  bool operator==(const THyphSettings&) const = default;
};
static_assert(sizeof(THyphSettings) == 12);
