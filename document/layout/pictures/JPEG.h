// JPEG pictures, read and written through libjpeg.  The picture keeps the
// bytes of its JPEG file (saved unchanged) and the decoded bitmap.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/base/Streams.h"

class TJPEGImage {
 public:
  // Reads a JPEG file from the stream's position to its end and decodes it.
  // Damaged or cut data raises EInvalidGraphic and keeps the picture as it
  // was.
  void LoadFromStream(TStream& stream);
  // Writes the JPEG file; an empty picture raises EInvalidGraphic.
  void SaveToStream(TStream& stream) const;
  // Encodes a bitmap at the compression quality.
  void Assign(const TBitmap& bitmap);
  // The decoded picture (24-bit).
  const TBitmap& Bitmap() const { return FBitmap; }
  void AssignTo(TBitmap& target) const { target = FBitmap; }
  void Draw(TCanvas& canvas, const TRect& rect) const;
  bool Empty() const { return FData.empty(); }
  int32_t Width() const { return FBitmap.Width(); }
  int32_t Height() const { return FBitmap.Height(); }
  const std::vector<uint8_t>& Data() const { return FData; }

  // 1 to 100, used when a bitmap is encoded.
  int32_t CompressionQuality = 90;

 private:
  std::vector<uint8_t> FData;
  TBitmap FBitmap;
};
