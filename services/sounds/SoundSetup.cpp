/*
 * Connects the sound manager to the rest of the program: the start-up and shut-down hooks, the
 * settings file, the Sounds command and the service through which other code fires events.
 * RegisterSoundParts hands these over; the hooks then make the manager, play the exit sound and
 * free the manager, in that order. Settings can be loaded or saved while no manager exists, so
 * gLoadedSettings holds them before it is made and after it is freed, and the manager's own copy
 * counts in between.
 */
#include "services/sounds/SoundSetup.h"

#include <memory>

#include "foundation/CommandIds.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/startup/Startup.h"
#include "services/sounds/SoundManager.h"
#include "services/sounds/SoundOutput.h"
#include "services/sounds/SoundsDialog.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr int32_t kExitSound = 220;

// The manager is given a plain pointer to the output. Declared in this order, the output is also
// destroyed last if both are still there at program exit.
std::unique_ptr<TMixingOutput> gOutput;
std::unique_ptr<TSoundManager> gProgramManager;
// What the settings file held before the manager was made.
TSoundSettings gLoadedSettings;

class TManagerSounds : public TSoundService {
 public:
  void FireSoundEvent(uint32_t eventId) override { FireSoundEventToManager(static_cast<int32_t>(eventId)); }
  void SuspendSounds() override { SuspendManagerSounds(); }
  void ResumeSounds() override { ResumeManagerSounds(); }
  bool HasSound(uint32_t eventId) override {
    TSoundManager* m = GetSoundManager();
    return m && m->HasEventSound(static_cast<int32_t>(eventId), false);
  }
  bool KeySoundsOn() override {
    TSoundManager* m = GetSoundManager();
    return m && m->KeySoundsEnabled();
  }
  void SetLastTypedKey(uint32_t key) override {
    if (TSoundManager* m = GetSoundManager()) m->LastTypedChar = static_cast<int32_t>(key);
  }
  uint32_t LastTypedKey() override {
    TSoundManager* m = GetSoundManager();
    return m ? static_cast<uint32_t>(m->LastTypedChar) : 0;
  }
  void FireRepeatSoundEvent(uint32_t eventId) override {
    // Set before the event is fired, so that the manager already has it while it handles the
    // event.
    if (TSoundManager* m = GetSoundManager()) m->ExclusiveEvent = static_cast<int32_t>(eventId);
    FireSoundEventToManager(static_cast<int32_t>(eventId));
  }
};

TManagerSounds gService;

class TSoundSettingsClient : public TSettingsClient {
 public:
  void SettingsLoaded(TSettingsStorage& store) override {
    TSoundSettings& target = gProgramManager ? gProgramManager->Settings : gLoadedSettings;
    target.Load(store);
    // The settings just read may name another scheme, so the one in memory is dropped.
    if (gProgramManager) gProgramManager->UnloadScheme();
  }
  void WriteSettings(TSettingsStorage& store) override {
    (gProgramManager ? gProgramManager->Settings : gLoadedSettings).Save(store);
  }
};

TSoundSettingsClient gSettingsClient;

class TSoundCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdSounds; }
  void Execute(TCommandId, const void*) override { ShowSoundsDialog(); }
};

TSoundCommands gCommands;

}  // namespace

void CreateProgramSoundManager() {
  if (gProgramManager) return;
  gOutput = std::make_unique<TMixingOutput>(false);
  gProgramManager = std::make_unique<TSoundManager>(gOutput.get());
  gProgramManager->Settings = gLoadedSettings;
  SetSoundManager(gProgramManager.get());
  SetSoundService(&gService);
  // Held keys: the active document window counts their key-downs.
  SetKeyRepeatCountSource([] {
    const TDocForm* form = GetActiveDocForm();
    return form ? form->Keys.DownCount : 0;
  });
}

void PlayProgramExitSound() {
  TSoundManager* m = GetSoundManager();
  if (!m) return;
  // Switched off for this one event, because FreeProgramSoundManager stops whatever is still
  // playing.
  m->Asynchronous = false;
  FireSoundEventToManager(kExitSound);
  m->Asynchronous = true;
}

void FreeProgramSoundManager() {
  if (!gProgramManager) return;
  // The service and the global pointer go first, so that nobody reaches a manager that is being
  // freed.
  SetSoundService(nullptr);
  if (GetSoundManager() == gProgramManager.get()) SetSoundManager(nullptr);
  // Copied back before the manager goes, so that a later WriteSettings still saves the user's last
  // choices.
  gLoadedSettings = gProgramManager->Settings;
  gProgramManager->StopSounds();
  gProgramManager.reset();
  gOutput.reset();
}

void RegisterSoundParts() {
  RegisterSettingsClient(TSettingsSlot::Sounds, &gSettingsClient);
  TProgramHooks& h = ProgramHooks();
  h.CreateSoundManager = CreateProgramSoundManager;
  h.PlayExitSound = PlayProgramExitSound;
  h.FreeSoundManager = FreeProgramSoundManager;
  AddCommandFamilyPart(TCommandFamily::File, &gCommands);
}
