/*
 * Supplies the per-language tables of the overused-words analysis and turns the user's own lists
 * into one compressed settings value and back. SetStoredData just keeps the text; the first
 * GetLangData or StoredDataForSaving unpacks it into entries, and GetLangData builds an entry's
 * lookup tables when it is first asked for. Group numbers in the maps are line indexes into the
 * matching string lists, so a change to those lists calls for BuildLookupData again. The store
 * owns its entries, and Clear or SetStoredData deletes them, which ends the life of pointers
 * handed out earlier.
 */
#include "foundation/settings/OverusedWordsData.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/FolderUtils.h"
#include "foundation/settings/SettingsBlobs.h"
#include "platform/base/CodePages.h"
#include "platform/base/Locale.h"
#include "platform/base/Locales.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

// A do-nothing object stands in until services are set, so gServices can be called without a null
// check.
NullOverusedWordsServices gNullServices;
TOverusedWordsServices* gServices = &gNullServices;

constexpr uint32_t kEnglish = 9;
// The last version whose texts are in a code page: Unpack compares with <=, so 40402001 itself is
// still converted.
constexpr int32_t kUtf8SinceVersion = 40402001;

// The locale whose sorting a language's words follow (a primary language
// stands for its first sublanguage).
std::string LocaleNameOfLanguage(uint32_t language) {
  // Language 0 gives an empty locale name. A bare primary language gets sublanguage 1 in the bits
  // above the low ten, so 9 becomes 0x409.
  if (language == 0) return std::string();
  if (language < 0x400) language |= 0x400;
  return LanguageTag(language);
}

// Trims spaces and drops empty pieces, so " a, ,b c" gives "a" and "b c"; spaces inside a piece
// stay.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    const size_t p = line.find(',', start);
    std::string_view w = line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
    while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
    while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
    if (!w.empty()) words.emplace_back(w);
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return words;
}

// Ends each line with a break, the last one too; an empty list gives an empty text, which is saved
// with length 0.
std::string ListText(const TStringList& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += list[i] + "\r\n";
  return text;
}

// A little-endian reader that never reads past its data.
class TReader {
 public:
  explicit TReader(std::string_view data) : FData(data) {}
  bool U32(uint32_t& v) {
    // FAt stays at or below the size, so the subtraction cannot wrap. Comparing what is left,
    // rather than FAt + n, also holds for a huge length read from damaged data. A failed read
    // leaves FAt where it was.
    if (FData.size() - FAt < 4) return false;
    std::memcpy(&v, FData.data() + FAt, 4);
    FAt += 4;
    return true;
  }
  bool U16(uint16_t& v) {
    if (FData.size() - FAt < 2) return false;
    std::memcpy(&v, FData.data() + FAt, 2);
    FAt += 2;
    return true;
  }
  bool U8(uint8_t& v) {
    if (FData.size() - FAt < 1) return false;
    v = static_cast<uint8_t>(FData[FAt++]);
    return true;
  }
  bool Bytes(size_t n, std::string& out) {
    if (FData.size() - FAt < n) return false;
    out.assign(FData.substr(FAt, n));
    FAt += n;
    return true;
  }
  bool Skip(size_t n) {
    if (FData.size() - FAt < n) return false;
    FAt += n;
    return true;
  }
  bool AtEnd() const { return FAt == FData.size(); }

 private:
  std::string_view FData;
  size_t FAt = 0;
};

// Plain or zlib-compressed text of a built-in word list.
std::string ResourceText(const std::string& name) {
  const TResourceData res = FindResource("TXT", name);
  if (!res || res.Size == 0) return std::string();
  const std::string_view bytes = res.AsText();
  // 0x78 is the usual first byte of a zlib stream but also the letter "x". A plain list that
  // starts with that letter fails to inflate and falls through to be returned as it stands.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0x78) {
    std::string inflated;
    if (InflateZlib(bytes, inflated)) return inflated;
  }
  return std::string(bytes);
}

}  // namespace

// Asks for the language as given first, and for a primary language without a code page retries
// with its first sublanguage.
int AnsiCodePageOfLanguage(uint32_t language) {
  uint32_t cp = LanguageAnsiCodePage(language);
  if (!cp && language < 0x400) cp = LanguageAnsiCodePage(language | 0x400);
  return cp ? static_cast<int>(cp) : 1252;
}

// ---------------------------------------------------------------- the map

int TWordGroupMap::Compare(std::string_view a, std::string_view b) const {
  // The order of FItems depends on FLanguage, so items added under one language cannot be searched
  // reliably after a switch to another; clear the map before changing it.
  return CompareTextForLocale(LocaleNameOfLanguage(FLanguage), Utf8ToUtf16(a), Utf8ToUtf16(b), true);
}

// Binary search for the first item that does not sort before the word: its first match if present,
// else the place to insert it, which may be the end.
size_t TWordGroupMap::LowerBound(std::string_view word) const {
  size_t lo = 0, hi = FItems.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (Compare(FItems[mid].first, word) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Inserts behind the items that compare equal, so equal words keep the order in which they were
// added. After Add("run", 3) and Add("run", 7), Groups gives 3, 7 and FirstGroup gives 3; the
// merging in BuildLookupData relies on this.
void TWordGroupMap::Add(const std::string& word, int32_t group) {
  size_t at = LowerBound(word);
  while (at < FItems.size() && Compare(FItems[at].first, word) == 0) ++at;
  FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(at), {word, group});
}

std::vector<int32_t> TWordGroupMap::Groups(std::string_view word) const {
  std::vector<int32_t> groups;
  for (size_t at = LowerBound(word); at < FItems.size() && Compare(FItems[at].first, word) == 0; ++at)
    groups.push_back(FItems[at].second);
  return groups;
}

int32_t TWordGroupMap::FirstGroup(std::string_view word) const {
  const size_t at = LowerBound(word);
  return at < FItems.size() && Compare(FItems[at].first, word) == 0 ? FItems[at].second : -1;
}

// ---------------------------------------------------------------- one language

TOverusedWords_LangData::TOverusedWords_LangData(uint32_t language)
    : Language(language & 0x3FF),
      InflectionMap(language),
      HomophoneMap(language),
      GroupMap1(language),
      GroupMap2(language) {
  // The word lists keep repeated lines, since dupAccept is set for both.
  UserWords1.SetSorted(true);
  UserWords1.Duplicates = TDuplicates::dupAccept;
  UserWords2.SetSorted(true);
  UserWords2.Duplicates = TDuplicates::dupAccept;
  Further.SetSorted(true);
  // Kept apart from UserWords1; GetLangData copies it there when it makes a new English entry.
  if (Language == kEnglish) PairText = "a,a\r\na,an\r\nan,an\r\nas,as\r\nof,of\r\nthe,the\r\nto,to";
}

namespace {

// The inflection file: after 4 bytes, the count of form lines (each a
// 16-bit length and Windows-1252 bytes), then the count of words (each a
// byte length, Windows-1252 bytes and a 32-bit line number).
bool ReadInflectionFile(const std::string& path, TStringList& lines, TWordGroupMap& map) {
  // Everything is read into local containers first, so a false return leaves lines and map
  // untouched and the caller can fill them from the built-in list instead.
  std::string packed;
  try {
    TMemoryStream file;
    file.LoadFromFile(path);
    packed.assign(reinterpret_cast<const char*>(file.Memory()), static_cast<size_t>(file.Size()));
  } catch (const Exception&) {
    return false;
  }
  if (packed.empty()) return false;
  std::string data;
  if (!InflateZlib(packed, data)) return false;
  TReader r(data);
  uint32_t lineCount = 0, wordCount = 0;
  if (!r.Skip(4) || !r.U32(lineCount)) return false;
  TStringList readLines;
  for (uint32_t i = 0; i < lineCount; ++i) {
    uint16_t n;
    std::string bytes;
    if (!r.U16(n) || !r.Bytes(n, bytes)) return false;
    readLines.Add(Cp1252ToUtf8(bytes));
  }
  if (!r.U32(wordCount)) return false;
  std::vector<std::pair<std::string, int32_t>> words;
  for (uint32_t i = 0; i < wordCount; ++i) {
    uint8_t n;
    std::string bytes;
    uint32_t line;
    // A word pointing past the form lines rejects the whole file, which keeps each number in the
    // map a valid index into lines.
    if (!r.U8(n) || !r.Bytes(n, bytes) || !r.U32(line) || line >= lineCount) return false;
    words.emplace_back(Cp1252ToUtf8(bytes), static_cast<int32_t>(line));
  }
  // A file without form lines counts as a failure too, so the built-in list is used.
  if (readLines.Count() == 0) return false;
  lines.Assign(readLines);
  for (auto& [w, line] : words) map.Add(w, line);
  return true;
}

// Lines of comma-separated words: each word maps to its line.
void ReadWordLines(std::string_view text, TStringList* lines, TWordGroupMap& map) {
  TStringList list;
  list.SetText(text);
  for (int i = 0; i < list.Count(); ++i) {
    // The map gets i, the position in this text, so lines must be empty on entry for the numbers
    // to match; BuildLookupData clears InflectedForms beforehand.
    if (lines) lines->Add(list[i]);
    for (const std::string& w : SplitWords(list[i])) map.Add(w, i);
  }
}

}  // namespace

// Starts from empty tables, so it can be called again after the user lists change. It also
// rewrites UserGroups1 where groups merge, and the merged lines are what gets saved.
void TOverusedWords_LangData::BuildLookupData() {
  LookupBuilt = true;
  FormAnswers.Clear();
  FormAnswers.CaseSensitive = true;  // "Bill/bill" is not "bill/bill"
  FormAnswers.SetSorted(true);
  InflectedForms.Clear();
  InflectionMap.Clear();
  HomophoneMap.Clear();
  GroupMap1.Clear();
  GroupMap2.Clear();
  const std::string file = GetProgramFolder(5) + "infl" + std::to_string(Language) + ".dat";
  if (!ReadInflectionFile(file, InflectedForms, InflectionMap)) {
    ReadWordLines(ResourceText("INFLECTEDFORMS_" + std::to_string(Language)), &InflectedForms, InflectionMap);
    if (Language == kEnglish) gServices->ProofingModuleMissing(Language);
  }
  // No line list is passed because homophones need just the group numbers, as SameGroup compares
  // them.
  ReadWordLines(ResourceText("HOMOPHONES_" + std::to_string(Language)), nullptr, HomophoneMap);
  // Groups of the first list that share a word merge into the earlier one.
  int i = 0;
  while (i < UserGroups1.Count()) {
    const std::vector<std::string> words = SplitWords(UserGroups1[i]);
    int32_t target = -1;
    for (const std::string& w : words) {
      // Only earlier groups are in the map at this point, so a hit is a line above i. The loop
      // stops at the first word that has one; -1 remains when none does.
      target = GroupMap1.FirstGroup(w);
      if (target >= 0) break;
    }
    if (target >= 0 && target != i) {
      UserGroups1.SetString(target, UserGroups1[target] + "," + UserGroups1[i]);
      UserGroups1.Delete(i);
      for (const std::string& w : words) GroupMap1.Add(w, target);
      continue;
    }
    for (const std::string& w : words) GroupMap1.Add(w, i);
    ++i;
  }
  for (int g = 0; g < UserGroups2.Count(); ++g)
    for (const std::string& w : SplitWords(UserGroups2[g])) GroupMap2.Add(w, g);
}

void TOverusedWords_LangData::AddRelatedForms(std::string_view word, void* tag, int& lastUserIndex,
                                              int& lastInflectionIndex, TStringList& list) const {
  lastUserIndex = -1;
  lastInflectionIndex = -1;
  const int32_t group = GroupMap1.FirstGroup(word);
  // The upper bound guards against a UserGroups1 that was shortened after the maps were built.
  if (group >= 0 && group < UserGroups1.Count()) {
    for (const std::string& w : SplitWords(UserGroups1[group])) lastUserIndex = list.Add(w, tag);
  }
  const int32_t line = InflectionMap.FirstGroup(word);
  if (line >= 0 && line < InflectedForms.Count()) {
    for (const std::string& w : SplitWords(InflectedForms[line])) lastInflectionIndex = list.Add(w, tag);
  }
  // Also reached when a line was found but held no words, since the test is whether anything was
  // added.
  if (lastInflectionIndex < 0) {
    TStringList forms;
    gServices->AddWordForms(Language, word, forms);
    for (int i = 0; i < forms.Count(); ++i) lastInflectionIndex = list.Add(forms[i], tag);
  }
}

// Compares group numbers, so two words match when any of their groups coincide, not just the
// first. An unknown word has no groups and gives false, even against itself.
bool TOverusedWords_LangData::SameGroup(std::string_view word1, std::string_view word2,
                                        const TWordGroupMap& map) const {
  const std::vector<int32_t> a = map.Groups(word1);
  if (a.empty()) return false;
  for (int32_t g : map.Groups(word2))
    if (std::find(a.begin(), a.end(), g) != a.end()) return true;
  return false;
}

void SetOverusedWordsServices(TOverusedWordsServices* services) { gServices = services ? services : &gNullServices; }
KST_SEAM("OverusedWordsServices", [] { return gServices == &gNullServices; });

// ---------------------------------------------------------------- the store

TOverusedWordsStore::~TOverusedWordsStore() { Clear(); }

void TOverusedWordsStore::Clear() {
  for (auto* e : FEntries) delete e;
  FEntries.clear();
  FStored.clear();
  FUnpacked = false;
}

// Clear comes first because it also empties FStored; decoding waits for Unpack, which needs the
// version kept here.
void TOverusedWordsStore::SetStoredData(std::string hex, int32_t compareVersion) {
  Clear();
  FStored = std::move(hex);
  FCompareVersion = compareVersion;
}

TOverusedWords_LangData* TOverusedWordsStore::Find(uint32_t primary) const {
  for (auto* e : FEntries)
    if (e->Language == primary) return e;
  return nullptr;
}

void TOverusedWordsStore::Unpack() {
  if (FUnpacked) return;
  // Set before any decoding, so a damaged value is tried once and later calls find no entries
  // instead of failing again.
  FUnpacked = true;
  std::string data;
  const std::string stored = std::move(FStored);
  FStored.clear();
  if (stored.empty() || !InflateSettingsBlob(stored, data)) return;
  std::vector<TOverusedWords_LangData*> entries;
  TReader r(data);
  bool ok = true;
  // A record is a 32-bit language followed by four texts, each with a 32-bit length. The data must
  // end exactly after a record; leftover bytes make a read fail and discard everything.
  while (ok && !r.AtEnd()) {
    uint32_t language = 0;
    std::string texts[4];
    ok = r.U32(language);
    for (int i = 0; ok && i < 4; ++i) {
      uint32_t n = 0;
      ok = r.U32(n) && r.Bytes(n, texts[i]);
    }
    if (!ok) break;
    bool known = false;
    for (auto* e : entries) known = known || e->Language == (language & 0x3FF);
    // Records for 0x409 and 0x809 share primary language 9, and the first one wins. The texts have
    // been read by now, so the reader already stands at the next record.
    if (known) continue;
    // The maps get the full language, sublanguage included, for their sorting, while Language
    // keeps the low ten bits.
    auto* entry = new TOverusedWords_LangData(language);
    for (std::string& t : texts)
      if (FCompareVersion <= kUtf8SinceVersion) t = CodePageToUtf8(t, AnsiCodePageOfLanguage(language));
    entry->UserGroups1.SetText(texts[0]);
    entry->UserGroups2.SetText(texts[1]);
    entry->UserWords1.SetText(texts[2]);
    entry->UserWords2.SetText(texts[3]);
    entries.push_back(entry);
  }
  if (!ok) {  // damaged data: no custom data at all
    for (auto* e : entries) delete e;
    return;
  }
  FEntries = std::move(entries);
}

TOverusedWords_LangData* TOverusedWordsStore::GetLangData(uint32_t language) {
  Unpack();
  const uint32_t primary = language & 0x3FF;
  TOverusedWords_LangData* entry = Find(primary);
  if (!entry) {
    entry = new TOverusedWords_LangData(primary);
    // Done just for an entry not found in the stored data, so a saved English list, even an
    // emptied one, is not refilled with the built-in pairs.
    if (primary == kEnglish) entry->UserWords1.SetText(entry->PairText);
    entry->BuildLookupData();
    FEntries.push_back(entry);
  }
  // Unpacked entries arrive without lookup tables; they are built here, for the language asked
  // for.
  if (!entry->LookupBuilt) entry->BuildLookupData();
  return entry;
}

std::string TOverusedWordsStore::StoredDataForSaving() {
  // Without this, stored languages that nobody has looked up would be missing from the saved
  // value.
  Unpack();
  if (FEntries.empty()) return std::string();
  std::string out;
  auto u32 = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  for (const auto* e : FEntries) {
    u32(e->Language);
    // The order must match texts[0] to texts[3] in Unpack, as nothing in the data labels the
    // lists.
    for (const TStringList* list : {&e->UserGroups1, &e->UserGroups2, &e->UserWords1, &e->UserWords2}) {
      const std::string text = ListText(*list);
      u32(static_cast<uint32_t>(text.size()));
      out += text;
    }
  }
  return DeflateSettingsBlob(out);
}
