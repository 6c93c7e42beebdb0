// The date and time formats offered per language: three built-in tables
// (chosen by language), and per language the user's overrides and default
// formats, kept in sections "DateTime" and "DateTime\%d" of the settings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/core/List.h"
#include "platform/base/StringList.h"

class TSettingsExchange;

// Table 2 for French, table 1 for U.S. English, table 0 for every other
// language; dates first, then times.  Formats 0 and 1 are the locale's
// short and long date.
int DateTimeTableDateCount(int table);
int DateTimeTableSize(int table);
const char* DateTimeTableFormat(int table, int index);

class TLangDateTimeFormatInfo : public TObject {
 public:
  // The overrides are split at line breaks and cut or padded to the
  // table's length; defaults outside their ranges become the table's
  // defaults (the current format becomes the default date); for a language
  // other than the user's locale language a default date or current format
  // of 0 or 1 becomes 2.
  TLangDateTimeFormatInfo(uint32_t language, std::string_view overrides, int32_t current, int32_t defaultTime,
                          int32_t defaultDate);

  uint32_t Language;
  int32_t DefaultDate = 0;
  int32_t DefaultTime = 0;
  int32_t Current = 0;
  TStringList Overrides;  // one entry per format; a non-empty entry replaces it

  int Table() const;
  int DateCount() const { return DateTimeTableDateCount(Table()); }
  int FormatCount() const { return DateTimeTableSize(Table()); }
  // The format text of an index: its override or the built-in format.
  std::string Format(int index) const;
  // The overrides as one text with line breaks (trailing empty entries
  // left out).
  std::string OverridesText() const;
};

class TDateTimeFormatInfo : public TList {
 public:
  TDateTimeFormatInfo() = default;
  ~TDateTimeFormatInfo() override { FreeItems(); }
  TLangDateTimeFormatInfo* Entry(int i) const { return static_cast<TLangDateTimeFormatInfo*>(Items(i)); }
  // The entry of the language, made with the defaults and appended when
  // missing.
  TLangDateTimeFormatInfo* GetLangInfo(uint32_t language);
  // Replaces all entries by copies of the source's, and the options.
  void Assign(const TDateTimeFormatInfo& source);
  void Clear() { FreeItems(); }
  // Case formatting (0 to 4) and the update-automatically choice (0 or 1).
  uint8_t Options[2] = {0, 0};
};

TDateTimeFormatInfo& DateTimeFormats();

// The language of the user's locale (a Windows language id).
uint32_t UserLocaleLanguage();
void SetUserLocaleLanguage(uint32_t language);

// Renders a format in a language with the current date and time; the
// default asks the platform in the user's locale.  A registered renderer
// may map the language to its locale.
using TDatePictureRenderer = std::string (*)(uint32_t language, std::string_view picture);
void SetDatePictureRenderer(TDatePictureRenderer renderer);  // nil: the default
std::string RenderDatePicture(uint32_t language, std::string_view picture);

// The formats of the language (kinds bit 0 dates, bit 1 times) with each
// index as the item's object; formats 0 and 1 only for the user's locale
// language.  With removeDuplicates a format rendering like an earlier one
// is left out.
void GetDateTimeFormatList(const TLangDateTimeFormatInfo& info, int kinds, bool removeDuplicates, TStringList& list);
inline int32_t FormatListIndex(const TStringList& list, int i) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(list.Objects(i)));
}
// True when the entry holds an override or a default that is not the
// table's (for another language a default date of 2 counts as the table's).
bool DateTimeInfoDiffers(const TLangDateTimeFormatInfo& info);

// Sections "DateTime" and "DateTime\%d", read or written.
void ExchangeDateTimeSections(TSettingsExchange& x);
