/*
 * Paints the icon on a square bitmap already filled with the background, so that colour shows
 * through the icon's transparent parts. The theme is tried for the type's own icon, its generic
 * icon and then a general text icon; a page is drawn by hand when none is found.
 */
#include "platform/system/FileIcons.h"

#include <algorithm>

#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

#include "platform/qt/QtGraphics.h"

namespace {

// A sheet of paper with a folded corner.
void DrawPlainPage(TBitmap& bmp, int32_t size) {
  const int32_t left = size / 8, right = size - size / 8 - 1, top = 0, bottom = size - 1;
  const int32_t fold = std::max(2, size / 4);
  const TColor frame = RGBColor(128, 128, 128);
  for (int32_t y = top; y <= bottom; ++y)
    for (int32_t x = left; x <= right; ++x) {
      // For size 16, left is 2, right 13 and fold 4: row 0 skips x 10 to 13, row 1 skips 11 to 13,
      // and the diagonal x - 9 == y gets the frame colour.
      const bool inFold = x > right - fold && y < top + fold && (x - (right - fold)) > (y - top);
      if (inFold) continue;
      const bool edge = x == left || x == right || y == top || y == bottom || (x - (right - fold)) == (y - top);
      bmp.SetPixel(x, y, edge ? frame : RGBColor(255, 255, 255));
    }
}

}  // namespace

TBitmap FileTypeIcon(const std::string& fileName, int32_t size, TColor background) {
  size = std::max(1, size);
  TBitmap bmp(size, size);
  bmp.Fill(background);
  QIcon icon;
  // Only the last path component is searched for a dot, so one in a folder's name does not count.
  const size_t slash = fileName.rfind('/');
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  if (qGuiApp && name.find('.') != std::string::npos) {
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(QString::fromStdString(name), QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault()) {
      icon = QIcon::fromTheme(type.iconName());
      if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    }
  }
  if (icon.isNull() && qGuiApp) icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
  if (icon.isNull()) {
    DrawPlainPage(bmp, size);
    return bmp;
  }
  QImage image = WrapBitmap(bmp);
  QPainter painter(&image);
  icon.paint(&painter, QRect(0, 0, size, size));
  return bmp;
}
