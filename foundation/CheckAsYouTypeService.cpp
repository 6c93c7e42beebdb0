/*
 * Holds one process-wide service pointer that is never null, because registering null restores the
 * do-nothing service.
 */
#include "foundation/CheckAsYouTypeService.h"

namespace {
NullCheckAsYouTypeService gNullSpell;
TCheckAsYouTypeService* gSpell = &gNullSpell;
}  // namespace

void SetCheckAsYouTypeService(TCheckAsYouTypeService* service) { gSpell = service ? service : &gNullSpell; }
TCheckAsYouTypeService& GetCheckAsYouTypeService() { return *gSpell; }
