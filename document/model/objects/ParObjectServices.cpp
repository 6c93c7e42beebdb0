/*
 * Keeps the current paragraph object service, starting with the null one, so that the getter
 * always has an object to return.
 */
#include "document/model/objects/ParObjectServices.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

TNullParObjectServices NullServices;
TParObjectServices* Services = &NullServices;

}  // namespace

TParObjectServices& GetParObjectServices() { return *Services; }

void SetParObjectServices(TParObjectServices* services) { Services = services ? services : &NullServices; }
KST_SEAM("ParObjectServices", [] { return Services == &NullServices; });
