#include "foundation/seams/ActiveDocService.h"

namespace {
NullActiveDocService gNullDoc;
TActiveDocService* gDoc = &gNullDoc;
}  // namespace

void SetActiveDocService(TActiveDocService* service) { gDoc = service ? service : &gNullDoc; }
TActiveDocService& GetActiveDocService() { return *gDoc; }
