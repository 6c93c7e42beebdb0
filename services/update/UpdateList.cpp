/*
 * Turns the raw bytes of an update list into checked values for the rest of the program. The bytes
 * pass through one INI reader, which refuses damaged text before a section is built, and every
 * later lookup works on its map of sections. The parse fills the caller's news data from the
 * general section, then from the numbered entries, the checksums and the language pack versions.
 * The refusals by exception come before the first write to the news data, so a refused list leaves
 * the earlier contents in place.
 */
#include "services/update/UpdateList.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "foundation/core/NumberFormat.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/DateTime.h"

namespace {

constexpr size_t kMaxLineBytes = 8192;
constexpr double kNewsLifetimeDays = 30;

// Folds ASCII letters only, so the bytes of multi-byte UTF-8 characters pass unchanged and the
// result doesn't depend on the locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The result points into the caller's bytes and is valid only as long as they are.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (c < 0x80)
      extra = 0;
    else if (c >= 0xC2 && c <= 0xDF)
      extra = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      extra = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      extra = 3;
    else
      return false;
    // A sequence cut off by the end of the text is refused before its missing bytes are read: a
    // last byte 0xE2 needs two more, and 1 <= 2 fails it.
    if (s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// The list's sections and keys (names in lower case); the first value of a
// key counts, as in the settings reader.
using TSections = std::map<std::string, std::map<std::string, std::string>>;

TSections ReadIni(std::string_view bytes) {
  if (bytes.size() > MaxUpdateListBytes) throw EBadUpdateList("update list too large");
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (bytes.find('\0') != std::string_view::npos || !IsValidUtf8(bytes)) throw EBadUpdateList("update list not text");
  TSections sections;
  // Stays valid while further sections are added, because std::map doesn't move its elements.
  std::map<std::string, std::string>* current = nullptr;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    // Measured before trimming, so blanks and the carriage return count towards the limit.
    if (end - start > kMaxLineBytes) throw EBadUpdateList("update list line too long");
    const std::string_view line = Trim(bytes.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      if (close == std::string_view::npos) throw EBadUpdateList("update list section not closed");
      // A section name that comes again continues the earlier section.
      current = &sections[Lower(line.substr(1, close - 1))];
      continue;
    }
    const size_t eq = line.find('=');
    if (!current || eq == std::string_view::npos) continue;
    // A carriage return inside a value would split the news lines.
    std::string value(Trim(line.substr(eq + 1)));
    std::replace(value.begin(), value.end(), '\r', ' ');
    // emplace leaves an existing key alone, which is what makes the first value count.
    current->emplace(Lower(Trim(line.substr(0, eq))), value);
  }
  return sections;
}

// A missing section or key reads as empty text. The reference points into the map or to the static
// string, so it must not outlive the sections.
const std::string& Value(const TSections& s, const std::string& section, const std::string& key) {
  static const std::string empty;
  const auto sec = s.find(section);
  if (sec == s.end()) return empty;
  const auto it = sec->second.find(key);
  return it == sec->second.end() ? empty : it->second;
}

// A decimal integer that fits in 32 bits; def otherwise.
int64_t Integer(const std::string& text, int64_t def) {
  // Ten characters at most keep v below 10^10, so the sum can't overflow before the 32-bit range
  // check; 3000000000 gets through here and is turned into def there.
  if (text.empty() || text.size() > 10) return def;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return def;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return def;
    v = v * 10 + (text[i] - '0');
  }
  if (text[0] == '-') v = -v;
  return v < INT32_MIN || v > INT32_MAX ? def : v;
}

void Remove(std::vector<std::string>* list, const std::string& id) {
  if (list) list->erase(std::remove(list->begin(), list->end(), id), list->end());
}

bool Contains(const std::vector<std::string>* list, const std::string& id) {
  return list && std::find(list->begin(), list->end(), id) != list->end();
}

std::string ShortDate(int32_t y, int32_t m, int32_t d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

// Accepts lower-case digits only, so callers pass the text through Lower first.
bool IsHexSha256(const std::string& s) {
  if (s.size() != 64) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::map<std::string, std::string> ChecksumsOf(const TSections& ini) {
  std::map<std::string, std::string> sums;
  const auto section = ini.find(ChecksumSectionName);
  if (section == ini.end()) return sums;
  for (const auto& [path, value] : section->second) {
    const std::string sha = Lower(value);
    if (!path.empty() && IsHexSha256(sha)) sums.emplace(path, sha);
  }
  return sums;
}

}  // namespace

// Needs no General section, unlike ParseUpdateList; without a checksum section the map is empty.
std::map<std::string, std::string> ReadPublishedChecksums(std::string_view bytes) {
  return ChecksumsOf(ReadIni(bytes));
}

TNewsData& NewsData() {
  static TNewsData data;
  return data;
}

int64_t UpdateVersionCode(const std::string& text) {
  static const int64_t kWeights[] = {10000000, 100000, 1000, 1};
  int64_t total = 0;
  size_t index = 0, start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    int64_t value = 0;
    // A part that is empty, longer than six characters or not all digits counts as 0, so stoll
    // can't throw.
    if (!part.empty() && part.size() <= 6 &&
        std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      value = std::stoll(part);
    total += value * (index < 4 ? kWeights[index] : 1);
    ++index;
    if (dot == std::string::npos || index > 64) break;
    start = dot + 1;
  }
  return total;
}

void ParseUpdateList(std::string_view bytes, const TUpdateListContext& context, TNewsData& news) {
  const TSections ini = ReadIni(bytes);
  if (ini.find("general") == ini.end()) throw EBadUpdateList("update list without its General section");
  const std::string& countText = Value(ini, "general", "update_count");
  // A missing count means no entries, while an unreadable one becomes -1 and is refused below.
  const int64_t count = countText.empty() ? 0 : Integer(countText, -1);
  if (count < 0 || count > MaxUpdateItems) throw EBadUpdateList("bad item count in the update list");

  news.UpdateUrl = Value(ini, "general", "update_url");
  std::string sha = Lower(Value(ini, "general", "update_sha256"));
  news.UpdateSha256 = IsHexSha256(sha) ? sha : std::string();
  news.BetaVersion = Value(ini, "general", "beta_version");
  news.BetaUrl = Value(ini, "general", "beta_url");
  news.SchemeSize = static_cast<int32_t>(std::max<int64_t>(0, Integer(Value(ini, "general", "snd_size"), 0)));
  sha = Lower(Value(ini, "general", "snd_sha256"));
  news.SchemeSha256 = IsHexSha256(sha) ? sha : std::string();
  news.WhatsNew.clear();
  news.NewestVersion.clear();
  news.News.clear();
  news.Newer = false;
  news.VersionCode = 0;
  news.NewerLanguagePack = false;

  for (int64_t i = 1; i <= count; ++i) {
    const std::string section = "update_" + std::to_string(i);
    const std::string& version = Value(ini, section, "version");
    const int64_t date = Integer(Value(ini, section, "release_date"), 0);
    // The date is written as one number: 20240315 gives 2024, 3 and 15.
    const int32_t year = static_cast<int32_t>(date / 10000), month = static_cast<int32_t>(date / 100 % 100),
                  day = static_cast<int32_t>(date % 100);
    const std::string& details = Value(ini, section, "details");
    const std::string& id = Value(ini, section, "id");
    const std::string& url = Value(ini, section, "url");
    news.VersionCode = UpdateVersionCode(version);
    // A nonzero code makes the entry a version; otherwise it is a news item if it has both id and
    // address, and is skipped if not.
    if (news.VersionCode != 0) {
      // Newer stays set for the rest of the loop, so version entries after the first newer one are
      // taken whatever their code. NewestVersion ends as the last of them, which relies on the
      // list running from old to new.
      if (news.VersionCode > CurrentVersionCode) news.Newer = true;
      if (news.Newer) {
        std::string item = Format(Txt(txtVersionReleased), {version, ShortDate(year, month, day)}) + "\r\n-------\r\n" +
                           PipesToLineBreaks(details) + "\r\n\r\n";
        // Put in front, so the last entry of the list is shown first.
        news.WhatsNew = item + news.WhatsNew;
        news.NewestVersion = version;
      }
    } else if (!id.empty() && !url.empty()) {
      TDateTime released = 0;
      // An item without a valid date counts as old.
      const bool dated = TryEncodeDate(year, month, day, released);
      // An item exactly 30 days old is still shown, and one dated in the future counts as current.
      if (!dated || context.Today - released > kNewsLifetimeDays) {
        Remove(context.SeenNews, id);
        Remove(context.NeverNews, id);
      } else if (!Contains(context.NeverNews, id)) {
        // The separator goes only between items, so n items make exactly 3n lines.
        if (!news.News.empty()) news.News += '\r';
        news.News += details + '\r' + id + '\r' + url;
      }
    }
  }

  news.FileSha256 = ChecksumsOf(ini);

  if (!context.LanguageTestMode && !context.UiLang.empty()) {
    // A language the list doesn't name gives 0, which is no newer than an installed version of 0
    // or above.
    const int64_t newest = Integer(Value(ini, "ui_langpacks", Lower(context.UiLang)), 0);
    news.NewerLanguagePack = newest > context.InstalledPackVersion;
  }
}
