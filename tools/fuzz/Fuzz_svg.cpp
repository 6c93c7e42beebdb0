// Feeds arbitrary bytes to the SVG reader (pictures in documents and the
// button pictures of language packs): the cleaning of outside references,
// the root's attributes, and the hand-over to the renderer at two sizes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/graphics/SvgDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)RemoveSvgExternalReferences(bytes);
  if (auto svg = TSvgDocument::Parse(bytes)) {
    (void)svg->Prepare(16, 16);
    (void)svg->Prepare(240, 24);
  }
  return 0;
}
