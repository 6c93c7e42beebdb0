// Small drawing routines shared by the painting code: fills, etched lines
// and frames, dotted and wavy lines, the previews of underline styles, the
// cells of the shared glyph strip and the picture wrapping and position
// samples.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/graphics/Graphics.h"

void FillRectWithColor(TCanvas& dc, const TRect& rect, TColor colour);
// A line from x1 to x2 at y in the button-shadow colour and one at y + 1
// in the button-highlight colour.
void DrawEtchedLine(TCanvas& canvas, int32_t x1, int32_t x2, int32_t y);
// A one-pixel frame inside the rectangle: left and top in colour1, right
// and bottom in colour2.
void Draw3DFrame(TCanvas& canvas, const TRect& rect, TColor colour1, TColor colour2);
// A dot every 5 pixels from the start up to and including the end, each
// dot thin-line wide across the line.
void DrawDottedHLine(TCanvas& dc, int32_t x1, int32_t x2, TColor colour, int32_t y);
void DrawDottedVLine(TCanvas& dc, int32_t x, int32_t y1, int32_t y2, TColor colour);
// A zigzag around the baseline, aligned to the phase so that separately
// drawn pieces join, clipped to x1..x2.
void DrawWavyLine(TCanvas& dc, int32_t x1, int32_t x2, TColor colour, int32_t penWidth, int32_t amplitude,
                  int32_t period, int32_t phase, int32_t baseline);
// The preview of an underline kind in a list item.
void DrawUnderlineSample(TCanvas& canvas, const TRect& rect, int32_t style, bool centred);

// The shared glyph strip (cells 0 to 22 are 16 pixels wide, from 23 on 21
// pixels; all 16 high; pixels of 0x008080 are transparent).  Start-up
// registers the picture, which is drawn the first time a cell is asked for
// (nothing shown at start uses it).
void SetSharedGlyphStrip(const TBitmap& strip);
void SetSharedGlyphStripSource(std::function<TBitmap()> draw);
// The strip drawn from its SVG picture at 96 dpi: pixels the picture covers
// less than half stay the transparent colour, the others take the picture's
// own colour (no blend with the transparent one at the edges).  Empty when
// the picture cannot be read or drawn.
TBitmap RenderSharedGlyphStrip(std::string_view svg);
// One cell of the strip on the background colour, scaled to the screen.
TBitmap MakeGlyphBitmap(int32_t cell, TColor background);

// The picture wrapping samples (0 to 6) and position samples (0 to 8).
struct TSampleColors {
  TColor Window = 0xFFFFFF;
  TColor TextBar = 0xC0C0C0;
  TColor Picture = 0x808080;
  TColor Frame = 0x808080;
};
// The picture drawn as a silhouette: its pixels other than the transparent
// colour.  Start-up registers it from the built-in picture.
void SetSamplePicture(const TBitmap& picture, TColor transparent);
void SetSampleColors(const TSampleColors& colors);
void EnsureSampleBitmaps();
void FreeSampleBitmaps();
// Null until EnsureSampleBitmaps made them.
const TBitmap* WrapSampleBitmap(int32_t index);
const TBitmap* PositionSampleBitmap(int32_t index);
