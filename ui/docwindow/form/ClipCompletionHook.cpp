/*
 * Holds the one registered hook without owning it; gHook is never null, so callers use the
 * returned reference unchecked.
 */
#include "ui/docwindow/form/ClipCompletionHook.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

TClipCompletionHook gNone;
TClipCompletionHook* gHook = &gNone;
KST_SEAM("ClipCompletionHook", [] { return gHook == &gNone; });

}  // namespace

TClipCompletionHook& GetClipCompletionHook() { return *gHook; }
void SetClipCompletionHook(TClipCompletionHook* hook) { gHook = hook ? hook : &gNone; }
