// Feeds arbitrary bytes to the HTML reader as clipboard data (and, when they
// carry no header, as a page of its own), then walks the document it built.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/text/Paragraph.h"
#include "filters/html/HtmlObjects.h"
#include "filters/html/HtmlReader.h"
#include "platform/system/Clipboard.h"

// Font names read from a page are looked up through fontconfig, which keeps
// one allocation of its own for the whole run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {
void ReadOnce(const std::string& data) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, data);
  (void)ReadHtml(context);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    TPar& par = *DocCore(doc).GetPar(i);
    TParText text(par);
    (void)GetParEndChar(par);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures and lines become shapes, as in the program.
  static const bool registered = [] {
    RegisterHtmlObjects();
    return true;
  }();
  (void)registered;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadOnce(bytes);
  if (bytes.compare(0, 8, "Version:") != 0) ReadOnce(HtmlFormatFromHtml(bytes));
  return 0;
}
