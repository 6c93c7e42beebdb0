/*
 * Holds the colour service in use; passing null restores the built-in one, so the getter can
 * always dereference the pointer.
 */
#include "foundation/seams/DocColorService.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
NullDocColorService g_null;
TDocColorService* g_service = &g_null;
}  // namespace

TDocColorService& GetDocColorService() { return *g_service; }
void SetDocColorService(TDocColorService* service) { g_service = service ? service : &g_null; }
KST_SEAM("DocColorService", [] { return g_service == &g_null; });
