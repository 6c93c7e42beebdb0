// Toolkit side of bitmaps and fonts, for the platform layer's own use.
#pragma once
#include <QFont>
#include <QImage>

#include "platform/graphics/Graphics.h"

// An image over the bitmap's own memory (no copy); valid until the bitmap
// is resized.
QImage WrapBitmap(TBitmap& bmp);
QImage WrapBitmapConst(const TBitmap& bmp);
QFont MakeQFont(const TFontSpec& spec);
QColor MakeQColor(TColor c);
