// Sound events reach the sound manager of the services layer through this
// interface; until that manager registers itself nothing plays.
#pragma once
#include <cstdint>

class TSoundService {
 public:
  virtual ~TSoundService() = default;
  // Plays the sound of an event when sounds are on and the scheme has one.
  virtual void FireSoundEvent(uint32_t eventId) = 0;
  // Increment and decrement the sound suppression counter.
  virtual void SuspendSounds() = 0;
  virtual void ResumeSounds() = 0;
  // The scheme has a sound for the event; key sounds (the typewriter
  // sounds) are on.  Nothing has a sound until the manager registers.
  virtual bool HasSound(uint32_t eventId) { return false; }
  virtual bool KeySoundsOn() { return false; }
  // The key whose typewriter sound the next key event plays, and the one
  // stored last (0 none).
  virtual void SetLastTypedKey(uint32_t key) {}
  virtual uint32_t LastTypedKey() { return 0; }
  // A held key's sound again: a sound of the same event that still plays
  // goes on instead of starting over.
  virtual void FireRepeatSoundEvent(uint32_t eventId) { FireSoundEvent(eventId); }
};

// The default: plays nothing.
class NullSoundService : public TSoundService {
 public:
  void FireSoundEvent(uint32_t) override {}
  void SuspendSounds() override {}
  void ResumeSounds() override {}
};

// Registers the service (null puts the default back); the caller keeps it
// alive while it is registered.
void SetSoundService(TSoundService* service);
TSoundService& GetSoundService();

void FireSoundEvent(uint32_t eventId);
void SuspendSounds();
void ResumeSounds();
