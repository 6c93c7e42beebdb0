/*
 * Gives callers whichever hot-key service is registered at the time of the call, starting with the
 * null one.
 */
#include "foundation/seams/HotKeyService.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
NullHotKeyService g_null;
THotKeyService* g_service = &g_null;
}  // namespace

THotKeyService& GetHotKeyService() { return *g_service; }
void SetHotKeyService(THotKeyService* service) { g_service = service ? service : &g_null; }
KST_SEAM("HotKeyService", [] { return g_service == &g_null; });
