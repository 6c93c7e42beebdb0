// Toolkit side of clipboard data, for the platform layer's own use (the
// clipboard and drag and drop).
#pragma once
#include <QMimeData>
#include <QStringList>
#include <QVariant>

#include "platform/system/Clipboard.h"

// Our data as the toolkit offers it: every format under its MIME types,
// each made only when a reader asks for it.
class TKstMimeData : public QMimeData {
 public:
  explicit TKstMimeData(TDataObject data);
  QStringList formats() const override;
  bool hasFormat(const QString& mime) const override;
  TDataObject Data;

 protected:
  QVariant retrieveData(const QString& mime, QMetaType type) const override;
};

QMimeData* MakeMimeData(const TDataObject& data);
// Data from the toolkit (ours or another program's) in our formats.
TDataObject DataObjectFromMime(const QMimeData* md);
