// Feeds arbitrary bytes to the XML parser under each set of switches,
// writes the tree it reads and parses that again: written text must read
// back to the same text.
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
    ReleaseXmlTree(root);
    XmlTrimText = XmlOdfSpaces = XmlMixedContent = 0;
    // Written text reads back to a tree that writes the same text again
    // (from the second round on: the first may still drop what the
    // switches or odd names changed).
    // A comment or text child of an element at the deepest level becomes an
    // element one level deeper, which the limit refuses.
    std::string previous;
    try {
      for (int round = 0; round < 2; ++round) {
        TXML* again = ParseXml(written);
        previous = std::move(written);
        written.clear();
        WriteXmlTree(again, written);
        ReleaseXmlTree(again);
      }
    } catch (const EBadInput&) {
      FreeXmlAttributeStore();
      return 0;
    }
    if (written != previous) std::abort();
  }
  XmlTrimText = XmlOdfSpaces = XmlMixedContent = 0;
  FreeXmlAttributeStore();
  return 0;
}
