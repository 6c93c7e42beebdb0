/*
 * Takes number separators, character classes and text order from Qt. The separators live in one
 * settings object, filled from the system on first use and then replaceable; references handed out
 * earlier see the replacement. Text comparison keeps its last collator for the next call.
 */
#include "platform/base/Locale.h"

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QString>

namespace {

TFormatSettings SystemFormatSettings() {
  const QLocale locale = QLocale::system();
  TFormatSettings s;
  s.DecimalSeparator = locale.decimalPoint().toStdString();
  s.ThousandSeparator = locale.groupSeparator().toStdString();
  if (s.DecimalSeparator.empty()) s.DecimalSeparator = ".";
  // Locales that write a decimal comma separate list items by a semicolon.
  s.ListSeparator = s.DecimalSeparator == "," ? ";" : ",";
  return s;
}

TFormatSettings& Current() {
  static TFormatSettings settings = SystemFormatSettings();
  return settings;
}

}  // namespace

const TFormatSettings& FormatSettings() { return Current(); }

void SetFormatSettings(const TFormatSettings& settings) { Current() = settings; }

// isNumber also covers numeric characters that are not decimal digits, such as Roman numeral
// signs.
bool IsCharAlphaW(char16_t c) { return !QChar(c).isNumber() && IsCharAlphaNumericW(c); }

bool IsCharAlphaNumericW(char16_t c) {
  const QChar ch(c);
  if (ch.isLetterOrNumber()) return true;
  switch (ch.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
      return true;
    default:
      return false;
  }
}

int CompareTextForLocale(std::string_view localeName, std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  std::string name(localeName);
  // QLocale names are written with an underscore, so "fr-FR" becomes "fr_FR".
  for (char& c : name)
    if (c == '-') c = '_';
  QLocale locale = name.empty() ? QLocale::system() : QLocale(QString::fromStdString(name));
  // QLocale yields the C locale for a name it does not know.
  if (locale.language() == QLocale::C) locale = QLocale::system();
  static QCollator collator;
  static QString lastName;
  // Matches neither 0 nor 1, so the first call always sets up the collator; later ones do so only
  // when locale or case rule changes.
  static int lastCase = -1;
  const QString key = locale.name();
  if (key != lastName || lastCase != int(ignoreCase)) {
    collator = QCollator(locale);
    collator.setCaseSensitivity(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    lastName = key;
    lastCase = int(ignoreCase);
  }
  const QString qa = QString::fromUtf16(a.data(), static_cast<qsizetype>(a.size()));
  const QString qb = QString::fromUtf16(b.data(), static_cast<qsizetype>(b.size()));
  return collator.compare(qa, qb);
}
