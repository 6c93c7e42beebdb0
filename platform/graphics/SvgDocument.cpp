/*
 * Turns SVG text into a picture that can be drawn at a chosen size. Parse copies the XML token by
 * token from a reader to a writer, leaving out references that point outside the document, and
 * keeps the result with a mark where a missing view box belongs. Prepare puts the wanted size in
 * place of that mark and loads the QSvgRenderer. The Render methods then stretch the picture over
 * a rectangle of a bitmap or device canvas, and draw nothing until a Prepare has succeeded.
 */
#include "platform/graphics/SvgDocument.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/graphics/Graphics.h"
#include "platform/qt/QtGraphics.h"

namespace {

// An empty value counts as outside, since it starts with neither form.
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
    // The rule goes up to and including its semicolon; without one, the rest of the text is
    // dropped.
    if (style.mid(i, 7).compare(QLatin1String("@import"), Qt::CaseInsensitive) == 0) {
      const int end = style.indexOf(u';', i);
      i = end < 0 ? int(style.size()) : end + 1;
      continue;
    }
    if (style.mid(i, 4).compare(QLatin1String("url("), Qt::CaseInsensitive) == 0) {
      const int end = style.indexOf(u')', i);
      // An unclosed url( ends the copy: what was gathered so far is kept, the rest is lost.
      if (end < 0) break;
      QString target = style.mid(i + 4, end - i - 4).trimmed();
      // The quotes come off for the test only; a kept reference is copied from the style text with
      // its quotes. So url('#g') stays as it is, while url(a.png) becomes none.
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

namespace {

// The root's size for the renderer: its width and height attributes are
// dropped (the picture is always drawn into a given rectangle, and the
// renderer refuses sizes it thinks too large) and a missing view box is
// given ViewBox (the user size, or a mark that stands for it).
struct TRootRewrite {
  QString ViewBox;
};

// The root element's name and attributes as the cleaned text holds them.
struct TRootAttributes {
  bool IsSvg = false;
  QString Width, Height, ViewBox;
  // Tells a missing view box from an empty one, which ViewBox alone cannot.
  bool HasViewBox = false;
};

// 17 significant digits carry a double without loss; 24 and 16.5 give "0 0 24 16.5".
QString UserViewBox(double width, double height) {
  return QStringLiteral("0 0 %1 %2").arg(width, 0, 'g', 17).arg(height, 0, 'g', 17);
}

// Gives an empty string for malformed XML or too deep nesting. Without rewrite the root keeps its
// size attributes and gets no view box.
std::string CleanSvg(std::string_view bytes, const TRootRewrite* rewrite, TRootAttributes* rootOut = nullptr) {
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
        const bool root = depth == 1;
        // Written only when the root has none, as a repeated attribute would make the XML
        // malformed.
        if (root && rewrite && !reader.attributes().hasAttribute(QLatin1String("viewBox")))
          writer.writeAttribute(QLatin1String("viewBox"), rewrite->ViewBox);
        if (root && rootOut) {
          rootOut->IsSvg = reader.name() == QLatin1String("svg");
          rootOut->HasViewBox = reader.attributes().hasAttribute(QLatin1String("viewBox"));
        }
        for (const QXmlStreamAttribute& a : reader.attributes()) {
          // name() leaves out the prefix, so xlink:href is tested as well as plain href.
          if (a.name() == QLatin1String("href") && !IsInsideReference(a.value())) continue;
          if (a.name() == QLatin1String("src")) continue;
          QString value = a.value().toString();
          if (value.contains(QLatin1String("url("), Qt::CaseInsensitive) || value.contains(u'@'))
            value = CleanStyle(value);
          // Recorded before the skip below, so the caller still learns a width or height that the
          // output no longer holds.
          if (root && rootOut && a.namespaceUri().isEmpty()) {
            if (a.name() == QLatin1String("width")) rootOut->Width = value;
            if (a.name() == QLatin1String("height")) rootOut->Height = value;
            if (a.name() == QLatin1String("viewBox")) rootOut->ViewBox = value;
          }
          if (root && rewrite && a.namespaceUri().isEmpty() &&
              (a.name() == QLatin1String("width") || a.name() == QLatin1String("height")))
            continue;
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
  // The loop also ends at a parse error, so the half-written result is thrown away here.
  if (reader.hasError()) return {};
  return std::string(result.constData(), size_t(result.size()));
}

}  // namespace

std::string RemoveSvgExternalReferences(std::string_view bytes) { return CleanSvg(bytes, nullptr); }

bool SvgRendererAvailable() { return true; }

// Holds either Text or, when the mark is ambiguous, Source; Prepare tells the cases apart by Text
// being empty and by MarkAt.
struct TSvgDocument::TImpl {
  QSvgRenderer Renderer;
  // The cleaned text as the renderer reads it, with kUserViewBox at MarkAt
  // for the root's missing view box (npos when the root has one).  Empty
  // when the mark came out more than once: each size cleans Source then.
  std::string Text;
  size_t MarkAt = std::string::npos;
  std::string Source;
  bool Ready = false;
};

namespace {

// Stands for the user size in the cleaned text; letters only, so the
// writer keeps it as it is.
constexpr std::string_view kUserViewBox = "kstUserViewBox";

}  // namespace

TSvgDocument::TSvgDocument() : FImpl(std::make_unique<TImpl>()) {}
// Defined here because deleting FImpl needs the complete TImpl.
TSvgDocument::~TSvgDocument() = default;

// Null when the XML cannot be read or the root element is not svg.
std::unique_ptr<TSvgDocument> TSvgDocument::Parse(std::string_view bytes) {
  // One cleaning serves both the root's attributes and every later size.
  const TRootRewrite mark{QString::fromLatin1(kUserViewBox.data(), qsizetype(kUserViewBox.size()))};
  TRootAttributes root;
  std::string clean = CleanSvg(bytes, &mark, &root);
  if (clean.empty() || !root.IsSvg) return nullptr;
  std::unique_ptr<TSvgDocument> doc(new TSvgDocument());
  doc->WidthAttribute = root.Width.toStdString();
  doc->HeightAttribute = root.Height.toStdString();
  doc->ViewBoxAttribute = root.ViewBox.toStdString();
  const size_t at = clean.find(kUserViewBox);
  // With a view box of its own the root got no mark, so any match is the document's own text and
  // must stay.
  if (root.HasViewBox) {
    doc->FImpl->Text = std::move(clean);
  } else if (at != std::string::npos && clean.find(kUserViewBox, at + 1) == std::string::npos) {
    doc->FImpl->Text = std::move(clean);
    doc->FImpl->MarkAt = at;
  } else {
    // The document itself contains the mark's word, so the right place is unknown; the original
    // bytes are kept and rewritten at each Prepare.
    doc->FImpl->Source.assign(bytes);
  }
  return doc;
}

// Text whose svg tag shows a view box is kept unchanged, without the XML pass and without filling
// the attribute strings. Malformed text then shows up only when Prepare fails.
std::unique_ptr<TSvgDocument> TSvgDocument::ParseProgramPicture(std::string_view bytes) {
  const size_t root = bytes.find("<svg"), rootEnd = bytes.find('>', root);
  // A plain text test: a line break before viewBox, or a space before its equals sign, leads to
  // Parse instead.
  if (root == std::string_view::npos || rootEnd == std::string_view::npos ||
      bytes.substr(root, rootEnd - root).find(" viewBox=") == std::string_view::npos)
    return Parse(bytes);
  std::unique_ptr<TSvgDocument> doc(new TSvgDocument());
  doc->FImpl->Text.assign(bytes);
  return doc;
}

// May be called again for another size. The size matters only when the root had no view box; zero
// or negative sides count as 100.
bool TSvgDocument::Prepare(double userWidth, double userHeight) {
  const QString viewBox = UserViewBox(userWidth > 0 ? userWidth : 100, userHeight > 0 ? userHeight : 100);
  QByteArray text;
  if (FImpl->Text.empty()) {
    const TRootRewrite rewrite{viewBox};
    const std::string clean = CleanSvg(FImpl->Source, &rewrite);
    text = QByteArray(clean.data(), qsizetype(clean.size()));
  } else if (FImpl->MarkAt == std::string::npos) {
    // Not a copy: the array points into FImpl->Text, which must stay unchanged while the renderer
    // loads it.
    text = QByteArray::fromRawData(FImpl->Text.data(), qsizetype(FImpl->Text.size()));
  } else {
    // For 24 by 16, viewBox="kstUserViewBox" becomes viewBox="0 0 24 16".
    const std::string_view all = FImpl->Text, before = all.substr(0, FImpl->MarkAt),
                           after = all.substr(FImpl->MarkAt + kUserViewBox.size());
    // The view box takes at most 51 characters, so 64 spare bytes avoid a second allocation.
    text.reserve(qsizetype(all.size() + 64));
    text.append(before.data(), qsizetype(before.size()));
    text.append(viewBox.toLatin1());
    text.append(after.data(), qsizetype(after.size()));
  }
  if (text.isEmpty()) return false;
  if (!FImpl->Renderer.load(text) || !FImpl->Renderer.isValid()) return false;
  // Set after each load, since it applies to the loaded document. A 100 by 50 view box drawn into
  // 60 by 60 is scaled by 0.6 across and 1.2 down.
  FImpl->Renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
  FImpl->Ready = true;
  return true;
}

void TSvgDocument::Render(TBitmap& target, const TRect& dest) const {
  if (!FImpl->Ready || target.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  QImage image = WrapBitmap(target);
  // Declared after the image, so the painter ends before the image it draws on is destroyed.
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  FImpl->Renderer.render(&painter, QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()));
}

void TSvgDocument::Render(TCanvas& device, const TRect& dest) const {
  if (!FImpl->Ready || dest.Width() <= 0 || dest.Height() <= 0) return;
  // The painter comes from the device, so the renderer's shapes go through the canvas rather than
  // through a bitmap made here.
  PaintOnDevice(device, [&](QPainter& painter) {
    FImpl->Renderer.render(&painter, QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()));
  });
}
