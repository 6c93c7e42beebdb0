/*
 * Lets the form reader create control classes by name, through factories that take the owner, and
 * hands out one single-name chain per dialog. Asking for a chain registers the classes first.
 */
#include "foundation/controls/FormClasses.h"

#include <deque>
#include <string_view>

#include "foundation/controls/AdvComboBox.h"
#include "foundation/controls/ColorPal.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/controls/HotKeyEdit.h"
#include "foundation/controls/ValidCmp.h"
#include "platform/controls/FormReader.h"

namespace {
template <class T>
void Register(const char* name) {
  // A name that is already registered keeps its earlier factory.
  if (!IsComponentClassRegistered(name)) RegisterComponentClass(name, [](TComponent* o) { return new T(o); });
}
}  // namespace

void RegisterFoundationFormClasses() {
  // The initialiser of a local static runs once, so later calls do nothing.
  static const bool done = [] {
    Register<TAdvComboBox>("TAdvComboBox");
    Register<TColorDialog>("TColorDialog");
    Register<TColorPalComboBox>("TColorPalComboBox");
    Register<TColorPal>("TColorPal");
    Register<THotKey>("THotKey");
    Register<TOpenDialog>("TOpenDialog");
    Register<TSaveDialog>("TSaveDialog");
    Register<TUpDownEdit>("TUpDownEdit");
    Register<TValEdit>("TValEdit");
    return true;
  }();
  (void)done;
}

const std::vector<std::string>& DialogFormChain(const char* name) {
  RegisterFoundationFormClasses();
  // A deque keeps the chains already handed out where they are.
  static std::deque<std::vector<std::string>> chains;
  for (const auto& c : chains)
    if (c[0] == std::string_view(name)) return c;
  return chains.emplace_back(std::vector<std::string>{name});
}
