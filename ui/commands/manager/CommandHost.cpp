/*
 * Holds the current command host in a pointer that falls back to a default object, never null.
 */
#include "ui/commands/manager/CommandHost.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
TCommandHost g_null;
TCommandHost* g_host = &g_null;
}  // namespace

TCommandHost& GetCommandHost() { return *g_host; }
void SetCommandHost(TCommandHost* host) { g_host = host ? host : &g_null; }
KST_SEAM("CommandHost", [] { return g_host == &g_null; });
