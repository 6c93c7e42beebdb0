// The program's own PNG codec.  Depends on the platform layer and zlib only,
// so that the installer can show its pictures with the same reader.
#pragma once
#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/base/Streams.h"

// A bitmap that loads from and saves to PNG streams.  Grey and indexed
// images load as palette bitmaps (1, 4 or 8 bits), colour images as 24-bit;
// transparency is flattened onto white.
class TPNGImage : public TBitmap {
 public:
  // Decodes a PNG stream from its current position.  Malformed data raises
  // the silent abort (EAbort) and leaves the bitmap as it was.
  void LoadFromStream(TStream& stream);
  // Encodes the bitmap: 1-, 4- and 8-bit palette bitmaps as indexed colour,
  // every other bitmap as 24-bit RGB.  An empty bitmap raises
  // EInvalidGraphic; write errors raise EWriteError.
  void SaveToStream(TStream& stream) const;
};

std::unique_ptr<TPNGImage> CreatePngImage();

// How hard the encoder works: Smallest tries four row filters and keeps
// the best, at zlib's default level (what TPNGImage writes); Fastest uses
// one filter and zlib's fastest level, for pictures made to be looked at
// at once (a page drawn by a tool), the same pixels in a larger file.
enum class TPngEffort { Smallest, Fastest };
// Encodes the part of the bitmap within the area (clipped to it) as 24-bit
// RGB, without copying it first.  An empty part raises EInvalidGraphic;
// write errors raise EWriteError.
void SavePngArea(const TBitmap& bitmap, const TRect& area, TStream& stream, TPngEffort effort);
