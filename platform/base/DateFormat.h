// Dates and times formatted by a picture in a locale, as the system's
// national-language functions do it.  Picture letters: d dd (day), ddd
// dddd (day name), ddddd dddddd (the locale's short and long date), M MM
// (month), MMM MMMM (month name), y yy (two-digit year), yyyy (year), h hh
// (12-hour), H HH (24-hour), m mm, s ss, t tt (the first letter of, or the
// whole, AM/PM designator; ttttt the locale's time); text in single quotes ('' is a quote) and every
// other character stand for themselves.
#pragma once
#include <string>
#include <string_view>

struct TCalendarTime {
  int Year = 2000, Month = 1, Day = 1;
  int Hour = 0, Minute = 0, Second = 0;
};

// The local date and time now.
TCalendarTime CurrentCalendarTime();
// localeName is a name such as "fr-FR" or "en-US"; empty for the user's
// locale.  An unknown name falls back to the user's locale.
std::string FormatDateTimePicture(std::string_view localeName, std::string_view picture, const TCalendarTime& time);

// The locale's own patterns in the picture letters above: which 0 the short
// date, 1 the long date, 2 the time.  Time zones and milliseconds are left
// out; an AM/PM designator is "tt", and hours without one are "H" or "HH".
std::string LocaleDatePattern(std::string_view localeName, int which);
