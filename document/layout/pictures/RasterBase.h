// What the picture codecs and raster helpers share: the size limit of
// decoded pictures, the picture error, and the palette indexes of bitmaps in
// a palette format.  Depends on the platform layer only (the installer
// shares it with the PNG reader).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/base/SysUtils.h"

// Largest picture a reader decodes, in pixels (8192 x 8192, 256 MiB of
// 32-bit pixels: the whole picture memory budget).  Fuzz builds use a
// smaller limit to stay fast.
#ifdef KST_SMALL_PICTURE_LIMIT
constexpr int64_t MaxPicturePixels = int64_t(1) << 20;
#else
constexpr int64_t MaxPicturePixels = int64_t(1) << 26;
#endif

// A picture that cannot be read or written.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

// Maps pixel colours to palette indexes: the first entry of the same colour,
// otherwise the nearest entry by the sum of the channel differences (the
// first of equal distances).  An empty palette maps every colour to 0.
class TPaletteIndexer {
 public:
  explicit TPaletteIndexer(const std::vector<TColor>& palette);
  // Index of a pixel word (0x00RRGGBB; the top byte is ignored).
  uint8_t IndexOfPixel(uint32_t pixel);

 private:
  uint8_t Search(uint32_t rgb) const;
  std::vector<uint32_t> FEntries;  // palette as 0x00RRGGBB
  std::vector<uint32_t> FKeys;     // open-addressed cache of colours
  std::vector<uint8_t> FValues;
  size_t FUsed = 0;
};

// The palette indexes of every pixel of a bitmap in a palette format, row by
// row from the top, against at most the first maxEntries palette entries.
std::vector<uint8_t> PaletteIndexes(const TBitmap& bitmap, size_t maxEntries = 256);
