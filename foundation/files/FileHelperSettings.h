// The settings that the file, folder, recent-list and web-address helpers
// read.  The settings loader copies them from the settings file; until then
// they hold the settings' defaults.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TFileHelperSettings {
  // "General" "Flags" (bit 0 is set after reading); bit 27 shows full paths.
  uint32_t GeneralFlags = 0x250139F1;
  // "General" "FlagsDOff"; bit 8 drops missing entries from the recent lists.
  uint32_t GeneralFlagsDOff = 0;
  // "General" "Histories": the length of the recent lists, 0 to 30.
  int32_t Histories = 10;
  // "LoadSave" "Flags"; bit 8 opens hyperlinked documents in the program.
  uint32_t LoadSaveFlags = 0x5AB3;
  // The Recycle Bin option: deleted files go away at once instead of to the
  // trash.
  bool DeletePermanently = false;
  // The known top-level domains, lower case; the built-in list when empty.
  std::vector<std::string> KnownTopLevelDomains;
};

TFileHelperSettings& FileHelperSettings();
