/*
 * Turns the bytes of a thesaurus file into sorted entries, finds the file that serves a language,
 * and keeps loaded files in memory. The constructor decodes the whole text once and notes where
 * each word's meaning lines start; the lines themselves are cut out later on request. A language
 * is first resolved to a path, the cache then loads or reuses that path, and a search gives the
 * index under which the word and its meanings are read. Sorting and searching must use the same
 * comparison, or the binary search would miss words.
 */
#include "proofing/thesaurus/ThesData.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "foundation/files/FolderUtils.h"
#include "platform/base/CharCase.h"
#include "platform/base/CodePages.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Folders.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/SystemDictionaries.h"

namespace fs = std::filesystem;

namespace {

std::u16string Lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = LowerCaseChar16(c);
  return out;
}

// Compares lower-cased UTF-16 units from the left. When one word is the beginning of the other,
// the shorter comes first, so "Car" sorts before "card".
bool LessNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = LowerCaseChar16(a[i]), y = LowerCaseChar16(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// The code page of the character set a system thesaurus names on its first
// line; 0 when the line names none.
int CodePageOfName(std::string name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  name = LowerCaseAscii(name);
  if (name == "utf-8" || name == "utf8") return 65001;
  // ISO names map to 28590 plus the part number: "ISO8859-2" gives 28592. A part that is not a
  // number from 1 to 16 gives 0.
  for (const char* prefix : {"iso8859-", "iso-8859-"}) {
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(std::char_traits<char>::length(prefix));
    // At most two digits get through, which also keeps std::stoi from throwing.
    if (rest.empty() || rest.size() > 2 || rest.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int n = std::stoi(rest);
    return n >= 1 && n <= 16 ? 28590 + n : 0;
  }
  if (name == "koi8-r") return 20866;
  if (name == "koi8-u") return 21866;
  if (name.rfind("windows-", 0) == 0 || name.rfind("cp", 0) == 0 || name.rfind("microsoft-cp", 0) == 0) {
    // Takes everything from the first digit on, so "windows-1251" and "microsoft-cp1251" both give
    // 1251. The rest must be exactly four digits; "cp437" ends as 0.
    const std::string digits = name.substr(
        name.find_first_of("0123456789") == std::string::npos ? name.size() : name.find_first_of("0123456789"));
    if (digits.size() == 4 && digits.find_first_not_of("0123456789") == std::string::npos) return std::stoi(digits);
  }
  return 0;
}

}  // namespace

TThesData::TThesData(std::string_view bytes) {
  // Two bytes or fewer give no entries, yet do not count as Invalid.
  if (bytes.size() <= 2) return;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    FText = Utf8ToUtf16(bytes.substr(3));
  } else {
    // The system's form: the first line names the character set.
    const size_t eol = bytes.find_first_of("\r\n");
    // The name must end within the first 40 bytes. Without a usable name the text cannot be
    // decoded, so the file is Invalid and has no entries.
    const int codePage =
        eol == std::string_view::npos || eol > 40 ? 0 : CodePageOfName(std::string(bytes.substr(0, eol)));
    if (codePage == 0) {
      Invalid = true;
      return;
    }
    // The body starts at the line end itself; the skipping of leading breaks below takes care of
    // it.
    const std::string_view body = bytes.substr(eol);
    FText = codePage == 65001 ? Utf8ToUtf16(body) : CodePageToUtf16(body, codePage);
  }
  const size_t n = FText.size();
  size_t p = 0;
  while (p < n && IsBreak(FText[p])) ++p;
  while (p < n) {
    // The head line: word "|" count.
    size_t q = p;
    while (q < n && FText[q] != u'|' && !IsBreak(FText[q]) && q - p <= MaxThesLineLength) ++q;
    // A missing word, or a line that ends before any "|", stops the reading. The entries stored so
    // far stay and are still sorted below.
    if (q == p || q >= n || FText[q] != u'|') {
      Invalid = true;
      break;
    }
    TEntry entry;
    entry.Word = FText.substr(p, q - p);
    size_t r = q + 1;
    int64_t count = 0;
    bool digits = false;
    while (r < n && !IsBreak(FText[r])) {
      const char16_t c = FText[r];
      // The bound is tested before a further digit is taken in, so count cannot go beyond 1000009
      // and cannot overflow.
      if (c < u'0' || c > u'9' || count > 100000) {
        digits = false;
        break;
      }
      count = count * 10 + (c - u'0');
      digits = true;
      ++r;
    }
    // A stray character clears digits, so "word|3x" fails here, as do "word|" and "word|0".
    if (!digits || count <= 0 || (r < n && !IsBreak(FText[r]))) {
      Invalid = true;
      break;
    }
    while (r < n && IsBreak(FText[r])) ++r;
    // Only the position is stored, so FText must not change once the entries are built.
    entry.Start = r;
    // The meaning lines: empty lines do not count; the count must be there.
    int64_t lines = 0;
    bool sound = true;
    while (lines < count) {
      if (r >= n) {
        sound = false;
        break;
      }
      const size_t start = r;
      while (r < n && !IsBreak(FText[r])) ++r;
      if (r - start > MaxThesLineLength) {
        sound = false;
        break;
      }
      while (r < n && IsBreak(FText[r])) ++r;
      ++lines;
    }
    if (!sound) {
      Invalid = true;
      break;
    }
    entry.Lines = int32_t(count);
    FEntries.push_back(std::move(entry));
    p = r;
  }
  // The stable sort keeps words that differ only in case in their file order, so Find lands on the
  // one that came first in the file.
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [](const TEntry& a, const TEntry& b) { return LessNoCase(a.Word, b.Word); });
}

int32_t TThesData::Find(std::u16string_view word) const {
  if (word.empty()) return -1;
  auto it = std::lower_bound(FEntries.begin(), FEntries.end(), word,
                             [](const TEntry& e, std::u16string_view w) { return LessNoCase(e.Word, w); });
  // lower_bound gives the first entry not below the word, which may be another word: "cat" among
  // "car" and "dog" lands on "dog" and must give -1.
  if (it == FEntries.end() || Lower(it->Word) != Lower(word)) return -1;
  return int32_t(it - FEntries.begin());
}

std::vector<std::u16string> TThesData::Meanings(int32_t index) const {
  std::vector<std::u16string> out;
  if (index < 0 || index >= Count()) return out;
  const TEntry& e = FEntries[size_t(index)];
  size_t r = e.Start;
  // Splits the text exactly as the constructor counted it, with a run of breaks ending one line,
  // so the number of lines agrees with the entry's count.
  while (int32_t(out.size()) < e.Lines && r < FText.size()) {
    const size_t start = r;
    while (r < FText.size() && !IsBreak(FText[r])) ++r;
    out.push_back(FText.substr(start, r - start));
    while (r < FText.size() && IsBreak(FText[r])) ++r;
  }
  return out;
}

bool LanguageHasThesaurus(int32_t language) {
  static constexpr int32_t kPrimaries[] = {2, 5, 6, 19, 9, 12, 7, 8, 14, 60, 16, 20, 21, 22, 25, 27, 36, 10, 29, 34};
  const int32_t n = NormalizeProofingLang(language);
  // 0x814 has the primary number 20, which is in the list, so it has to be refused before the mask
  // drops the upper bits.
  if (n == 0x814) return false;
  return std::find(std::begin(kPrimaries), std::end(kPrimaries), n & 0x3FF) != std::end(kPrimaries);
}

std::string ThesaurusFileName(int32_t language) {
  if (!LanguageHasThesaurus(language)) return {};
  std::string name;
  // Every English shares one file name and needs no spellchecker. For other languages the name is
  // the checker's descriptor file name without its extension.
  if ((language & 0x3FF) == 9) {
    name = "English (American)";
  } else if (TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(language, false, true)) {
    name = fs::path(checker->DescriptorPath).stem().string();
  }
  return name.empty() ? std::string() : GetProgramFolder(5) + name + ".thes";
}

std::string FindSystemThesaurus(int32_t language) {
  if (!LanguageHasThesaurus(language)) return {};
  const int32_t n = (language & 0x3FF) == 9 ? 1033 : NormalizeProofingLang(language);
  std::string fallback;
  for (const std::string& data : GetSystemDataFolders()) {
    const std::string folder = data + "mythes/";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<std::string> names;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // More than 7 characters means something stands between "th_" and ".dat", so the substr
      // below is valid: "th_en_US.dat" gives "en_US".
      if (name.size() > 7 && name.size() < 200 && name.rfind("th_", 0) == 0 &&
          name.compare(name.size() - 4, 4, ".dat") == 0)
        names.push_back(name);
    }
    // The order of a directory listing is unspecified; sorting makes the choice among several
    // matches repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const int32_t own = DictionaryFileLanguage(name.substr(3, name.size() - 7));
      if (own == 0 || NormalizeProofingLang(own) != n || !fs::is_regular_file(folder + name, ec)) continue;
      // An exact match ends the search at once. A file that matches only after normalising is kept
      // as the fallback, and the later names and folders are still looked through.
      if (own == n) return folder + name;
      if (fallback.empty()) fallback = folder + name;
    }
  }
  return fallback;
}

std::string TThesaurusCache::SourceOf(int32_t language) const {
  const std::string own = ThesaurusFileName(language);
  std::error_code ec;
  if (!own.empty() && (FData.count(own) || fs::is_regular_file(own, ec))) return own;
  return FindSystemThesaurus(language);
}

// The cache owns the data; the pointer stays valid until Clear or the cache's end. Malformed files
// are cached too, so they are not parsed again on each call.
TThesData* TThesaurusCache::Get(const std::string& path, bool* fresh) {
  if (fresh) *fresh = false;
  if (path.empty()) return nullptr;
  auto it = FData.find(path);
  if (it != FData.end()) return it->second.get();
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  const uintmax_t size = fs::file_size(path, ec);
  std::string bytes;
  if (!ec && size <= MaxThesFileSize) {
    std::ifstream in(path, std::ios::binary);
    bytes.resize(size_t(size));
    in.read(bytes.data(), std::streamsize(size));
    // Keeps only the bytes really read, so a short read leaves no zero padding for the parser.
    bytes.resize(size_t(in.gcount()));
  }
  auto data = std::make_unique<TThesData>(bytes);
  // A file too large to read is as invalid as a malformed one.
  if (ec || size > MaxThesFileSize) data->Invalid = true;
  if (fresh) *fresh = true;
  return (FData[path] = std::move(data)).get();
}
