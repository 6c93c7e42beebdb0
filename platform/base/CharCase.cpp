/*
 * Maps single code units with Qt's Unicode tables, with a short path for ASCII, and returns a unit
 * unchanged when the mapping does not fit one unit.
 */
#include "platform/base/CharCase.h"

#include <QChar>
#include <QString>

char16_t UpperCaseChar16(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  if (QChar::isSurrogate(c)) return c;
  const char32_t u = QChar::toUpper(static_cast<char32_t>(c));
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

char16_t LowerCaseChar16(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
  if (QChar::isSurrogate(c)) return c;
  const char32_t u = QChar::toLower(static_cast<char32_t>(c));
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

char16_t BaseLetterOf(char16_t c) {
  if (c < 0xC0 || QChar::isSurrogate(c)) return c;
  const QChar q(c);
  // Only canonical decompositions count: U+00E9 gives "e", while a compatibility form such as a
  // ligature stays as it is.
  if (q.decompositionTag() != QChar::Canonical) return c;
  const QString d = q.decomposition();
  return d.isEmpty() ? c : static_cast<char16_t>(d.at(0).unicode());
}
