/*
 * Keeps one service pointer that is never null, so help requests can be made before any manager
 * has registered.
 */
#include "foundation/seams/HelpService.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
NullHelpService gNullHelp;
THelpService* gHelp = &gNullHelp;
}  // namespace

void SetHelpService(THelpService* service) { gHelp = service ? service : &gNullHelp; }
KST_SEAM("HelpService", [] { return gHelp == &gNullHelp; });
THelpService& GetHelpService() { return *gHelp; }
