// Feeds arbitrary bytes to the Windows Write reader, with pictures going to
// the document's shapes as in the program, then walks the document it built.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/text/Paragraph.h"
#include "filters/wri/WriPictures.h"
#include "filters/wri/WriReader.h"

// Font names read from a document are looked up through fontconfig, which
// keeps one allocation of its own for the whole run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterWriPictures();
    return true;
  }();
  (void)registered;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)IsWriDocument(bytes);
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, bytes);
  (void)ReadWri(context, false);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    TPar& par = *DocCore(doc).GetPar(i);
    TParText text(par);
    (void)GetParEndChar(par);
  }
  return 0;
}
