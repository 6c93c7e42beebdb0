/*
 * Compares and folds text through QString, so case is ignored beyond ASCII, unlike in SameText.
 * The two comparisons decode their UTF-8 arguments on each call, while FoldCaseText takes UTF-16.
 */
#include "platform/base/TextCompare.h"

#include <QString>

bool AnsiSameText(std::string_view a, std::string_view b) {
  const QString qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
  const QString qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
  return qa.compare(qb, Qt::CaseInsensitive) == 0;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  const QString qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
  const QString qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
  return qa.compare(qb, Qt::CaseInsensitive);
}

std::u16string FoldCaseText(std::u16string_view text) {
  const QString q = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
  // Copies the characters out, because q and its buffer end with this function.
  return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), static_cast<size_t>(q.size()));
}
