// Small conversions shared by the Word binary reader and writer: the packed
// date-time (DTTM), Word's page-number formats (nfc) and the default section
// values that the writer compares against and the reader starts from.
#pragma once
#include <cstdint>

#include "platform/base/DateTime.h"

// DTTM: minutes in bits 0-5, hours 6-10, day 11-15, month 16-19, years
// since 1900 20-28, weekday 29-31.  0 and any impossible date or time give
// 0.0, the unknown date-time.
TDateTime DttmToDateTime(uint32_t dttm);
// 0.0 gives 0; the weekday bits stay 0.  A date before 1900 or after 2411
// cannot be held and gives 0.
uint32_t DateTimeToDttm(TDateTime value);

// nfc 0 decimal, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower
// letter; the program's page number formats 0 decimal, 1 lower letter, 2
// upper letter, 3 lower roman, 4 upper roman.  Anything else maps to 0.
uint8_t WordNfcToPageNumberFormat(int32_t nfc);
int32_t PageNumberFormatToWordNfc(int32_t format);
// Notes number in the nfc scale itself (with 9, the footnote symbols);
// anything else maps to 0.
uint8_t WordNfcToNoteNumberFormat(int32_t nfc);

// The section values of a Word file where its section properties say
// nothing, in twips.
struct TWordSectionDefaults {
  int32_t Orientation = 1;  // 1 portrait, 2 landscape
  int32_t PageWidth = 12240, PageHeight = 15840;
  int32_t LeftMargin = 1800, RightMargin = 1800;
  int32_t TopMargin = 1440, BottomMargin = 1440;
  int32_t HeaderDistance = 720, FooterDistance = 720;
  int32_t TitlePage = 0;
  int32_t Columns = 0;    // one less than the column count
  int32_t BreakCode = 2;  // new page
  int32_t EvenlySpaced = 1;
  int32_t ColumnSpacing = 720;
  int32_t LineBetween = 0;
  int32_t PageNumberFormat = 0;
  int32_t PageNumberStart = 1;
  int32_t PageNumberRestart = 0;
  int32_t LineNumberRestart = 0, LineNumberStep = 0, LineNumberDistance = 0, LineNumberStart = 0;
};
constexpr TWordSectionDefaults WordSectionDefaults{};
