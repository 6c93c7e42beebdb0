// Process-wide state of the foundation that a test may change (start-up
// installs it) and that the next test must not inherit.
#include "foundation/texts/LanguagePack.h"
#include "tests/support/TestSupport.h"

namespace {
const bool kRegistered = [] {
  AddTestReset([] { SetLanguagePackUserFolder(nullptr); });
  return true;
}();
}  // namespace
