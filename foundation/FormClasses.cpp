/*
 * Registers the foundation's component classes by name, each with a factory that builds it for a
 * given owner.
 */
#include "foundation/FormClasses.h"

#include "foundation/AdvComboBox.h"
#include "foundation/ColorPal.h"
#include "foundation/FileDialogs.h"
#include "foundation/HotKeyEdit.h"
#include "foundation/ValidCmp.h"
#include "platform/FormReader.h"

namespace {
template <class T>
void Register(const char* name) {
  // A class already registered under the name keeps its place.
  if (!IsComponentClassRegistered(name)) RegisterComponentClass(name, [](TComponent* o) { return new T(o); });
}
}  // namespace

void RegisterFoundationFormClasses() {
  // The static's initialiser runs once, so later calls cost nothing and register nothing again.
  static const bool done = [] {
    Register<TAdvComboBox>("TAdvComboBox");
    Register<TColorDialog>("TColorDialog");
    Register<TColorPalComboBox>("TColorPalComboBox");
    Register<TColorPal>("TColorPal");
    Register<THotKey>("THotKey");
    Register<TOpenDialog>("TOpenDialog");
    Register<TSaveDialog>("TSaveDialog");
    Register<TUpDownEdit>("TUpDownEdit");
    return true;
  }();
  (void)done;
}
