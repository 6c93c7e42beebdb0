/*
 * Writes dates and times by a picture of letters, and turns Qt's own locale patterns into such
 * pictures. FormatDateTimePicture walks the picture in runs of one repeated letter, where the
 * length of the run chooses the form. LocaleDatePattern walks a Qt pattern in the same way and
 * changes the letters that mean something else in a picture. Its result can therefore be passed to
 * the first function as the picture. Both find their locale through LocaleOf.
 */
#include "platform/base/DateFormat.h"

#include <ctime>

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace {

QLocale LocaleOf(std::string_view name) {
  if (name.empty()) return QLocale::system();
  std::string n(name);
  for (char& c : n)
    if (c == '-') c = '_';
  const QLocale l(QString::fromStdString(n));
  // Qt answers a name it does not know with the C locale, which is taken here as a sign to use the
  // system's. "de-DE" has become "de_DE" by now.
  if (l.language() == QLocale::C) return QLocale::system();
  return l;
}

std::string Two(int v) {
  // The remainder lets a full year be passed: 2024 gives "24", and 5 gives "05".
  std::string s = std::to_string(v % 100);
  return s.size() < 2 ? "0" + s : s;
}

size_t RunLength(std::string_view p, size_t i) {
  // The result is at least 1 for an index inside the text, so the loops that add it always move
  // on.
  size_t j = i;
  while (j < p.size() && p[j] == p[i]) ++j;
  return j - i;
}

}  // namespace

TCalendarTime CurrentCalendarTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // The C library counts years from 1900 and months from 0.
  return TCalendarTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string FormatDateTimePicture(std::string_view localeName, std::string_view picture, const TCalendarTime& time) {
  const QLocale locale = LocaleOf(localeName);
  const QDate date(time.Year, time.Month, time.Day);
  // An impossible date such as 31 February has no weekday; day 1, Monday, stands in so that the
  // name lookup gets a valid number.
  const int dow = date.isValid() ? date.dayOfWeek() : 1;
  const bool pm = time.Hour >= 12;
  const std::string designator = (pm ? locale.pmText() : locale.amText()).toStdString();
  std::string out;
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\'') {
      ++i;
      while (i < picture.size()) {
        if (picture[i] == '\'') {
          // Two quotes inside a quoted part stand for one: 'o''clock' writes o'clock. A part
          // without a closing quote runs to the end of the picture.
          if (i + 1 < picture.size() && picture[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += picture[i++];
      }
      continue;
    }
    const size_t n = RunLength(picture, i);
    switch (c) {
      case 'd':
        if (n == 1) out += std::to_string(time.Day);
        else if (n == 2) out += Two(time.Day);
        else if (n == 3) out += locale.dayName(dow, QLocale::ShortFormat).toStdString();
        else if (n == 4) out += locale.dayName(dow, QLocale::LongFormat).toStdString();
        else if (n == 5) out += locale.toString(date, QLocale::ShortFormat).toStdString();
        else out += locale.toString(date, QLocale::LongFormat).toStdString();
        break;
      case 'M':
        if (n == 1) out += std::to_string(time.Month);
        else if (n == 2) out += Two(time.Month);
        else if (n == 3) out += locale.monthName(time.Month, QLocale::ShortFormat).toStdString();
        else out += locale.monthName(time.Month, QLocale::LongFormat).toStdString();
        break;
      case 'y':
        // The year 2005 gives "5" for one letter, "05" for two and "2005" for three or more.
        if (n == 1) out += std::to_string(time.Year % 100);
        else if (n == 2) out += Two(time.Year);
        else out += std::to_string(time.Year);
        break;
      case 'h': {
        // On the twelve-hour clock both 0 and 12 show as 12, and 13 shows as 1.
        const int h = time.Hour % 12 == 0 ? 12 : time.Hour % 12;
        out += n == 1 ? std::to_string(h) : Two(h);
        break;
      }
      case 'H': out += n == 1 ? std::to_string(time.Hour) : Two(time.Hour); break;
      case 'm': out += n == 1 ? std::to_string(time.Minute) : Two(time.Minute); break;
      case 's': out += n == 1 ? std::to_string(time.Second) : Two(time.Second); break;
      case 't':
        if (n >= 5)
          out += locale.toString(QTime(time.Hour, time.Minute, time.Second), QLocale::LongFormat).toStdString();
        else if (n == 1)
          out += designator.substr(0, designator.empty() ? 0 : 1);
        else
          out += designator;
        break;
      // Separators and unknown letters are copied with their full run.
      default: out.append(n, c); break;
    }
    i += n;
  }
  return out;
}

std::string LocaleDatePattern(std::string_view localeName, int which) {
  const QLocale locale = LocaleOf(localeName);
  // A value of 2 asks for the short time, 1 for the long date and anything else for the short
  // date.
  const QString qt = which == 2 ? locale.timeFormat(QLocale::ShortFormat)
                                : locale.dateFormat(which == 1 ? QLocale::LongFormat : QLocale::ShortFormat);
  const std::string p = qt.toStdString();
  // In Qt's patterns "h" means twelve hours only if an AM/PM mark is present. The mark usually
  // comes after the hour, so it is looked for before the walk begins.
  const bool twelveHours = p.find("AP") != std::string::npos || p.find("ap") != std::string::npos ||
                           p.find('A') != std::string::npos || p.find('a') != std::string::npos;
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < p.size();) {
    const char c = p[i];
    // Both notations quote with apostrophes, so quoted text is copied with its quotes and its
    // letters are not translated.
    if (c == '\'') {
      quoted = !quoted;
      out += c;
      ++i;
      continue;
    }
    if (quoted) {
      out += c;
      ++i;
      continue;
    }
    const size_t n = RunLength(p, i);
    if (c == 'A' || c == 'a') {
      out += "tt";
      // The mark may be written with two letters or with one; either way it becomes a single "tt".
      i += (i + 1 < p.size() && (p[i + 1] == 'P' || p[i + 1] == 'p')) ? 2 : 1;
      continue;
    }
    if (c == 't' || c == 'z' || c == 'g') {
      // Time zones and fractions of seconds are not written; a blank
      // before them goes with them.
      if (!out.empty() && out.back() == ' ') out.pop_back();
      i += n;
      continue;
    }
    // Without a mark "h:mm" becomes "H:mm"; with one, "h:mm AP" becomes "h:mm tt".
    if (c == 'h' && !twelveHours)
      out.append(n, 'H');
    else
      out.append(p, i, n);
    i += n;
  }
  return out;
}
