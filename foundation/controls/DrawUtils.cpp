/*
 * Paints with plain fills, pen lines and pixel copies, and keeps some pictures between calls.
 * State lives in function-local statics: a point buffer for zigzags, the glyph strip with the
 * callback that draws it, and the sample picture with its colours and finished bitmaps. A glyph
 * request runs a pending strip callback first and then copies one cell. Samples are built by
 * EnsureSampleBitmaps; a new picture or colour set drops them, so it has to run again before the
 * lookup functions return anything.
 */
#include "foundation/controls/DrawUtils.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/controls/ScreenMetrics.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/graphics/SvgDocument.h"
#include "platform/system/SystemInfo.h"

namespace {

// Pixels of this colour in the shared glyph strip are not drawn.
constexpr TColor kGlyphTransparent = 0x008080;

// Fills a rectangle in a colour, keeping the canvas brush.
void Fill(TCanvas& c, const TRect& r, TColor colour) {
  const TBrushSpec saved = c.Brush;
  c.Brush.Color = colour;
  c.Brush.Style = TBrushStyle::bsSolid;
  c.FillRect(r);
  c.Brush = saved;
}

// Module state: the wavy-line points, the glyph strip and the samples.
std::vector<TPoint>& WavePoints() {
  // The vector outlives the call so that its storage is reused; whoever fills it must clear it
  // first.
  static std::vector<TPoint> points;
  return points;
}

struct TGlyphStrip {
  TBitmap Strip;
  std::function<TBitmap()> Draw;  // set until the strip is first wanted
};

TGlyphStrip& SharedStrip() {
  static TGlyphStrip strip;
  return strip;
}

const TBitmap& GlyphStrip() {
  TGlyphStrip& s = SharedStrip();
  // The callback is taken out of Draw before it runs, so one registration draws once. An empty
  // result is kept and not tried again.
  if (s.Draw) s.Strip = std::exchange(s.Draw, nullptr)();
  return s.Strip;
}

// A null slot in Wrap or Position marks a sample still to be built. Picture, Transparent and
// Colors are the inputs of both sets, so a change to one of them makes the finished slots stale.
struct TSamples {
  TBitmap Picture;
  TColor Transparent = 0xFFFFFF;
  TSampleColors Colors;
  std::array<std::unique_ptr<TBitmap>, 7> Wrap;
  std::array<std::unique_ptr<TBitmap>, 9> Position;
};

TSamples& Samples() {
  static TSamples s;
  return s;
}

// Draws the sample picture's silhouette with its top-left corner at (x, y).
void DrawSilhouette(TBitmap& target, int32_t x, int32_t y) {
  // The picture's own colours matter just for the exact comparison with Transparent; whatever
  // differs from it is painted in one flat colour.
  const TSamples& s = Samples();
  for (int32_t py = 0; py < s.Picture.Height(); ++py)
    for (int32_t px = 0; px < s.Picture.Width(); ++px)
      if (s.Picture.Pixel(px, py) != s.Transparent) target.SetPixel(x + px, y + py, s.Colors.Picture);
}

// Composes one wrapping sample on a 400 by 400 page, then shrinks it to the screen's sample size.
// The index decides how the bars in rows 2 to 7 give way to the picture, and whether the picture
// lies above or below them.
std::unique_ptr<TBitmap> MakeWrapSample(int32_t index) {
  const TSamples& s = Samples();
  auto bmp = std::make_unique<TBitmap>(400, 400);
  bmp->Fill(s.Colors.Window);
  TCanvas& c = bmp->Canvas();
  const int32_t pw = s.Picture.Width(), ph = s.Picture.Height();
  // Sample 0 has the picture near the left edge, the others in the middle: a picture 200 wide
  // starts at (400 - 200) / 2 = 100.
  const int32_t px = index == 0 ? 25 : (400 - pw) / 2, py = (400 - ph) / 2;
  if (index == 6) DrawSilhouette(*bmp, px, py);
  // Left bar end and right bar start of rows 2 to 7 for the samples that
  // follow the outline, and the bars inside the picture of sample 3.
  static const int32_t kLeftEnd[6] = {80, 80, 90, 93, 130, 140};
  static const int32_t kRightStart[6] = {310, 315, 310, 302, 297, 285};
  // A pair of zeros means no bar inside the picture in that row.
  static const int32_t kInside[6][2] = {{175, 260}, {170, 270}, {0, 0}, {0, 0}, {193, 225}, {190, 235}};
  for (int32_t i = 0; i < 10; ++i) {
    // The last row starts at 25 + 37 * 9 = 358 and ends at 373, inside the page. Rows 2 to 7 cover
    // 99 to 299, the band beside a centred picture.
    const int32_t y = 25 + 37 * i;
    auto bar = [&](int32_t x1, int32_t x2) { Fill(c, Rect(x1, y, x2, y + 15), s.Colors.TextBar); };
    if (i < 2 || i > 7 || index == 5 || index == 6) {
      bar(20, 380);
      continue;
    }
    const int row = i - 2;
    switch (index) {
      case 0:
        // Rows 2 to 6 stay blank here, and the text resumes in row 7 to the right of the picture.
        if (i == 7) bar(224, 380);
        break;
      case 1:
        bar(20, 76);
        bar(324, 380);
        break;
      case 2:
      case 3:
        bar(20, kLeftEnd[row]);
        bar(kRightStart[row], 380);
        if (index == 3 && kInside[row][1]) bar(kInside[row][0], kInside[row][1]);
        break;
      // Sample 4 ends up here: its rows 2 to 7 stay empty, so text stands just above and below the
      // picture.
      default:
        break;
    }
  }
  // Sample 6 drew its picture before the bars, so they run over it. Drawing it here for the rest
  // puts it on top, which for sample 5 hides the full-width bars behind it.
  if (index != 6) DrawSilhouette(*bmp, px, py);
  const int32_t size = ScreenMetrics().WrapSampleSize;
  return std::make_unique<TBitmap>(SmoothResizeBitmap(*bmp, size, size));
}

// Composes a 600 by 800 page with twelve text bars and the picture at one of nine places. The
// order of painting matters: bars, then the cleared area, then the picture.
std::unique_ptr<TBitmap> MakePositionSample(int32_t index) {
  const TSamples& s = Samples();
  TBitmap page(600, 800);
  page.Fill(s.Colors.Window);
  TCanvas& c = page.Canvas();
  for (int32_t i = 0; i < 12; ++i) Fill(c, Rect(80, 75 + 57 * i, 520, 95 + 57 * i), s.Colors.TextBar);
  const int32_t pw = s.Picture.Width(), ph = s.Picture.Height();
  // Indexes run down the columns: 5 gives column 1 and row 2, the bottom centre.
  const int32_t column = index / 3, row = index % 3;
  const int32_t x = column == 0 ? 80 : column == 1 ? (600 - pw) / 2 : 520 - pw;
  const int32_t y = row == 0 ? 75 : row == 1 ? (800 - ph) / 2 : 725 - ph;
  // Clears a margin of a quarter of the picture's size on each side, so a picture of 160 by 120
  // keeps the bars 40 and 30 pixels away.
  Fill(c, Rect(x - pw / 4, y - ph / 4, x + pw + pw / 4, y + ph + ph / 4), s.Colors.Window);
  DrawSilhouette(page, x, y);
  const TScreenMetrics& m = ScreenMetrics();
  auto out = std::make_unique<TBitmap>(SmoothResizeBitmap(page, m.PositionSampleWidth, m.PositionSampleHeight));
  TCanvas& oc = out->Canvas();
  // The frame is drawn after the shrinking so that smoothing does not blur it.
  oc.Brush.Color = s.Colors.Frame;
  oc.FrameRect(Rect(0, 0, out->Width(), out->Height()));
  return out;
}

}  // namespace

void FillRectWithColor(TCanvas& dc, const TRect& rect, TColor colour) { Fill(dc, rect, colour); }

void DrawEtchedLine(TCanvas& canvas, int32_t x1, int32_t x2, int32_t y) {
  const TPenSpec saved = canvas.Pen;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = TPenStyle::psSolid;
  canvas.Pen.Color = GetSysColor(TSysColor::BtnShadow);
  canvas.MoveTo(x1, y);
  canvas.LineTo(x2, y);
  canvas.Pen.Color = GetSysColor(TSysColor::BtnHighlight);
  canvas.MoveTo(x1, y + 1);
  canvas.LineTo(x2, y + 1);
  canvas.Pen = saved;
}

void Draw3DFrame(TCanvas& canvas, const TRect& r, TColor colour1, TColor colour2) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  // The strips settle the corners between them: the top-left and bottom-left pixels take colour1,
  // the top-right and bottom-right ones colour2.
  Fill(canvas, Rect(r.Left, r.Top, r.Left + 1, r.Bottom), colour1);
  Fill(canvas, Rect(r.Left, r.Top, r.Right - 1, r.Top + 1), colour1);
  Fill(canvas, Rect(r.Right - 1, r.Top, r.Right, r.Bottom - 1), colour2);
  Fill(canvas, Rect(r.Left + 1, r.Bottom - 1, r.Right, r.Bottom), colour2);
}

void DrawDottedHLine(TCanvas& dc, int32_t x1, int32_t x2, TColor colour, int32_t y) {
  const int32_t t = UiMetrics.ThinLine;
  // Dots are counted from x1, not from a fixed grid: 10 to 21 gives dots at 10, 15 and 20.
  for (int32_t x = x1; x <= x2; x += 5) Fill(dc, Rect(x, y, x + 1, y + t), colour);
}

void DrawDottedVLine(TCanvas& dc, int32_t x, int32_t y1, int32_t y2, TColor colour) {
  const int32_t t = UiMetrics.ThinLine;
  for (int32_t y = y1; y <= y2; y += 5) Fill(dc, Rect(x, y, x + t, y + 1), colour);
}

void DrawWavyLine(TCanvas& dc, int32_t x1, int32_t x2, TColor colour, int32_t penWidth, int32_t amplitude,
                  int32_t period, int32_t phase, int32_t baseline) {
  // A period below 2 would make the half step zero, and the loop over x would not advance.
  if (period < 2 || x2 <= x1) return;
  const bool hadClip = dc.HasClip();
  const TRect oldClip = dc.ClipRect();
  // The points run past x1 and x2 to whole periods, and this clip cuts them off. Its vertical
  // slack leaves room for the peaks and the pen's thickness.
  dc.SetClipRect(Rect(x1, baseline - 2 * amplitude - penWidth - 1, x2, baseline + 2 * amplitude + penWidth + 2));

  // Moves the ends out to places where x + phase is a multiple of the period. With x1 = 10, x2 =
  // 30, phase 3 and period 8 the points run from 5 to 37 in steps of 4, and those at 5, 13, 21, 29
  // and 37 are low.
  const int32_t start = x1 - (x1 + phase) % period;
  const int32_t end = x2 + period - (phase + x2) % period;
  const int32_t half = period / 2;
  const bool flat = penWidth >= 3 && period >= 3 && amplitude >= 3;
  std::vector<TPoint>& pts = WavePoints();
  pts.clear();
  for (int32_t x = start; x <= end; x += half) {
    const bool low = std::abs(x + phase) % period == 0;
    const int32_t y = low ? baseline + amplitude : baseline - amplitude;
    if (!flat) {
      pts.push_back({x, y});
      continue;
    }
    // A thick pen gets a flat peak of two points, pulled half a pen width towards the baseline.
    // With pen 4, amplitude 5 and baseline 100, the low peak at x = 20 becomes (19, 103) to (22,
    // 103).
    const int32_t towards = low ? -penWidth / 2 : penWidth / 2;
    const TPoint first{x - (penWidth / 2 - 1), y + towards};
    pts.push_back(first);
    pts.push_back({first.X + penWidth - 1, first.Y});
  }
  const TPenSpec saved = dc.Pen;
  dc.Pen.Color = colour;
  dc.Pen.Width = penWidth;
  dc.Pen.Style = TPenStyle::psSolid;
  dc.Pen.Mode = TPenMode::pmCopy;
  dc.Polyline(pts);
  dc.Pen = saved;

  if (hadClip)
    dc.SetClipRect(oldClip);
  else
    dc.ClearClip();
}

void DrawUnderlineSample(TCanvas& canvas, const TRect& rect, int32_t style, bool centred) {
  const int32_t t = UiMetrics.ThinLine;
  const TScreenMetrics& m = ScreenMetrics();
  // The marks take the colour the canvas brush has on entry, so the caller chooses it by setting
  // the brush.
  const TColor brush = canvas.Brush.Color;
  switch (style) {
    case 0:
    case 2: {
      const char* text = Txt(style == 0 ? txtNone : txtWordsOnly);
      const TBrushStyle saved = canvas.Brush.Style;
      // With a clear brush the text is drawn without painting a background behind it.
      canvas.Brush.Style = TBrushStyle::bsClear;
      const int32_t w = canvas.TextWidth(text), h = canvas.TextHeight(text);
      const int32_t x = centred ? (rect.Left + rect.Right - w) / 2 : rect.Left + UiMetrics.ListItemMargin;
      canvas.TextOut(x, (rect.Top + rect.Bottom - h) / 2, text);
      canvas.Brush.Style = saved;
      return;
    }
    case 1:
    case 6: {
      const int32_t h = style == 1 ? m.SingleUnderlineHeight : m.ThickUnderlineHeight;
      const int32_t y0 = (rect.Top + rect.Bottom - h) / 2;
      Fill(canvas, Rect(rect.Left, y0, rect.Right, y0 + h), brush);
      return;
    }
    case 3: {
      const int32_t h = m.SingleUnderlineHeight;
      // Two lines with a gap of the same height make 3 * h: in a rectangle from 0 to 20 with h = 2
      // they fill 7 to 9 and 11 to 13.
      const int32_t y = (rect.Top + rect.Bottom - 3 * h) / 2;
      Fill(canvas, Rect(rect.Left, y, rect.Right, y + h), brush);
      Fill(canvas, Rect(rect.Left, y + 2 * h, rect.Right, y + 3 * h), brush);
      return;
    }
    case 11:
    case 27:
    case 43: {
      const int32_t mid = (rect.Top + rect.Bottom) / 2;
      const int32_t period = 2 * UiMetrics.ListItemMargin;
      const int32_t pen = style == 27 ? 2 * t : t;
      if (style == 43) {
        // The two waves lie around the middle: with mid 20 and a gap of 5 their baselines are 18
        // and 23.
        const int32_t first = mid - m.DoubleWaveGap / 2;
        DrawWavyLine(canvas, rect.Left, rect.Right, brush, pen, t, period, rect.Left, first);
        DrawWavyLine(canvas, rect.Left, rect.Right, brush, pen, t, period, rect.Left, first + m.DoubleWaveGap);
      } else {
        DrawWavyLine(canvas, rect.Left, rect.Right, brush, pen, t, period, rect.Left, mid);
      }
      return;
    }
    default:
      break;
  }
  // Dotted and dashed marks: (offset, length) pairs repeated every period.
  struct TMark {
    int32_t Offset, Length;
  };
  std::vector<TMark> marks;
  int32_t period = 0;
  switch (style) {
    case 4:
    case 20: period = 4 * t; marks = {{0, m.DottedMarkWidth}}; break;
    case 7:
    case 23: period = 12 * t; marks = {{0, 8 * t}}; break;
    case 9:
    // With t = 1 this is a dash from 0 to 8 and a dot from 10 to 12, repeating at 14.
    case 25: period = 14 * t; marks = {{0, 8 * t}, {10 * t, 2 * t}}; break;
    case 10:
    case 26: period = 18 * t; marks = {{0, 8 * t}, {10 * t, 2 * t}, {14 * t, 2 * t}}; break;
    case 39:
    case 55: period = 20 * t; marks = {{0, 12 * t}}; break;
    default: return;
  }
  // These styles share the marks of their lighter partners and differ in height alone.
  const bool heavy = style == 20 || style == 23 || style == 25 || style == 26 || style == 55;
  const int32_t h = heavy ? 2 * t : t;
  const int32_t y0 = (rect.Top + rect.Bottom - h) / 2;
  for (int32_t x = rect.Left; x < rect.Right; x += period)
    for (const TMark& mk : marks) {
      // Cuts the last mark at the right edge and drops marks that start beyond it. For style 9
      // with t = 1 and a width of 100, the dash at 98 is cut to 2 pixels and the dot at 108 is
      // left out.
      const int32_t a = x + mk.Offset, b = std::min(rect.Right, a + mk.Length);
      if (a < b) Fill(canvas, Rect(a, y0, b, y0 + h), brush);
    }
}

void SetSharedGlyphStrip(const TBitmap& strip) {
  // A callback still waiting would replace this strip at the next glyph request.
  SharedStrip().Draw = nullptr;
  SharedStrip().Strip = strip;
}

void SetSharedGlyphStripSource(std::function<TBitmap()> draw) {
  SharedStrip().Strip = TBitmap();
  SharedStrip().Draw = std::move(draw);
}

TBitmap RenderSharedGlyphStrip(std::string_view svg) {
  if (!SvgRendererAvailable()) return {};
  const std::unique_ptr<TSvgDocument> doc = TSvgDocument::Parse(svg);
  if (!doc) return {};
  // atoi reads the leading digits, so "368px" gives 368, and text without a number gives 0, which
  // the size check rejects.
  const int32_t w = std::atoi(doc->WidthAttribute.c_str()), h = std::atoi(doc->HeightAttribute.c_str());
  if (w <= 0 || h <= 0 || w > 4096 || h > 64 || !doc->Prepare(w, h)) return {};
  // Drawn once on black and once on white: the difference gives how much
  // of each pixel the picture covers, the black one its colour.
  TBitmap onBlack(w, h), onWhite(w, h);
  onBlack.Fill(clBlack);
  onWhite.Fill(clWhite);
  doc->Render(onBlack, TRect{0, 0, w, h});
  doc->Render(onWhite, TRect{0, 0, w, h});
  TBitmap strip(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const TColor b = onBlack.Pixel(x, y), wh = onWhite.Pixel(x, y);
      int32_t channel[3];
      int32_t clear = 0;
      for (int32_t i = 0; i < 3; ++i) {
        const int32_t cb = static_cast<int32_t>((b >> (8 * i)) & 0xFF),
                      cw = static_cast<int32_t>((wh >> (8 * i)) & 0xFF);
        // Black adds nothing and white adds 255 - alpha, so the difference is the uncovered part;
        // the largest of the three channels is used. Colour 100 at alpha 200 reads about 78 on
        // black and 133 on white: clear is 55 and alpha 200 again.
        clear = std::max(clear, cw - cb);
        channel[i] = cb;
      }
      const int32_t alpha = 255 - clear;
      // Besides choosing what to drop, this keeps the divisor below at 128 or more.
      if (alpha < 128) {
        strip.SetPixel(x, y, kGlyphTransparent);
        continue;
      }
      // Undoes the darkening by the black ground: 78 * 255 / 200 gives 99, close to the original
      // 100. The limit catches results that rounding pushes above 255.
      for (int32_t& c : channel) c = std::min(255, c * 255 / alpha);
      TColor c = RGBColor(static_cast<uint8_t>(channel[0]), static_cast<uint8_t>(channel[1]),
                          static_cast<uint8_t>(channel[2]));
      if (c == kGlyphTransparent) c = RGBColor(0, 0x80, 0x81);
      strip.SetPixel(x, y, c);
    }
  return strip;
}

TBitmap MakeGlyphBitmap(int32_t cell, TColor background) {
  const int32_t w = cell <= 22 ? 16 : 21;
  // The offset 115 joins the two cell widths: cell 22 ends at 22 * 16 + 16 = 368, and cell 23
  // starts at 23 * 21 - 115 = 368.
  const int32_t sx = cell <= 22 ? cell * 16 : cell * 21 - 115;
  TBitmap bmp(w, 16);
  bmp.Fill(background);
  const TBitmap& strip = GlyphStrip();
  // A negative cell, or one past the strip's end, leaves the plain background.
  if (cell >= 0)
    for (int32_t y = 0; y < 16 && y < strip.Height(); ++y)
      for (int32_t x = 0; x < w && sx + x < strip.Width(); ++x) {
        const TColor p = strip.Pixel(sx + x, y);
        if (p != kGlyphTransparent) bmp.SetPixel(x, y, p);
      }
  const int32_t dpi = UiMetrics.Dpi;
  if (dpi == 96) return bmp;
  // Scaling comes after the glyph is on its background, so smoothed edges mix with that and not
  // with the transparent colour. At 144 dpi a 21-pixel cell becomes 31 wide, rounded down.
  return SmoothResizeBitmap(bmp, w * dpi / 96, 16 * dpi / 96);
}

void SetSamplePicture(const TBitmap& picture, TColor transparent) {
  Samples().Picture = picture;
  Samples().Transparent = transparent;
  FreeSampleBitmaps();
}

void SetSampleColors(const TSampleColors& colors) {
  Samples().Colors = colors;
  FreeSampleBitmaps();
}

// Builds just the missing slots, so repeated calls cost little. The picture and colours should be
// registered before, as registering them later throws this work away.
void EnsureSampleBitmaps() {
  TSamples& s = Samples();
  for (int32_t i = 0; i < 7; ++i)
    if (!s.Wrap[i]) s.Wrap[i] = MakeWrapSample(i);
  for (int32_t i = 0; i < 9; ++i)
    if (!s.Position[i]) s.Position[i] = MakePositionSample(i);
}

// Pointers obtained earlier from the two lookup functions dangle after this.
void FreeSampleBitmaps() {
  for (auto& b : Samples().Wrap) b.reset();
  for (auto& b : Samples().Position) b.reset();
}

// The cache keeps ownership of the bitmap; an index out of range gives null, as an unbuilt slot
// does.
const TBitmap* WrapSampleBitmap(int32_t index) {
  return index >= 0 && index < 7 ? Samples().Wrap[index].get() : nullptr;
}

const TBitmap* PositionSampleBitmap(int32_t index) {
  return index >= 0 && index < 9 ? Samples().Position[index].get() : nullptr;
}
