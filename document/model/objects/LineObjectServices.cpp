#include "document/model/objects/LineObjectServices.h"

#include "foundation/seams/SeamRegistry.h"

namespace {
TLineObjectServices* gServices = nullptr;
}  // namespace

TLineObjectServices& GetLineObjectServices() {
  static TNullLineObjectServices null;
  return gServices ? *gServices : null;
}

void SetLineObjectServices(TLineObjectServices* services) { gServices = services; }
KST_SEAM("LineObjectServices", [] { return gServices == nullptr; });
