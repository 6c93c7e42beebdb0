/*
 * Wraps a QRegion as a set of pixels, scales bitmaps through a QImage laid over their memory, and
 * asks Qt for the pointer position. Region coordinates pass to and from Qt as corner plus size.
 */
#include "platform/graphics/GdiExtras.h"

#include <QCursor>
#include <QImage>
#include <QRegion>

#include "platform/qt/QtGraphics.h"

struct TRegion::TImpl {
  QRegion Region;
};

TRegion::TRegion() : FImpl(std::make_unique<TImpl>()) {}
TRegion::TRegion(const TRect& r) : TRegion() { Unite(r); }
TRegion::~TRegion() = default;
// Copies the QRegion itself, so two regions never share an FImpl. With these copy operations
// declared there are no implicit moves: moving a region copies it and leaves the source usable.
TRegion::TRegion(const TRegion& other) : FImpl(std::make_unique<TImpl>(*other.FImpl)) {}
TRegion& TRegion::operator=(const TRegion& other) {
  *FImpl = *other.FImpl;
  return *this;
}

void TRegion::Unite(const TRect& r) {
  if (r.Width() > 0 && r.Height() > 0) FImpl->Region += QRect(r.Left, r.Top, r.Width(), r.Height());
}

void TRegion::Subtract(const TRect& r) {
  if (r.Width() > 0 && r.Height() > 0) FImpl->Region -= QRegion(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

bool TRegion::Contains(int32_t x, int32_t y) const { return FImpl->Region.contains(QPoint(x, y)); }
bool TRegion::Empty() const { return FImpl->Region.isEmpty(); }

TRect TRegion::BoundingRect() const {
  const QRect b = FImpl->Region.boundingRect();
  // An empty region gives the zero rectangle.
  return b.isEmpty() ? TRect{} : Bounds(b.x(), b.y(), b.width(), b.height());
}

std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> out;
  for (const QRect& r : FImpl->Region) out.push_back(Bounds(r.x(), r.y(), r.width(), r.height()));
  return out;
}

TBitmap SmoothResizeBitmap(const TBitmap& source, int32_t width, int32_t height) {
  TBitmap out(std::max(0, width), std::max(0, height));
  // Past this test width and height are above 0; an empty source gives a white picture of the size
  // asked.
  if (source.Empty() || out.Empty()) return out;
  const QImage scaled =
      WrapBitmapConst(source).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  for (int32_t y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(scaled.constScanLine(y));
    uint32_t* dest = out.ScanLine(y);
    // Format_RGB32 has 0xFF in the top byte; the mask stores 0x00RRGGBB.
    for (int32_t x = 0; x < width; ++x) dest[x] = line[x] & 0x00FFFFFF;
  }
  return out;
}

TPoint GetCursorPos() {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}
