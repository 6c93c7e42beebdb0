#include "foundation/seams/HotKeyService.h"

namespace {
NullHotKeyService g_null;
THotKeyService* g_service = &g_null;
}  // namespace

THotKeyService& GetHotKeyService() { return *g_service; }
void SetHotKeyService(THotKeyService* service) { g_service = service ? service : &g_null; }
