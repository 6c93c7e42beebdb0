/*
 * Holds the registered spellcheck service; a null object stands in, so the getter needs no null
 * check.
 */
#include "foundation/SpellcheckService.h"

namespace {
NullSpellcheckService gNullSpell;
TSpellcheckService* gSpell = &gNullSpell;
}  // namespace

void SetSpellcheckService(TSpellcheckService* service) { gSpell = service ? service : &gNullSpell; }
TSpellcheckService& GetSpellcheckService() { return *gSpell; }
