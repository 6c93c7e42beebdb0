/*
 * Draws shapes, text and pictures into 32-bit bitmaps in memory or onto a print device. A TBitmap
 * owns its pixels and makes its canvas on first use. Most TCanvas calls build a TCanvasAccess,
 * which picks the painter, applies origin and clip and marks the rows to be written; on a bitmap
 * the touched area then goes to Changed. Text and XOR on a bitmap write its memory without a
 * painter. A paint pass keeps one painter open over that memory, so code that replaces the pixels
 * must call TargetMoving before and TargetMoved after.
 */
#include "platform/graphics/Graphics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/graphics/Fonts.h"

#include "platform/base/SysUtils.h"
#include "platform/system/SystemInfo.h"
#include "platform/qt/QtGraphics.h"

namespace {
// The top byte of a drawn pixel: Qt's Format_RGB32 expects 0xFF there, although it holds no
// colour.
constexpr uint32_t kOpaque = 0xFF000000u;

// A new picture's memory is made present in one call before its first
// writing: a page's or a window's picture is megabytes of fresh memory,
// and on a virtual machine each 4 kB page faulted in alone costs several
// times its share of one call.  Only advice: a system without it (before
// Linux 5.14) faults the pages in as they are written.
void MakePresent(const void* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Small pictures (a glyph's, a button's) mostly reuse the heap's memory.
  if (bytes < (size_t(64) << 10)) return;
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  // Rounded inwards to whole pages, since madvise needs a page-aligned start and the part pages at
  // the ends may hold other heap data. With 4096-byte pages, a block at 5000 of 70000 bytes gives
  // 8192 to 73728.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
  if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}
}  // namespace

namespace {
// The image over the bitmap's memory that a canvas's painters draw on: the
// rows they may reach are marked by each drawing call (TCanvasAccess).
QImage WrapPixels(TBitmap& bmp) {
  // An empty bitmap has no row to point at and gives a null image, which the callers test for.
  // Otherwise the image borrows the pixels and holds good only until the bitmap's memory is
  // replaced.
  if (bmp.Empty()) return QImage();
  return QImage(reinterpret_cast<uchar*>(const_cast<uint32_t*>(std::as_const(bmp).ScanLine(0))), bmp.Width(),
                bmp.Height(), bmp.Width() * 4, QImage::Format_RGB32);
}
}  // namespace

QImage WrapBitmap(TBitmap& bmp) {
  // The caller may write anywhere through the image later without another call to the bitmap, so
  // every row is marked now.
  bmp.MarkRowsWritten(0, bmp.Height());
  return WrapPixels(bmp);
}

QImage WrapBitmapConst(const TBitmap& bmp) {
  // The image borrows the pixels, so one that must outlive the bitmap has to be copied, as
  // TDevice::Placed does. Built from a const pointer, it makes Qt copy the pixels before any write
  // through it.
  if (bmp.Empty()) return QImage();
  return QImage(reinterpret_cast<const uchar*>(bmp.ScanLine(0)), bmp.Width(), bmp.Height(), bmp.Width() * 4,
                QImage::Format_RGB32);
}

TColor ResolveDrawColor(TColor c) { return c == clDefault ? GetSysColor(TSysColor::BtnFace) : c; }

QColor MakeQColor(TColor c) {
  c = ResolveDrawColor(c);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QFont MakeQFont(const TFontSpec& spec) {
  // Cell heights are turned into character heights by measuring the family
  // once at a large size.
  static std::map<std::pair<std::string, uint32_t>, double> cellToEm;
  QFont f(QString::fromStdString(spec.Name));
  f.setBold(spec.Style & fsBold);
  f.setItalic(spec.Style & fsItalic);
  f.setUnderline(spec.Style & fsUnderline);
  f.setStrikeOut(spec.Style & fsStrikeOut);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(spec.Antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  int32_t h = spec.Height;
  // A height of 0 stands for an em of 13 pixels; from here on negative means em height and
  // positive means cell height.
  if (h == 0) h = -13;
  if (h < 0) {
    f.setPixelSize(std::max(1, -h));
  } else {
    // Underline and strikeout stay out of the key because they do not change ascent or descent.
    auto key = std::make_pair(spec.Name, spec.Style & (fsBold | fsItalic));
    auto it = cellToEm.find(key);
    if (it == cellToEm.end()) {
      QFont probe = f;
      // Measuring at 1000 pixels keeps rounding small. If ascent plus descent come to 1150, the
      // factor is 1000 / 1150, and a cell height of 23 gives an em of 20 pixels. A font that
      // reports no height gets the factor 1.
      probe.setPixelSize(1000);
      QFontMetricsF m(probe);
      const double cell = m.ascent() + m.descent();
      it = cellToEm.emplace(key, cell > 0 ? 1000.0 / cell : 1.0).first;
    }
    f.setPixelSize(std::max(1, static_cast<int>(h * it->second + 0.5)));
  }
  return f;
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() = default;
TBitmap::TBitmap(int32_t width, int32_t height) { SetSize(width, height); }
TBitmap::~TBitmap() = default;

// The canvas and the row marks are left out: the copy makes its own canvas when asked for one and
// does not track rows until KeepWrittenRows is called on it.
TBitmap::TBitmap(const TBitmap& other)
    : PixelFormat(other.PixelFormat),
      Palette(other.Palette),
      Transparent(other.Transparent),
      TransparentColor(other.TransparentColor),
      FWidth(other.FWidth),
      FHeight(other.FHeight),
      FBits(other.FBits) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) {
    // Assigning FBits may free the memory that an open paint pass draws on, so its painter ends
    // first and starts again once size, pixels and row marks are all new.
    if (FCanvas) FCanvas->TargetMoving();
    PixelFormat = other.PixelFormat;
    Palette = other.Palette;
    Transparent = other.Transparent;
    TransparentColor = other.TransparentColor;
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FBits = other.FBits;
    MarkAllRowsWritten();
    if (FCanvas) FCanvas->TargetMoved();
  }
  return *this;
}

// The canvas stays with its bitmap; only the picture moves.
TBitmap::TBitmap(TBitmap&& other) noexcept
    : PixelFormat(other.PixelFormat),
      Palette(std::move(other.Palette)),
      Transparent(other.Transparent),
      TransparentColor(other.TransparentColor),
      FWidth(other.FWidth),
      FHeight(other.FHeight),
      FBits(std::move(other.FBits)) {
  // Moving the vector does not reset the two sizes; they are zeroed so that the source is a
  // consistent 0 x 0 bitmap and no row of it can be addressed.
  other.FWidth = other.FHeight = 0;
  other.FBits.clear();
  other.MarkAllRowsWritten();
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this != &other) {
    if (FCanvas) FCanvas->TargetMoving();
    // Both bitmaps change their memory here, so a pass open on either one has to be stopped.
    if (other.FCanvas) other.FCanvas->TargetMoving();
    PixelFormat = other.PixelFormat;
    Palette = std::move(other.Palette);
    Transparent = other.Transparent;
    TransparentColor = other.TransparentColor;
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FBits = std::move(other.FBits);
    other.FWidth = other.FHeight = 0;
    other.FBits.clear();
    MarkAllRowsWritten();
    other.MarkAllRowsWritten();
    if (FCanvas) FCanvas->TargetMoved();
    if (other.FCanvas) other.FCanvas->TargetMoved();
  }
  return *this;
}

void TBitmap::SetSize(int32_t width, int32_t height, bool keep) {
  width = std::max(0, width);
  height = std::max(0, height);
  // An unchanged size keeps the picture even when keep is false; a caller that wants it white must
  // fill it.
  if (width == FWidth && height == FHeight) return;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The product is taken in size_t, where two int32_t sizes cannot overflow it on a 64-bit system.
  // The limit is 2^28 pixels, or 1 GiB: 16384 x 16384 just passes.
  if (count > (size_t(1) << 28)) throw EOutOfResources("Bitmap too large");
  // White where nothing is kept; each pixel is written once (a window's
  // picture is sized again several times while the window is laid out).
  std::vector<uint32_t> bits;
  // Reserving allocates without writing, so MakePresent can bring the pages in first, and the
  // filling below stays within this capacity and does not reallocate.
  bits.reserve(count);
  MakePresent(bits.data(), count * sizeof(uint32_t));
  // Comes after the size check and the allocation, both of which may throw, so that a failure
  // leaves the old picture and an open pass as they were.
  if (FCanvas) FCanvas->TargetMoving();
  // The part kept is the top left corner common to both sizes. From 4 x 2 to 6 x 3, each of the
  // two kept rows gets 4 old and 2 white pixels, and the last insert adds 18 - 12 = 6 white ones.
  const int32_t w = keep ? std::min(width, FWidth) : 0, h = keep ? std::min(height, FHeight) : 0;
  if (w > 0 && h > 0) {
    for (int32_t y = 0; y < h; ++y) {
      const uint32_t* row = FBits.data() + static_cast<size_t>(y) * FWidth;
      bits.insert(bits.end(), row, row + w);
      bits.insert(bits.end(), static_cast<size_t>(width - w), 0xFFFFFFFFu);
    }
    bits.insert(bits.end(), count - bits.size(), 0xFFFFFFFFu);
  } else {
    bits.assign(count, 0xFFFFFFFFu);
  }
  FBits.swap(bits);
  FWidth = width;
  FHeight = height;
  MarkAllRowsWritten();
  if (FCanvas) FCanvas->TargetMoved();
}

TColor TBitmap::Pixel(int32_t x, int32_t y) const {
  // Reading outside the picture gives black, and SetPixel ignores such a point, so callers need
  // not check coordinates.
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return clBlack;
  return PixelToColor(ScanLine(y)[x] & 0xFFFFFF);
}

void TBitmap::SetPixel(int32_t x, int32_t y, TColor c) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  ScanLine(y)[x] = ColorToPixel(c) | kOpaque;
}

void TBitmap::Fill(TColor c) {
  std::fill(FBits.begin(), FBits.end(), ColorToPixel(ResolveDrawColor(c)) | kOpaque);
  // The fill goes straight to the vector instead of through ScanLine, so the rows have to be
  // marked here.
  MarkAllRowsWritten();
}

// Turns row tracking on. Until then FWrittenRows is null and the marking functions do nothing; a
// second call keeps the marks as they stand.
void TBitmap::KeepWrittenRows() {
  if (FWrittenRows) return;
  FWrittenRows = std::make_unique<uint8_t[]>(size_t(std::max(FHeight, 1)));
  MarkAllRowsWritten();
}

// Marks rows top up to but not including bottom, cut to the picture. With a height of 10, a call
// with -2 and 4 marks rows 0 to 3, so callers may pass limits that reach outside.
void TBitmap::MarkRowsWritten(int32_t top, int32_t bottom) {
  top = std::max(top, 0);
  bottom = std::min(bottom, FHeight);
  if (FWrittenRows && top < bottom) std::fill(&FWrittenRows[size_t(top)], &FWrittenRows[size_t(bottom)], uint8_t(1));
}

// The marks follow the height; a new picture counts as written everywhere.
void TBitmap::MarkAllRowsWritten() {
  if (!FWrittenRows) return;
  // One mark at least: an empty picture's ScanLine(0) marks a row too.
  FWrittenRows = std::make_unique<uint8_t[]>(size_t(std::max(FHeight, 1)));
  MarkRowsWritten(0, FHeight);
}

TCanvas& TBitmap::Canvas() {
  // The canvas keeps a plain pointer to this bitmap, which is why copying and moving leave FCanvas
  // where it is.
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
  return *FCanvas;
}

// ---------------------------------------------------------------- TCanvas

namespace {

// The RasterOp modes combine the bits of source and destination, top byte included, so drawing
// with them is followed by FixAlpha. pmCopy falls through to ordinary painting.
QPainter::CompositionMode ModeFor(TPenMode m) {
  switch (m) {
    case TPenMode::pmXor: return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::pmNot: return QPainter::RasterOp_NotDestination;
    case TPenMode::pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case TPenMode::pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case TPenMode::pmMask: return QPainter::RasterOp_SourceAndDestination;
    case TPenMode::pmCopy: break;
  }
  return QPainter::CompositionMode_SourceOver;
}

// What a raster operation of a colour leaves on white paper, which is all a
// print device can show of it; false when it leaves the paper white.
bool PaperColor(TPenMode mode, TColor c, TColor& out) {
  c = ResolveDrawColor(c) & 0xFFFFFF;
  // Each case is the operation worked out on a destination of 0xFFFFFF. XOR with white gives black
  // and XOR with black leaves white; NotXor and Mask give the colour itself; Merge stays white
  // whatever the colour.
  switch (mode) {
    case TPenMode::pmXor: out = c ^ 0xFFFFFF; break;
    case TPenMode::pmNot: out = clBlack; break;
    case TPenMode::pmMerge: out = clWhite; break;
    case TPenMode::pmCopy:
    case TPenMode::pmNotXor:
    case TPenMode::pmMask: out = c; break;
  }
  // White in pmCopy still counts as drawing, because it can cover something already placed on the
  // paper.
  return out != clWhite || mode == TPenMode::pmCopy;
}

Qt::PenStyle QtPenStyle(TPenStyle s) {
  switch (s) {
    case TPenStyle::psDash: return Qt::DashLine;
    case TPenStyle::psDot: return Qt::DotLine;
    case TPenStyle::psDashDot: return Qt::DashDotLine;
    case TPenStyle::psDashDotDot: return Qt::DashDotDotLine;
    case TPenStyle::psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

TRect Normalized(TRect r) {
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  return r;
}

}  // namespace

namespace {
// Counts the painters begun on bitmaps, one for each call outside a pass and one for each start or
// restart of a pass. A device's painter is not counted.
uint64_t g_paintersMade = 0;

// Rectangles that do not meet come out with a width or height of 0 or less, which callers test
// before they write pixels.
TRect Intersect(const TRect& a, const TRect& b) {
  return Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
              std::min(a.Bottom, b.Bottom));
}
}  // namespace

// The painter of a paint pass, over the bitmap's memory.
struct TCanvas::TPass {
  // Declared before the painter so that it is destroyed after it: a painter must not outlive the
  // image it draws on.
  QImage Image;
  QPainter Painter;
};

// A vector device: its painter (active while the canvas lives), its
// drawing area, and the pictures placed on it so far, each kept by its size
// and pixels so that a picture drawn again is the same image to the device
// (which stores it once).
struct TCanvas::TDevice {
  QPainter* Painter = nullptr;
  QRect Bounds;
  std::map<std::tuple<int32_t, int32_t, size_t>, QImage> Images;

  QImage Placed(const TBitmap& source) {
    // The rows lie one after another without padding, so one view covers the whole picture: 100 x
    // 50 pixels are 20000 bytes. The source must not be empty; CopyRect returns before this for
    // one that is.
    const std::string_view bytes(reinterpret_cast<const char*>(source.ScanLine(0)),
                                 size_t(source.Width()) * size_t(source.Height()) * 4);
    const auto key = std::make_tuple(source.Width(), source.Height(), std::hash<std::string_view>{}(bytes));
    auto it = Images.find(key);
    if (it == Images.end()) {
      // Many different pictures: the oldest are let go (the device keeps
      // what it stored).
      if (Images.size() >= 64) Images.clear();
      // The copy frees the stored image from the source's memory, which may change or go away.
      // Later calls return this same QImage, so Qt sees the same cache key. At 64 entries the map
      // is cleared as a whole before the new one goes in.
      it = Images.emplace(key, WrapBitmapConst(source).copy()).first;
    }
    return it->second;
  }
};

std::unique_ptr<TCanvas> TDeviceCanvas::Make(QPainter& painter, const QRect& bounds) {
  auto device = std::make_unique<TCanvas::TDevice>();
  // The painter is borrowed: the canvas does not begin, end or delete it, and the caller keeps it
  // active for as long as the canvas draws.
  device->Painter = &painter;
  device->Bounds = bounds;
  return std::unique_ptr<TCanvas>(new TCanvas(std::move(device)));
}

// The painter for one drawing call: the paint pass's one when a pass is
// open (its state saved and restored around the call), else one of its own.
struct TCanvasAccess {
  TCanvasAccess(TCanvas& c, const TRect* extraClip = nullptr) : Canvas(c) {
    if (c.FDevice) {
      // A print device: its painter, in the canvas's transform.
      Painter = c.FDevice->Painter;
      Painter->save();
      Shared = true;
      const TCanvasTransform& t = c.FTransform;
      QTransform world(t.M11, t.M12, t.M21, t.M22, t.Dx, t.Dy);
      // In Qt's matrix order the left factor applies first, so the origin is taken off before the
      // canvas's transform. With origin (10, 20) and a scale of 2, the point (15, 20) becomes (5,
      // 0) and then (10, 0).
      if (c.FOrigin.X || c.FOrigin.Y) world = QTransform::fromTranslate(-c.FOrigin.X, -c.FOrigin.Y) * world;
      Painter->setWorldTransform(world);
      SetClip(extraClip);
      return;
    }
    // What the painter draws stays within its clip, the limit's rows.
    const TRect lim = DrawLimit(c, extraClip);
    // The limit is in canvas coordinates and the marks are bitmap rows. With a vertical origin of
    // 100, a limit from 120 to 130 marks rows 20 to 29.
    c.FTarget->MarkRowsWritten(lim.Top - c.FOrigin.Y, lim.Bottom - c.FOrigin.Y);
    if (c.FPass && c.FPass->Painter.isActive()) {
      Painter = &c.FPass->Painter;
      Painter->save();
      Shared = true;
    } else {
      Image = WrapPixels(*c.FTarget);
      // Painter stays null for an empty bitmap; callers see this through Ok() and return.
      if (Image.isNull()) return;
      Own.begin(&Image);
      ++g_paintersMade;
      Painter = &Own;
    }
    // A pass's painter is restored after every call and so starts here without a shift;
    // translations do not add up from one call to the next.
    if (c.FOrigin.X || c.FOrigin.Y)
      Painter->translate(-c.FOrigin.X, -c.FOrigin.Y);
    else if (Shared)
      Painter->resetTransform();
    SetClip(extraClip);
  }
  void SetClip(const TRect* extraClip) {
    // Runs after the transform is set, so the clip is read in canvas coordinates. It replaces the
    // clip left in the painter, and an intersection with nothing in it is passed with size 0,
    // which shuts out all drawing.
    TRect clip;
    bool clipped = EffectiveClip(Canvas, clip);
    if (extraClip) {
      clip = clipped ? Intersect(clip, *extraClip) : *extraClip;
      clipped = true;
    }
    if (clipped)
      Painter->setClipRect(QRect(clip.Left, clip.Top, std::max(0, clip.Width()), std::max(0, clip.Height())));
    else
      Painter->setClipping(false);
  }
  // A shared painter gets back the state saved in the constructor, so pens, modes and hints set by
  // one call do not reach the next. An own painter ends here, while Image still exists.
  ~TCanvasAccess() {
    if (Shared)
      Painter->restore();
    else if (Own.isActive())
      Own.end();
  }
  TCanvasAccess(const TCanvasAccess&) = delete;
  TCanvasAccess& operator=(const TCanvasAccess&) = delete;
  // The clip rectangle and the paint clip together; false when neither.
  static bool EffectiveClip(const TCanvas& c, TRect& clip) {
    if (c.FClipped && c.FPaintClipped)
      clip = Intersect(c.FClip, c.FPaintClip);
    else if (c.FClipped)
      clip = c.FClip;
    else if (c.FPaintClipped)
      clip = c.FPaintClip;
    else
      return false;
    return true;
  }
  bool Ok() const { return Painter != nullptr; }
  void UsePen() {
    const TPenSpec& p = Canvas.Pen;
    TColor color = p.Color;
    // A print device has no raster operations: the pen leaves what the
    // operation would on paper.
    const bool device = Canvas.FDevice != nullptr;
    if (device && !PaperColor(p.Mode, p.Color, color)) {
      Painter->setPen(Qt::NoPen);
      return;
    }
    // A width below 1 becomes 1, because Qt takes 0 as a cosmetic pen, one pixel wide at any
    // scale.
    QPen pen(MakeQColor(color), std::max(1, p.Width));
    pen.setStyle(QtPenStyle(p.Style));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    Painter->setPen(pen);
    // Everything painted after this in the same call obeys the mode, fills included.
    if (!device) Painter->setCompositionMode(ModeFor(p.Mode));
  }
  // The pen's colour for a fill standing for a line; false when nothing
  // shows.
  bool PenFillColor(QColor& out) const {
    TColor color = Canvas.Pen.Color;
    if (Canvas.FDevice && !PaperColor(Canvas.Pen.Mode, color, color)) return false;
    out = MakeQColor(color);
    return true;
  }
  void UseBrush() {
    if (Canvas.Brush.Style == TBrushStyle::bsClear)
      Painter->setBrush(Qt::NoBrush);
    else
      Painter->setBrush(MakeQColor(Canvas.Brush.Color));
  }
  // Raster operations may clear the unused top byte; put it back.
  void FixAlpha(TRect r) {
    // With pmCopy the top byte stays 0xFF and there is nothing to mend; a device canvas has no
    // pixels to mend.
    if (Canvas.Pen.Mode == TPenMode::pmCopy || !Canvas.FTarget) return;
    TBitmap& b = *Canvas.FTarget;
    r = Normalized(r);
    r = Rect(r.Left - Canvas.FOrigin.X, r.Top - Canvas.FOrigin.Y, r.Right - Canvas.FOrigin.X,
             r.Bottom - Canvas.FOrigin.Y);
    // Widened by a pixel on each side for edges that Qt rounds outwards, then cut to the bitmap.
    // The byte is lost in XOR, for example, where 0xFF ^ 0xFF gives 0.
    const int32_t l = std::max(0, r.Left - 1), t = std::max(0, r.Top - 1);
    const int32_t rr = std::min(b.Width(), r.Right + 1), bb = std::min(b.Height(), r.Bottom + 1);
    for (int32_t y = t; y < bb; ++y) {
      uint32_t* line = b.ScanLine(y);
      for (int32_t x = l; x < rr; ++x) line[x] |= 0xFF000000u;
    }
  }
  // The part of the target that drawing may touch: the bitmap, the
  // canvas's clip rectangle and an extra clip when given.
  static TRect DrawLimit(const TCanvas& c, const TRect* clip) {
    // The result is in canvas coordinates: a 100 x 50 bitmap with origin (10, 20) gives 10 to 110
    // across and 20 to 70 down. It needs no painter, so the code that writes pixels itself uses it
    // as its clip.
    TRect lim;
    if (c.FDevice) {
      const QRect& b = c.FDevice->Bounds;
      lim = Bounds(b.left(), b.top(), b.width(), b.height());
    } else {
      lim = Bounds(c.FOrigin.X, c.FOrigin.Y, c.FTarget->Width(), c.FTarget->Height());
    }
    TRect own;
    if (EffectiveClip(c, own)) lim = Intersect(lim, own);
    if (clip) lim = Intersect(lim, *clip);
    return lim;
  }
  TCanvas& Canvas;
  // Declared before Own, so that the painter is destroyed before the image it draws on.
  QImage Image;
  QPainter Own;
  QPainter* Painter = nullptr;
  bool Shared = false;
};

// Hands the device's painter to the callback with the canvas's transform and clip set, and
// restores its state afterwards. On a bitmap canvas the callback is not run.
void PaintOnDevice(TCanvas& canvas, const std::function<void(QPainter&)>& paint) {
  if (!canvas.IsPrintDevice()) return;
  TCanvasAccess a(canvas);
  paint(*a.Painter);
}

TCanvas::TCanvas(TBitmap* target) : FTarget(target) {}
// FTarget is null for a device canvas, so code has to look at FDevice before it touches the
// bitmap.
TCanvas::TCanvas(std::unique_ptr<TDevice> device) : FTarget(nullptr), FDevice(std::move(device)) {}
TCanvas::~TCanvas() = default;

void TCanvas::SetTransform(const TCanvasTransform& transform) {
  // A bitmap canvas ignores the transform; its drawing is shifted by FOrigin alone.
  if (FDevice) FTransform = transform;
}

void TCanvas::Changed(const TRect& r) {
  if (OnChanged) OnChanged(r);
}

void TCanvas::MoveTo(int32_t x, int32_t y) { FPenPos = {x, y}; }

void TCanvas::LineTo(int32_t x, int32_t y) {
  {
    // The inner block restores or ends the painter before Changed calls out to the handler.
    TCanvasAccess a(*this);
    if (!a.Ok()) return;
    a.UsePen();
    // Like the classic device context, the end point itself is not drawn.
    if (FPenPos.X == x || FPenPos.Y == y) {
      const int32_t l = std::min(FPenPos.X, x), r = std::max(FPenPos.X, x);
      const int32_t t = std::min(FPenPos.Y, y), b = std::max(FPenPos.Y, y);
      QRect rect;
      // A thick line is centred on the coordinate, with the extra pixel of an even width going
      // down or to the right: width 3 starts 1 before it, width 2 starts on it.
      const int32_t w = std::max(1, Pen.Width);
      if (FPenPos.Y == y) {
        // Keeps the start and drops the end in both directions. From x = 10 to 14 the line covers
        // 10 to 13; from 14 back to 10 it starts at 11 and covers 11 to 14. A line to its own
        // start has length 0 and draws nothing.
        const int32_t x0 = x > FPenPos.X ? FPenPos.X : x + 1;
        rect = QRect(x0, t - (w - 1) / 2, r - l, w);
      } else {
        const int32_t y0 = y > FPenPos.Y ? FPenPos.Y : y + 1;
        rect = QRect(l - (w - 1) / 2, y0, w, b - t);
      }
      if (Pen.Style == TPenStyle::psSolid || Pen.Style == TPenStyle::psInsideFrame) {
        QColor color;
        // UsePen has already set the composition mode, so this fill inverts or combines just as a
        // drawn line would; on a device the colour already stands for the operation.
        if (a.PenFillColor(color)) a.Painter->fillRect(rect, color);
      } else if (Pen.Style != TPenStyle::psClear) {
        a.Painter->drawLine(FPenPos.X, FPenPos.Y, x, y);
      }
    } else {
      a.Painter->drawLine(FPenPos.X, FPenPos.Y, x, y);
    }
    a.FixAlpha(Rect(std::min(FPenPos.X, x) - Pen.Width, std::min(FPenPos.Y, y) - Pen.Width,
                    std::max(FPenPos.X, x) + Pen.Width, std::max(FPenPos.Y, y) + Pen.Width));
  }
  Changed(Rect(std::min(FPenPos.X, x) - Pen.Width, std::min(FPenPos.Y, y) - Pen.Width,
               std::max(FPenPos.X, x) + Pen.Width + 1, std::max(FPenPos.Y, y) + Pen.Width + 1));
  // Moved last, because the rectangles above are worked out from the old position.
  FPenPos = {x, y};
}

namespace {
// Starts from an inside-out rectangle that the first point replaces, so the list must not be
// empty; callers check for two points. Right and bottom are exclusive, hence the 1: points (2, 3)
// and (6, 3) with pad 1 give 1, 2, 8, 5.
TRect BoundsOf(const std::vector<TPoint>& pts, int32_t pad) {
  TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (auto& p : pts) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return Rect(r.Left - pad, r.Top - pad, r.Right + pad + 1, r.Bottom + pad + 1);
}
}  // namespace

void TCanvas::Polyline(const std::vector<TPoint>& pts) {
  if (pts.size() < 2) return;
  {
    TCanvasAccess a(*this);
    if (!a.Ok()) return;
    a.UsePen();
    QPolygon poly;
    for (auto& p : pts) poly << QPoint(p.X, p.Y);
    a.Painter->drawPolyline(poly);
    a.FixAlpha(BoundsOf(pts, Pen.Width));
  }
  Changed(BoundsOf(pts, Pen.Width));
  // A following LineTo goes on from the last point; Polygon leaves the pen position alone.
  FPenPos = pts.back();
}

void TCanvas::Polygon(const std::vector<TPoint>& pts) {
  if (pts.size() < 2) return;
  {
    TCanvasAccess a(*this);
    if (!a.Ok()) return;
    a.UsePen();
    a.UseBrush();
    QPolygon poly;
    for (auto& p : pts) poly << QPoint(p.X, p.Y);
    // Qt joins the last point to the first and fills by the odd-even rule, so areas that overlap
    // twice stay unfilled.
    a.Painter->drawPolygon(poly);
    a.FixAlpha(BoundsOf(pts, Pen.Width));
  }
  Changed(BoundsOf(pts, Pen.Width));
}

void TCanvas::Rectangle(const TRect& r0) {
  const TRect r = Normalized(r0);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  {
    TCanvasAccess a(*this);
    if (!a.Ok()) return;
    // The inside is filled before UsePen sets the pen's mode, so the brush covers plainly even
    // when the outline is drawn with a raster operation.
    if (Brush.Style != TBrushStyle::bsClear)
      a.Painter->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), MakeQColor(Brush.Color));
    if (Pen.Style != TPenStyle::psClear) {
      a.UsePen();
      a.Painter->setBrush(Qt::NoBrush);
      const int32_t w = std::max(1, Pen.Width);
      // Moves the outline inwards by half its width, so that it stays within r. For a 10-pixel
      // side and width 1 the line runs from 0.5 to 9.5 and covers 0 to 10; for width 3 it runs
      // from 1.5 to 8.5.
      const double inset = w / 2.0;
      a.Painter->drawRect(QRectF(r.Left + inset, r.Top + inset, r.Width() - w, r.Height() - w));
      a.FixAlpha(r);
    }
  }
  Changed(r);
}

void TCanvas::Ellipse(const TRect& r0) {
  const TRect r = Normalized(r0);
  {
    TCanvasAccess a(*this);
    if (!a.Ok()) return;
    a.UsePen();
    a.UseBrush();
    // Smooth edges are used with pmCopy alone: a raster operation combines whole bits and has no
    // use for a part-covered pixel.
    a.Painter->setRenderHint(QPainter::Antialiasing, Pen.Mode == TPenMode::pmCopy);
    // One less in each direction, because Qt's outline of a one-pixel pen reaches a pixel beyond
    // the size given.
    a.Painter->drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    a.FixAlpha(r);
  }
  Changed(r);
}

void TCanvas::FillRect(const TRect& r0) {
  const TRect r = Normalized(r0);
  if (r.Width() <= 0 || r.Height() <= 0 || Brush.Style == TBrushStyle::bsClear) return;
  {
    TCanvasAccess a(*this);
    if (!a.Ok()) return;
    a.Painter->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), MakeQColor(Brush.Color));
  }
  Changed(r);
}

void TCanvas::FrameRect(const TRect& r0) {
  const TRect r = Normalized(r0);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  {
    TCanvasAccess a(*this);
    if (!a.Ok()) return;
    const QColor c = MakeQColor(Brush.Color);
    // The frame is one pixel wide in the brush's colour, whatever the pen's width or the brush's
    // style. The sides cross at the corners, which does no harm with a plain fill.
    a.Painter->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
    a.Painter->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    a.Painter->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
    a.Painter->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
  }
  Changed(r);
}

void TCanvas::InvertRect(const TRect& r) { XorRect(r, clWhite); }

void TCanvas::XorRect(const TRect& r0, TColor c) {
  if (FDevice) {
    // Paper cannot be read back and inverted, so the device gets the colour that XOR leaves on
    // white. XOR with black changes nothing and is skipped.
    TColor paper;
    const TRect r = Normalized(r0);
    if (r.Width() <= 0 || r.Height() <= 0 || !PaperColor(TPenMode::pmXor, c, paper)) return;
    TCanvasAccess a(*this);
    a.Painter->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), MakeQColor(paper));
    return;
  }
  TRect r = TCanvasAccess::DrawLimit(*this, nullptr);
  r = Intersect(r, Normalized(r0));
  if (r.Width() <= 0 || r.Height() <= 0) return;
  // Masked to the colour bits so that the top byte survives: 0xFF204060 inverted becomes
  // 0xFFDFBF9F. A second call with the same area and colour brings the old pixels back.
  const uint32_t x = ColorToPixel(c) & 0xFFFFFF;
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    // The row pointer is shifted by the origin so that canvas coordinates index it directly: with
    // a horizontal origin of 10, line[10] is the row's first pixel.
    uint32_t* line = FTarget->ScanLine(y - FOrigin.Y) - FOrigin.X;
    for (int32_t i = r.Left; i < r.Right; ++i) line[i] ^= x;
  }
  Changed(r);
}

void TCanvas::TextOut(int32_t x, int32_t y, std::string_view utf8) { TextOutW(x, y, Utf8ToUtf16(utf8)); }

void TCanvas::TextOutW(int32_t x, int32_t y, std::u16string_view text) { ExtTextOut(x, y, text, nullptr); }

namespace {

TFontRequest RequestFor(const TFontSpec& spec) {
  TFontRequest r;
  r.Name = spec.Name;
  r.Height = spec.Height;
  r.Width = spec.Width;
  r.Bold = spec.Style & fsBold;
  r.Italic = spec.Style & fsItalic;
  r.EmPixels = spec.EmPixels;
  return r;
}

// Font objects by request, shared by every canvas; emptied when it grows
// large (the objects stay alive while a canvas holds them).
std::shared_ptr<TPlatformFont> FontFor(const TFontSpec& spec) {
  // Kept in order of last use and searched from the front. The key is the request alone, so specs
  // that differ in colour, underline or antialiasing share a font.
  static auto* cache = new std::vector<std::shared_ptr<TPlatformFont>>;
  const TFontRequest r = RequestFor(spec);
  for (size_t i = 0; i < cache->size(); ++i)
    if ((*cache)[i]->Request() == r) {
      auto f = (*cache)[i];
      // Brings the font found to the front and moves those before it back by one: A, B, C becomes
      // C, A, B when C is asked for. The 65th font then pushes out the one unused for longest.
      if (i > 0) std::rotate(cache->begin(), cache->begin() + i, cache->begin() + i + 1);
      return f;
    }
  auto f = TPlatformFont::Create(r);
  cache->insert(cache->begin(), f);
  if (cache->size() > 64) cache->pop_back();
  return f;
}

// Code points of UTF-16 text, with the index of the unit each starts at.
template <typename Fn>
void ForEachChar(std::u16string_view text, Fn fn) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    const size_t at = i;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, reported once with a length
      // of 2. A surrogate without its partner is passed on as it stands, with length 1.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    fn(c, at, i + 1 - at);
  }
}

TRect Union(const TRect& a, const TRect& b) {
  // An empty side is ignored rather than joined, so starting from the zero rectangle does not
  // stretch the result to the corner (0, 0).
  if (a.Width() <= 0 || a.Height() <= 0) return b;
  if (b.Width() <= 0 || b.Height() <= 0) return a;
  return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom));
}

}  // namespace

std::shared_ptr<TPlatformFont> TCanvas::PlatformFont() { return FontFor(Font); }

TRect TCanvas::RenderAt(const TRect& lim, const TPlatformFont& font, double x, double baseline,
                        std::u16string_view text, const double* positions, bool antialiased) {
  // The renderer works in the bitmap's pixels.
  const TRect devLim = Rect(lim.Left - FOrigin.X, lim.Top - FOrigin.Y, lim.Right - FOrigin.X, lim.Bottom - FOrigin.Y);
  const TRect r = RenderText(*FTarget, &devLim, font, x - FOrigin.X, baseline - FOrigin.Y, text, positions, Font.Color,
                             antialiased, Font.Orientation);
  // An empty result is returned unshifted; callers look only at its size.
  if (r.Width() <= 0 || r.Height() <= 0) return r;
  return Rect(r.Left + FOrigin.X, r.Top + FOrigin.Y, r.Right + FOrigin.X, r.Bottom + FOrigin.Y);
}

void TCanvas::ExtTextOut(int32_t x, int32_t y, std::u16string_view text, const int32_t* advances, const TRect* clip) {
  if (text.empty() || (!FDevice && FTarget->Empty())) return;
  const auto font = FontFor(Font);
  const TTextMetric& tm = font->TextMetric();
  std::vector<double> pos(text.size(), 0.0);
  int32_t width = 0;
  ForEachChar(text, [&](char32_t c, size_t at, size_t units) {
    // Positions are indexed by UTF-16 unit. For a letter and a surrogate pair with advances 7, 5
    // and 4, the positions are 0 and 7, the pair's second unit keeps 0, and the width is 16.
    pos[at] = width;
    if (advances) {
      for (size_t k = 0; k < units; ++k) width += advances[at + k];
    } else {
      width += font->CharWidth(c);
    }
  });
  const double angle = Font.Orientation * 3.14159265358979323846 / 1800.0;
  const double sa = std::sin(angle), ca = std::cos(angle);
  // The point (x, y) is the top left of the character cell, and the baseline starts one ascent
  // from it at a right angle to the text. Upright text goes down by the ascent; at 900 tenths of a
  // degree with an ascent of 12 it goes 12 to the right instead.
  const double ox = x + tm.tmAscent * sa, baseline = y + tm.tmAscent * ca;
  if (FDevice) {
    DeviceTextOut(x, y, width, ox, baseline, text, pos.data(), clip);
    return;
  }
  const TRect lim = TCanvasAccess::DrawLimit(*this, clip);
  TRect changed = Rect(0, 0, 0, 0);
  // The background goes in before the glyphs, so that smooth edges blend with it. It is cut to the
  // limit by hand, as no painter is involved, and rotated text gets none.
  if (Brush.Style != TBrushStyle::bsClear && Font.Orientation == 0) {
    TRect cell = Rect(std::max(x, lim.Left), std::max(y, lim.Top), std::min(x + width, lim.Right),
                      std::min(y + tm.tmHeight, lim.Bottom));
    if (cell.Width() > 0 && cell.Height() > 0) {
      const uint32_t px = ColorToPixel(ResolveDrawColor(Brush.Color)) | kOpaque;
      for (int32_t yy = cell.Top; yy < cell.Bottom; ++yy)
        std::fill_n(FTarget->ScanLine(yy - FOrigin.Y) + (cell.Left - FOrigin.X), cell.Width(), px);
      changed = cell;
    }
  }
  // Glyphs may reach outside the cell, so the area the renderer reports is joined to the
  // background's.
  changed = Union(changed, RenderAt(lim, *font, ox, baseline, text, pos.data(), Font.Antialiased));
  if ((Font.Style & (fsUnderline | fsStrikeOut)) && Font.Orientation == 0) {
    const TOutlineMetrics om = font->OutlineMetrics();
    auto bar = [&](int32_t top, int32_t h) {
      TRect r = Rect(std::max(x, lim.Left), std::max(top, lim.Top), std::min(x + width, lim.Right),
                     std::min(top + std::max(1, h), lim.Bottom));
      if (r.Width() <= 0 || r.Height() <= 0) return;
      const uint32_t px = ColorToPixel(ResolveDrawColor(Font.Color)) | kOpaque;
      for (int32_t yy = r.Top; yy < r.Bottom; ++yy)
        std::fill_n(FTarget->ScanLine(yy - FOrigin.Y) + (r.Left - FOrigin.X), r.Width(), px);
      changed = Union(changed, r);
    };
    const int32_t base = static_cast<int32_t>(baseline);
    // Positions count upwards from the baseline, so subtracting a negative one goes down. With the
    // baseline at 100, position -2 and thickness 2, the bar starts at 100 + 2 - 1 = 101 and covers
    // rows 101 and 102.
    if (Font.Style & fsUnderline) bar(base - om.UnderlinePosition - om.UnderlineThickness / 2, om.UnderlineThickness);
    if (Font.Style & fsStrikeOut) bar(base - om.StrikeoutPosition, om.StrikeoutSize);
  }
  if (changed.Width() > 0 && changed.Height() > 0) Changed(changed);
}

void TCanvas::DeviceTextOut(int32_t x, int32_t y, int32_t width, double ox, double baseline, std::u16string_view text,
                            const double* positions, const TRect* clip) {
  const auto font = FontFor(Font);
  // The painter's clip does here what cutting to the limit does for a bitmap, so the rectangles
  // below are passed whole. Background, text and bars keep the same order as there.
  TCanvasAccess a(*this, clip);
  const bool upright = Font.Orientation == 0;
  const int32_t cell = font->TextMetric().tmHeight;
  if (Brush.Style != TBrushStyle::bsClear && upright)
    a.Painter->fillRect(QRect(x, y, width, cell), MakeQColor(Brush.Color));
  DrawDeviceText(*a.Painter, *font, ox, baseline, text, positions, ResolveDrawColor(Font.Color), Font.Orientation);
  if ((Font.Style & (fsUnderline | fsStrikeOut)) && upright) {
    const TOutlineMetrics om = font->OutlineMetrics();
    const QColor color = MakeQColor(Font.Color);
    const int32_t base = static_cast<int32_t>(baseline);
    if (Font.Style & fsUnderline)
      a.Painter->fillRect(
          QRect(x, base - om.UnderlinePosition - om.UnderlineThickness / 2, width, std::max(1, om.UnderlineThickness)),
          color);
    if (Font.Style & fsStrikeOut)
      a.Painter->fillRect(QRect(x, base - om.StrikeoutPosition, width, std::max(1, om.StrikeoutSize)), color);
  }
}

void TCanvas::GlyphRunOut(double x, double baseline, std::u16string_view text, const double* positions,
                          const TRect* clip) {
  if (text.empty()) return;
  if (FDevice) {
    TCanvasAccess a(*this, clip);
    DrawDeviceText(*a.Painter, *FontFor(Font), x, baseline, text, positions, ResolveDrawColor(Font.Color),
                   Font.Orientation);
    return;
  }
  if (FTarget->Empty()) return;
  const auto font = FontFor(Font);
  const TRect lim = TCanvasAccess::DrawLimit(*this, clip);
  // Here x and baseline give the start of the baseline itself and may be fractional. The text is
  // antialiased whatever the font says, and background, underline and strikeout are not drawn.
  const TRect changed = RenderAt(lim, *font, x, baseline, text, positions, true);
  if (changed.Width() > 0 && changed.Height() > 0) Changed(changed);
}

int32_t TCanvas::TextWidth(std::string_view utf8) { return TextExtentW(Utf8ToUtf16(utf8)).cx; }
int32_t TCanvas::TextHeight(std::string_view utf8) { return TextExtentW(Utf8ToUtf16(utf8)).cy; }

TSize TCanvas::TextExtentW(std::u16string_view text) {
  const auto font = FontFor(Font);
  int32_t w = 0;
  // Adds the same whole-pixel widths that ExtTextOut uses when it gets no advances, so measured
  // and drawn widths agree. Empty text has width 0 but still the full cell height.
  ForEachChar(text, [&](char32_t c, size_t, size_t) { w += font->CharWidth(c); });
  return TSize{w, font->TextMetric().tmHeight};
}

TTextMetricInfo TCanvas::TextMetrics() {
  // The reference stays good after the temporary pointer is gone, because the cache still holds
  // the font it has just put at the front.
  const TTextMetric& m = FontFor(Font)->TextMetric();
  TTextMetricInfo t;
  t.Ascent = m.tmAscent;
  t.Descent = m.tmDescent;
  t.Height = m.tmHeight;
  t.InternalLeading = m.tmInternalLeading;
  t.ExternalLeading = m.tmExternalLeading;
  t.AveCharWidth = m.tmAveCharWidth;
  return t;
}

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& source) {
  CopyRect(Bounds(x, y, source.Width(), source.Height()), source, Rect(0, 0, source.Width(), source.Height()));
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& source, const TRect& src) {
  if (source.Empty()) return;
  if (&source == FTarget) {
    // A copy within the bitmap reads the source before anything is written
    // (no smearing when the areas overlap).
    const TRect s = Intersect(Normalized(src), Rect(0, 0, source.Width(), source.Height()));
    if (s.Width() <= 0 || s.Height() <= 0) return;
    // The part is a bitmap of its own, so the call made with it below takes the ordinary path and
    // does not come back here.
    TBitmap part(s.Width(), s.Height());
    for (int32_t y = 0; y < s.Height(); ++y)
      std::copy_n(source.ScanLine(s.Top + y) + s.Left, s.Width(), part.ScanLine(y));
    const TRect d = Normalized(dest);
    const double sx = src.Width() ? double(d.Width()) / src.Width() : 1.0;
    const double sy = src.Height() ? double(d.Height()) / src.Height() : 1.0;
    // Shrinks the destination by as much as the source was cut, at the same scale. Copying -5 to 5
    // onto 0 to 20 has a scale of 2: the source becomes 0 to 5 and lands on 10 to 20.
    const TRect dd = Rect(d.Left + static_cast<int32_t>((s.Left - src.Left) * sx),
                          d.Top + static_cast<int32_t>((s.Top - src.Top) * sy),
                          d.Left + static_cast<int32_t>((s.Right - src.Left) * sx),
                          d.Top + static_cast<int32_t>((s.Bottom - src.Top) * sy));
    CopyRect(dd, part, Rect(0, 0, s.Width(), s.Height()));
    return;
  }
  {
    TCanvasAccess a(*this);
    if (!a.Ok()) return;
    if (FDevice) {
      // The picture at its own resolution, scaled by the device.
      a.Painter->drawImage(QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), FDevice->Placed(source),
                           QRectF(src.Left, src.Top, src.Width(), src.Height()));
      return;
    }
    const QImage img = WrapBitmapConst(source);
    // Source pixels replace what is there without blending, whatever the pen's mode.
    a.Painter->setCompositionMode(QPainter::CompositionMode_Source);
    a.Painter->drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), img,
                         QRect(src.Left, src.Top, src.Width(), src.Height()));
  }
  Changed(dest);
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& source) {
  CopyRect(dest, source, Rect(0, 0, source.Width(), source.Height()));
}

void TCanvas::SetClipRect(const TRect& r) {
  FClipped = true;
  // Kept in canvas coordinates and read afresh by each drawing call, so it takes effect at once
  // even inside an open pass.
  FClip = Normalized(r);
}

void TCanvas::ClearClip() { FClipped = false; }

TRect TCanvas::ClipRect() const {
  // The canvas's own clip is returned as it was set, without the paint clip, although drawing is
  // held to both.
  if (FClipped) return FClip;
  if (FPaintClipped) return FPaintClip;
  if (FDevice) return TCanvasAccess::DrawLimit(*this, nullptr);
  return Rect(0, 0, FTarget->Width(), FTarget->Height());
}

void TCanvas::BeginPaintPass(const TRect* paintClip) {
  // Has to come first: it closes an earlier pass and clears the paint clip, which would otherwise
  // wipe out the one set below.
  EndPaintPass();
  FPaintClipped = paintClip != nullptr;
  if (paintClip) FPaintClip = Normalized(*paintClip);
  // A print device draws through its own painter all the time.
  if (FDevice) return;
  FPass = std::make_unique<TPass>();
  FPass->Image = WrapPixels(*FTarget);
  // On an empty bitmap the pass is open but has no painter yet; TargetMoved starts one when the
  // bitmap gets a size.
  if (!FPass->Image.isNull()) {
    FPass->Painter.begin(&FPass->Image);
    ++g_paintersMade;
  }
}

void TCanvas::EndPaintPass() {
  // The painter ends before its image goes. The paint clip ends with the pass, while a clip from
  // SetClipRect stays.
  if (FPass && FPass->Painter.isActive()) FPass->Painter.end();
  FPass.reset();
  FPaintClipped = false;
}

uint64_t TCanvas::PaintersMade() { return g_paintersMade; }

void TCanvas::TargetMoving() {
  // FPass itself is kept, since it tells TargetMoved that a pass was open and needs a new painter.
  if (FPass && FPass->Painter.isActive()) FPass->Painter.end();
}

void TCanvas::TargetMoved() {
  if (!FPass) return;
  // The image is made anew because address and size may both have changed. The new painter starts
  // with default settings, which is enough, as each drawing call sets its own transform, clip, pen
  // and brush.
  FPass->Image = WrapPixels(*FTarget);
  if (!FPass->Image.isNull()) {
    FPass->Painter.begin(&FPass->Image);
    ++g_paintersMade;
  }
}
