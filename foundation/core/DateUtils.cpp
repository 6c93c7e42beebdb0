/*
 * Converts date-times to and from ISO text and to whole numbers for comparing. Parsing strips the
 * separators first, so both spellings meet the same length and digit checks:
 * "2024-05-06T07:08:09.5Z" ends as "20240506" and "070809". The result is written only on success.
 */
#include "foundation/core/DateUtils.h"

#include <cstdio>

namespace {

bool AllDigits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int32_t Number(const std::string& s, size_t pos, size_t len) { return std::stoi(s.substr(pos, len)); }

}  // namespace

int32_t DateOrdinal(TDateTime date) {
  int32_t y, m, d;
  DecodeDate(date, y, m, d);
  // 31 December 2023 gives 752959 and 1 January 2024 gives 752960; other month ends may leave
  // gaps, so differences are not day counts.
  return y * 372 + m * 31 + d;
}

bool ParseIsoDateTime(const std::string& text, TDateTime& result) {
  std::string s;
  for (char c : text)
    if (c != ':' && c != '-') s += c;
  if (!s.empty() && s.back() == 'Z') s.pop_back();
  const size_t t = s.find('T');
  if (t == std::string::npos) return false;
  const std::string date = s.substr(0, t);
  std::string time = s.substr(t + 1);
  time = time.substr(0, time.find('.'));
  // Must come before Number, whose std::stoi would throw on text without digits.
  if (date.size() != 8 || time.size() != 6 || !AllDigits(date) || !AllDigits(time)) return false;
  TDateTime d, tm;
  if (!TryEncodeDate(Number(date, 0, 4), Number(date, 4, 2), Number(date, 6, 2), d)) return false;
  if (!TryEncodeTime(Number(time, 0, 2), Number(time, 2, 2), Number(time, 4, 2), 0, tm)) return false;
  // Before 30 December 1899 the time counts away from the day's number.
  const TDateTime value = d < 0 ? d - tm : d + tm;
  if (value == 0) return false;
  result = value;
  return true;
}

std::string FormatIsoDateTime(TDateTime dt) {
  int32_t y, mo, d, h, mi, s, ms;
  DecodeDate(dt, y, mo, d);
  DecodeTime(dt, h, mi, s, ms);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d-%.2d-%.2dT%.2d:%.2d:%.2dZ", y, mo, d, h, mi, s);
  return buf;
}

int64_t DateTimeToSeconds(TDateTime dt) {
  const TTimeStamp t = DateTimeToTimeStamp(dt);
  // The division cuts milliseconds off: 1999 counts as 1 second.
  return static_cast<int64_t>(t.Date) * 86400 + t.Time / 1000;
}
