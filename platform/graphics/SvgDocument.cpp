#include "platform/graphics/SvgDocument.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/graphics/Graphics.h"
#include "platform/qt/QtGraphics.h"

namespace {

bool IsInsideReference(QStringView value) {
  const QString v = value.trimmed().toString();
  return v.startsWith(u'#') || v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// Removes url(...) values that do not point inside the document, and
// @import rules, from style text.
QString CleanStyle(const QString& style) {
  QString out;
  int i = 0;
  while (i < style.size()) {
    if (style.mid(i, 7).compare(QLatin1String("@import"), Qt::CaseInsensitive) == 0) {
      const int end = style.indexOf(u';', i);
      i = end < 0 ? int(style.size()) : end + 1;
      continue;
    }
    if (style.mid(i, 4).compare(QLatin1String("url("), Qt::CaseInsensitive) == 0) {
      const int end = style.indexOf(u')', i);
      if (end < 0) break;
      QString target = style.mid(i + 4, end - i - 4).trimmed();
      if (target.size() >= 2 && (target.front() == u'"' || target.front() == u'\''))
        target = target.mid(1, target.size() - 2);
      out += IsInsideReference(target) ? style.mid(i, end - i + 1) : QLatin1String("none");
      i = end + 1;
      continue;
    }
    out += style[i++];
  }
  return out;
}

}  // namespace

std::string RemoveSvgExternalReferences(std::string_view bytes) {
  QXmlStreamReader reader(QByteArray(bytes.data(), qsizetype(bytes.size())));
  QByteArray result;
  QXmlStreamWriter writer(&result);
  bool inStyle = false;
  int depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartDocument: writer.writeStartDocument(); break;
      case QXmlStreamReader::StartElement: {
        if (++depth > 1000) return {};
        writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
        for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations())
          writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
        for (const QXmlStreamAttribute& a : reader.attributes()) {
          if (a.name() == QLatin1String("href") && !IsInsideReference(a.value())) continue;
          if (a.name() == QLatin1String("src")) continue;
          QString value = a.value().toString();
          if (value.contains(QLatin1String("url("), Qt::CaseInsensitive) || value.contains(u'@'))
            value = CleanStyle(value);
          if (a.namespaceUri().isEmpty())
            writer.writeAttribute(a.qualifiedName().toString(), value);
          else
            writer.writeAttribute(a.namespaceUri().toString(), a.name().toString(), value);
        }
        inStyle = reader.name() == QLatin1String("style");
        break;
      }
      case QXmlStreamReader::EndElement:
        --depth;
        writer.writeEndElement();
        inStyle = false;
        break;
      case QXmlStreamReader::Characters:
        if (reader.isCDATA())
          writer.writeCDATA(inStyle ? CleanStyle(reader.text().toString()) : reader.text().toString());
        else
          writer.writeCharacters(inStyle ? CleanStyle(reader.text().toString()) : reader.text().toString());
        break;
      case QXmlStreamReader::EndDocument: writer.writeEndDocument(); break;
      default:  // comments, processing instructions, the document type, entity references
        break;
    }
  }
  if (reader.hasError()) return {};
  return std::string(result.constData(), size_t(result.size()));
}

struct TSvgDocument::TImpl {
  QSvgRenderer Renderer;
};

TSvgDocument::TSvgDocument() : FImpl(std::make_unique<TImpl>()) {}
TSvgDocument::~TSvgDocument() = default;

std::unique_ptr<TSvgDocument> TSvgDocument::Parse(std::string_view bytes) {
  const std::string clean = RemoveSvgExternalReferences(bytes);
  if (clean.empty()) return nullptr;
  std::unique_ptr<TSvgDocument> doc(new TSvgDocument());
  const QByteArray data(clean.data(), qsizetype(clean.size()));
  QXmlStreamReader reader(data);
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    if (reader.name() != QLatin1String("svg")) return nullptr;
    const QXmlStreamAttributes attributes = reader.attributes();
    doc->WidthAttribute = attributes.value(QLatin1String("width")).toString().toStdString();
    doc->HeightAttribute = attributes.value(QLatin1String("height")).toString().toStdString();
    doc->ViewBoxAttribute = attributes.value(QLatin1String("viewBox")).toString().toStdString();
    break;
  }
  if (!doc->FImpl->Renderer.load(data) || !doc->FImpl->Renderer.isValid()) return nullptr;
  doc->FImpl->Renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
  return doc;
}

void TSvgDocument::Render(TBitmap& target, const TRect& dest) const {
  if (target.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  QImage image = WrapBitmap(target);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  FImpl->Renderer.render(&painter, QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()));
}
