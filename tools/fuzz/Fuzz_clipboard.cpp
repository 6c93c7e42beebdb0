// Feeds arbitrary bytes to the paste path as the data of a drop: several
// clipboard formats at once (text, RTF, HTML, PNG, the native word, the
// locale, a dropped link file), pasted into a new document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/model/managers/FontManager.h"
#include "filters/html/HtmlObjects.h"
#include "filters/registry/FilterReaders.h"
#include "tests/support/ClipboardFuzzInput.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterFilterReaders();
    new TFontManager;  // for the whole run: block pastes lay out
    return true;
  }();
  (void)registered;
  (void)PasteClipboardFuzzInput(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
