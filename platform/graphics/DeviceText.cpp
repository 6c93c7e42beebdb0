// Text on vector devices (print jobs): glyph runs in the toolkit's fonts of
// the faces our font engine chose, which the device embeds with the text
// they stand for.
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/graphics/Fonts.h"
#include "platform/qt/QtGraphics.h"

namespace {

// The toolkit's font of a face at a size, found by the face's family and
// the request's style; a face the toolkit does not know (a private font
// file) is added to it first.  Kept per face, style and size.
QRawFont DeviceFont(const TFacePiece& piece, bool bold, bool italic, double ppem) {
  using TKey = std::tuple<std::string, std::string, int32_t, bool, bool, double>;
  static std::map<TKey, QRawFont> fonts;
  const TKey key{piece.Family, piece.File, piece.Index, bold, italic, ppem};
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  const QString family = QString::fromStdString(piece.Family);
  auto find = [&] {
    QFont f(family);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(100);
    return QRawFont::fromFont(f);
  };
  QRawFont raw = find();
  if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0) {
    static std::set<std::string> added;
    if (!piece.File.empty() && added.insert(piece.File).second) {
      QFontDatabase::addApplicationFont(QString::fromStdString(piece.File));
      raw = find();
    }
  }
  if (raw.isValid()) raw.setPixelSize(ppem);
  if (fonts.size() >= 256) fonts.clear();
  return fonts.emplace(key, raw).first->second;
}

}  // namespace

void DrawDeviceText(QPainter& painter, const TPlatformFont& font, double x, double baseline, std::u16string_view text,
                    const double* positions, TColor color, int32_t orientation) {
  const std::vector<TFacePiece> pieces = FacePiecesOfText(font, text, positions);
  if (pieces.empty()) return;
  const TFontRequest& request = font.Request();
  const double xscale = font.HorizontalScale() > 0 ? font.HorizontalScale() : 1.0;
  painter.save();
  painter.translate(x, baseline);
  if (orientation) painter.rotate(-orientation / 10.0);
  if (xscale != 1.0) painter.scale(xscale, 1.0);
  painter.setPen(MakeQColor(color));
  for (const TFacePiece& piece : pieces) {
    const QRawFont raw = DeviceFont(piece, request.Bold, request.Italic, font.PixelsPerEm());
    if (!raw.isValid()) continue;
    const QString chars = QString::fromUtf16(piece.Text.data(), qsizetype(piece.Text.size()));
    QList<quint32> glyphs(chars.size());
    int count = int(glyphs.size());
    if (!raw.glyphIndexesForChars(chars.constData(), int(chars.size()), glyphs.data(), &count)) continue;
    glyphs.resize(std::min<qsizetype>(count, qsizetype(piece.Offsets.size())));
    QList<QPointF> places;
    places.reserve(glyphs.size());
    const bool oneToOne = glyphs.size() == chars.size();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      // Symbol fonts keep their characters at U+F020..U+F0FF.
      if (!glyphs[i] && piece.Symbol && oneToOne) {
        const QChar c = chars.at(i);
        if (c.unicode() >= 0x20 && c.unicode() <= 0xFF) {
          const QChar shifted(char16_t(0xF000 + c.unicode()));
          quint32 g = 0;
          int one = 1;
          if (raw.glyphIndexesForChars(&shifted, 1, &g, &one)) glyphs[i] = g;
        }
      }
      places.append(QPointF(piece.Offsets[size_t(i)] / xscale, 0));
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(places);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  painter.restore();
}
