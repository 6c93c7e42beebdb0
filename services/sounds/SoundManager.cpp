/*
 * Turns event ids into sounds. FireSoundEventToManager sets the manager's one-shot flags and calls
 * PlayEvent, which picks a source in a fixed order: the assigned file, a typewriter sample, the
 * scheme's sound, the system alert. PlaySound then applies the limits, hands the file or wave to
 * the output and records the handle in FStreams. The scheme is loaded on first need. The suspend
 * count is shared by the whole program, not kept per manager.
 */
#include "services/sounds/SoundManager.h"

#include <algorithm>
#include <cstdio>

#include "foundation/files/FileUtils.h"
#include "foundation/files/ShellUtils.h"
#include "services/sounds/SoundScheme.h"

namespace {

constexpr size_t kMaxCountedStreams = 6;

TSoundManager* gManager = nullptr;
// Suspensions nest, so a resume must pair with a suspend; PlayEvent is silent while the count is
// above zero.
int32_t gSuspendCount = 0;
std::function<int32_t()> gKeyRepeat;

}  // namespace

std::string TSoundSettings::GetOverrideFile(int32_t id) const {
  if (id == 13100) id = 13000;
  if (id >= 12000 && id <= 12450) id = 12000;
  const auto it = OverrideFiles.find(id);
  return it == OverrideFiles.end() ? std::string() : it->second;
}

bool TSoundSettings::Disabled(int32_t id) const {
  // Compares the id as given, without GetOverrideFile's grouping: 12400 stays enabled when only
  // 12000 is disabled.
  return std::find(DisabledEvents.begin(), DisabledEvents.end(), id) != DisabledEvents.end();
}

TSoundManager::TSoundManager(TSoundOutput* output) : PlayAlert(PlayMessageSound), FOutput(output) {}
TSoundManager::~TSoundManager() = default;

bool TSoundManager::IsUncountedEvent(int32_t id) {
  return id == 900 || id == 2065 || id == 2180 || id == 2190 || id == 2200 || id == 12500;
}

bool TSoundManager::LoadScheme() {
  UnloadScheme();
  // During the load SchemeLoaded is false and FScheme empty; the raised count makes PlayEvent
  // return before it could start a second load.
  ++gSuspendCount;
  FScheme = std::make_unique<TSoundScheme>(Settings.SchemeFile);
  if (!FScheme->Valid()) {
    // A file that fails is dropped from the settings and replaced by the empty scheme, so FScheme
    // is set by the time SchemeLoaded becomes true.
    Settings.SchemeFile.clear();
    FScheme = std::make_unique<TSoundScheme>();
  }
  --gSuspendCount;
  SchemeLoaded = true;
  return true;
}

void TSoundManager::UnloadScheme() {
  // Playing sounds keep their own reference to the scheme's wave data.
  FScheme.reset();
  SchemeLoaded = false;
}

bool TSoundManager::HasEventSound(int32_t id, bool any) {
  if (!SchemeLoaded && !LoadScheme()) return false;
  if (any) return true;
  if (Settings.Disabled(id)) return false;
  if (!Settings.GetOverrideFile(id).empty()) return true;
  return FScheme->HasEventSound(id);
}

bool TSoundManager::PlayEvent(int32_t id) {
  if (gSuspendCount > 0 || Settings.Disabled(id)) return false;
  if (!SchemeLoaded && !LoadScheme()) return false;
  const std::string file = Settings.GetOverrideFile(id);
  // The assigned file is final: if it is missing, neither the scheme nor the alert steps in.
  if (!file.empty()) return PlaySound(file, nullptr, id);
  std::shared_ptr<const std::string> data;
  const int32_t count = FScheme->TypewriterCount();
  // With 3 typewriters a setting of 0 gives 1 and 7 gives 3. A count of 0 is split off because
  // std::clamp needs 1 <= count.
  const int32_t n = count == 0 ? 0 : std::clamp(Settings.Typewriter, 1, count);
  if (n != 0) {
    std::string name;
    char text[32];
    if (id == 12000) {
      std::snprintf(text, sizeof text, "TW_%d_SPACE", n);
      // Otherwise the character wraps around the keys: 65 with 20 keys gives 65 % 20 + 1 = 6, so
      // TW_1_KEY_06 for typewriter 1.
      if (LastTypedChar == 32 && FScheme->FindNamed(text))
        name = text;
      else
        name = TypewriterKeyName(n, (std::max(LastTypedChar, 0) % FScheme->KeyCount(n)) + 1);
    } else if (id == 12400) {
      std::snprintf(text, sizeof text, "TW_%d_RET", n);
      name = text;
    } else if (id == 12500) {
      std::snprintf(text, sizeof text, "TW_%d_BELL", n);
      name = text;
    }
    if (TSoundSample* sample = name.empty() ? nullptr : FScheme->FindNamed(name)) data = FScheme->GetData(*sample);
  }
  // Also reached when the typewriter sample is missing or did not unpack.
  if (!data) data = FScheme->GetEventData(id);
  if (data) return PlaySound(std::string(), data, id);
  uint32_t alert = 0;
  if (id == 900 || id == 1002) alert = 0x40;
  if (id == 1000) alert = 0x30;
  if (id == 1001) alert = 0x10;
  if (id == 1003) alert = 0x20;
  if (!alert || !PlayAlert) return false;
  PlayAlert(alert);
  return true;
}

bool TSoundManager::PlaySound(const std::string& file, const std::shared_ptr<const std::string>& data, int32_t id) {
  if (!file.empty() && !FileExists(file)) return false;
  if (!FOutput) return false;
  // Finished sounds leave first, or they would fill the limit below.
  FStreams.erase(std::remove_if(FStreams.begin(), FStreams.end(),
                                [this](const TStream& s) { return !FOutput->Playing(s.Handle); }),
                 FStreams.end());
  size_t counted = 0;
  for (size_t i = FStreams.size(); i-- > 0;) {
    // An exclusive event that is already playing counts as played, so its repeats do not stack.
    if (ExclusiveEvent != 0 && FStreams[i].Event == ExclusiveEvent && id == ExclusiveEvent) return true;
    if (!IsUncountedEvent(FStreams[i].Event)) ++counted;
  }
  if (counted >= kMaxCountedStreams && !IsUncountedEvent(id)) return false;
  if (!Asynchronous || OneSoundAtATime) {
    // The one-sound player: a new sound cuts off the one playing, unless
    // KeepCurrentSound asks to leave it, and then nothing starts while it
    // plays.
    if (KeepCurrentSound && !FStreams.empty()) return false;
    if (!KeepCurrentSound) StopSounds();
  }
  ExclusiveEvent = 0;
  FOutput->SetVolume(Settings.Volume);
  const uint32_t handle = FOutput->Start(file, data);
  if (handle == 0) return false;
  KeepCurrentSound = false;
  FStreams.push_back(TStream{handle, id, data});
  // A synchronous sound (the exit sound) is heard to its end first.
  if (!Asynchronous) FOutput->Drain(handle);
  return true;
}

void TSoundManager::StopSounds() {
  if (FOutput) FOutput->StopAll();
  FStreams.clear();
}

void TSoundManager::SetOutput(TSoundOutput* output) {
  // Must come before the switch: the handles in FStreams belong to the old output.
  StopSounds();
  FOutput = output;
}

TSoundManager* GetSoundManager() { return gManager; }
void SetSoundManager(TSoundManager* manager) { gManager = manager; }
void SetKeyRepeatCountSource(std::function<int32_t()> source) { gKeyRepeat = std::move(source); }

void FireSoundEventToManager(int32_t id) {
  if (!gManager) return;
  if (id == 2065) gManager->ExclusiveEvent = 2065;
  if ((id == 2300 || id == 2320 || id == 2340 || id == 12400) && gKeyRepeat && gKeyRepeat() > 1)
    gManager->ExclusiveEvent = id;
  // A warning, an AutoCorrect or a completion sound is not cut off by the
  // key click that follows it.
  const bool kept = id == 2065 || id == 2190 || id == 2200 || id == 12470;
  // Lowered first so that the kept sound can itself start, then raised for the one that follows.
  if (kept) gManager->KeepCurrentSound = false;
  gManager->PlayEvent(id);
  if (kept) gManager->KeepCurrentSound = true;
}

void SuspendManagerSounds() { ++gSuspendCount; }
void ResumeManagerSounds() { --gSuspendCount; }
int32_t SoundSuspendCount() { return gSuspendCount; }
