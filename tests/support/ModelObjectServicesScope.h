// The model's object services, as the program installs them at start-up,
// for the life of the object: normalisation and the readers tell shapes
// where they stand (and a paragraph that goes untells them), fonts answer
// from the registered fonts, the line breaker measures inline shapes.  What
// was registered before comes back on every path out.
#pragma once
#include "document/model/objects/ModelObjectServices.h"
#include "tests/support/ScopedSeam.h"

class TModelObjectServicesScope {
 public:
  TModelObjectServicesScope() = default;
  TModelObjectServicesScope(const TModelObjectServicesScope&) = delete;
  TModelObjectServicesScope& operator=(const TModelObjectServicesScope&) = delete;

 private:
  TModelParObjectServices FPar;
  TModelLineObjectServices FLine;
  TScopedSeam<TParObjectServices> FParSeam{SetParObjectServices, GetParObjectServices, &FPar};
  TScopedSeam<TLineObjectServices> FLineSeam{SetLineObjectServices, GetLineObjectServices, &FLine};
};
