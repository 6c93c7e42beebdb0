#include "foundation/seams/MainWindowService.h"

namespace {
NullMainWindowService gNullMain;
TMainWindowService* gMain = &gNullMain;
}  // namespace

void SetMainWindowService(TMainWindowService* service) { gMain = service ? service : &gNullMain; }
TMainWindowService& GetMainWindowService() { return *gMain; }
