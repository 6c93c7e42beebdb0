#include "document/model/managers/ColorModeLink.h"

#include "foundation/settings/ColorModes.h"

namespace {

class TManagerObserver : public TColorModeObserver {
 public:
  void SchemeChanged() override {
    if (ColorManager()) ColorManager()->ApplySchemeChange();
  }
};

}  // namespace

void TColorModeSchemeHost::CurrentScheme(TColorScheme& scheme) { scheme = CurrentColorMode().Scheme; }

void LinkColorModesToColorManager(TColorModeSchemeHost* host) {
  static TColorModeSchemeHost ownHost;
  static TManagerObserver observer;
  SetColorSchemeHost(host ? host : &ownHost);
  SetColorModeObserver(&observer);
}
