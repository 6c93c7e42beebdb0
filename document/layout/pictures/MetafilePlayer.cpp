// The metafile player: enhanced and Windows metafile records drawn onto a
// bitmap through its canvas.  Every record is checked against the data it
// lies in; a damaged record ends the playing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/layout/pictures/Metafile.h"
#include "platform/graphics/Graphics.h"

namespace {

// Limits of what one picture may ask for.
constexpr size_t MaxRecords = 1000000;
// Slot numbers can come straight from the file and decide how long the object table grows, so this
// bounds the memory one record can claim.
constexpr size_t MaxObjects = 65536;
constexpr size_t MaxSavedStates = 64;
// This is 16,777,216 pixels, for instance 4096 by 4096. ReadDib tests it before it allocates the
// bitmap.
constexpr int64_t MaxDibPixels = int64_t(1) << 24;

// A view of bytes with checked little reads: a number that does not lie wholly inside reads as 0,
// and a range that does not fit comes back empty. It owns nothing, so the metafile's data must
// outlive it.
class TBytes {
 public:
  TBytes(std::string_view data) : FData(data) {}
  size_t Size() const { return FData.size(); }
  // Subtracting from the size, instead of adding at and count, keeps huge values from the file
  // from wrapping round and passing the test.
  bool Has(size_t at, size_t count) const { return at <= FData.size() && count <= FData.size() - at; }
  uint32_t U32(size_t at) const { return Has(at, 4) ? Get<uint32_t>(at) : 0; }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  uint16_t U16(size_t at) const { return Has(at, 2) ? Get<uint16_t>(at) : 0; }
  int16_t I16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint8_t U8(size_t at) const { return Has(at, 1) ? static_cast<uint8_t>(FData[at]) : 0; }
  std::string_view Sub(size_t at, size_t count) const {
    return Has(at, count) ? FData.substr(at, count) : std::string_view();
  }

 private:
  template <class T>
  T Get(size_t at) const {
    T v;
    // Copying the bytes avoids a misaligned read, as fields may start at any address.
    std::memcpy(&v, FData.data() + at, sizeof(T));
    return v;
  }
  std::string_view FData;
};

// One slot of the object table. Kind says which of the three specifications counts; okNone marks
// an empty or deleted slot, and selecting it changes nothing.
struct TGdiObject {
  enum : uint8_t { okNone, okPen, okBrush, okFont } Kind = okNone;
  TPenSpec Pen;
  TBrushSpec Brush;
  TFontSpec Font;
};

// The drawing state that Save and Restore copy as a whole. Pen, brush and font are held by value,
// so deleting an object from the table does not disturb one already selected. A window extent of 0
// means that no usable window has been set.
struct TState {
  TPoint WindowOrg{0, 0}, ViewportOrg{0, 0};
  TSize WindowExt{0, 0}, ViewportExt{0, 0};
  int32_t MapMode = 1;  // MM_TEXT
  TPenSpec Pen;
  TBrushSpec Brush;
  TFontSpec Font;
  TColor TextColor = clBlack;
  TColor BackColor = clWhite;
  bool OpaqueText = true;
  uint32_t TextAlign = 0;
  TPoint Position{0, 0};  // logical
};

TColor ColorRef(uint32_t v) { return v & 0x00FFFFFF; }

// Reads a device-independent bitmap (information header, colour table and
// pixels); an empty bitmap for anything it cannot read.
TBitmap ReadDib(std::string_view info, std::string_view bits) {
  TBitmap out;
  TBytes h(info);
  const uint32_t headerSize = h.U32(0);
  // The fields read below lie within the first 40 bytes, so shorter header forms are refused here.
  if (headerSize < 40 || !h.Has(0, headerSize)) return out;
  const int32_t width = h.I32(4), rawHeight = h.I32(8);
  const uint16_t bpp = h.U16(14);
  const uint32_t compression = h.U32(16);
  const bool bottomUp = rawHeight > 0;
  // A negative height marks rows stored from the top down. Widening before the sign change matters
  // for the lowest 32-bit value, whose negation does not fit in 32 bits.
  const int64_t height = rawHeight < 0 ? -int64_t(rawHeight) : rawHeight;
  if (width <= 0 || height <= 0 || int64_t(width) * height > MaxDibPixels) return out;
  if (compression != 0 && !(compression == 3 && (bpp == 16 || bpp == 32))) return out;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return out;
  uint32_t colours = h.U32(32);
  // A count of 0 stands for the full table, 2 to the power of the depth: 256 entries at 8 bits. A
  // count above that is cut to the same number.
  if (bpp <= 8 && (colours == 0 || colours > (1u << bpp))) colours = 1u << bpp;
  if (bpp > 8) colours = 0;
  // With the 40-byte header, compression 3 puts three 4-byte colour masks between the header and
  // what follows, so 12 bytes are stepped over.
  const size_t tableAt = headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
  std::vector<TColor> table(colours, clBlack);
  for (uint32_t i = 0; i < colours; ++i) {
    const size_t at = tableAt + 4 * i;
    // A table cut short keeps black for the entries that are missing.
    if (!h.Has(at, 4)) break;
    table[i] = RGBColor(h.U8(at + 2), h.U8(at + 1), h.U8(at));
  }
  // The pixels follow the table unless given apart.
  TBytes pixels(bits.empty() ? info.substr(std::min(info.size(), tableAt + 4 * size_t(colours))) : bits);
  // Rows are padded to whole 4-byte units. A row of 5 pixels at 24 bits has 120 bits, and (120 +
  // 31) / 32 * 4 gives 16 bytes.
  const size_t stride = (size_t(width) * bpp + 31) / 32 * 4;
  // Checking the whole pixel area first means that a truncated bitmap is dropped entirely instead
  // of being drawn in part.
  if (!pixels.Has(0, stride * size_t(height))) return out;
  out.SetSize(width, static_cast<int32_t>(height));
  out.PixelFormat = TPixelFormat::pf24bit;
  for (int64_t row = 0; row < height; ++row) {
    // The output runs from the top down. In a bottom-up bitmap of height 3, row 0 is therefore
    // taken from stored row 2.
    const size_t base = size_t(bottomUp ? height - 1 - row : row) * stride;
    for (int32_t x = 0; x < width; ++x) {
      TColor c = clBlack;
      switch (bpp) {
        case 1: c = table[(pixels.U8(base + x / 8) >> (7 - x % 8)) & 1]; break;
        // The even pixel is in the high half of the byte. An index beyond a shortened table takes
        // the table's last colour.
        case 4: c = table[std::min<size_t>((pixels.U8(base + x / 2) >> (x % 2 ? 0 : 4)) & 15, colours - 1)]; break;
        case 8: c = table[std::min<size_t>(pixels.U8(base + x), colours - 1)]; break;
        case 16: {
          const uint16_t v = pixels.U16(base + 2 * size_t(x));
          // Five-bit channels are stretched to the full byte range: 31 becomes 255, and 16 becomes
          // 16 * 255 / 31 = 131.
          c = RGBColor(uint8_t((v >> 10 & 31) * 255 / 31), uint8_t((v >> 5 & 31) * 255 / 31),
                       uint8_t((v & 31) * 255 / 31));
          break;
        }
        case 24: {
          const size_t at = base + 3 * size_t(x);
          c = RGBColor(pixels.U8(at + 2), pixels.U8(at + 1), pixels.U8(at));
          break;
        }
        default: {
          // The bytes are blue, green and red; the fourth is ignored.
          const size_t at = base + 4 * size_t(x);
          c = RGBColor(pixels.U8(at + 2), pixels.U8(at + 1), pixels.U8(at));
        }
      }
      out.SetPixel(x, static_cast<int32_t>(row), c);
    }
  }
  return out;
}

// Plays one metafile onto one canvas. Records change FState or fill FObjects, and the drawing
// helpers map logical coordinates and hand the state to the canvas just before they draw. The clip
// set in the constructor keeps drawing inside the destination and is lifted in the destructor,
// whichever way the playing ends. The canvas is held by reference, so the target bitmap must
// outlive the player.
class TPlayer {
 public:
  TPlayer(TBitmap& target, const TRect& dest) : FCanvas(target.Canvas()), FDest(dest) {
    FCanvas.SetClipRect(dest);
    FState.Pen = TPenSpec{};
    FState.Brush = TBrushSpec{};
    FState.Font = TFontSpec{};
  }
  ~TPlayer() { FCanvas.ClearClip(); }

  void PlayEnhanced(const TMetafile& m);
  void PlayWindows(const TMetafile& m, size_t start, const TRect& placeable);

 private:
  // Logical to pixel coordinates.
  double MapX(double x) const;
  double MapY(double y) const;
  TPoint Map(int32_t x, int32_t y) const { return TPoint{Round(MapX(x)), Round(MapY(y))}; }
  // The clamp keeps wild coordinates within what lround and a 32-bit integer can hold.
  static int32_t Round(double v) { return static_cast<int32_t>(std::lround(std::clamp(v, -1e8, 1e8))); }
  double ScaleX() const;
  double ScaleY() const;
  // Uses the horizontal scale alone and never falls below one pixel, so thin lines stay visible in
  // a small picture.
  int32_t MapWidth(int32_t w) const { return std::max(1, Round(std::fabs(w * ScaleX()))); }

  void Select(const TGdiObject& o);
  void SelectStock(uint32_t index);
  void Apply();
  void Polygon(const std::vector<TPoint>& points, bool closed);
  void Rect(int32_t l, int32_t t, int32_t r, int32_t b, bool ellipse);
  void Text(int32_t x, int32_t y, std::u16string_view text);
  void Dib(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& dib);
  void Save();
  void Restore(int32_t which);
  uint32_t AddObject(const TGdiObject& o, size_t slot);

  TCanvas& FCanvas;
  TRect FDest;
  TState FState;
  std::vector<TState> FSaved;
  std::vector<TGdiObject> FObjects;
  // Slots in use, kept for Windows metafiles only; records of an enhanced metafile name their slot
  // themselves.
  std::vector<bool> FUsed;
  // The reference frame in device pixels that maps onto the destination
  // (enhanced metafiles), or the window of a Windows metafile.
  bool FEnhanced = false;
  double FFrameLeft = 0, FFrameTop = 0, FFrameWidth = 1, FFrameHeight = 1;
  // Pixels per millimetre at 96 per inch, used for an axis on which the file gives no reference
  // device.
  double FDevicePerMmX = 96 / 25.4, FDevicePerMmY = 96 / 25.4;
  TRect FPlaceable;
};

double TPlayer::ScaleX() const {
  // The difference of two mapped points cancels the origins and leaves pixels per logical unit. It
  // is negative when the axis is mirrored, so the callers that need a size take its absolute
  // value.
  const double device = MapX(1) - MapX(0);
  return device;
}
double TPlayer::ScaleY() const { return MapY(1) - MapY(0); }

// Millimetres per logical unit of the metric and English mapping modes
// (2 to 6: 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch, twips).
double MmPerUnit(int32_t mapMode) {
  switch (mapMode) {
    case 2: return 0.1;
    case 3: return 0.01;
    case 4: return 0.254;
    case 5: return 0.0254;
    default: return 25.4 / 1440;
  }
}

// Maps in two steps for enhanced metafiles: logical units to pixels of the reference device by the
// mapping mode, then the frame onto the destination. Windows metafiles go straight from window to
// destination, and their mapping mode is not consulted. The result depends on the state at the
// time of the call, so points must be mapped while their own record is played.
double TPlayer::MapX(double x) const {
  const TState& s = FState;
  if (!FEnhanced) {
    // The window maps onto the destination.
    double orgX = s.WindowOrg.X, extX = s.WindowExt.cx;
    // Until a record sets a window, the bounds of the placeable header serve as one.
    if (extX == 0) {
      orgX = FPlaceable.Left;
      extX = FPlaceable.Width();
    }
    // With neither a window nor placeable bounds, one unit is one pixel.
    if (extX == 0) return FDest.Left + x - orgX;
    return FDest.Left + (x - orgX) * FDest.Width() / extX;
  }
  double device;
  switch (s.MapMode) {
    case 7:
    case 8:
      // A window extent of 1000 on a viewport extent of 500 takes x = 200 to device pixel 100,
      // when both origins are 0. An unset window passes x through and avoids dividing by 0.
      device =
          s.WindowExt.cx == 0 ? x : (x - s.WindowOrg.X) * s.ViewportExt.cx / double(s.WindowExt.cx) + s.ViewportOrg.X;
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: device = (x - s.WindowOrg.X) * MmPerUnit(s.MapMode) * FDevicePerMmX + s.ViewportOrg.X; break;
    default: device = x - s.WindowOrg.X + s.ViewportOrg.X;
  }
  // With a frame 400 device pixels wide starting at 0 and a destination 200 wide, device pixel 100
  // lands 50 pixels from the left edge.
  return FDest.Left + (device - FFrameLeft) * FDest.Width() / FFrameWidth;
}

// The vertical counterpart of MapX, with the same fallbacks; only the metric and English modes
// differ, by their sign.
double TPlayer::MapY(double y) const {
  const TState& s = FState;
  if (!FEnhanced) {
    double orgY = s.WindowOrg.Y, extY = s.WindowExt.cy;
    if (extY == 0) {
      orgY = FPlaceable.Top;
      extY = FPlaceable.Height();
    }
    if (extY == 0) return FDest.Top + y - orgY;
    return FDest.Top + (y - orgY) * FDest.Height() / extY;
  }
  double device;
  switch (s.MapMode) {
    case 7:
    case 8:
      device =
          s.WindowExt.cy == 0 ? y : (y - s.WindowOrg.Y) * s.ViewportExt.cy / double(s.WindowExt.cy) + s.ViewportOrg.Y;
      break;
    // The metric and English modes count y upwards.
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: device = -(y - s.WindowOrg.Y) * MmPerUnit(s.MapMode) * FDevicePerMmY + s.ViewportOrg.Y; break;
    default: device = y - s.WindowOrg.Y + s.ViewportOrg.Y;
  }
  return FDest.Top + (device - FFrameTop) * FDest.Height() / FFrameHeight;
}

// Copies the object into the state; the canvas sees it at the next Apply or Text.
void TPlayer::Select(const TGdiObject& o) {
  switch (o.Kind) {
    case TGdiObject::okPen: FState.Pen = o.Pen; break;
    case TGdiObject::okBrush: FState.Brush = o.Brush; break;
    case TGdiObject::okFont: FState.Font = o.Font; break;
    default: break;
  }
}

// Predefined brushes and pens need no entry in the object table. Index 5 is the hollow brush and 8
// the invisible pen; indexes not listed leave the state alone.
void TPlayer::SelectStock(uint32_t index) {
  switch (index) {
    case 0: FState.Brush = TBrushSpec{clWhite, TBrushStyle::bsSolid}; break;
    case 1: FState.Brush = TBrushSpec{RGBColor(192, 192, 192), TBrushStyle::bsSolid}; break;
    case 2: FState.Brush = TBrushSpec{RGBColor(128, 128, 128), TBrushStyle::bsSolid}; break;
    case 3: FState.Brush = TBrushSpec{RGBColor(64, 64, 64), TBrushStyle::bsSolid}; break;
    case 4: FState.Brush = TBrushSpec{clBlack, TBrushStyle::bsSolid}; break;
    case 5: FState.Brush = TBrushSpec{clWhite, TBrushStyle::bsClear}; break;
    case 6: FState.Pen = TPenSpec{clWhite, 1, TPenStyle::psSolid, TPenMode::pmCopy}; break;
    case 7: FState.Pen = TPenSpec{clBlack, 1, TPenStyle::psSolid, TPenMode::pmCopy}; break;
    case 8: FState.Pen = TPenSpec{clBlack, 1, TPenStyle::psClear, TPenMode::pmCopy}; break;
    default: break;
  }
}

// Called before each shape because Text puts its own brush on the canvas, and because the pen's
// width depends on the mapping in force when the shape is drawn.
void TPlayer::Apply() {
  TPenSpec pen = FState.Pen;
  // Widths up to 1 stay one pixel whatever the scale. At a scale of 0.2, a width of 10 becomes 2
  // pixels.
  pen.Width = pen.Width <= 1 ? 1 : MapWidth(pen.Width);
  FCanvas.Pen = pen;
  FCanvas.Brush = FState.Brush;
}

void TPlayer::Polygon(const std::vector<TPoint>& points, bool closed) {
  // The points are already in pixels. Record readers return an empty list when their count does
  // not fit the record, so such a shape ends here.
  if (points.size() < 2) return;
  Apply();
  if (closed)
    FCanvas.Polygon(points);
  else if (FCanvas.Pen.Style != TPenStyle::psClear)
    FCanvas.Polyline(points);
}

void TPlayer::Rect(int32_t l, int32_t t, int32_t r, int32_t b, bool ellipse) {
  const TPoint a = Map(l, t), z = Map(r, b);
  // A mirrored mapping, or corners given in reverse, would otherwise yield a rectangle with
  // negative size.
  const TRect rect{std::min(a.X, z.X), std::min(a.Y, z.Y), std::max(a.X, z.X), std::max(a.Y, z.Y)};
  Apply();
  if (ellipse)
    FCanvas.Ellipse(rect);
  else
    FCanvas.Rectangle(rect);
}

void TPlayer::Text(int32_t x, int32_t y, std::u16string_view text) {
  if (text.empty()) return;
  TFontSpec font = FState.Font;
  // A height of 0 asks for a default size, taken here as 12 logical units.
  font.Height = font.Height == 0 ? -12 : font.Height;
  const double h = font.Height * std::fabs(ScaleY());
  // The sign is kept while the size is scaled: -12 at a vertical scale of 2.5 gives -30. A result
  // that rounds to 0 is made -1 below, so that it does not turn into a request for a default size.
  font.Height = static_cast<int32_t>(std::clamp(std::lround(h), -2000L, 2000L));
  if (font.Height == 0) font.Height = -1;
  font.Color = FState.TextColor;
  FCanvas.Font = font;
  // The brush is what paints behind the text, so opaque text fills its background and transparent
  // text leaves it.
  FCanvas.Brush = TBrushSpec{FState.BackColor, FState.OpaqueText ? TBrushStyle::bsSolid : TBrushStyle::bsClear};
  TPoint at = Map(x, y);
  // Measured only after the font is set on the canvas, since the alignment below depends on this
  // size.
  const TSize extent = FCanvas.TextExtentW(text);
  // Centring has both bits of 6 set and right alignment only the bit of 2, so the wider test must
  // come first. The same holds for baseline (24) and bottom (8) below.
  if ((FState.TextAlign & 6) == 6)
    at.X -= extent.cx / 2;
  else if (FState.TextAlign & 2)
    at.X -= extent.cx;
  if ((FState.TextAlign & 24) == 24)
    at.Y -= FCanvas.TextMetrics().Ascent;
  else if (FState.TextAlign & 8)
    at.Y -= extent.cy;
  FCanvas.TextOutW(at.X, at.Y, text);
}

void TPlayer::Dib(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap& dib) {
  if (dib.Empty()) return;
  const TPoint a = Map(x, y), z = Map(x + w, y + h);
  // Negative widths or heights are turned round here, so the bitmap is placed correctly but is not
  // mirrored.
  const TRect rect{std::min(a.X, z.X), std::min(a.Y, z.Y), std::max(a.X, z.X), std::max(a.Y, z.Y)};
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  FCanvas.StretchDraw(rect, dib);
}

void TPlayer::Save() {
  if (FSaved.size() < MaxSavedStates) FSaved.push_back(FState);
}

// A positive number names a saved state counted from 1, the oldest. With three saved, -1 gives
// keep = 2 and restores the newest, while 2 gives keep = 1 and restores the second. A number that
// names no saved state is ignored.
void TPlayer::Restore(int32_t which) {
  // Negative: relative to the newest saved state.
  if (FSaved.empty()) return;
  size_t keep;
  if (which < 0) {
    const size_t back = size_t(-int64_t(which));
    if (back > FSaved.size()) return;
    keep = FSaved.size() - back;
  } else {
    if (which == 0 || size_t(which) > FSaved.size()) return;
    keep = size_t(which) - 1;
  }
  FState = FSaved[keep];
  // The restored state and those saved after it are dropped, so each can be restored only once.
  FSaved.resize(keep);
}

// Puts the object in its slot, replacing what was there; the table grows with empty slots up to
// it.
uint32_t TPlayer::AddObject(const TGdiObject& o, size_t slot) {
  if (slot >= MaxObjects) return 0;
  if (slot >= FObjects.size()) FObjects.resize(slot + 1);
  FObjects[slot] = o;
  return 1;
}

// Stops at the end of the data, so the text may be shorter than count.
std::u16string Utf16At(const TBytes& b, size_t at, size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count && b.Has(at + 2 * i, 2); ++i) text += static_cast<char16_t>(b.U16(at + 2 * i));
  return text;
}

std::u16string AnsiAt(const TBytes& b, size_t at, size_t count) {
  // Latin-1 is close enough for the few characters pictures hold.
  std::u16string text;
  for (size_t i = 0; i < count && b.Has(at + i, 1); ++i) text += static_cast<char16_t>(b.U8(at + i));
  return text;
}

TPenStyle PenStyle(uint32_t style) {
  // Only the low four bits hold the line style; values without a case here are drawn solid.
  switch (style & 0x0F) {
    case 1: return TPenStyle::psDash;
    case 2: return TPenStyle::psDot;
    case 3: return TPenStyle::psDashDot;
    case 4: return TPenStyle::psDashDotDot;
    case 5: return TPenStyle::psClear;
    default: return TPenStyle::psSolid;
  }
}

TBrushSpec Brush(uint32_t style, uint32_t colour) {
  // Solid and hatched brushes fill with their colour; a hollow one does not.
  return TBrushSpec{ColorRef(colour), style == 1 ? TBrushStyle::bsClear : TBrushStyle::bsSolid};
}

// The frame and the reference device are settled first, since the points of every record are
// mapped through them. Then the records are walked from offset 0; the first is the header itself,
// which falls through to the default case.
void TPlayer::PlayEnhanced(const TMetafile& m) {
  FEnhanced = true;
  const TBytes b(m.Data());
  if (m.DevicePixels.cx > 0 && m.DeviceMillimetres.cx > 0)
    FDevicePerMmX = double(m.DevicePixels.cx) / m.DeviceMillimetres.cx;
  if (m.DevicePixels.cy > 0 && m.DeviceMillimetres.cy > 0)
    FDevicePerMmY = double(m.DevicePixels.cy) / m.DeviceMillimetres.cy;
  if (m.Frame.Width() != 0 && m.Frame.Height() != 0) {
    // The frame is in 0.01 mm. At 4 pixels per millimetre, a width of 10000 is 100 mm, or 400
    // device pixels.
    FFrameLeft = m.Frame.Left / 100.0 * FDevicePerMmX;
    FFrameTop = m.Frame.Top / 100.0 * FDevicePerMmY;
    FFrameWidth = m.Frame.Width() / 100.0 * FDevicePerMmX;
    FFrameHeight = m.Frame.Height() / 100.0 * FDevicePerMmY;
  } else {
    // The bounds, inclusive, in device pixels.
    FFrameLeft = b.I32(8);
    FFrameTop = b.I32(12);
    // Inclusive bounds of 0 to 99 cover 100 pixels, hence the 1 added. The minimum of 1 keeps the
    // mapping from dividing by 0.
    FFrameWidth = std::max(1.0, double(b.I32(16)) - b.I32(8) + 1);
    FFrameHeight = std::max(1.0, double(b.I32(20)) - b.I32(12) + 1);
  }
  size_t at = 0;
  for (size_t n = 0; n < MaxRecords && b.Has(at, 8); ++n) {
    const uint32_t type = b.U32(at), size = b.U32(at + 4);
    // The least size also makes certain that the walk moves on; a size of 0 would read the same
    // record until the limit.
    if (size < 8 || size % 4 || !b.Has(at, size)) return;
    const TBytes r(b.Sub(at, size));
    // Reads a count and the points after it, as 16-bit or 32-bit pairs, and returns them mapped to
    // pixels.
    auto points = [&](size_t countAt, bool small) {
      std::vector<TPoint> pts;
      const uint32_t count = r.U32(countAt);
      const size_t each = small ? 4 : 8;
      // Tested before reserving, so a false count cannot ask for more memory than the record's own
      // length supports.
      if (!r.Has(countAt + 4, size_t(count) * each)) return pts;
      pts.reserve(count);
      for (uint32_t i = 0; i < count; ++i) {
        const size_t p = countAt + 4 + i * each;
        pts.push_back(small ? Map(r.I16(p), r.I16(p + 2)) : Map(r.I32(p), r.I32(p + 4)));
      }
      return pts;
    };
    // The counts of all polygons come first, then their points in one run, so p moves on across
    // polygons while k picks the count.
    auto polyPolygon = [&](bool small) {
      const uint32_t polys = r.U32(24), total = r.U32(28);
      const size_t each = small ? 4 : 8;
      if (!r.Has(32, size_t(polys) * 4 + size_t(total) * each)) return;
      size_t p = 32 + size_t(polys) * 4;
      uint64_t used = 0;
      for (uint32_t k = 0; k < polys; ++k) {
        const uint32_t count = r.U32(32 + 4 * k);
        used += count;
        // The size check above covers only total points, so the running sum must not pass it. It
        // is 64 bits wide so that large counts cannot wrap. Polygons drawn before the excess stay.
        if (used > total) return;
        std::vector<TPoint> pts;
        for (uint32_t i = 0; i < count; ++i, p += each)
          pts.push_back(small ? Map(r.I16(p), r.I16(p + 2)) : Map(r.I32(p), r.I32(p + 4)));
        Polygon(pts, true);
      }
    };
    switch (type) {
      case 14: return;  // end of file
      case 3: Polygon(points(24, false), true); break;
      case 4: Polygon(points(24, false), false); break;
      case 86: Polygon(points(24, true), true); break;
      case 87: Polygon(points(24, true), false); break;
      case 8: polyPolygon(false); break;
      case 91: polyPolygon(true); break;
      case 9: FState.WindowExt = TSize{r.I32(8), r.I32(12)}; break;
      case 10: FState.WindowOrg = TPoint{r.I32(8), r.I32(12)}; break;
      case 11: FState.ViewportExt = TSize{r.I32(8), r.I32(12)}; break;
      case 12: FState.ViewportOrg = TPoint{r.I32(8), r.I32(12)}; break;
      case 17: FState.MapMode = r.I32(8); break;
      case 18: FState.OpaqueText = r.U32(8) == 2; break;
      case 22: FState.TextAlign = r.U32(8); break;
      case 24: FState.TextColor = ColorRef(r.U32(8)); break;
      case 25: FState.BackColor = ColorRef(r.U32(8)); break;
      case 27: FState.Position = TPoint{r.I32(8), r.I32(12)}; break;
      case 54: {
        const TPoint to{r.I32(8), r.I32(12)};
        // The line starts at the current position, which is kept in logical units and mapped only
        // now, so a mapping change since the move is taken into account.
        Polygon({Map(FState.Position.X, FState.Position.Y), Map(to.X, to.Y)}, false);
        FState.Position = to;
        break;
      }
      case 33: Save(); break;
      case 34: Restore(r.I32(8)); break;
      case 37: {
        const uint32_t index = r.U32(8);
        // The top bit marks a predefined object: 0x80000005 selects entry 5 of SelectStock, the
        // hollow brush.
        if (index & 0x80000000u)
          SelectStock(index & 0x7FFFFFFF);
        else if (index < FObjects.size())
          Select(FObjects[index]);
        break;
      }
      case 38: {
        TGdiObject o;
        o.Kind = TGdiObject::okPen;
        // A width of 0 is raised to 1, which Apply leaves at one pixel.
        o.Pen = TPenSpec{ColorRef(r.U32(24)), std::max(1, r.I32(16)), PenStyle(r.U32(12)), TPenMode::pmCopy};
        AddObject(o, r.U32(8));
        break;
      }
      case 95: {
        TGdiObject o;
        o.Kind = TGdiObject::okPen;
        o.Pen = TPenSpec{ColorRef(r.U32(36)), std::max(1, r.I32(28)), PenStyle(r.U32(24)), TPenMode::pmCopy};
        AddObject(o, r.U32(8));
        break;
      }
      case 39: {
        TGdiObject o;
        o.Kind = TGdiObject::okBrush;
        o.Brush = Brush(r.U32(12), r.U32(16));
        AddObject(o, r.U32(8));
        break;
      }
      case 82: {
        TGdiObject o;
        o.Kind = TGdiObject::okFont;
        o.Font.Height = r.I32(12);
        // Weights from 600 up count as bold, as the font style knows only bold or not.
        if (r.I32(28) >= 600) o.Font.Style |= fsBold;
        if (r.U8(32)) o.Font.Style |= fsItalic;
        if (r.U8(33)) o.Font.Style |= fsUnderline;
        std::u16string face = Utf16At(r, 40, 32);
        // The name field holds up to 32 characters; without a terminator, the whole field is
        // taken.
        face = face.substr(0, face.find(u'\0'));
        std::string name;
        for (char16_t c : face) name += c < 0x80 ? static_cast<char>(c) : '?';
        if (!name.empty()) o.Font.Name = name;
        AddObject(o, r.U32(8));
        break;
      }
      case 40: {
        const uint32_t index = r.U32(8);
        // The slot is emptied but the table keeps its length, so the other objects keep their
        // indexes.
        if (index < FObjects.size()) FObjects[index] = TGdiObject{};
        break;
      }
      case 42:
      case 43:
      // Rounded rectangles are drawn with square corners, as all three records keep their box at
      // the same offsets.
      case 44: Rect(r.I32(8), r.I32(12), r.I32(16), r.I32(20), type == 42); break;
      case 84: {
        // EMRTEXT from offset 36: reference, count, string offset, options,
        // rectangle, dx offset.
        const int32_t x = r.I32(36), y = r.I32(40);
        const uint32_t count = r.U32(44), offset = r.U32(48);
        // The offset counts from the start of the record, and each character takes two bytes. Text
        // that does not fit is skipped without ending the playing.
        if (count > 0x10000 || !r.Has(offset, size_t(count) * 2)) break;
        Text(x, y, Utf16At(r, offset, count));
        break;
      }
      case 83: {
        const int32_t x = r.I32(36), y = r.I32(40);
        const uint32_t count = r.U32(44), offset = r.U32(48);
        if (count > 0x10000 || !r.Has(offset, count)) break;
        Text(x, y, AnsiAt(r, offset, count));
        break;
      }
      case 81: {
        const int32_t x = r.I32(24), y = r.I32(28);
        const uint32_t infoAt = r.U32(48), infoSize = r.U32(52), bitsAt = r.U32(56), bitsSize = r.U32(60);
        const int32_t w = r.I32(72), h = r.I32(76);
        // Header and pixels are given apart, each with its own offset and size. The whole bitmap
        // is stretched to the destination; the record's source rectangle is not used.
        if (!r.Has(infoAt, infoSize) || !r.Has(bitsAt, bitsSize)) break;
        Dib(x, y, w, h, ReadDib(r.Sub(infoAt, infoSize), r.Sub(bitsAt, bitsSize)));
        break;
      }
      default: break;
    }
    at += size;
  }
}

// Differs from PlayEnhanced in that sizes count 16-bit words, parameters mostly run in reverse
// order, and objects get their slots by order of creation.
void TPlayer::PlayWindows(const TMetafile& m, size_t start, const TRect& placeable) {
  FEnhanced = false;
  FPlaceable = placeable;
  const TBytes b(m.Data());
  // The object table of a Windows metafile: a new object takes the first
  // free slot.
  auto addObject = [&](const TGdiObject& o) {
    // Later records refer to objects by slot, so the lowest free one must be taken: with slots 0
    // to 2 filled and 1 deleted, the next object goes to 1.
    size_t slot = 0;
    while (slot < FUsed.size() && FUsed[slot]) ++slot;
    if (slot >= MaxObjects) return;
    if (slot >= FUsed.size()) FUsed.resize(slot + 1);
    FUsed[slot] = true;
    AddObject(o, slot);
  };
  size_t at = start;
  for (size_t n = 0; n < MaxRecords && b.Has(at, 6); ++n) {
    // A size of 3 words is the 6 bytes of size and function alone, the smallest record accepted.
    // Doubling in 64 bits keeps large values from wrapping.
    const uint64_t size = uint64_t(b.U32(at)) * 2;
    const uint16_t function = b.U16(at + 4);
    if (size < 6 || !b.Has(at, size_t(size))) return;
    const TBytes r(b.Sub(at, size_t(size)));
    const size_t p = 6;  // parameters
    auto points = [&](size_t countAt) {
      std::vector<TPoint> pts;
      const uint16_t count = r.U16(countAt);
      if (!r.Has(countAt + 2, size_t(count) * 4)) return pts;
      for (uint16_t i = 0; i < count; ++i) pts.push_back(Map(r.I16(countAt + 2 + 4 * i), r.I16(countAt + 4 + 4 * i)));
      return pts;
    };
    switch (function) {
      case 0x0000: return;
      // The vertical value is stored before the horizontal one, here and in the records below that
      // set an extent or a position.
      case 0x020B: FState.WindowOrg = TPoint{r.I16(p + 2), r.I16(p)}; break;
      case 0x020C: FState.WindowExt = TSize{r.I16(p + 2), r.I16(p)}; break;
      case 0x0103: FState.MapMode = r.I16(p); break;
      case 0x0102: FState.OpaqueText = r.U16(p) == 2; break;
      case 0x012E: FState.TextAlign = r.U16(p); break;
      case 0x0201: FState.BackColor = ColorRef(r.U32(p)); break;
      case 0x0209: FState.TextColor = ColorRef(r.U32(p)); break;
      case 0x0214: FState.Position = TPoint{r.I16(p + 2), r.I16(p)}; break;
      case 0x0213: {
        const TPoint to{r.I16(p + 2), r.I16(p)};
        Polygon({Map(FState.Position.X, FState.Position.Y), Map(to.X, to.Y)}, false);
        FState.Position = to;
        break;
      }
      case 0x041B:
      case 0x0418:
      case 0x061C: {
        // The rounded form has the two corner sizes in front of its box, so the box starts 4 bytes
        // later.
        const size_t q = function == 0x061C ? p + 4 : p;
        Rect(r.I16(q + 6), r.I16(q + 4), r.I16(q + 2), r.I16(q), function == 0x0418);
        break;
      }
      case 0x0324: Polygon(points(p), true); break;
      case 0x0325: Polygon(points(p), false); break;
      case 0x0538: {
        const uint16_t polys = r.U16(p);
        size_t q = p + 2 + size_t(polys) * 2;
        if (!r.Has(p + 2, size_t(polys) * 2)) break;
        for (uint16_t k = 0; k < polys; ++k) {
          const uint16_t count = r.U16(p + 2 + 2 * k);
          // Each polygon is checked as it is reached; one that runs past the record ends the loop,
          // and those before it stay drawn.
          if (!r.Has(q, size_t(count) * 4)) break;
          std::vector<TPoint> pts;
          for (uint16_t i = 0; i < count; ++i, q += 4) pts.push_back(Map(r.I16(q), r.I16(q + 2)));
          Polygon(pts, true);
        }
        break;
      }
      case 0x02FA: {
        TGdiObject o;
        o.Kind = TGdiObject::okPen;
        o.Pen =
            TPenSpec{ColorRef(r.U32(p + 6)), std::max<int32_t>(1, r.I16(p + 2)), PenStyle(r.U16(p)), TPenMode::pmCopy};
        addObject(o);
        break;
      }
      case 0x02FC: {
        TGdiObject o;
        o.Kind = TGdiObject::okBrush;
        o.Brush = Brush(r.U16(p), r.U32(p + 2));
        addObject(o);
        break;
      }
      case 0x02FB: {
        TGdiObject o;
        o.Kind = TGdiObject::okFont;
        o.Font.Height = r.I16(p);
        if (r.I16(p + 8) >= 600) o.Font.Style |= fsBold;
        if (r.U8(p + 10)) o.Font.Style |= fsItalic;
        if (r.U8(p + 11)) o.Font.Style |= fsUnderline;
        std::string name;
        // The name ends at a zero byte, after 32 bytes or at the end of the record, whichever
        // comes first.
        for (size_t i = 0; i < 32 && r.Has(p + 18 + i, 1) && r.U8(p + 18 + i); ++i)
          name += static_cast<char>(r.U8(p + 18 + i) < 0x80 ? r.U8(p + 18 + i) : '?');
        if (!name.empty()) o.Font.Name = name;
        addObject(o);
        break;
      }
      // Objects drawn as nothing still take their slots.
      case 0x00F7:
      case 0x01F9:
      case 0x0142:
      // Without these empty entries, every object created later would sit in a lower slot than the
      // file expects.
      case 0x06FF: addObject(TGdiObject{}); break;
      case 0x012D: {
        const uint16_t index = r.U16(p);
        // A deleted object's data is still in FObjects, so FUsed decides whether it may be
        // selected.
        if (index < FObjects.size() && index < FUsed.size() && FUsed[index]) Select(FObjects[index]);
        break;
      }
      case 0x01F0: {
        const uint16_t index = r.U16(p);
        if (index < FUsed.size()) FUsed[index] = false;
        break;
      }
      case 0x001E: Save(); break;
      case 0x0127: Restore(r.I16(p)); break;
      case 0x0521: {
        const uint16_t count = r.U16(p);
        // The text is padded to an even length before the position: 5 characters take 6 bytes, so
        // y is at p + 8 and x at p + 10.
        const size_t padded = (size_t(count) + 1) / 2 * 2;
        if (!r.Has(p + 2, padded + 4)) break;
        Text(r.I16(p + 2 + padded + 2), r.I16(p + 2 + padded), AnsiAt(r, p + 2, count));
        break;
      }
      case 0x0A32: {
        const int16_t y = r.I16(p), x = r.I16(p + 2);
        const uint16_t count = r.U16(p + 4), options = r.U16(p + 6);
        // When either of these option bits is set, a rectangle of four 16-bit values stands before
        // the text and is stepped over.
        const size_t textAt = p + 8 + ((options & 6) ? 8 : 0);
        if (!r.Has(textAt, count)) break;
        Text(x, y, AnsiAt(r, textAt, count));
        break;
      }
      case 0x0F43: {
        // StretchDIB: raster operation, usage, source rectangle, then the
        // destination's height, width, y and x, then the bitmap.
        const int16_t h = r.I16(p + 14), w = r.I16(p + 16), y = r.I16(p + 18), x = r.I16(p + 20);
        // In a record too short for a bitmap the subtraction wraps, but the start then lies past
        // the end too, so Sub returns nothing and no bitmap is drawn.
        Dib(x, y, w, h, ReadDib(r.Sub(p + 22, size_t(size) - p - 22), {}));
        break;
      }
      case 0x0B41: {
        // DIBStretchBlt with a bitmap.
        const int16_t h = r.I16(p + 12), w = r.I16(p + 14), y = r.I16(p + 16), x = r.I16(p + 18);
        // The form of this record without a bitmap ends earlier and is passed over.
        if (size > p + 20) Dib(x, y, w, h, ReadDib(r.Sub(p + 20, size_t(size) - p - 20), {}));
        break;
      }
      default: break;
    }
    at += size_t(size);
  }
}

}  // namespace

void TMetafile::Play(TBitmap& target, const TRect& dest) const {
  // An empty destination is refused here, before the player sets a clip on the canvas.
  if (FData.empty() || target.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  TPlayer player(target, dest);
  if (FEnhanced)
    player.PlayEnhanced(*this);
  else
    player.PlayWindows(*this, FRecordStart, FPlaceableBounds);
}
