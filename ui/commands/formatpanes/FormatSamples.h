// A row of the Format Palette and Styles panes: the name drawn in the
// format it stands for, on the palette background, framed.
#pragma once
#include <string>

#include "document/model/formats/FormatRecords.h"
#include "platform/graphics/Graphics.h"

// The screen font of a sample's character format (the size as given,
// already clamped by the caller).
TFontSpec SampleFont(const TCharFormat& format);

// Kinds of frame: none, the highlighted row (blue), the row whose format
// the Format Brush holds (three red frames).
enum class TSampleFrame { None, Selected, InBrush };

void DrawFormatSample(TCanvas& canvas, const TRect& rect, const std::u16string& text, const TCharFormat& format,
                      TSampleFrame frame);

// The height of a sample row (the Format Palette pane's rows and menu items).
int32_t FormatSampleRowHeight();
// The width a sample needs to show the whole text with its margins.
int32_t FormatSampleWidth(const std::u16string& text, const TCharFormat& format);
