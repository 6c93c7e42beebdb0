// Small raster helpers: colour lightening (dimmed drawing), the quarter-turn
// rotation, the trimming of uniform margins and pictures from resources.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/base/Resources.h"

// Exchanges the first and third bytes of a 24-bit colour value.
constexpr uint32_t SwapRedBlue(uint32_t colour) {
  return (colour & 0xFF00FF00u) | (colour & 0xFF) << 16 | (colour >> 16 & 0xFF);
}

// The lightening level in tenths (initially 7).
int32_t LightenLevel();
void SetLightenLevel(int32_t level);
// c + (255 - c) x level / 10, truncated.
uint8_t LightenChannel(uint8_t c);
TColor LightenColor(TColor colour);
// Makes the bitmap 24-bit and lightens every channel of every pixel with the
// given level; the module level is kept.
void LightenBitmap(TBitmap& bitmap, int32_t level);

// Replaces the bitmap by a copy turned a quarter counter-clockwise: source
// pixel (x, y) goes to (y, source width - 1 - x); format and palette stay.
void RotateBitmap90(TBitmap& bitmap);

// The smallest rectangle of the bitmap outside which the margins have the
// page colour (rows and columns tested 5 pixels inside the edges).
void TrimUniformMargins(const TBitmap& bitmap, TRect& rect, TColor pageColor);

// Loads a picture (anything with LoadFromStream) from the program's
// resource of that name and type; EResNotFound when there is none.
template <class TPicture>
void LoadGraphicResource(std::string_view name, std::string_view type, TPicture& picture) {
  TResourceStream stream(type, name);
  picture.LoadFromStream(stream);
}

class TPNGImage;
class TJPEGImage;
void LoadPngResource(std::string_view name, TPNGImage& picture);
void LoadJpegResource(std::string_view name, TJPEGImage& picture);
