/*
 * Joins the colour modes of the options to the colour manager: the manager pulls the current
 * mode's scheme through a host, and an observer pushes scheme changes to it.
 */
#include "document/model/managers/ColorModeLink.h"

#include "foundation/settings/ColorModes.h"

namespace {

class TManagerObserver : public TColorModeObserver {
 public:
  void SchemeChanged() override {
    if (ColorManager()) ColorManager()->ApplySchemeChange();
  }
  void InterfaceColorsChanged() override {
    if (InterfaceChanged) InterfaceChanged();
  }
  void (*InterfaceChanged)() = nullptr;
};

}  // namespace

void TColorModeSchemeHost::CurrentScheme(TColorScheme& scheme) { scheme = CurrentColorMode().Scheme; }

void LinkColorModesToColorManager(TColorModeSchemeHost* host, void (*interfaceChanged)()) {
  // Static because both registrations keep the bare pointers after this function returns.
  static TColorModeSchemeHost ownHost;
  static TManagerObserver observer;
  observer.InterfaceChanged = interfaceChanged;
  SetColorSchemeHost(host ? host : &ownHost);
  SetColorModeObserver(&observer);
}
