// Feeds arbitrary bytes to the GIF reader, decodes every frame and saves
// the picture again.
#include <cstddef>
#include <cstdint>

#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/RasterBase.h"
#include "platform/base/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGIFImage gif;
  TPointerStream s(data, size);
  try {
    gif.LoadFromStream(s);
  } catch (const EAbort&) {
    return 0;
  }
  for (int32_t i = 0; i < gif.FrameCount(); ++i) {
    try {
      gif.Frame(i).GetBitmap();
    } catch (const EAbort&) {
    }
  }
  TMemoryStream out;
  try {
    gif.SaveToStream(out);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  out.SetPosition(0);
  TGIFImage again;
  try {
    again.LoadFromStream(out);
  } catch (const EAbort&) {
  }
  return 0;
}
