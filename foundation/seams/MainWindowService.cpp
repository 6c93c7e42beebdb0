/*
 * Lets lower code reach the main window through a replaceable pointer, which refers to the null
 * service before any registration.
 */
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
NullMainWindowService gNullMain;
TMainWindowService* gMain = &gNullMain;
}  // namespace

void SetMainWindowService(TMainWindowService* service) { gMain = service ? service : &gNullMain; }
KST_SEAM("MainWindowService", [] { return gMain == &gNullMain; });
TMainWindowService& GetMainWindowService() { return *gMain; }
