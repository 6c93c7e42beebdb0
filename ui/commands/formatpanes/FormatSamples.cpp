/*
 * Turns a character format into a screen font and draws a name in it as a framed row. SampleFont
 * is the shared step: drawing and width measuring both go through it, so a measured width fits
 * what is drawn later. Colours come from the interface palette unless the format sets its own.
 */
#include "ui/commands/formatpanes/FormatSamples.h"

#include <algorithm>

#include "document/model/managers/FontManager.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/base/SysUtils.h"

namespace {
// The bytes are in blue, green, red order from high to low, as TColor has them.
constexpr TColor kBlue = 0xff0000, kRed = 0x0000ff;
TRect Inset(const TRect& r, int32_t by) { return TRect{r.Left + by, r.Top + by, r.Right - by, r.Bottom - by}; }
}  // namespace

TFontSpec SampleFont(const TCharFormat& format) {
  TFontSpec font;
  // If the handle has no registered font, the name keeps the default of TFontSpec.
  if (const TRegFont* reg = RegFontFromHandle(format[cpFont])) font.Name = Utf16ToUtf8(reg->Name);
  // An undefined size counts as 22 half-points, which is 11 points. The division drops the
  // fraction, so 22 gives 44 / 3 = 14 pixels before scaling.
  const int32_t halfPoints = format[cpSize] == UndefinedProp ? 22 : format[cpSize];
  // Half-points at 96 pixels per inch: 2/3 of a pixel each.
  font.Height = -std::max(1, ScaleByDpi(halfPoints * 2 / 3));
  uint32_t style = 0;
  if (format[cpBold] > 0) style |= fsBold;
  if (format[cpItalic] > 0) style |= fsItalic;
  if (format[cpUnderline] > 0) style |= fsUnderline;
  if (format[cpStrike] > 0 || format[cpDoubleStrike] > 0) style |= fsStrikeOut;
  font.Style = style;
  const int32_t color = format[cpColor];
  font.Color = color == UndefinedProp || color == AutoColor ? InterfaceColors.Text : static_cast<TColor>(color);
  return font;
}

void DrawFormatSample(TCanvas& canvas, const TRect& rect, const std::u16string& text, const TCharFormat& format,
                      TSampleFrame frame) {
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = InterfaceColors.Surface;
  canvas.FillRect(rect);
  canvas.Font = SampleFont(format);
  const std::string utf8 = Utf16ToUtf8(text);
  // An empty name is measured as "X", so the height is still that of a text line.
  const int32_t height = canvas.TextHeight(utf8.empty() ? std::string("X") : utf8);
  canvas.Brush.Style = TBrushStyle::bsClear;
  // With a row of 30 pixels and a text of 18, the text starts 6 pixels below the top.
  canvas.TextOutW(rect.Left + ScaleByDpi(10), rect.Top + (rect.Bottom - rect.Top - height) / 2, text);
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = InterfaceColors.Frame;
  canvas.FrameRect(Inset(rect, 1));
  if (frame == TSampleFrame::InBrush) {
    canvas.Brush.Color = kRed;
    // Insets 0, 1 and 2 make one solid border three pixels thick, which also covers the neutral
    // frame drawn at inset 1.
    for (int32_t i = 0; i < 3; ++i) canvas.FrameRect(Inset(rect, i));
  } else if (frame == TSampleFrame::Selected) {
    canvas.Brush.Color = kBlue;
    canvas.FrameRect(Inset(rect, 1));
    canvas.FrameRect(Inset(rect, 2));
  }
}

int32_t FormatSampleRowHeight() { return ScaleByDpi(30); }

int32_t FormatSampleWidth(const std::u16string& text, const TCharFormat& format) {
  // The one-pixel bitmap only supplies a canvas to measure on; nothing is drawn into it.
  TBitmap measure(1, 1);
  TCanvas& canvas = measure.Canvas();
  canvas.Font = SampleFont(format);
  // The margin of 10 must match the left offset of the text in DrawFormatSample, and is counted
  // once for each side.
  return canvas.TextWidth(Utf16ToUtf8(text)) + 2 * ScaleByDpi(10);
}
