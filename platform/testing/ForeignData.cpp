/*
 * Talks to the system clipboard through raw MIME data, so tests can see and supply exactly the
 * bytes another program would.
 */
#include "platform/testing/ForeignData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void PutForeignClipboard(const TMimeItems& items) {
  auto* md = new QMimeData;
  for (const auto& [mime, bytes] : items)
    md->setData(QString::fromStdString(mime), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // The clipboard takes ownership of md, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(md);
}

std::vector<std::string> ForeignClipboardTypes() {
  std::vector<std::string> types;
  if (const QMimeData* md = QGuiApplication::clipboard()->mimeData())
    for (const QString& f : md->formats()) types.push_back(f.toStdString());
  return types;
}

std::string ReadForeignClipboard(const std::string& mime) {
  const QMimeData* md = QGuiApplication::clipboard()->mimeData();
  // A format offered with no bytes also gives "", so only ForeignClipboardTypes tells the two
  // apart.
  if (!md || !md->hasFormat(QString::fromStdString(mime))) return std::string();
  const QByteArray b = md->data(QString::fromStdString(mime));
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}
