#include "document/model/objects/ParObjectServices.h"

namespace {

TNullParObjectServices NullServices;
TParObjectServices* Services = &NullServices;

}  // namespace

TParObjectServices& GetParObjectServices() { return *Services; }

void SetParObjectServices(TParObjectServices* services) { Services = services ? services : &NullServices; }
