/*
 * Finds where a word may be broken, by the user's exceptions first and by the language's
 * digit-weighted patterns when there is none. The manager keeps one data object per normalized
 * language. When GetLangData has to create one, it takes the patterns from a ".hyph" file beside
 * the spellchecker's descriptor or converts a system file into one. Exceptions come from the live
 * settings when a data object is built, and the settings client writes them back, loading stored
 * languages that have no object yet beforehand. Lookups use lower-case text, while exception lines
 * keep their own spelling.
 */
#include "proofing/hyphenation/HyphPatterns.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/base/CharCase.h"
#include "platform/base/CodePages.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Folders.h"
#include "proofing/spelling/ProofingQueue.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/SystemDictionaries.h"

namespace fs = std::filesystem;

namespace {

THyphUnsupportedNotice gUnsupportedNotice = nullptr;
KST_SEAM("HyphUnsupportedNotice", [] { return gUnsupportedNotice == nullptr; });

constexpr const char* HyphSection = "Hyphenation";
// The range accepted for a left or right minimum, both in ".hyph" files and in system files.
constexpr int32_t MinLimit = 1, MaxLimit = 48;

// Works unit by unit, so the length stays the same and positions found in the lower-case form fit
// the original word.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s) c = LowerCaseChar16(c);
  return s;
}

std::u16string WithoutHyphens(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s)
    if (c != u'-') out += c;
  return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Text lines: "\n", "\r\n" or "\r" end a line.
template <typename S>
std::vector<S> SplitLines(const S& text) {
  std::vector<S> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A line end at the very end adds no empty line, but empty lines in between are kept: "a\r\n\nb"
  // gives "a", "" and "b".
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The limit a keyword line gives: the text from the second character after
// the keyword, as a decimal number; 2 when it is none or out of range.
int32_t LimitOf(const std::u16string& line, size_t keywordLength) {
  // The character after the keyword is skipped whatever it is: "RIGHTHYPHENMIN 3" with length 14
  // reads "3" from index 15.
  if (line.size() <= keywordLength + 1) return 2;
  const std::u16string value = line.substr(keywordLength + 1);
  // Four digits at most, so n cannot overflow.
  if (value.empty() || value.size() > 4) return 2;
  int32_t n = 0;
  for (char16_t c : value) {
    if (!IsDigit(c)) return 2;
    n = n * 10 + (c - u'0');
  }
  return n >= MinLimit && n <= MaxLimit ? n : 2;
}

bool StartsWith(const std::u16string& s, std::u16string_view prefix) {
  return s.size() >= prefix.size() && std::u16string_view(s).substr(0, prefix.size()) == prefix;
}

// Whether key matches w at position s (0-based), "?" matching anything.
bool MatchesAt(const std::u16string& w, size_t s, const std::u16string& key) {
  if (s + key.size() > w.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (key[i] != u'?' && key[i] != w[s + i]) return false;
  return true;
}

// A file's bytes, at most limit of them; empty when it cannot be read or
// is larger.
std::string ReadSmallFile(const std::string& path, size_t limit) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  const uintmax_t size = fs::file_size(path, ec);
  if (ec || size > limit) return {};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size_t(size), '\0');
  in.read(bytes.data(), std::streamsize(size));
  // Cut to what was really read, in case the file became shorter after it was measured.
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

// Writes beside the target and renames over it.
bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
  // The temporary file lies in the target's folder, so the rename stays within one file system.
  // The process id keeps two running programs from sharing it.
  const std::string temp = path + ".~" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  // The stream was closed at the end of the block above, so the whole content is handed over
  // before the rename.
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

// The code page of a character set name of the system's pattern files.
int CodePageOfCharset(std::string name) {
  name = LowerCaseAscii(name);
  if (name == "utf-8" || name == "utf8") return 65001;
  if (name.rfind("iso8859-", 0) == 0 || name.rfind("iso-8859-", 0) == 0) {
    // The number follows the last hyphen, which suits both spellings: "ISO8859-2" and "iso-8859-2"
    // give 28592.
    const int n = std::atoi(name.c_str() + name.rfind('-') + 1);
    if (n >= 1 && n <= 16) return 28590 + n;
  }
  if (name == "koi8-r") return 20866;
  if (name == "koi8-u") return 21866;
  // Found anywhere in the name, so "microsoft-cp1251" gives 1251.
  const size_t cp = name.find("cp");
  if (cp != std::string::npos) {
    const int n = std::atoi(name.c_str() + cp + 2);
    if (n > 0) return n;
  }
  // An unknown name is read as ISO 8859-1.
  return 28591;
}

// Created by the first GetHyphManager call and released by FreeHyphManager. References to its
// language data end with it.
std::unique_ptr<THyphManager> gManager;

}  // namespace

// ---- TLangHyphData

TLangHyphData::TLangHyphData(int32_t language, std::string_view patternFileText) : Language(language) {
  // With an empty text the object holds exceptions alone.
  if (!patternFileText.empty()) LoadPatterns(patternFileText);
  const std::string value = [&] {
    TSettingsStorage& store = LiveSettingsStore();
    store.SelectSection(HyphSection);
    return store.ReadString(std::to_string(language));
  }();
  SetExceptions(SplitHyphExceptions(value));
}

void TLangHyphData::LoadPatterns(std::string_view text) {
  // UTF-8 when the file starts with a byte order mark, else the ANSI code
  // page, as text files are read.
  std::u16string decoded;
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    decoded = Utf8ToUtf16(text.substr(3));
  else
    decoded = CodePageToUtf16(text, 1252);
  // Patterns and PatternKeys are matched by index, so an unusable line is cleared below and not
  // removed.
  Patterns = SplitLines(decoded);
  // The limits, in the first two lines only.
  const size_t top = Patterns.size() > 1 ? 1 : 0;
  // Goes from the second line to the first, so the first line wins when both give the same limit.
  // A cleared line is not taken for a pattern later.
  for (size_t k = 0; k <= top && k < Patterns.size(); ++k) {
    std::u16string& line = Patterns[top - k];
    if (StartsWith(line, u"RIGHTHYPHENMIN")) {
      RightMin = LimitOf(line, 14);
      line.clear();
    } else if (StartsWith(line, u"LEFTHYPHENMIN")) {
      LeftMin = LimitOf(line, 13);
      line.clear();
    }
  }
  PatternKeys.reserve(Patterns.size());
  bool any = false;
  for (std::u16string& line : Patterns) {
    if (line.empty() || line[0] == u'#' || line[0] == u'%' || line.size() > MaxHyphPatternLength) line.clear();
    const size_t slash = line.find(u'/');
    // Whatever follows a slash is dropped, leaving the plain pattern.
    if (slash != std::u16string::npos) line.erase(slash);
    // The key is the pattern without its digits: "hy3ph" is searched for as "hyph", and the
    // digit's place is read from the pattern when it matches.
    std::u16string key;
    for (char16_t c : line)
      if (!IsDigit(c)) key += c;
    // A line of digits alone matches nothing.
    if (key.empty()) line.clear();
    any = any || !key.empty();
    PatternKeys.push_back(std::move(key));
  }
  // Without a usable pattern both vectors become empty, instead of holding blank entries.
  if (!any) {
    Patterns.clear();
    PatternKeys.clear();
  }
}

// Expects the word in lower case and returns it with a hyphen at each permitted break. With
// "hy3ph" and both minimums 2, "hyphen" becomes "hy-phen".
std::u16string TLangHyphData::BreakByPatterns(const std::u16string& word) const {
  const size_t n = word.size();
  // A shorter word has no gap that leaves enough characters on both sides.
  if (int64_t(n) < int64_t(LeftMin) + RightMin) return word;
  // The dots mark the word's ends, so that a pattern can be tied to its start or end. They also
  // shift positions: the word's first character is number 2.
  const std::u16string w = u"." + word + u".";
  const size_t len = w.size();
  // weight[j] (1-based j) is the weight of the gap before character j.
  std::vector<uint8_t> weight(len + 2, 0);
  for (size_t i = 0; i < PatternKeys.size(); ++i) {
    const std::u16string& key = PatternKeys[i];
    // A key longer than the dotted word cannot match, and it would make the subtraction for last
    // wrap round.
    if (key.empty() || key.size() > len) continue;
    auto apply = [&](size_t s) {  // s: 1-based match start
      size_t c = 0;
      // Here c counts the pattern's characters before a digit. For "hy3ph" matched at s = 2 the
      // digit follows two of them, so it weighs gap 4, the one before "p" in ".hyphen.".
      for (char16_t ch : Patterns[i]) {
        if (IsDigit(ch)) {
          const uint8_t d = uint8_t(ch - u'0');
          // The highest digit wins where patterns overlap, so the order in which patterns are
          // applied does not matter.
          if (s + c < weight.size() && d > weight[s + c]) weight[s + c] = d;
        } else {
          ++c;
        }
      }
    };
    if (key[0] == u'.') {
      if (MatchesAt(w, 0, key)) apply(1);
      continue;
    }
    // The last 1-based start at which the key still fits: 5 for a key of 4 in a dotted word of 8.
    const size_t last = len - key.size() + 1;
    if (key.back() == u'.') {
      // Starts from 2 on leave out the leading dot, which a "?" at the front of the key would
      // otherwise match.
      if (last >= 2 && MatchesAt(w, last - 1, key)) apply(last);
      continue;
    }
    for (size_t s = last; s >= 2; --s)
      if (MatchesAt(w, s - 1, key)) apply(s);
  }
  std::vector<bool> breakAfter(n + 1, false);
  // An odd weight permits a break and an even one forbids it. For "hyphen" with minimums of 2, j
  // runs from 6 down to 4, and j = 4 is the break after 2 characters.
  for (int64_t j = int64_t(len) - RightMin; j >= int64_t(LeftMin) + 2; --j)
    if (weight[size_t(j)] & 1) breakAfter[size_t(j - 2)] = true;
  std::u16string out;
  for (size_t k = 0; k < n; ++k) {
    if (k > 0 && breakAfter[k]) out += u'-';
    out += word[k];
  }
  return out;
}

void TLangHyphData::SetExceptions(const std::vector<std::u16string>& lines) {
  std::vector<std::pair<std::u16string, std::u16string>> items;  // key, line
  for (const std::u16string& line : lines) {
    // The key is what FindException looks for: "Ta-ble" is stored under "table". A line of hyphens
    // alone has no key and is dropped.
    std::u16string key = Lower(WithoutHyphens(line));
    if (key.empty()) continue;
    auto same = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.first == key; });
    if (same != items.end())
      same->second = line;
    else
      items.emplace_back(std::move(key), line);
  }
  // FindException searches by halves, so the keys must be in this order. The two vectors filled
  // below share their indexes.
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ExceptionKeys.clear();
  Exceptions.clear();
  for (auto& item : items) {
    ExceptionKeys.push_back(std::move(item.first));
    Exceptions.push_back(std::move(item.second));
  }
}

std::u16string TLangHyphData::FindException(const std::u16string& word) const {
  const std::u16string key = Lower(word);
  auto it = std::lower_bound(ExceptionKeys.begin(), ExceptionKeys.end(), key);
  // An empty result means there is no exception. It cannot be mistaken for one, as lines without a
  // key were never stored.
  if (it == ExceptionKeys.end() || *it != key) return {};
  return Exceptions[size_t(it - ExceptionKeys.begin())];
}

void TLangHyphData::HyphenateWord(const std::u16string& word, std::vector<int32_t>& positions) const {
  positions.clear();
  std::u16string form = FindException(word);
  // An exception replaces the patterns completely: one written without hyphens, such as "table",
  // keeps the word from being broken at all.
  if (form.empty()) form = BreakByPatterns(Lower(word));
  int32_t before = 0;
  for (char16_t c : form) {
    // Counts the characters before each hyphen. For the word "table", the form "-ta--ble-" gives
    // position 2 alone: hyphens at either end are ignored, and a doubled one counts once.
    if (c != u'-') {
      ++before;
    } else if (before > 0 && before < int32_t(word.size()) && (positions.empty() || positions.back() != before)) {
      positions.push_back(before);
    }
  }
}

// ---- THyphManager

TLangHyphData& THyphManager::GetLangData(int32_t language) {
  const int32_t n = NormalizeProofingLang(language);
  for (const auto& data : Languages)
    if (data->Language == n) return *data;
  std::string text;
  if (ProofingModuleIndex(n) < 0) {
    if (gUnsupportedNotice) gUnsupportedNotice(n);
  } else {
    if (TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(n, false, true)) {
      const std::string path = fs::path(checker->DescriptorPath).replace_extension(".hyph").string();
      text = ReadSmallFile(path, MaxHyphFileSize);
      std::error_code ec;
      // A ".hyph" file that exists is never replaced from the system's patterns, even when it is
      // empty or too large to be read.
      if (text.empty() && !fs::exists(path, ec)) {
        const std::string system = FindSystemHyphFile(n);
        if (!system.empty()) {
          text = ConvertSystemHyphFile(ReadSmallFile(system, MaxHyphFileSize));
          // Kept for the next runs; when it cannot be written it serves
          // this run only.
          CreateDirectoryPath(FolderOf(path));
          (void)WriteFileReplacing(path, text);
        }
      }
      // A spellchecker without patterns: its module brings them.
      if (text.empty() && !fs::exists(path, ec)) QueueProofingModule(n);
    }
  }
  // Stored even when no patterns were found, so the notice and the file search are not repeated
  // for this language while the manager lives. The object is held by pointer, so the returned
  // reference survives later additions.
  Languages.push_back(std::make_unique<TLangHyphData>(n, text));
  return *Languages.back();
}

void THyphManager::PreloadExceptions(TSettingsStorage& readFrom) {
  for (int32_t primary = 0; primary <= 146; ++primary) {
    int32_t subs = 1;
    if (primary == 9 || primary == 20 || primary == 22 || primary == 60) subs = 2;
    if (primary == 26) subs = 3;
    for (int32_t sub = 1; sub <= subs; ++sub) {
      // The sublanguage sits above the low ten bits: primary 9 is tried as 1033 and 2057.
      const int32_t id = primary + sub * 1024;
      readFrom.SelectSection(HyphSection);
      if (readFrom.ReadString(std::to_string(id)).empty()) continue;
      bool loaded = false;
      // A language already present keeps its object, whose exceptions may be newer than the stored
      // ones. A second object would also write the same key again.
      for (const auto& data : Languages) loaded = loaded || data->Language == id;
      if (!loaded) {
        // Only the exceptions are needed to write them back.
        Languages.push_back(std::make_unique<TLangHyphData>(id, std::string_view()));
      }
    }
  }
}

void THyphManager::SaveExceptions(TSettingsStorage& store) {
  store.SelectSection(HyphSection);
  for (const auto& data : Languages)
    if (data->HasExceptions()) store.WriteValue(std::to_string(data->Language), JoinHyphExceptions(data->Exceptions));
}

void SetHyphUnsupportedNotice(THyphUnsupportedNotice notice) { gUnsupportedNotice = notice; }

THyphManager& GetHyphManager() {
  // Made on first use, so a program run that hyphenates nothing has no manager.
  if (!gManager) gManager = std::make_unique<THyphManager>();
  return *gManager;
}

void FreeHyphManager() { gManager.reset(); }

namespace {

class THyphSettingsClient : public TSettingsClient {
 public:
  void BeforeSettingsSaved(const std::string&, bool) override {
    // Runs before WriteSettings, so that exceptions of languages not used in this run are in
    // memory when the section is written. Asking gManager directly keeps a save from creating a
    // manager.
    if (gManager) gManager->PreloadExceptions(LiveSettingsStore());
  }
  void WriteSettings(TSettingsStorage& store) override {
    if (gManager) gManager->SaveExceptions(store);
  }
};

THyphSettingsClient gSettingsClient;

}  // namespace

// The client is registered by address, so it is a global object that outlasts the calls made to
// it.
void RegisterHyphExceptionSettings() { RegisterSettingsClient(TSettingsSlot::Hyphenation, &gSettingsClient); }

std::string JoinHyphExceptions(const std::vector<std::u16string>& lines) {
  std::string out;
  for (const std::u16string& line : lines) {
    // Empty lines are left out so that no empty part appears between separators. The result reads
    // like "ta-ble||pro-ject".
    if (line.empty()) continue;
    if (!out.empty()) out += "||";
    out += Utf16ToUtf8(line);
  }
  return out;
}

std::vector<std::u16string> SplitHyphExceptions(std::string_view value) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start <= value.size()) {
    // Without another separator the part runs to the end, and start then passes the size and ends
    // the loop. For "a||b" start goes 0, 3, 6.
    const size_t bar = std::min(value.find("||", start), value.size());
    std::u16string line = Utf8ToUtf16(value.substr(start, bar - start));
    // Spaces around a word are no part of it.
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.pop_back();
    while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.erase(0, 1);
    if (!line.empty()) lines.push_back(std::move(line));
    start = bar + 2;
  }
  return lines;
}

// ---- the system's patterns

std::string FindSystemHyphFile(int32_t language) {
  const int32_t n = NormalizeProofingLang(language);
  std::string fallback;
  for (const std::string& data : GetSystemDataFolders()) {
    const std::string folder = data + "hyphen/";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<std::string> names;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // More than 9 characters means that something is left between "hyph_" and ".dic".
      if (name.size() > 9 && name.size() < 200 && name.rfind("hyph_", 0) == 0 &&
          name.compare(name.size() - 4, 4, ".dic") == 0)
        names.push_back(name);
    }
    // The order of a directory listing is not defined. Sorting makes the choice of the fallback
    // the same in each run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      // "hyph_en_US.dic" has 14 characters, so the 5 from index 5 give "en_US".
      const int32_t own = DictionaryFileLanguage(name.substr(5, name.size() - 9));
      if (own == 0 || NormalizeProofingLang(own) != n || !fs::is_regular_file(folder + name, ec)) continue;
      // A file of exactly this language ends the search. One that merely normalizes to it is
      // remembered, and the first such file is used if no folder has an exact one.
      if (own == n) return folder + name;
      if (fallback.empty()) fallback = folder + name;
    }
  }
  return fallback;
}

std::string ConvertSystemHyphFile(std::string_view bytes) {
  if (bytes.empty()) return {};
  std::vector<std::string_view> raw;
  {
    size_t start = 0;
    // Runs one step past the end so that a last line without a line end is kept. CR LF yields an
    // extra empty line, which the loop over the patterns skips.
    for (size_t i = 0; i <= bytes.size(); ++i) {
      if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') continue;
      raw.push_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  if (raw.empty()) return {};
  // The first line names the character set in which the patterns are written and is never a
  // pattern itself.
  std::string_view charset = raw[0];
  if (charset.substr(0, 3) == "\xEF\xBB\xBF") charset.remove_prefix(3);
  while (!charset.empty() && (charset.back() == ' ' || charset.back() == '\t')) charset.remove_suffix(1);
  const int codePage = CodePageOfCharset(std::string(charset));
  int32_t left = 2, right = 2;
  std::vector<std::string> patterns;
  for (size_t i = 1; i < raw.size(); ++i) {
    std::string_view line = raw[i];
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line[0] == '%' || line[0] == '#') continue;
    if (line[0] >= 'A' && line[0] <= 'Z') {
      // A keyword: its name in capitals, maybe a value after a space.
      const size_t space = line.find_first_of(" \t");
      const std::string_view name = line.substr(0, space);
      const std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
      // Text that is no number gives 0, which is below MinLimit, so the limit set before stays.
      const int v = value.empty() || value.size() > 4 ? 0 : std::atoi(std::string(value).c_str());
      if (name == "LEFTHYPHENMIN" && v >= MinLimit && v <= MaxLimit) left = v;
      if (name == "RIGHTHYPHENMIN" && v >= MinLimit && v <= MaxLimit) right = v;
      // The first level of a two-level file is that of compound words;
      // the second is the words' own.
      if (name == "NEXTLEVEL") patterns.clear();
      continue;
    }
    // Measured in the file's own bytes, before conversion.
    if (line.size() > MaxHyphPatternLength) continue;
    patterns.push_back(codePage == 65001 ? std::string(line) : Utf16ToUtf8(CodePageToUtf16(line, codePage)));
  }
  // The byte order mark makes LoadPatterns read the text as UTF-8, and the limits come next
  // because it looks for them in the first two lines alone.
  std::string out = "\xEF\xBB\xBF";
  out += "LEFTHYPHENMIN " + std::to_string(left) + "\n";
  out += "RIGHTHYPHENMIN " + std::to_string(right) + "\n";
  for (const std::string& p : patterns) out += p + "\n";
  return out;
}
