// Toolkit side of bitmaps and fonts, for the platform layer's own use.
#pragma once
#include <QFont>
#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <string_view>

#include "platform/graphics/Graphics.h"

class QPainter;
class TPlatformFont;

// An image over the bitmap's own memory (no copy); valid until the bitmap
// is resized.
QImage WrapBitmap(TBitmap& bmp);
QImage WrapBitmapConst(const TBitmap& bmp);
QFont MakeQFont(const TFontSpec& spec);
QColor MakeQColor(TColor c);

// The canvas of a vector device (a print job's sheet): it draws through the
// painter, which stays active while the canvas lives; bounds is the
// device's drawing area in its coordinates.
struct TDeviceCanvas {
  static std::unique_ptr<TCanvas> Make(QPainter& painter, const QRect& bounds);
};

// Paints straight on a print device's canvas through its painter, in the
// canvas's transform and clip; nothing for a bitmap's canvas.
void PaintOnDevice(TCanvas& canvas, const std::function<void(QPainter&)>& paint);

// Text as text on a vector device: the characters as glyph runs of the
// faces that draw them (FacePiecesOfText), character i at x + positions[i]
// along the baseline (the font's exact advances without positions), in the
// painter's current transform, turned by orientation (tenths of a degree,
// counter-clockwise).
void DrawDeviceText(QPainter& painter, const TPlatformFont& font, double x, double baseline, std::u16string_view text,
                    const double* positions, TColor color, int32_t orientation);
