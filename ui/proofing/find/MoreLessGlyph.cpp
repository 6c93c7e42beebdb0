/*
 * Draws a pair of chevrons one above the other, either as filled rows of lines on a canvas or as a
 * pixel outline in a bitmap it sizes itself.
 */
#include "ui/proofing/find/MoreLessGlyph.h"

#include <algorithm>

#include "platform/graphics/Graphics.h"

void DrawStackedChevrons(TCanvas& canvas, const TRect& area, bool up, TColor color) {
  const int32_t w = area.Right - area.Left, h = area.Bottom - area.Top;
  // A quarter of the width rounded up, then made even: width 18 gives 21 / 4 = 5, then 6.
  int32_t a = (w + 3) / 4;
  a += a % 2;
  if (a <= 0) return;
  const int32_t centre = area.Left + w / 2;
  const int32_t top = area.Top + (h - 2 * a) / 2;
  canvas.Pen = TPenSpec{color, 1};
  for (int32_t chevron = 0; chevron < 2; ++chevron)
    for (int32_t n = 0; n < a; ++n) {
      // Up: the tip row first; down: the tip row last.
      const int32_t y = top + chevron * a + (up ? n : a - 1 - n);
      canvas.MoveTo(centre - (n + 1), y);
      canvas.LineTo(centre + (n + 1), y);
    }
}

void DrawDoubleChevron(TBitmap& glyph, int32_t size, bool up, TColor color, TColor background) {
  size = std::max(size, 6);
  glyph.SetSize(size, size);
  glyph.Fill(background);
  // Each chevron is a two-pixel outline "v" (or "^") of half the height.
  const int32_t half = size / 2, reach = std::max(1, half - 1);
  const int32_t centre = size / 2;
  for (int32_t chevron = 0; chevron < 2; ++chevron) {
    const int32_t base = chevron * half;
    for (int32_t r = 0; r < half; ++r) {
      // Pointing up, the arms start together at the tip and part by one pixel a row; size 16 gives
      // spreads 0 to 7, so columns 0 to 15.
      const int32_t spread = std::min(reach, up ? r : half - 1 - r);
      const int32_t y = base + r;
      for (int32_t x : {centre - 1 - spread, centre - spread, centre - 1 + spread, centre + spread})
        if (x >= 0 && x < size) glyph.SetPixel(x, y, color);
    }
  }
}
