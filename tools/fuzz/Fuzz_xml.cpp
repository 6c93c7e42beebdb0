// Feeds arbitrary bytes to the XML parser, writes the tree it reads and
// parses that again: the written text must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "filters/docx/DocxKeywords.h"
#include "filters/xml/XML.h"
#include "foundation/core/BoundedReader.h"

namespace {

void Walk(const TXML* root) {
  // Lookups chained through whatever was read.
  std::string value;
  root->FindChild("w:body")->FindChild("w:sectPr")->GetWAttr("w", value);
  for (int i = 0; i < root->Count(); ++i) {
    (void)LookupWmlElement(root->Child(i));
    (void)root->Child(i)->TextAsInt(0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const uint8_t modes = size ? data[0] : 0;
  XmlTrimText = modes & 1;
  XmlOdfSpaces = (modes >> 1) & 1;
  XmlMixedContent = (modes >> 2) & 1;
  CreateXmlAttributeStore();
  TXML* root = nullptr;
  try {
    root = ParseXml(bytes);
  } catch (const EBadInput&) {
    FreeXmlAttributeStore();
    return 0;
  }
  if (root) {
    Walk(root);
    std::string written;
    WriteXmlTree(root, written);
    XmlTrimText = XmlOdfSpaces = XmlMixedContent = 0;
    TXML* again = ParseXml(written);
    std::string rewritten;
    WriteXmlTree(again, rewritten);
    // What the writer makes is read back the same (mixed-content trees
    // excepted: their text comes back as children).
    if (!(modes & 4) && rewritten != written) std::abort();
    ReleaseXmlTree(again);
    ReleaseXmlTree(root);
  }
  XmlTrimText = XmlOdfSpaces = XmlMixedContent = 0;
  FreeXmlAttributeStore();
  return 0;
}
