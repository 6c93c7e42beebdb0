/*
 * Works on the service bitmap's pixels after the pages are painted into it. PaintDocument greys
 * around the Spotlight area first and blends the highlights afterwards, so they keep their colour
 * over greyed text. Each blend takes its base from HighlightBaseColor for the same kind. The
 * printable-area functions touch no pixels: they hold a callback and compute the rectangle
 * PaintDocument keeps.
 */
#include "document/layout/paint/DocumentPaint.h"

#include <algorithm>

#include "document/layout/paint/ServiceBitmap.h"
#include "foundation/seams/SeamRegistry.h"
#include "platform/graphics/Graphics.h"

// The floor of 208 gives kinds 1 to 3 a channel sum of at least 624, so only the selection can
// take the dark branch of BlendHighlightRects.
TColor HighlightBaseColor(TColor selection, int kind) {
  if (kind == 0) return selection & 0xFFFFFF;
  auto ch = [](uint8_t c) { return uint8_t(std::max(208, c + (255 - c) / 3)); };
  return RGBColor(ch(GetRValue(selection)), ch(GetGValue(selection)), ch(GetBValue(selection)));
}

namespace {

bool KindCovers(int kind, int32_t sum) {
  if (kind == 0) return true;
  if (kind == 1) {
    // A negative sum has a negative remainder in C++, so it is shifted into 0 to 5: -5 becomes 1
    // and is covered.
    const int32_t m = ((sum % 6) + 6) % 6;
    return m == 0 || m == 1;
  }
  return (sum & 1) != 0;
}

}  // namespace

void BlendHighlightRects(TServiceBitmap& bitmap, const std::vector<TRect>& rects, TColor base, int kind) {
  TBitmap& bmp = bitmap.Bitmap();
  const int br = GetRValue(base), bg = GetGValue(base), bb = GetBValue(base);
  const bool dark = br + bg + bb < 384;
  // White paper becomes the base colour either way; black text becomes white on a dark base, and
  // base - 170, at least 0, on a light one.
  auto channel = [dark](int b, int p) {
    return dark ? std::min(255, b + 255 - p) : std::max(0, b - (255 - p) * 2 / 3);
  };
  for (const TRect& r : rects) {
    const int32_t left = std::max(r.Left, 0), right = std::min(r.Right, bmp.Width());
    const int32_t top = std::max(r.Top, 0), bottom = std::min(r.Bottom, bmp.Height());
    for (int32_t y = bottom - 1; y >= top; --y) {
      uint32_t* row = bmp.ScanLine(y);
      uint32_t lastIn = 0, lastOut = 0;
      bool haveLast = false;
      for (int32_t x = left; x < right; ++x) {
        // Adding the view origin ties the pattern to the document, so scrolling does not shift it
        // against the text.
        if (!KindCovers(kind, x + y + bitmap.ViewOrigin.X + bitmap.ViewOrigin.Y)) continue;
        const uint32_t in = row[x];
        // Runs of one colour reuse the last result; haveLast is needed because 0 can be a real
        // pixel value.
        if (!(haveLast && in == lastIn)) {
          const TColor c = PixelToColor(in);
          lastOut = ColorToPixel(RGBColor(uint8_t(channel(br, GetRValue(c))), uint8_t(channel(bg, GetGValue(c))),
                                          uint8_t(channel(bb, GetBValue(c)))));
          lastIn = in;
          haveLast = true;
        }
        row[x] = lastOut;
      }
    }
  }
}

void SpotlightDimBitmap(TServiceBitmap& bitmap, const TRect& area, int level, bool blur, const TRect* limit) {
  TBitmap& bmp = bitmap.Bitmap();
  TRect c = bitmap.Clip;
  c.Left = std::max(c.Left, 0);
  c.Top = std::max(c.Top, 0);
  c.Right = std::min(c.Right, bmp.Width());
  c.Bottom = std::min(c.Bottom, bmp.Height());
  int32_t top = c.Top, bottom = c.Bottom;
  if (limit) {
    top = std::max(top, limit->Top);
    bottom = std::min(bottom, limit->Bottom);
  }
  level = std::clamp(level, 0, 5);
  std::vector<int32_t> sums;
  for (int32_t y = top; y < bottom; ++y) {
    uint32_t* row = bmp.ScanLine(y);
    const int32_t width = c.Right - c.Left;
    if (width <= 0) return;
    sums.assign(static_cast<size_t>(width), 0);
    // The whole row is summed before any pixel is written, because blur also reads up to five
    // pixels to the left, which may be grey already.
    for (int32_t x = c.Left; x < c.Right; ++x) {
      const TColor p = PixelToColor(row[x]);
      sums[static_cast<size_t>(x - c.Left)] = GetRValue(p) + GetGValue(p) + GetBValue(p);
    }
    const bool rowInArea = y >= area.Top && y < area.Bottom;
    for (int32_t x = c.Left; x < c.Right; ++x) {
      if (rowInArea && x >= area.Left && x < area.Right) continue;
      int32_t g;
      if (blur) {
        int32_t s = 0;
        for (int32_t k = x - 5; k <= x + 5; ++k)
          s += (k < c.Left || k >= c.Right) ? 765 : sums[static_cast<size_t>(k - c.Left)];
        g = s * (6 - level) / 198;
      } else {
        // Level 0 gives the plain average, so white (765) stays 255; level 5 turns it into 765 /
        // 18 = 42.
        g = sums[static_cast<size_t>(x - c.Left)] * (6 - level) / 18;
      }
      g = std::clamp(g, 0, 255);
      row[x] = ColorToPixel(RGBColor(uint8_t(g), uint8_t(g), uint8_t(g)));
    }
  }
}

namespace {
TPrintableAreaSource gPrintableArea = nullptr;
}  // namespace

void SetPrintableAreaSource(TPrintableAreaSource source) { gPrintableArea = source; }
TPrintableAreaSource PrintableAreaSource() { return gPrintableArea; }
KST_SEAM("PrintableAreaSource", [] { return gPrintableArea == nullptr; });

TRect PrintablePartOfPage(const TRect& pixels, int32_t widthTwips, int32_t heightTwips, const TRect& margins) {
  if (widthTwips <= 0 || heightTwips <= 0) return pixels;
  const int64_t w = pixels.Right - pixels.Left;
  const int64_t h = pixels.Bottom - pixels.Top;
  // Rounds to the nearest pixel, with negative margins counted as 0: 1440 twips of a 12240-twip
  // page 816 pixels wide give 96.
  auto scale = [](int64_t twips, int64_t extent, int32_t whole) {
    return static_cast<int32_t>((std::max<int64_t>(0, twips) * extent + whole / 2) / whole);
  };
  TRect r{pixels.Left + scale(margins.Left, w, widthTwips), pixels.Top + scale(margins.Top, h, heightTwips),
          pixels.Right - scale(margins.Right, w, widthTwips), pixels.Bottom - scale(margins.Bottom, h, heightTwips)};
  // Edges that meet or cross leave nothing printable: paint the page as it is.
  if (r.Left >= r.Right || r.Top >= r.Bottom) return pixels;
  return r;
}
