// Feeds arbitrary bytes to the RTF reader, then walks the document it built.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Constant.h"

// Font names read from a file are looked up through fontconfig, which keeps
// one allocation of its own for the whole run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The field names come from the program's constants, made at start-up.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitConstants(1024, 96, 1024);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, std::string_view(reinterpret_cast<const char*>(data), size));
  (void)ReadRtf(context);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    TPar& par = *DocCore(doc).GetPar(i);
    TParText text(par);
    (void)GetParEndChar(par);
  }
  // The field index reads the marks of fields, bookmarks, notes and anchors.
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i) {
    TTextRange range;
    DocFields(doc).GetFieldRange(DocFields(doc).GetField(i), range);
  }
  return 0;
}
