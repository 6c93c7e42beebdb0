// The mode-flag stack of a document: each entry holds a flag number in its
// low byte and the flag's previous value in its top bit.
#include <cstdlib>

#include "document/model/doc/DocumentCore.h"
#include "platform/base/Assert.h"
#include "platform/base/SysUtils.h"

void TDocCore::PushMode(int n, uint8_t value) {
  if (FModeStackLength == FModeStackCapacity) {
    const int capacity = FModeStackCapacity * 2;
    void* block = std::realloc(FModeStack, static_cast<size_t>(capacity));
    if (!block) throw EOutOfMemory();
    FModeStack = static_cast<uint16_t*>(block);
    FModeStackCapacity = capacity;
  }
  // An index outside the table pushes an entry that its pop ignores, so that
  // pushes and pops still pair up.
  const bool valid = n >= 0 && n < ModeFlagCount;
  FModeStack[FModeStackLength / 2] =
      static_cast<uint16_t>(valid ? (n | (ModeFlags[n] ? 0x8000 : 0)) : 0xFF);
  FModeStackLength += 2;
  if (valid) ModeFlags[n] = value;
}

void TDocCore::PushModeOn(int n) { PushMode(n, 1); }

void TDocCore::PushModeOff(int n) { PushMode(n, 0); }

void TDocCore::PushModesOn(int first, int second) {
  PushMode(first, 1);
  PushMode(second, 1);
}

void TDocCore::PopMode() {
  // A pop without its push is a fault of the caller (asserted in debug
  // builds); the flags stay as they are rather than reading before the stack.
  KST_ASSERT(FModeStackLength > 0);
  if (FModeStackLength == 0) return;
  FModeStackLength -= 2;
  const uint16_t entry = FModeStack[FModeStackLength / 2];
  const int n = entry & 0xFF;
  if (n < ModeFlagCount) ModeFlags[n] = static_cast<uint8_t>(entry >> 15);
}

void TDocCore::PopModes(int n) {
  for (int i = 0; i < n; ++i) PopMode();
}
