// Feeds arbitrary bytes to the metafile reader and plays what it reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/layout/pictures/Metafile.h"
#include "document/layout/pictures/RasterBase.h"
#include "platform/graphics/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMetafile metafile;
  try {
    metafile.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  TBitmap bitmap;
  RenderMetafileToBitmap(metafile, bitmap, TSize{64, 64});
  (void)metafile.FramePixels();
  return 0;
}
