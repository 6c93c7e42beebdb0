/*
 * Builds a sound scheme from a container file or its bytes and hands out its waves. Load turns the
 * top-level SOUND elements into samples, indexes them by name and counts the typewriters; waves
 * stay packed in FPlugin until GetData first asks for one. A scheme made with an empty file name
 * is valid but holds no sounds.
 */
#include "services/sounds/SoundScheme.h"

#include <cstdio>

#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/settings/SettingsBlobs.h"
#include "services/sounds/SoundEvents.h"

std::string TypewriterKeyName(int32_t n, int32_t k) {
  char name[32];
  std::snprintf(name, sizeof name, "TW_%d_KEY_%.2d", n, k);
  return name;
}

std::string ResolveDataFilePath(const std::string& name) {
  const size_t slash = name.rfind('/');
  // Without a slash, npos + 1 is 0 and the whole name is kept; of a path that does not exist only
  // the last part is.
  if (slash == std::string::npos || !FileExists(name)) return UserDataPath(name.substr(slash + 1));
  return name;
}

TSoundScheme::TSoundScheme(const std::string& fileName) {
  if (fileName.empty()) {
    FValid = true;
    return;
  }
  FFromFile = true;
  FValid = FPlugin.Open(ResolveDataFilePath(fileName), SoundSchemeMagic) && Load();
}

std::unique_ptr<TSoundScheme> TSoundScheme::FromBytes(std::string bytes) {
  auto scheme = std::make_unique<TSoundScheme>();
  scheme->FFromFile = true;
  scheme->FValid = scheme->FPlugin.OpenBytes(std::move(bytes), SoundSchemeMagic) && scheme->Load();
  return scheme;
}

bool TSoundScheme::Load() {
  std::vector<TDPElement> children;
  for (const TDPElement& element : FPlugin.TopLevel()) {
    if (element.Name != "SOUND") continue;
    if (!FPlugin.ReadLevel(element, children)) return false;
    TSoundSample sample;
    if (const TDPElement* event = FindElement(children, "EVENT")) sample.Name = std::string(FPlugin.Data(*event));
    if (const TDPElement* wave = FindElement(children, "WAVE")) {
      sample.Wave = *wave;
      sample.HasWave = true;
      sample.EventId = EventIdByName(sample.Name);
    }
    // emplace keeps the first of equal names, while IndexOfEvent, searching from the back, finds
    // the last. This must run before sample is moved from.
    FNames.emplace(sample.Name, FSamples.size());
    FSamples.push_back(std::move(sample));
  }
  // Numbering must have no gaps: keys 01, 02 and 04 count as two keys, and without typewriter 2 a
  // third is not looked for.
  for (int32_t n = 1; n <= 9; ++n) {
    if (!FindNamed(TypewriterKeyName(n, 1))) break;
    int32_t k = 1;
    while (k < 255 && FindNamed(TypewriterKeyName(n, k + 1))) ++k;
    FKeyCount[n - 1] = static_cast<uint8_t>(k);
    ++FTypewriterCount;
  }
  return true;
}

TSoundSample* TSoundScheme::FindNamed(const std::string& name) {
  const auto it = FNames.find(name);
  return it == FNames.end() ? nullptr : &FSamples[it->second];
}

int32_t TSoundScheme::IndexOfEvent(int32_t id) const {
  // EventIdByName gives -1 for unknown names, so a negative id could match a sample that is no
  // event.
  if (!FFromFile || id < 0) return -1;
  for (size_t i = FSamples.size(); i-- > 0;)
    if (FSamples[i].EventId == id) return static_cast<int32_t>(i);
  return -1;
}

std::shared_ptr<const std::string> TSoundScheme::GetData(TSoundSample& sample) {
  if (!sample.HasWave) return nullptr;
  if (!sample.Unpacked) {
    // Set before inflating, so a sample that fails is not tried again and keeps yielding null.
    sample.Unpacked = true;
    std::string wave;
    if (InflateZlib(FPlugin.Data(sample.Wave), wave, MaxSoundSampleBytes))
      sample.Data = std::make_shared<const std::string>(std::move(wave));
  }
  return sample.Data;
}

std::shared_ptr<const std::string> TSoundScheme::GetEventData(int32_t id) {
  const int32_t index = IndexOfEvent(id);
  return index < 0 ? nullptr : GetData(FSamples[static_cast<size_t>(index)]);
}
