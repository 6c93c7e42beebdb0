/*
 * Holds the spellcheck service in use and reports the seam as empty while that is still the null
 * object.
 */
#include "foundation/seams/SpellcheckService.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
NullSpellcheckService g_null;
TSpellcheckService* g_service = &g_null;
}  // namespace

TSpellcheckService& GetSpellcheckService() { return *g_service; }
void SetSpellcheckService(TSpellcheckService* service) { g_service = service ? service : &g_null; }
KST_SEAM("SpellcheckService", [] { return g_service == &g_null; });
