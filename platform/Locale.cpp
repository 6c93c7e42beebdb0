/*
 * Holds one process-wide set of separators, read from the system locale on first use and replaced
 * whole by SetFormatSettings, and classifies characters by their Unicode category.
 */
#include "platform/Locale.h"

#include <QChar>
#include <QLocale>
#include <QString>

namespace {

TFormatSettings SystemFormatSettings() {
  const QLocale locale = QLocale::system();
  TFormatSettings s;
  s.DecimalSeparator = locale.decimalPoint().toStdString();
  s.ThousandSeparator = locale.groupSeparator().toStdString();
  // The list separator is derived from this one, so it is settled first.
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

bool IsCharAlphaNumericW(char16_t c) {
  const QChar ch(c);
  if (ch.isLetterOrNumber()) return true;
  // Combining marks count too, so an accent stored as its own unit does not break up a word.
  switch (ch.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
      return true;
    default:
      return false;
  }
}
