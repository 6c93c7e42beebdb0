// The link between the colour modes of the options and the colour manager:
// the manager's user palette takes the current mode's scheme, and applying
// a mode refreshes it.  The start-up links them once; the document files
// layer may derive from the host to refresh the document windows too.
#pragma once
#include "document/model/managers/ColorManager.h"

class TColorModeSchemeHost : public TColorSchemeHost {
 public:
  void CurrentScheme(TColorScheme& scheme) override;
};

// Registers the host with the colour manager and the colour manager with
// the colour modes (nil: the link's own host); interfaceChanged, when given,
// runs after the interface colours changed.
void LinkColorModesToColorManager(TColorModeSchemeHost* host = nullptr, void (*interfaceChanged)() = nullptr);
