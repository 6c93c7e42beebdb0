/*
 * Keeps the current service in one pointer that is never null; a registered service is not owned
 * and must outlive its use.
 */
#include "foundation/seams/ActiveDocService.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
NullActiveDocService gNullDoc;
TActiveDocService* gDoc = &gNullDoc;
}  // namespace

void SetActiveDocService(TActiveDocService* service) { gDoc = service ? service : &gNullDoc; }
KST_SEAM("ActiveDocService", [] { return gDoc == &gNullDoc; });
TActiveDocService& GetActiveDocService() { return *gDoc; }
