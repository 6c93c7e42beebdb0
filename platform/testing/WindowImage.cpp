/*
 * Grabs the picture of a control's Qt widget and hands it on as bitmap pixels or as a PNG file,
 * both by way of Grab.
 */
#include "platform/testing/WindowImage.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"
#include "platform/qt/Host.h"

namespace {

QImage Grab(TControl& control) {
  // A null image stands for a control without a widget: the bitmap becomes 0 by 0 and saving gives
  // false.
  if (!control.Host() || !control.Host()->Widget) return QImage();
  return control.Host()->Widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void GrabWindowImage(TControl& control, TBitmap& image) {
  const QImage grabbed = Grab(control);
  image.SetSize(grabbed.width(), grabbed.height());
  for (int y = 0; y < grabbed.height(); ++y) {
    // Format_RGB32 from Grab makes this cast valid.
    const QRgb* line = reinterpret_cast<const QRgb*>(grabbed.constScanLine(y));
    for (int x = 0; x < grabbed.width(); ++x)
      image.SetPixel(x, y,
                     RGBColor(static_cast<uint8_t>(qRed(line[x])), static_cast<uint8_t>(qGreen(line[x])),
                              static_cast<uint8_t>(qBlue(line[x]))));
  }
}

bool SaveWindowImage(TControl& control, const std::string& path) {
  const QImage grabbed = Grab(control);
  return !grabbed.isNull() && grabbed.save(QString::fromStdString(path), "PNG");
}
