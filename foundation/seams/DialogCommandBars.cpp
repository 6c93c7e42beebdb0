/*
 * Hands dialogs the registered command bar host, or a null host that does nothing, so callers need
 * no null check.
 */
#include "foundation/seams/DialogCommandBars.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
NullDialogCommandBarHost g_null;
TDialogCommandBarHost* g_host = &g_null;
}  // namespace

TDialogCommandBarHost& GetDialogCommandBarHost() { return *g_host; }
void SetDialogCommandBarHost(TDialogCommandBarHost* host) { g_host = host ? host : &g_null; }
KST_SEAM("DialogCommandBarHost", [] { return g_host == &g_null; });
