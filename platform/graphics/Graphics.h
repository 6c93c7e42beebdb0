// 32-bit bitmaps and the device context that draws into them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"

// Font styles.
constexpr uint32_t fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

struct TFontSpec {
  std::string Name = "Arial";
  // Pixels.  Negative: the character (em) height; positive: the cell height
  // (ascent plus descent); zero: a default size.
  int32_t Height = -13;
  uint32_t Style = 0;
  TColor Color = clBlack;
  // Tenths of a degree, counter-clockwise.
  int32_t Orientation = 0;
  bool Antialiased = true;
  // Average character width in pixels (0: the font's own proportions).
  int32_t Width = 0;
  // When above 0: a fractional em height in pixels that replaces Height
  // (for the glyph-run text path).
  double EmPixels = 0;
  bool operator==(const TFontSpec&) const = default;
};

class TPlatformFont;

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// Raster operation of lines and fills.
enum class TPenMode { pmCopy, pmXor, pmNot, pmNotXor, pmMerge, pmMask };
enum class TBrushStyle { bsSolid, bsClear };

struct TPenSpec {
  TColor Color = clBlack;
  int32_t Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  TPenMode Mode = TPenMode::pmCopy;
};

struct TBrushSpec {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TTextMetricInfo {
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t Height = 0;           // ascent + descent
  int32_t InternalLeading = 0;  // cell height minus the em height
  int32_t ExternalLeading = 0;
  int32_t AveCharWidth = 0;
};

class TCanvas;

// The pixel format a bitmap stands for.  Pixels are always kept as 32-bit
// words; the format says how the bitmap is written to picture files.  A
// palette format (1, 4 or 8 bits) carries its palette, and its pixels hold
// palette colours.
enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

// A 32-bit bitmap: one 32-bit word per pixel, 0x00RRGGBB in memory order
// blue, green, red, unused.
class TBitmap {
 public:
  TBitmap();
  TBitmap(int32_t width, int32_t height);
  ~TBitmap();
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;

  TPixelFormat PixelFormat = TPixelFormat::pfDevice;
  // Colours of a palette format (0x00BBGGRR), at most 256.
  std::vector<TColor> Palette;
  // A transparent bitmap is drawn without the pixels of its transparent
  // colour; clDefault stands for the colour of the bottom-left pixel.
  bool Transparent = false;
  TColor TransparentColor = clDefault;
  bool IsPaletteFormat() const {
    return PixelFormat == TPixelFormat::pf1bit || PixelFormat == TPixelFormat::pf4bit ||
           PixelFormat == TPixelFormat::pf8bit;
  }

  // Resizes: another size is opaque white, or with keep the overlapping
  // part is kept and the rest is white; the same size leaves the pixels.
  void SetSize(int32_t width, int32_t height, bool keep = false);
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // A row to write (the const one only reads it).
  uint32_t* ScanLine(int32_t y) {
    if (FWrittenRows) FWrittenRows[y] = 1;
    return FBits.data() + static_cast<size_t>(y) * FWidth;
  }
  const uint32_t* ScanLine(int32_t y) const { return FBits.data() + static_cast<size_t>(y) * FWidth; }
  // Pixel as a colour (0x00BBGGRR); clBlack outside the bitmap.
  TColor Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, TColor c);
  void Fill(TColor c);
  TCanvas& Canvas();

  // Marks of the rows written, kept from KeepWrittenRows on for an owner
  // that learns from them which rows still hold what it last put there (a
  // row it clears stays unmarked until written again).  A row counts as
  // written once ScanLine hands it out, once a painter of the canvas may
  // draw on it, and whenever the whole picture is changed or resized.
  // Without marks every row counts as written.
  void KeepWrittenRows();
  bool RowWritten(int32_t y) const { return !FWrittenRows || FWrittenRows[y]; }
  void ClearRowWritten(int32_t y) {
    if (FWrittenRows) FWrittenRows[y] = 0;
  }
  // Marks the rows [top, bottom) within the bitmap.
  void MarkRowsWritten(int32_t top, int32_t bottom);

 private:
  void MarkAllRowsWritten();
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  std::vector<uint32_t> FBits;
  std::unique_ptr<uint8_t[]> FWrittenRows;
  std::unique_ptr<TCanvas> FCanvas;
};

// The colour a control's default colour (clDefault) is drawn in: the face
// colour of buttons and dialogs.  Other colours are themselves.
TColor ResolveDrawColor(TColor c);

constexpr uint32_t ColorToPixel(TColor c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr TColor PixelToColor(uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// An affine map of a canvas's coordinates onto its device: the point
// (x, y) lands on (M11 x + M21 y + Dx, M12 x + M22 y + Dy).
struct TCanvasTransform {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  bool operator==(const TCanvasTransform&) const = default;
};

// A device context over a bitmap.  Everything drawn goes into the bitmap;
// OnChanged (when set) learns which area changed, so a window can show it.
//
// A print job's sheet has a canvas of its own (made by the job, see
// Printers.h) over a vector device: text stays text in its fonts, which the
// device embeds; fills, frames and lines stay shapes; bitmaps are placed at
// their own resolution, scaled by the device.  It has no pixels: Target()
// is null, and inverting or exclusive-or drawing leaves on it what the
// operation gives on white paper.  Its drawing can be moved, scaled and
// turned by a transform.
class TCanvas {
 public:
  explicit TCanvas(TBitmap* target);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPenSpec Pen;
  TBrushSpec Brush;
  TFontSpec Font;
  std::function<void(const TRect&)> OnChanged;

  TBitmap* Target() const { return FTarget; }
  // A print job's sheet (a vector device, above).
  bool IsPrintDevice() const { return FDevice != nullptr; }
  // Where a print device's canvas coordinates land on the sheet (the
  // identity at first).  A bitmap's canvas is never transformed: it
  // ignores a transform.
  void SetTransform(const TCanvasTransform& transform);
  const TCanvasTransform& Transform() const { return FTransform; }

  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  TPoint PenPos() const { return FPenPos; }
  void Polyline(const std::vector<TPoint>& pts);
  void Polygon(const std::vector<TPoint>& pts);
  // Outline with the pen, inside with the brush.
  void Rectangle(const TRect& r);
  void Ellipse(const TRect& r);
  // Fills with the brush, no outline.
  void FillRect(const TRect& r);
  // A one-pixel frame in the brush colour.
  void FrameRect(const TRect& r);
  // Inverts every pixel of the area (exclusive or with white); on a print
  // device, fills it black.
  void InvertRect(const TRect& r);
  // Exclusive or of the area with a colour; on a print device, fills it
  // with the exclusive or of white and the colour.
  void XorRect(const TRect& r, TColor c);

  // Text with its top-left corner at (x, y) in the font colour; the
  // background is filled with the brush unless the brush is clear.
  void TextOut(int32_t x, int32_t y, std::string_view utf8);
  void TextOutW(int32_t x, int32_t y, std::u16string_view text);
  // Text placed glyph by glyph at whole pixels: the character i starts at x
  // plus the sum of advances[0..i-1] (pixels).  Without advances the font's
  // own (rounded) widths are used.  Clipped to clip when it is given; y is
  // the top of the cell.  Anti-aliased only when the font asks for it.
  void ExtTextOut(int32_t x, int32_t y, std::u16string_view text, const int32_t* advances,
                  const TRect* clip = nullptr);
  // The glyph-run path: the character i is placed at exactly x + positions[i]
  // (fractional pixels) on the baseline, always anti-aliased; no background.
  // Without positions the font's exact advances are used.
  void GlyphRunOut(double x, double baseline, std::u16string_view text, const double* positions,
                   const TRect* clip = nullptr);
  // The font object that measures and draws for the current Font.
  std::shared_ptr<TPlatformFont> PlatformFont();
  int32_t TextWidth(std::string_view utf8);
  int32_t TextHeight(std::string_view utf8);
  TSize TextExtentW(std::u16string_view text);
  TTextMetricInfo TextMetrics();

  // Copies a bitmap (or a part of it) with its top-left corner at (x, y).
  void Draw(int32_t x, int32_t y, const TBitmap& source);
  void CopyRect(const TRect& dest, const TBitmap& source, const TRect& src);
  void StretchDraw(const TRect& dest, const TBitmap& source);

  // Drawing outside this rectangle is dropped until ClearClip.
  void SetClipRect(const TRect& r);
  void ClearClip();
  bool HasClip() const { return FClipped; }
  // The clip rectangle when one is set; otherwise the area a paint pass
  // repaints, or the whole bitmap (a print device's sheet).
  TRect ClipRect() const;

  // The bitmap holds the drawing surface from this point on: drawing at
  // (x, y) lands on the bitmap's pixel (x - Origin.X, y - Origin.Y).  A
  // window whose back image covers only its visible part sets it.
  void SetOrigin(TPoint origin) { FOrigin = origin; }
  TPoint Origin() const { return FOrigin; }

  // A paint pass of a window: until EndPaintPass every call draws through
  // one painter, and nothing is drawn outside paintClip (when given), also
  // within a clip rectangle set meanwhile.
  void BeginPaintPass(const TRect* paintClip = nullptr);
  void EndPaintPass();
  bool InPaintPass() const { return FPass != nullptr; }
  // Painters made so far by all canvases (for tests).
  static uint64_t PaintersMade();

 private:
  friend struct TCanvasAccess;
  friend struct TDeviceCanvas;
  friend class TBitmap;
  struct TPass;
  struct TDevice;
  explicit TCanvas(std::unique_ptr<TDevice> device);
  void Changed(const TRect& r);
  // Text through the font renderer, limited to lim (surface coordinates);
  // gives the changed area in surface coordinates.
  TRect RenderAt(const TRect& lim, const TPlatformFont& font, double x, double baseline, std::u16string_view text,
                 const double* positions, bool antialiased);
  // Text on a print device: cell (x, y) as wide as width, the glyphs from
  // (ox, baseline) at positions.
  void DeviceTextOut(int32_t x, int32_t y, int32_t width, double ox, double baseline, std::u16string_view text,
                     const double* positions, const TRect* clip);
  // The bitmap's memory moves: a painter of a pass follows it.
  void TargetMoving();
  void TargetMoved();
  TBitmap* FTarget;
  TPoint FOrigin;
  TPoint FPenPos;
  bool FClipped = false;
  TRect FClip;
  bool FPaintClipped = false;
  TRect FPaintClip;
  std::unique_ptr<TPass> FPass;
  std::unique_ptr<TDevice> FDevice;
  TCanvasTransform FTransform;
};
