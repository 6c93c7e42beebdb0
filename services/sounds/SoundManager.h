// The sound manager: decides whether and what a sound event plays (a file
// the user assigned, a typewriter sample for typed keys, the scheme's
// sound, or the system alert of a message box) and keeps the sounds that
// play, at most six ordinary ones at a time.  Sounds reach the speakers
// through a sound output; the program has none yet, so nothing plays
// until one is set.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TSoundScheme;
class TSettingsStorage;

// How sounds reach the speakers.
class TSoundOutput {
 public:
  virtual ~TSoundOutput() = default;
  // Starts a wave file (file) or a wave in memory (data); a handle above 0
  // while it plays, 0 when it did not start.
  virtual uint32_t Start(const std::string& file, const std::shared_ptr<const std::string>& data) = 0;
  virtual bool Playing(uint32_t handle) = 0;
  // The volume step (1 to 10) of the sounds started from now on.
  virtual void SetVolume(int32_t step) {}
  // Silences every sound.
  virtual void StopAll() {}
  // Waits until the sound has been heard to its end (at most its length).
  virtual void Drain(uint32_t handle) {}
};

// What the user chose (the "Sounds" settings).
struct TSoundSettings {
  std::string SchemeFile;
  std::vector<int32_t> DisabledEvents;
  std::map<int32_t, std::string> OverrideFiles;
  int32_t Typewriter = 0;
  int32_t Volume = 8;
  // The override file of an event: 13100 uses 13000's, 12000 to 12450 use
  // 12000's.
  std::string GetOverrideFile(int32_t id) const;
  bool Disabled(int32_t id) const;
  // The "Sounds\" sections of the settings file (the caller selects the
  // prefix).  Hand-edited values are clamped; a gap ends a list.
  void Load(TSettingsStorage& store);
  void Save(TSettingsStorage& store) const;
  bool operator==(const TSoundSettings&) const = default;
};

class TSoundManager {
 public:
  explicit TSoundManager(TSoundOutput* output);
  ~TSoundManager();

  // True when a sound started (or the system alert played).
  bool PlayEvent(int32_t id);
  bool HasEventSound(int32_t id, bool any);
  bool KeySoundsEnabled() const { return !Settings.Disabled(12000); }
  bool LoadScheme();
  void UnloadScheme();
  bool PlaySound(const std::string& file, const std::shared_ptr<const std::string>& data, int32_t id);
  static bool IsUncountedEvent(int32_t id);
  // Stops every playing sound.
  void StopSounds();
  TSoundOutput* Output() const { return FOutput; }
  void SetOutput(TSoundOutput* output);
  TSoundScheme* Scheme() { return FScheme.get(); }

  TSoundSettings Settings;
  bool SchemeLoaded = false;
  bool Asynchronous = true;
  // One-shot: the next sound of the one-sound player does not cut off the
  // one playing (and does not start while it plays).
  bool KeepCurrentSound = false;
  // The output plays one sound at a time, as a system player does.
  bool OneSoundAtATime = false;
  int32_t LastTypedChar = 0;
  int32_t ExclusiveEvent = 0;
  // The system alert of a message-box kind (0x10, 0x20, 0x30, 0x40).
  std::function<void(uint32_t)> PlayAlert;

 private:
  struct TStream {
    uint32_t Handle;
    int32_t Event;
    std::shared_ptr<const std::string> Data;
  };
  TSoundOutput* FOutput;
  std::unique_ptr<TSoundScheme> FScheme;
  std::vector<TStream> FStreams;
};

// The manager events go to (null: none; events then do nothing).
TSoundManager* GetSoundManager();
void SetSoundManager(TSoundManager* manager);
// The document window's key repeat count (held keys); 0 by default.
void SetKeyRepeatCountSource(std::function<int32_t()> source);
void FireSoundEventToManager(int32_t id);
void SuspendManagerSounds();
void ResumeManagerSounds();
int32_t SoundSuspendCount();
