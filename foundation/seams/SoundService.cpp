/*
 * Forwards the free sound functions to the service registered at that moment. No suppression count
 * is kept here, so a suspend and its resume must reach the same service.
 */
#include "foundation/seams/SoundService.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
NullSoundService gNullSounds;
TSoundService* gSounds = &gNullSounds;
}  // namespace

void SetSoundService(TSoundService* service) { gSounds = service ? service : &gNullSounds; }
KST_SEAM("SoundService", [] { return gSounds == &gNullSounds; });
TSoundService& GetSoundService() { return *gSounds; }
void FireSoundEvent(uint32_t eventId) { gSounds->FireSoundEvent(eventId); }
void SuspendSounds() { gSounds->SuspendSounds(); }
void ResumeSounds() { gSounds->ResumeSounds(); }
