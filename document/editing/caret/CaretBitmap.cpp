/*
 * Works out the size, hot spot and picture of the text caret from packed user options, font
 * measures and the state of the view. RenderCaretBitmap settles the geometry first and draws only
 * when it is given a bitmap, so the same call can also just measure. The picture is black where
 * the caret leaves the screen alone, and its colours are complements because it is combined by
 * exclusive-or.
 */
#include "document/editing/caret/CaretBitmap.h"

#include <algorithm>

#include "foundation/settings/Options.h"
#include "foundation/startup/ProcessSetup.h"
#include "platform/graphics/Graphics.h"

namespace {

// A byte above the limit is replaced, not clamped: an overtype width of 25 becomes the fallback 5,
// not 20.
uint8_t ByteInRange(uint32_t word, int shift, uint8_t high, uint8_t fallback) {
  const uint8_t b = static_cast<uint8_t>(word >> shift);
  return b <= high ? b : fallback;
}

int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

// The colour the caret draws with under exclusive-or: the complement of
// the option; 0 and white both give white, the plain inverting caret.
uint32_t DrawingColor(uint32_t option) {
  // The complement of white is 0, which exclusive-or would leave invisible.
  if (option == 0 || option == 0xffffff) return 0xffffff;
  return (option ^ 0xffffff) & 0xffffff;
}

// The indicator mark of a by a pixels, sampled from its 64 by 64 drawing:
// a disc from (2, 2) to (62, 62), or the triangle between two arcs (the
// ellipses centred at (0, 64) and (64, 64), 32 wide and 64 high) under a
// bar across the top; the outline 3 wide in the drawing colour, the inside
// in the fill colour.  0 outside the mark, 1 outline, 2 inside.
int MarkPixel(bool circle, double x, double y) {
  auto ellipse = [](double x, double y, double cx, double cy, double rx, double ry) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy;
  };
  if (circle) {
    const double outer = ellipse(x, y, 32, 32, 30 + 1.5, 30 + 1.5);
    const double inner = ellipse(x, y, 32, 32, 30 - 1.5, 30 - 1.5);
    if (outer > 1) return 0;
    return inner > 1 ? 1 : 2;
  }
  if (y < 3) return 1;
  const double left = ellipse(x, y, 0, 64, 32, 64), right = ellipse(x, y, 64, 64, 32, 64);
  if (left < 1 || right < 1) return 0;
  // The same arcs grown by 3 mark the band along the edge as outline.
  const double leftNear = ellipse(x, y, 0, 64, 32 + 3, 64 + 3), rightNear = ellipse(x, y, 64, 64, 32 + 3, 64 + 3);
  return leftNear < 1 || rightNear < 1 ? 1 : 2;
}

void DrawMark(TBitmap& bitmap, int32_t left, int32_t top, int32_t a, bool mirrored, bool circle, uint32_t pen,
              uint32_t fill) {
  for (int32_t j = 0; j < a; ++j)
    for (int32_t i = 0; i < a; ++i) {
      // Samples at pixel centres, so the mark keeps its shape at any size: with a = 8, pixel 0
      // reads the drawing at 4.
      const double mx = (i + 0.5) * 64.0 / a, my = (j + 0.5) * 64.0 / a;
      const int kind = MarkPixel(circle, mx, my);
      if (kind == 0) continue;
      const int32_t x = left + i, y = mirrored ? top + a - 1 - j : top + j;
      if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) continue;
      bitmap.ScanLine(y)[x] = ColorToPixel(kind == 1 ? pen : fill);
    }
}

void FillBar(TBitmap& bitmap, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
  for (int32_t row = std::max(0, y); row < std::min(bitmap.Height(), y + h); ++row)
    for (int32_t col = std::max(0, x); col < std::min(bitmap.Width(), x + w); ++col)
      bitmap.ScanLine(row)[col] = ColorToPixel(color);
}

}  // namespace

// From the low byte up, the word holds flags, width, overtype width and indicator size: 0x01050001
// gives flags 1, width 0, overtype width 5 and size 1. Width 0 later means the system's caret
// width.
TCaretOptions UnpackCaretOptions(uint32_t caretFlags, uint32_t color, uint32_t overtypeColor, uint32_t indicatorColor) {
  TCaretOptions o;
  o.Flags = static_cast<uint8_t>(caretFlags);
  o.Width = ByteInRange(caretFlags, 8, 20, 0);
  o.OvertypeWidth = ByteInRange(caretFlags, 16, 20, 5);
  o.IndicatorSize = ByteInRange(caretFlags, 24, 9, 1);
  o.Color = color;
  o.OvertypeColor = overtypeColor;
  o.IndicatorColor = indicatorColor;
  return o;
}

TCaretOptions CurrentCaretOptions() {
  const TEditOptions& e = EditOptions;
  // The top byte is made unsigned before the shift, since 128 or more moved up by 24 bits does not
  // fit a signed int.
  const uint32_t flags = e.CaretFlags[0] | (e.CaretFlags[1] << 8) | (e.CaretFlags[2] << 16) |
                         (static_cast<uint32_t>(e.CaretFlags[3]) << 24);
  return UnpackCaretOptions(flags, e.CaretCol, e.CaretOvrCol, e.CaretIndCol);
}

TCaretGeometry RenderCaretBitmap(const TCaretOptions& options, const TCaretFont& font, const TCaretShapeState& state,
                                 TBitmap* render) {
  // Width and colours of the mode.
  const uint8_t widthOption = state.Overtype ? options.OvertypeWidth : options.Width;
  int32_t w = widthOption > 0 ? widthOption : std::max(1, state.SystemCaretWidth);
  const uint32_t pen = DrawingColor(state.Overtype ? options.OvertypeColor : options.Color);
  const uint32_t fill = (options.IndicatorColor ^ 0xffffff) & 0xffffff;
  // The indicator mark.
  const bool big = (options.Flags & 2) && state.NavigationTarget;
  int32_t a = 0;
  if ((options.Flags & 1) || big) {
    const int32_t s = big ? 9 : options.IndicatorSize;
    a = (2 * s + 5) * state.Dpi / 96;
    // The mark and the bar need the same parity to be centred exactly: size 1 at 96 dpi gives 7,
    // and a bar 2 wide raises it to 8, leaving 3 on either side.
    if ((a ^ w) & 1) ++a;
  }
  // Height, and the slant of an italic caret.
  int32_t h = font.Height;
  if (font.SmallCaps) h = h * 100 / 80;
  h = std::max(1, h);
  const int32_t barWidth = w;
  int32_t g = 0;
  TCaretGeometry geo;
  if (font.Italic && state.ItalicCursors) {
    // The slant moves one pixel sideways for every four rows, rounded up: a height of 18 takes 5
    // steps and widens the caret by 4.
    g = CeilDiv(h, 4);
    w += g - 1;
    geo.HotX = CeilDiv(std::max(0, font.Descent), 4) + 1;
  }
  geo.Width = w;
  geo.Height = h;
  int32_t x0 = 0;
  if (a > 0) {
    if (g > 0) {
      geo.Width += a + 2;
      x0 = CeilDiv(a, 2);
    } else if (w < a) {
      geo.Width = a;
      x0 = (a - w) / 2;
    }
    geo.HotX += x0;
    // Each mark shares one row with the bar: with a = 8 and a height of 18 the bar covers rows 7
    // to 24 of 32.
    geo.HotY = a - 1;
    geo.Height += 2 * a - 2;
  }
  if (!render) return geo;

  TBitmap& b = *render;
  b.SetSize(geo.Width, geo.Height);
  b.Fill(0);
  if (a > 0) {
    const bool circle = (options.Flags & 4) != 0;
    const int32_t markX = (geo.Width - a - g) / 2 + g;
    DrawMark(b, markX, 0, a, false, circle, pen, fill);
    const int32_t bottomX = g > 0 && (a & 1) ? markX - 1 : markX;
    DrawMark(b, bottomX, geo.Height - a, a, true, circle, pen, fill);
  }
  if (g > 0) {
    // Stacks bars four rows high from the top step down to the foot. When the height is not a
    // multiple of four, the top one starts too high; without a mark, FillBar clips it.
    for (int32_t n = g - 1; n >= 0; --n) FillBar(b, x0 + n, geo.Height - 4 * n - geo.HotY - 4, barWidth, 4, pen);
  } else {
    FillBar(b, x0, geo.HotY, w, h, pen);
  }
  return geo;
}

// One bitmap serves all callers for the life of the process, so a new drawing replaces the last
// one.
TBitmap& CaretBitmap() {
  static TBitmap bitmap;
  return bitmap;
}

int32_t SystemCaretWidth() { return std::max(1, ProcessMetrics().CaretWidth); }
