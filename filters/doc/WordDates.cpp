/*
 * Packs and unpacks Word's 32-bit date-times by shifting bit fields, and maps number formats
 * between Word's codes and the program's.
 */
#include "filters/doc/WordDates.h"

#include <cmath>

TDateTime DttmToDateTime(uint32_t dttm) {
  if (dttm == 0) return 0.0;
  const int32_t minute = static_cast<int32_t>(dttm & 0x3F);
  const int32_t hour = static_cast<int32_t>(dttm >> 6 & 0x1F);
  const int32_t day = static_cast<int32_t>(dttm >> 11 & 0x1F);
  const int32_t month = static_cast<int32_t>(dttm >> 16 & 0xF);
  const int32_t year = static_cast<int32_t>(dttm >> 20 & 0x1FF) + 1900;
  TDateTime date = 0, time = 0;
  // The month is checked first because the day limit depends on it.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0.0;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, 0, 0, time)) return 0.0;
  return date + time;
}

uint32_t DateTimeToDttm(TDateTime value) {
  if (value == 0.0 || !std::isfinite(value)) return 0;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  if (year < 1900 || year > 1900 + 0x1FF) return 0;
  // Seconds are dropped. 2 January 2000, 03:04 gives 100, 1, 2, 3 and 4 in the fields, or
  // 0x064110C4.
  return static_cast<uint32_t>(year - 1900) << 20 | static_cast<uint32_t>(month) << 16 |
         static_cast<uint32_t>(day) << 11 | static_cast<uint32_t>(hour) << 6 | static_cast<uint32_t>(minute);
}

uint8_t WordNfcToPageNumberFormat(int32_t nfc) {
  switch (nfc) {
    case 1: return 4;
    case 2: return 3;
    case 3: return 2;
    case 4: return 1;
    default: return 0;
  }
}

uint8_t WordNfcToNoteNumberFormat(int32_t nfc) {
  return (nfc >= 0 && nfc <= 4) || nfc == 9 ? static_cast<uint8_t>(nfc) : 0;
}

// Codes 1 to 4 map to 5 minus the code, which is its own inverse, so the same table serves both
// directions.
int32_t PageNumberFormatToWordNfc(int32_t format) {
  return format >= 1 && format <= 4 ? WordNfcToPageNumberFormat(format) : 0;
}
