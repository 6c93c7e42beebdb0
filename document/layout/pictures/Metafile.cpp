/*
 * Recognises and loads a metafile's bytes, works out its natural size and renders it to a bitmap.
 * LoadFromBytes tells the two kinds apart by their first fields and keeps the whole file with the
 * few header values that placing the picture needs. FramePixels turns the stored frame into a
 * pixel size, which RenderMetafileToBitmap uses when the caller gives no width. The bitmap is
 * sized and whitened before Play draws over it.
 */
#include "document/layout/pictures/Metafile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "document/layout/pictures/RasterBase.h"
#include "platform/graphics/Graphics.h"

namespace {

uint32_t U32(std::string_view b, size_t at) {
  if (at + 4 > b.size()) return 0;
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
int32_t I32(std::string_view b, size_t at) { return static_cast<int32_t>(U32(b, at)); }
uint16_t U16(std::string_view b, size_t at) {
  if (at + 2 > b.size()) return 0;
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
int16_t I16(std::string_view b, size_t at) { return static_cast<int16_t>(U16(b, at)); }

constexpr uint32_t EmfSignature = 0x464D4520, PlaceableKey = 0x9AC6CDD7;

}  // namespace

void TMetafile::LoadFromBytes(std::string_view b) {
  // Everything is gathered in a local object and moved over at the end, so a throw leaves the
  // present picture as it was.
  TMetafile m;
  if (U32(b, 0) == 1 && U32(b, 40) == EmfSignature) {
    const uint32_t headerSize = U32(b, 4);
    // The fields read below end at byte 88, so a shorter header cannot hold them.
    if (headerSize < 88 || headerSize > b.size()) throw EInvalidGraphic("metafile header does not fit");
    m.FEnhanced = true;
    m.Frame = TRect{I32(b, 24), I32(b, 28), I32(b, 32), I32(b, 36)};
    // A frame wider or taller than a 32-bit size is damaged: the bounds in
    // device pixels place the picture instead.
    const auto fits = [](int32_t from, int32_t to) {
      const int64_t size = int64_t(to) - from;
      return size >= INT32_MIN && size <= INT32_MAX;
    };
    if (!fits(m.Frame.Left, m.Frame.Right) || !fits(m.Frame.Top, m.Frame.Bottom)) m.Frame = TRect{};
    m.DevicePixels = TSize{I32(b, 72), I32(b, 76)};
    m.DeviceMillimetres = TSize{I32(b, 80), I32(b, 84)};
  } else {
    size_t start = 0;
    if (U32(b, 0) == PlaceableKey) {
      if (b.size() < 22) throw EInvalidGraphic("metafile header does not fit");
      m.FPlaceableBounds = TRect{I16(b, 6), I16(b, 8), I16(b, 10), I16(b, 12)};
      m.FPlaceableInch = U16(b, 14);
      if (m.FPlaceableInch > 0) {
        // 0.01 mm from logical units at so many per inch.
        const auto toMm = [&](int32_t v) { return static_cast<int32_t>(int64_t(v) * 2540 / m.FPlaceableInch); };
        // With 1440 units per inch, a bound of 1440 becomes 1440 * 2540 / 1440 = 2540, which is
        // 25.4 mm.
        m.Frame = TRect{toMm(m.FPlaceableBounds.Left), toMm(m.FPlaceableBounds.Top), toMm(m.FPlaceableBounds.Right),
                        toMm(m.FPlaceableBounds.Bottom)};
      }
      start = 22;
    }
    const uint16_t type = U16(b, start), headerWords = U16(b, start + 2);
    if ((type != 1 && type != 2) || headerWords != 9 || b.size() < start + 18) throw EInvalidGraphic("not a metafile");
    m.FRecordStart = start + 18;
  }
  m.FData.assign(b);
  *this = std::move(m);
}

TSize TMetafile::FramePixels() const {
  if (Frame.Width() == 0 || Frame.Height() == 0) return TSize{0, 0};
  // Pixels of the reference device, or 96 per inch.
  const auto convert = [](int64_t hundredthsMm, int32_t devicePx, int32_t deviceMm) {
    // A frame 10000 wide (100 mm) on a device of 1920 pixels and 480 mm gives 10000 * 1920 / 48000
    // = 400; without a device, 2540 gives 96.
    int64_t px =
        devicePx > 0 && deviceMm > 0 ? hundredthsMm * devicePx / (int64_t(deviceMm) * 100) : hundredthsMm * 96 / 2540;
    if (px < 0) px = -px;
    return static_cast<int32_t>(std::clamp<int64_t>(px, 1, MaxMetafileBitmapSize));
  };
  return TSize{convert(Frame.Width(), DevicePixels.cx, DeviceMillimetres.cx),
               convert(Frame.Height(), DevicePixels.cy, DeviceMillimetres.cy)};
}

void RenderMetafileToBitmap(const TMetafile& metafile, TBitmap& bitmap, TSize size) {
  // Only the width asks for the natural size; a height of 0 beside a given width is clamped to 1
  // below.
  if (size.cx == 0) {
    size = metafile.FramePixels();
    if (size.cx == 0) size = TSize{1, 1};
  }
  size.cx = std::clamp(size.cx, 1, MaxMetafileBitmapSize);
  size.cy = std::clamp(size.cy, 1, MaxMetafileBitmapSize);
  bitmap.PixelFormat = TPixelFormat::pf24bit;
  bitmap.SetSize(size.cx, size.cy);
  bitmap.Fill(clWhite);
  metafile.Play(bitmap, TRect{0, 0, size.cx, size.cy});
}
