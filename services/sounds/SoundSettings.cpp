// The sound settings in the settings file.
#include <algorithm>
#include <string>

#include "foundation/settings/SettingsStorage.h"
#include "services/sounds/SoundManager.h"

namespace {
constexpr int32_t kDefaultVolume = 8;
// Lists end at the first gap; a hand-edited file cannot make them longer.
constexpr int32_t kMaxListEntries = 1000;
}  // namespace

// Both lists are emptied before they are read, so loading a second time replaces the settings
// instead of adding to them.
void TSoundSettings::Load(TSettingsStorage& store) {
  store.SelectSection("General Settings");
  SchemeFile = store.ReadPath("SoundScheme");
  Volume = store.ReadInteger("Volume", 1, 10, kDefaultVolume);
  Typewriter = std::clamp(store.ReadInt("TW", 0), 0, 9);
  DisabledEvents.clear();
  store.SelectSection("Disabled Events");
  for (int32_t i = 0; i < kMaxListEntries; ++i) {
    const int32_t id = store.ReadInt(std::to_string(i), -1);
    // A missing number reads as -1 and ends the list: with entries 0, 1 and 3 in the file, only
    // the first two are taken.
    if (id < 0) break;
    if (!Disabled(id)) DisabledEvents.push_back(id);
  }
  OverrideFiles.clear();
  store.SelectSection("Overrides");
  for (int32_t i = 0; i < kMaxListEntries; ++i) {
    const int32_t id = store.ReadInt(std::to_string(i), -1);
    if (id < 0) break;
    const std::string file = store.ReadPath("Wav" + std::to_string(i));
    // An id without a file is skipped and the reading goes on; when an id comes twice, the later
    // file wins.
    if (!file.empty()) OverrideFiles[id] = file;
  }
}

void TSoundSettings::Save(TSettingsStorage& store) const {
  store.SelectSection("General Settings");
  if (!SchemeFile.empty()) store.WritePath("SoundScheme", SchemeFile);
  store.WriteIntIfChanged("Volume", Volume, kDefaultVolume);
  if (Typewriter > 1) store.WriteInteger("TW", Typewriter);
  store.SelectSection("Disabled Events");
  for (size_t i = 0; i < DisabledEvents.size(); ++i) store.WriteInteger(std::to_string(i), DisabledEvents[i]);
  store.SelectSection("Overrides");
  int32_t i = 0;
  // The number rises with each entry written, so the list has no gap at which Load would stop
  // early.
  for (const auto& [id, file] : OverrideFiles) {
    store.WriteInteger(std::to_string(i), id);
    store.WritePath("Wav" + std::to_string(i), file);
    ++i;
  }
}
