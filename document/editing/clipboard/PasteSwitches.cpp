/*
 * Holds the one replaceable function that supplies the paste switches, read afresh on each call,
 * all off without one.
 */
#include "document/editing/clipboard/PasteSwitches.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

TPasteSwitchesSource gSource = nullptr;
KST_SEAM("PasteSwitches", [] { return gSource == nullptr; });

}  // namespace

void SetPasteSwitchesSource(TPasteSwitchesSource source) { gSource = source; }

TPasteSwitches CurrentPasteSwitches() { return gSource ? gSource() : TPasteSwitches{}; }
