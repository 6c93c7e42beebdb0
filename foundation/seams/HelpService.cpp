#include "foundation/seams/HelpService.h"

namespace {
NullHelpService gNullHelp;
THelpService* gHelp = &gNullHelp;
}  // namespace

void SetHelpService(THelpService* service) { gHelp = service ? service : &gNullHelp; }
THelpService& GetHelpService() { return *gHelp; }
