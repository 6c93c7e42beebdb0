// Feeds arbitrary bytes to the Word binary reader (compound file, FIB,
// pieces, property pages, styles, fonts), then walks the document it built.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordReader.h"
#include "platform/testing/TestSeams.h"

// Font names read from a file are looked up through fontconfig, and the
// compound-file library registers its types once; both keep allocations of
// their own for the whole run.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An encrypted document would ask the user: the script answers.
  static const bool scripted = (TMessageBoxScript::Instance().Begin(), true);
  (void)scripted;
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, std::string_view(reinterpret_cast<const char*>(data), size));
  (void)ReadWordDoc(context);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    TPar& par = *DocCore(doc).GetPar(i);
    TParText text(par);
    (void)GetParEndChar(par);
  }
  return 0;
}
