/*
 * Hands out the registered hot-key holders; the object is only pointed to here, so it must outlive
 * its registration.
 */
#include "foundation/seams/HotKeyHolders.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
THotKeyHolders g_none;
THotKeyHolders* g_holders = &g_none;
}  // namespace

THotKeyHolders& GetHotKeyHolders() { return *g_holders; }
void SetHotKeyHolders(THotKeyHolders* holders) { g_holders = holders ? holders : &g_none; }
KST_SEAM("HotKeyHolders", [] { return g_holders == &g_none; });
