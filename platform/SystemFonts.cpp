/*
 * Reads the desktop's general font through Qt and gives its size in whole points; without an
 * application object the defaults of TSystemFontInfo are returned.
 */
#include "platform/SystemFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

TSystemFontInfo SystemMessageFont() {
  TSystemFontInfo info;
  if (!QGuiApplication::instance()) return info;
  const QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  if (!f.family().isEmpty()) info.FaceName = f.family().toStdString();
  if (f.pointSizeF() > 0) {
    info.PointSize = static_cast<int32_t>(std::lround(f.pointSizeF()));
  } else if (f.pixelSize() > 0) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // A font sized in pixels has no point size, so it is derived: 16 pixels at 96 dpi are 12
    // points.
    info.PointSize = static_cast<int32_t>(std::lround(f.pixelSize() * 72.0 / (dpi > 0 ? dpi : 96.0)));
  }
  if (info.PointSize <= 0) info.PointSize = 9;
  return info;
}
