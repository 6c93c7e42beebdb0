/*
 * Works on bitmaps in place, reading and writing their rows as 32-bit pixels whatever the pixel
 * format says. Lightening goes through a single module level that the channel and colour functions
 * read at each call, and the bitmap version borrows that level for a moment. Rotation builds a
 * second bitmap and moves it over the first, while trimming only computes a rectangle.
 */
#include "document/layout/pictures/BitmapHelpers.h"

#include <algorithm>

#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"

namespace {
int32_t GLightenLevel = 7;
}  // namespace

int32_t LightenLevel() { return GLightenLevel; }
void SetLightenLevel(int32_t level) { GLightenLevel = level; }

// At level 7 a channel of 100 becomes 100 + 108 = 208; 255 stays as it is at every level.
uint8_t LightenChannel(uint8_t c) { return uint8_t(c + (255 - c) * GLightenLevel / 10); }

TColor LightenColor(TColor colour) {
  return RGBColor(LightenChannel(GetRValue(colour)), LightenChannel(GetGValue(colour)),
                  LightenChannel(GetBValue(colour)));
}

void LightenBitmap(TBitmap& bitmap, int32_t level) {
  const int32_t saved = GLightenLevel;
  // LightenChannel reads the module level, so the given one is swapped in while the table is built
  // and put back before a pixel is touched.
  GLightenLevel = std::clamp(level, 0, 10);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = LightenChannel(uint8_t(i));
  GLightenLevel = saved;
  bitmap.PixelFormat = TPixelFormat::pf24bit;
  bitmap.Palette.clear();
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    uint32_t* line = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const uint32_t p = line[x];
      line[x] = 0xFF000000u | uint32_t(table[p >> 16 & 0xFF]) << 16 | uint32_t(table[p >> 8 & 0xFF]) << 8 |
                table[p & 0xFF];
    }
  }
}

void RotateBitmap90(TBitmap& bitmap) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  TBitmap turned(h, w);
  turned.PixelFormat = bitmap.PixelFormat;
  turned.Palette = bitmap.Palette;
  turned.Transparent = bitmap.Transparent;
  turned.TransparentColor = bitmap.TransparentColor;
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* line = bitmap.ScanLine(y);
    // In a bitmap 3 wide and 2 high, pixel (0, 0) goes to column 0 of row 2.
    for (int32_t x = 0; x < w; ++x) turned.ScanLine(w - 1 - x)[y] = line[x];
  }
  bitmap = std::move(turned);
}

void TrimUniformMargins(const TBitmap& bitmap, TRect& rect, TColor pageColor) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const uint32_t background = ColorToPixel(pageColor) & 0xFFFFFF;
  // With 20 blank rows above the picture Top stops at 15, since row 20 is the first that differs;
  // a border of 5 pixels remains.
  rect = Rect(0, 0, w, h);
  auto rowUniform = [&](int32_t y) {
    const uint32_t* line = bitmap.ScanLine(y);
    for (int32_t x = 0; x <= w - 10; ++x)
      if ((line[x] & 0xFFFFFF) != background) return false;
    return true;
  };
  // Reads rect.Bottom at the time of the call, so the rows have to be trimmed before the columns.
  auto columnUniform = [&](int32_t x) {
    for (int32_t y = 5; y <= rect.Bottom - 5; ++y)
      if ((bitmap.ScanLine(y)[x] & 0xFFFFFF) != background) return false;
    return true;
  };
  while (rect.Top < rect.Bottom - 5 && rowUniform(rect.Top + 5)) ++rect.Top;
  while (rect.Top + 10 < rect.Bottom && rowUniform(rect.Bottom - 5)) --rect.Bottom;
  while (rect.Left < rect.Right - 5 && columnUniform(rect.Left + 5)) ++rect.Left;
  while (rect.Left + 10 < rect.Right && columnUniform(rect.Right - 5)) --rect.Right;
}

void LoadPngResource(std::string_view name, TPNGImage& picture) { LoadGraphicResource(name, "PNG", picture); }

void LoadJpegResource(std::string_view name, TJPEGImage& picture) { LoadGraphicResource(name, "JPEG", picture); }
