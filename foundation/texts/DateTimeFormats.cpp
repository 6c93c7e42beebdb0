/*
 * Lays the user's overrides and default choices over built-in format tables, with one entry per
 * language in a process-wide store. An index means the same slot in the table, in Overrides and in
 * the saved settings, so reordering a table changes what stored data means. Reading the settings
 * rebuilds the store; writing saves just the entries that differ from their table. The user's
 * locale language decides how entries are constructed and listed, so it has to be settled before
 * either happens.
 */
#include "foundation/texts/DateTimeFormats.h"

#include "foundation/core/Constant.h"
#include "foundation/settings/SettingsExchange.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Locales.h"

namespace {

const char* const kTable0[] = {
    "ddddd", "dddddd", "dd MMMM yyyy", "dd/MM/yy", "yyyy-MM-dd", "dd-MMM-yy", "dd.MM.yyyy", "dd MMM. yy", "MMMM yy",
    "MMM-yy", "dd/MM/yyyy HH:mm", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm tt", "dd/MM/yyyy HH:mm:ss tt",
    "dddd, dd MMMM yyyy, HH:mm", "dddd, dd MMMM yyyy, hh:mm tt", "dddd, dd MMMM yyyy, HH:mm:ss",
    "dddd, dd MMMM yyyy, hh:mm:ss tt",
    // times
    "HH:mm", "HH:mm:ss", "h:mm tt", "h:mm:ss tt"};
const char* const kTable1[] = {
    "ddddd", "dddddd", "MMMM dd, yyyy", "dd MMMM yyyy", "M/dd/yy", "yyyy-MM-dd", "dd-MMM-yy", "M.dd.yyyy",
    "MMM. dd, yy", "MMMM yy", "M/dd/yyyy HH:mm", "M/dd/yyyy HH:mm:ss", "M/dd/yyyy HH:mm tt", "M/dd/yyyy HH:mm:ss tt",
    "dddd, MMMM dd, yyyy, HH:mm", "dddd, MMMM dd, yyyy, hh:mm tt", "dddd, MMMM dd, yyyy, HH:mm:ss",
    "dddd, MMMM dd, yyyy, hh:mm:ss tt",
    // times
    "HH:mm", "HH:mm:ss", "h:mm tt", "h:mm:ss tt"};
const char* const kTable2[] = {
    "ddddd", "dddddd", "dd/MM/yy", "'le' dd/MM/yy", "dd/MM/yyyy", "'le' dd/MM/yyyy", "dd.MM.yyyy", "dd.MM.yy",
    "yy-MM-dd", "dddd d MMMM yyyy", "'le' d MMMM yyyy", "dddd, 'le' d MMMM yyyy", "'le' dddd d MMMM yyyy",
    "d MMMM, yyyy", "dd-MMM-yyyy", "dd-MMM-yy", "MMMM yyyy", "dd/MM/yyyy HH:mm:ss", "dddd, d MMMM yyyy HH:mm:ss",
    "dddd, d MMMM yyyy HH:mm", "dddd, hh:mm", "d MMMM yyyy, hh:mm", "dd-MMM-yy, hh:mm", "dddd, dd-MMM-yy hh:mm",
    "dd-MMM-yy, HH:mm", "dd-MMM-yy, HH:mm:ss", "dddd d MMMM yyyy, hh:mm", "dddd d MMMM yyyy, hh:mm:ss",
    // times
    "HH:mm", "HH:mm:ss", "hh 'h' mm"};

// Dates is both the number of date formats and the index of the first time format: in table 0,
// indexes 0 to 17 are dates and 18 to 21 times.
struct TTable {
  const char* const* Formats;
  int Size;
  int Dates;
};
// The sizes are counted by hand: a picture added to a table needs Size raised, and Dates too when
// it is a date.
const TTable kTables[3] = {{kTable0, 22, 18}, {kTable1, 22, 18}, {kTable2, 31, 28}};

uint32_t gUserLanguage = 0;
TDatePictureRenderer gRenderer = nullptr;

int TableOf(uint32_t language) { return DateFormatLangIndex(language); }

}  // namespace

int DateTimeTableDateCount(int table) { return kTables[table].Dates; }
int DateTimeTableSize(int table) { return kTables[table].Size; }
const char* DateTimeTableFormat(int table, int index) { return kTables[table].Formats[index]; }

// Zero stands for "not asked yet". The platform's answer is kept, but the fallback 1033 (U.S.
// English) is not, so the next call asks again.
uint32_t UserLocaleLanguage() {
  if (!gUserLanguage) gUserLanguage = UserDefaultLanguage();
  return gUserLanguage ? gUserLanguage : 1033;
}
void SetUserLocaleLanguage(uint32_t language) { gUserLanguage = language; }

// ---------------------------------------------------------------- one language

TLangDateTimeFormatInfo::TLangDateTimeFormatInfo(uint32_t language, std::string_view overrides, int32_t current,
                                                 int32_t defaultTime, int32_t defaultDate)
    : Language(language) {
  const TTable& t = kTables[Table()];
  // Once cut or padded to t.Size, the list has one slot per format, so an override shares the
  // index of the picture it replaces.
  Overrides.SetText(overrides);
  while (Overrides.Count() > t.Size) Overrides.Delete(Overrides.Count() - 1);
  while (Overrides.Count() < t.Size) Overrides.Add(std::string());
  DefaultDate = defaultDate >= 0 && defaultDate < t.Dates ? defaultDate : 0;
  // With table 0 a defaultTime of 5 is a date index and becomes 18, the first time format.
  DefaultTime = defaultTime >= t.Dates && defaultTime < t.Size ? defaultTime : t.Dates;
  Current = current >= 0 && current < t.Size ? current : DefaultDate;
  // Has to follow the range checks, because they can themselves yield 0, which another language
  // must not use.
  if (language != UserLocaleLanguage()) {
    if (DefaultDate < 2) DefaultDate = 2;
    if (Current < 2) Current = 2;
  }
}

int TLangDateTimeFormatInfo::Table() const { return TableOf(Language); }

std::string TLangDateTimeFormatInfo::Format(int index) const {
  if (index < 0 || index >= FormatCount()) return std::string();
  // An empty entry means "no override", so a format cannot be overridden with empty text.
  if (index < Overrides.Count() && !Overrides[index].empty()) return Overrides[index];
  return kTables[Table()].Formats[index];
}

std::string TLangDateTimeFormatInfo::OverridesText() const {
  int last = Overrides.Count();
  while (last > 0 && Overrides[last - 1].empty()) --last;
  std::string text;
  // Empty entries in the middle stay as blank lines so that later ones keep their index: overrides
  // "a" at 0 and "c" at 2 give "a", a blank line and "c".
  for (int i = 0; i < last; ++i) {
    if (i) text += "\r\n";
    text += Overrides[i];
  }
  return text;
}

// ---------------------------------------------------------------- the store

TLangDateTimeFormatInfo* TDateTimeFormatInfo::GetLangInfo(uint32_t language) {
  for (int i = 0; i < Count(); ++i)
    if (Entry(i)->Language == language) return Entry(i);
  // The three -1 arguments lie outside their ranges, which makes the constructor choose the
  // table's defaults.
  auto* info = new TLangDateTimeFormatInfo(language, "", -1, -1, -1);
  Add(info);
  return info;
}

void TDateTimeFormatInfo::Assign(const TDateTimeFormatInfo& source) {
  // Without this check FreeItems would destroy the very entries that are to be copied.
  if (this == &source) return;
  FreeItems();
  for (int i = 0; i < source.Count(); ++i) {
    const TLangDateTimeFormatInfo* s = source.Entry(i);
    auto* copy = new TLangDateTimeFormatInfo(s->Language, "", -1, -1, -1);
    // Set after construction, so the source's values are taken over as they are, without the
    // constructor's range checks.
    copy->DefaultDate = s->DefaultDate;
    copy->DefaultTime = s->DefaultTime;
    copy->Current = s->Current;
    copy->Overrides.Assign(s->Overrides);
    Add(copy);
  }
  Options[0] = source.Options[0];
  Options[1] = source.Options[1];
}

TDateTimeFormatInfo& DateTimeFormats() {
  static TDateTimeFormatInfo info;
  return info;
}

void SetDatePictureRenderer(TDatePictureRenderer renderer) { gRenderer = renderer; }

std::string RenderDatePicture(uint32_t language, std::string_view picture) {
  if (gRenderer) return gRenderer(language, picture);
  return FormatDateTimePicture(LanguageTag(language), picture, CurrentCalendarTime());
}

// Duplicates are judged by the rendered text, not by the picture, so the result can vary with the
// current date and time.
void GetDateTimeFormatList(const TLangDateTimeFormatInfo& info, int kinds, bool removeDuplicates, TStringList& list) {
  list.Clear();
  std::vector<std::string> rendered;
  const int dates = info.DateCount();
  const int first = info.Language == UserLocaleLanguage() ? 0 : 2;
  for (int i = first; i < info.FormatCount(); ++i) {
    const bool isDate = i < dates;
    if (!(kinds & (isDate ? 1 : 2))) continue;
    const std::string format = info.Format(i);
    if (removeDuplicates) {
      const std::string text = RenderDatePicture(info.Language, format);
      bool seen = false;
      for (const std::string& r : rendered) seen = seen || r == text;
      if (seen) continue;
      rendered.push_back(text);
    }
    // Positions in the list shift when formats are skipped, so the table index goes along as the
    // object; FormatListIndex reads it back.
    list.Add(format, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  }
}

// Current has no part in the answer, and it is not written to the settings either.
bool DateTimeInfoDiffers(const TLangDateTimeFormatInfo& info) {
  for (int i = 0; i < info.Overrides.Count(); ++i)
    if (!info.Overrides[i].empty()) return true;
  const bool own = info.Language == UserLocaleLanguage();
  const bool dateIsDefault = info.DefaultDate == 0 || (!own && info.DefaultDate == 2);
  return !dateIsDefault || info.DefaultTime != info.DateCount();
}

void ExchangeDateTimeSections(TSettingsExchange& x) {
  TDateTimeFormatInfo& formats = DateTimeFormats();
  TSettingsStorage& s = x.Store();
  x.Section("DateTime");
  x.Packed("Flags", formats.Options, 2, 0, 0, 0x0104, TWriteRule::Changed);
  if (x.Reading()) {
    formats.Clear();
    const int32_t count = s.ReadInteger("Count", 0, 1000, 0);
    // Counts down because writing puts the last entry into section 0; the two reversals together
    // keep the order of the list across saving and loading.
    for (int32_t n = count - 1; n >= 0; --n) {
      s.SelectSection("DateTime\\" + std::to_string(n));
      const uint32_t language = static_cast<uint32_t>(s.ReadInt("Lang", 0));
      const int32_t defDate = s.ReadInt("DefDateFmt", -1);
      const int32_t defTime = s.ReadInt("DefTimeFmt", -1);
      std::string overrides = s.ReadString("Overrides");
      std::string lines;
      for (const std::string& line : SplitSettingsList(overrides)) lines += line + "\r\n";
      formats.Add(new TLangDateTimeFormatInfo(language, lines, -1, defTime, defDate));
    }
    return;
  }
  // The count has to use the same test as the writing loop, and is written before that loop
  // selects the numbered sections.
  int32_t count = 0;
  for (int i = 0; i < formats.Count(); ++i) count += DateTimeInfoDiffers(*formats.Entry(i)) ? 1 : 0;
  s.WriteIntIfNonZero("Count", count);
  int n = 0;
  for (int i = formats.Count() - 1; i >= 0; --i) {
    const TLangDateTimeFormatInfo& info = *formats.Entry(i);
    if (!DateTimeInfoDiffers(info)) continue;
    // n advances just for entries that are written, so the sections are numbered without gaps, as
    // the reading loop needs.
    s.SelectSection("DateTime\\" + std::to_string(n++));
    s.WriteInteger("Lang", static_cast<int32_t>(info.Language));
    s.WriteInteger("DefDateFmt", info.DefaultDate);
    s.WriteInteger("DefTimeFmt", info.DefaultTime);
    s.WriteStringIfNotEmpty("Overrides", info.OverridesText());
  }
}
