/*
 * Keeps the two registered sides as pointers that start at do-nothing objects and return there on
 * null, so the getters can dereference them unchecked.
 */
#include "ui/docwindow/symbols/SymbolWindowHost.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
TSymbolWindowHost gNullHost;
TSymbolWindowHost* gHost = &gNullHost;
TSymbolWindowService gNullService;
TSymbolWindowService* gService = &gNullService;
}  // namespace

KST_SEAM("SymbolWindowHost", [] { return gHost == &gNullHost; });
KST_SEAM("SymbolWindowService", [] { return gService == &gNullService; });

// Only the pointer is kept: the host must stay alive until another, or null, replaces it.
void SetSymbolWindowHost(TSymbolWindowHost* host) { gHost = host ? host : &gNullHost; }
TSymbolWindowHost& SymbolWindowHost() { return *gHost; }

void SetSymbolWindowService(TSymbolWindowService* service) { gService = service ? service : &gNullService; }
TSymbolWindowService& SymbolWindowService() { return *gService; }
