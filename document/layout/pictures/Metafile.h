// Metafile pictures (enhanced metafiles and Windows metafiles, with or
// without the placeable header) played to bitmaps by the program's own
// player.  The player draws the records pictures in documents use: the
// window and viewport mapping, pens, solid brushes and fonts, lines,
// rectangles, ellipses, polygons and polylines, text, and device-independent
// bitmaps; other records are passed over.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/Types.h"

class TBitmap;

// The largest bitmap a metafile is rendered to, in pixels each way.
constexpr int32_t MaxMetafileBitmapSize = 4000;

class TMetafile {
 public:
  // Reads the bytes of an enhanced metafile or a Windows metafile (the
  // kind is recognised).  Bytes that are neither, or a header that does
  // not fit the data, raise EInvalidGraphic.
  void LoadFromBytes(std::string_view bytes);
  bool Empty() const { return FData.empty(); }
  bool Enhanced() const { return FEnhanced; }
  const std::string& Data() const { return FData; }
  int32_t DataSize() const { return static_cast<int32_t>(FData.size()); }

  // The picture frame in 0.01 mm (enhanced metafiles, and Windows
  // metafiles with a placeable header); empty when the file gives none.
  TRect Frame;
  // The reference device of an enhanced metafile: its size in pixels and
  // in millimetres.
  TSize DevicePixels{0, 0};
  TSize DeviceMillimetres{0, 0};

  // The frame converted to pixels of the reference device (at 96 per inch
  // when the file names no device), each at least 1 and at most
  // MaxMetafileBitmapSize; 0 when there is no frame.
  TSize FramePixels() const;

  // Plays the records into the rectangle of the bitmap.  Damaged records
  // end the playing; what was drawn stays.
  void Play(TBitmap& target, const TRect& dest) const;

 private:
  std::string FData;
  bool FEnhanced = false;
  // Windows metafiles: where the records start, and the bounds of a
  // placeable header in logical units.
  size_t FRecordStart = 0;
  TRect FPlaceableBounds;
  int32_t FPlaceableInch = 0;
};

// Sizes the bitmap and renders the metafile onto white: at the given size,
// or with a width of 0 at the metafile's frame in device pixels (a 1 x 1
// bitmap without a frame); either way at most MaxMetafileBitmapSize each
// way.  The bitmap is 24-bit.
void RenderMetafileToBitmap(const TMetafile& metafile, TBitmap& bitmap, TSize size);
