// Runs an editing session drawn from arbitrary bytes on a built-in document
// (tests/support/EditSessionFuzzInput.h): typing, deleting, pasting,
// formatting, paragraph and table edits, undo and redo, each laid out at
// once.  A model that breaks its rules, an undo that does not give the
// original back or a redo that does not give the edited document back
// aborts; a layout that never ends is the fuzzer's timeout.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/editing/tables/TableOperations.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/ModelObjectServices.h"
#include "filters/registry/FilterReaders.h"
#include "tests/support/EditSessionFuzzInput.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFontManager* fonts = [] {
    RegisterFilterReaders();
    InstallTableEditor();
    // Shapes learn where they stand, as in the program.
    InstallModelObjectServices();
    SetDocViewService(&LayoutViewService());
    CreateServiceBitmap(1200, 900);
    return new TFontManager;
  }();
  (void)fonts;
  const std::string failure = RunEditSessionFuzzInput(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
