// Calendar-day ordinals, ISO 8601 date-time texts and time stamps in
// seconds.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/DateTime.h"

// year * 372 + month * 31 + day: grows with the date, for comparing days
// (372 = 12 * 31, so the last day of a year stays below the next year's
// first).
int32_t DateOrdinal(TDateTime date);
// Reads "yyyy-mm-ddThh:mm:ss" (the "-" and ":" optional, a fraction of
// seconds after "." ignored, a final "Z" allowed).  False for any other
// form, an impossible date or time, and for the zero date-time.
bool ParseIsoDateTime(const std::string& text, TDateTime& result);
// "yyyy-mm-ddThh:mm:ssZ" of the value as it is (no time-zone conversion).
std::string FormatIsoDateTime(TDateTime dt);
// The run time's time stamp in seconds: days since 1 January of year 1
// (that day being 1) times 86400 plus the whole seconds of the day.
int64_t DateTimeToSeconds(TDateTime dt);
