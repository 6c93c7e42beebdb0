// Feeds arbitrary content and styles to the OpenDocument reader (packed as
// a package of stored members), then walks the document it built.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/text/Paragraph.h"
#include "filters/odt/OdtModelSinks.h"
#include "filters/odt/OdtReader.h"
#include "tests/support/OdtFuzzPackage.h"

// Font names read from a file are looked up through fontconfig, which keeps
// one allocation of its own for the whole run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Lists and pictures go to the document model, as in the program.
  static const bool registered = [] {
    RegisterOdtModelSinks();
    return true;
  }();
  (void)registered;
  const std::string package = OdtFuzzPackage(std::string_view(reinterpret_cast<const char*>(data), size));
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, package);
  (void)ReadOdt(context);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    TPar& par = *DocCore(doc).GetPar(i);
    TParText text(par);
    (void)GetParEndChar(par);
  }
  return 0;
}
