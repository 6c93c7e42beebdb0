/*
 * Paints the status bar's pictures out of rectangles, polylines and ellipses placed on a 16 by 16
 * unit grid, so that one set of coordinates serves whole-number scales. DrawStatusGlyph centres
 * the grid in the target rectangle, chooses the drawing by cell number and finally puts back the
 * canvas's brush and pen, which the grid's helpers overwrite. The spelling pictures share a page
 * that is painted first, with the mark laid over it. A cell without a picture paints nothing.
 */
#include "ui/commands/statusbar/StatusGlyphs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr TColor kInk = RGBColor(64, 64, 64);
constexpr TColor kGreen = RGBColor(0, 160, 0);
constexpr TColor kRed = RGBColor(220, 0, 0);
constexpr TColor kBlue = RGBColor(0, 90, 200);
constexpr TColor kGrey = RGBColor(150, 150, 150);
constexpr TColor kAmber = RGBColor(230, 150, 0);

// Drawing on a 16 by 16 grid placed at (x0, y0) with s pixels per unit.
struct TGrid {
  TCanvas& C;
  int32_t X0, Y0, S;
  TRect R(int32_t l, int32_t t, int32_t r, int32_t b) const {
    // The right and bottom units are where the shape ends: units 2 to 14 with X0 = 10 and S = 2
    // give pixels 14 to 38, 24 wide.
    return TRect{X0 + l * S, Y0 + t * S, X0 + r * S, Y0 + b * S};
  }
  TPoint P(int32_t x, int32_t y) const { return TPoint{X0 + x * S, Y0 + y * S}; }
  void Fill(int32_t l, int32_t t, int32_t r, int32_t b, TColor c) const {
    C.Brush.Color = c;
    C.Brush.Style = TBrushStyle::bsSolid;
    C.FillRect(R(l, t, r, b));
  }
  void Frame(int32_t l, int32_t t, int32_t r, int32_t b, TColor c) const {
    C.Brush.Color = c;
    C.Brush.Style = TBrushStyle::bsSolid;
    C.FrameRect(R(l, t, r, b));
  }
  void Line(std::initializer_list<TPoint> units, TColor c, int32_t width = 1) const {
    C.Pen.Color = c;
    // The stroke grows with the picture: 2 units at a scale of 3 are 6 pixels.
    C.Pen.Width = width * S;
    std::vector<TPoint> pts;
    for (const TPoint& u : units) pts.push_back(P(u.X, u.Y));
    C.Polyline(pts);
    C.Pen.Width = 1;
  }
  void Disc(int32_t l, int32_t t, int32_t r, int32_t b, TColor fill, TColor outline) const {
    C.Brush.Color = fill;
    C.Brush.Style = TBrushStyle::bsSolid;
    C.Pen.Color = outline;
    C.Pen.Width = S;
    C.Ellipse(R(l, t, r, b));
    C.Pen.Width = 1;
  }
};

// A page with text lines, the base of the spelling pictures.
void SpellPage(const TGrid& g, TColor ink) {
  g.Fill(2, 1, 12, 15, clWhite);
  g.Frame(2, 1, 12, 15, ink);
  for (int32_t y = 4; y <= 10; y += 3) g.Fill(4, y, 10, y + 1, ink);
}

}  // namespace

void DrawStatusGlyph(TCanvas& canvas, int32_t cell, const TRect& r, int32_t s) {
  // A scale of 0 or less would leave the picture without a size.
  s = std::max(1, s);
  const int32_t size = 16 * s;
  // In a rectangle 20 wide a picture at scale 1 starts 2 pixels in; in one much smaller than the
  // picture it hangs over the edges.
  const TGrid g{canvas, r.Left + (r.Right - r.Left - size) / 2, r.Top + (r.Bottom - r.Top - size) / 2, s};
  const TBrushSpec brush = canvas.Brush;
  const TPenSpec pen = canvas.Pen;
  switch (cell) {
    case 7:  // safe copy: a disk with a tick
      g.Fill(2, 2, 14, 14, kBlue);
      g.Fill(5, 2, 11, 6, clWhite);
      g.Line({{5, 10}, {7, 12}, {11, 8}}, clWhite, 1);
      break;
    case 8:  // restored from a safe copy: a disk with an arrow back
      g.Fill(2, 2, 14, 14, kAmber);
      g.Fill(5, 2, 11, 6, clWhite);
      g.Line({{11, 11}, {5, 11}, {7, 9}}, clWhite, 1);
      g.Line({{5, 11}, {7, 13}}, clWhite, 1);
      break;
    case 9:  // encrypted: a padlock
      g.Frame(5, 2, 11, 8, kInk);
      g.Frame(6, 3, 10, 8, kInk);
      g.Fill(3, 7, 13, 15, kAmber);
      g.Frame(3, 7, 13, 15, kInk);
      g.Fill(7, 10, 9, 13, kInk);
      break;
    case 19:  // colour mode: a half-dark disc
      g.Disc(2, 2, 14, 14, clWhite, kInk);
      canvas.Brush.Color = kInk;
      for (int32_t y = 3; y < 13; ++y) {
        // Each row of the dark half reaches as far as a circle of radius 6 does at the row's
        // middle: for y = 3, dy is -0.75 and half is 6 * 0.661, rounded to 4.
        const double dy = (y + 0.5 - 8) / 6.0;
        const int32_t half = static_cast<int32_t>(std::lround(6 * std::sqrt(std::max(0.0, 1 - dy * dy))));
        g.Fill(8, y, 8 + half, y + 1, kInk);
      }
      break;
    case 20:  // notifications: a bell
    case 21:
      // Both cells share the bell; cell 21 turns it amber and adds the red dot.
      g.Fill(5, 4, 11, 11, cell == 21 ? kAmber : kGrey);
      g.Fill(3, 11, 13, 12, kInk);
      g.Frame(5, 4, 11, 12, kInk);
      g.Fill(7, 12, 9, 14, kInk);
      g.Fill(7, 2, 9, 4, kInk);
      if (cell == 21) g.Disc(10, 1, 15, 6, kRed, kRed);
      break;
    case 23:  // checking as you type is off
      SpellPage(g, kGrey);
      g.Line({{1, 14}, {14, 1}}, kGrey, 1);
      break;
    case 24:  // not started
      SpellPage(g, kInk);
      break;
    case 25:  // clean
      SpellPage(g, kInk);
      g.Line({{6, 11}, {9, 14}, {15, 6}}, kGreen, 2);
      break;
    case 26:  // text without a spellchecker
      SpellPage(g, kInk);
      g.Disc(8, 7, 16, 15, kAmber, kAmber);
      g.Fill(11, 8, 13, 12, clWhite);
      g.Fill(11, 13, 13, 14, clWhite);
      break;
    case 27:  // misspellings
      SpellPage(g, kInk);
      g.Line({{8, 8}, {15, 15}}, kRed, 2);
      g.Line({{15, 8}, {8, 15}}, kRed, 2);
      break;
    default:
      if (cell >= 28 && cell <= 33) {
        // Checking: a dot goes round the page.
        SpellPage(g, kInk);
        // Centres of the dot, clockwise from the upper right, one for each of the cells 28 to 33.
        // Each lies at least 2 units inside the grid, which is how far the dot reaches.
        static constexpr int32_t kDots[6][2] = {{12, 3}, {14, 8}, {12, 13}, {7, 14}, {2, 11}, {2, 5}};
        const int32_t* d = kDots[cell - 28];
        g.Disc(d[0] - 2, d[1] - 2, d[0] + 2, d[1] + 2, kBlue, kBlue);
      }
      break;
  }
  canvas.Brush = brush;
  canvas.Pen = pen;
}
