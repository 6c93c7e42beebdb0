#include "ui/dialogs/common/DialogForms.h"

#include <deque>
#include <string_view>

#include "foundation/controls/FormClasses.h"

const std::vector<std::string>& DialogFormChain(const char* name) {
  RegisterFoundationFormClasses();
  // A deque keeps the chains already handed out where they are.
  static std::deque<std::vector<std::string>> chains;
  for (const auto& c : chains)
    if (c[0] == std::string_view(name)) return c;
  return chains.emplace_back(std::vector<std::string>{name});
}
