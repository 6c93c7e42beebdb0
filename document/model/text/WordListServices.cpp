/*
 * Hands out one process-wide service, or a null object while none is registered.
 */
#include "document/model/text/WordListServices.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
// Not owned: a service must stay alive while registered.
TWordListServices* gServices = nullptr;
}  // namespace

TWordListServices& GetWordListServices() {
  static TNullWordListServices null;
  return gServices ? *gServices : null;
}

void SetWordListServices(TWordListServices* services) { gServices = services; }
KST_SEAM("WordListServices", [] { return gServices == nullptr; });
