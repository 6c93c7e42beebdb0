/*
 * Decodes the file through Qt, then copies it row by row as 32-bit pixels; bmp is resized only
 * once decoding has succeeded.
 */
#include "platform/graphics/BitmapFile.h"

#include <QImage>
#include <QImageReader>

#include <cstring>

#include "platform/graphics/Graphics.h"

bool LoadBitmapFile(const std::string& fileName, TBitmap& bmp) {
  QImageReader reader(QString::fromStdString(fileName), "bmp");
  reader.setDecideFormatFromContent(false);
  QImage img = reader.read();
  if (img.isNull() || img.width() <= 0 || img.height() <= 0) return false;
  img = img.convertToFormat(QImage::Format_RGB32);
  bmp.SetSize(img.width(), img.height());
  for (int y = 0; y < img.height(); ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    uint32_t* dst = bmp.ScanLine(y);
    // Format_RGB32 keeps 0xFF in the top byte; the mask clears it, so 0xFF102030 is stored as
    // 0x00102030.
    for (int x = 0; x < img.width(); ++x) dst[x] = src[x] & 0x00FFFFFFu;
  }
  return true;
}
