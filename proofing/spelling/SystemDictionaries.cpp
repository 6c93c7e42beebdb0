/*
 * Finds the Hunspell dictionaries installed on the system and matches them to proofing languages.
 * FindSystemDictionaries walks the "hunspell" folders in order of precedence, reads a language
 * from each candidate's file name, checks the ".dic" and ".aff" pair, and keeps one entry per
 * normalised language. FindHunspellFile and IsInSpellFolder work on plain names and paths instead,
 * and share program folder 5 as the spelling folder. Nothing is cached, so each call reads the
 * disk again.
 */
#include "proofing/spelling/SystemDictionaries.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "foundation/files/FolderUtils.h"
#include "foundation/texts/LocaleTables.h"
#include "platform/system/Folders.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace fs = std::filesystem;

namespace {

// The error_code overloads keep a missing or unreadable file from throwing; it simply counts as
// unsuitable. A size equal to the limit still passes.
bool SmallRegularFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const uintmax_t size = fs::file_size(path, ec);
  return !ec && size <= MaxHunspellFileSize;
}

}  // namespace

std::vector<std::string> SystemHunspellFolders() {
  std::vector<std::string> out;
  for (const std::string& data : GetSystemDataFolders()) out.push_back(data + "hunspell/");
  return out;
}

int32_t DictionaryFileLanguage(const std::string& stem) {
  // "ll_CC" or "ll-CC", maybe followed by a variant; the language letters
  // alone name the language without region.
  size_t cut = stem.find_first_of("_-");
  // With "de_DE_frami" the cut is at 2 and the next separator at 5, giving "de" and "DE". A second
  // part of another length is ignored, so "sr_Latn_RS" is looked up as "sr-ZZ". "hyph_en_US" gives
  // 0, because four letters stand before its first separator.
  std::string name = stem.substr(0, cut);
  if (name.size() < 2 || name.size() > 3) return 0;
  if (cut != std::string::npos) {
    const size_t next = stem.find_first_of("_-", cut + 1);
    const std::string region = stem.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
    if (region.size() == 2) name += "-" + region;
  }
  // A language alone: the locale table's rule for an unknown region gives
  // the language's first sub-language.
  if (name.find('-') == std::string::npos) name += "-ZZ";
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return 0;
  const uint32_t lcid = LocaleNameToLcid(name);
  return lcid > 0 && lcid < 0x10000 ? int32_t(lcid) : 0;
}

bool IsUsableHunspellPair(const std::string& dicPath) {
  if (dicPath.size() < 4 || dicPath.compare(dicPath.size() - 4, 4, ".dic") != 0) return false;
  const std::string aff = dicPath.substr(0, dicPath.size() - 4) + ".aff";
  if (!SmallRegularFile(dicPath) || !SmallRegularFile(aff)) return false;
  // The first line counts the words; only its first bytes are read.
  char head[32] = {};
  std::ifstream in(dicPath, std::ios::binary);
  in.read(head, sizeof head);
  std::string line(head, size_t(in.gcount()));
  // A UTF-8 byte order mark may precede the count. Mark, nine digits and the character after them
  // take 13 bytes, so the 32-byte head is enough. An empty or unopened file leaves no digits and
  // is refused.
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits == 0 || digits > 9) return false;
  return digits == line.size() || line[digits] == '\n' || line[digits] == '\r' || line[digits] == ' ' ||
         line[digits] == '\t' || line[digits] == '/';
}

std::vector<TSystemDictionary> FindSystemDictionaries() {
  std::vector<TSystemDictionary> found;
  std::map<int32_t, size_t> byLanguage;  // normalised language -> index in found
  std::map<int32_t, bool> exact;
  for (const std::string& folder : SystemHunspellFolders()) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<std::string> names;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.size() > 4 && name.size() < 200 && name.compare(name.size() - 4, 4, ".dic") == 0) names.push_back(name);
    }
    // Directory order is unspecified; sorting makes the choice between dictionaries of equal
    // standing repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string stem = name.substr(0, name.size() - 4);
      const int32_t own = DictionaryFileLanguage(stem);
      // The pair is checked before the language is claimed, so a broken dictionary cannot keep a
      // usable one out.
      if (own == 0 || !IsUsableHunspellPair(folder + name)) continue;
      const int32_t language = NormalizeProofingLang(own);
      const bool isExact = own == language;
      auto it = byLanguage.find(language);
      if (it == byLanguage.end()) {
        byLanguage[language] = found.size();
        exact[language] = isExact;
        found.push_back({folder + name, stem, language});
      } else if (isExact && !exact[language]) {
        found[it->second] = {folder + name, stem, language};
        exact[language] = true;
      }
    }
  }
  return found;
}

std::string FindHunspellFile(const std::string& fileName) {
  // Only a bare file name is accepted, so a descriptor cannot name a file in another folder.
  if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..") return {};
  const std::string own = GetProgramFolder(5) + fileName;
  std::error_code ec;
  if (fs::is_regular_file(own, ec)) return own;
  for (const std::string& folder : SystemHunspellFolders())
    if (fs::is_regular_file(folder + fileName, ec)) return folder + fileName;
  return {};
}

bool IsInSpellFolder(const std::string& path) {
  const std::string folder = GetProgramFolder(5);
  // The comparison is purely textual. The search for "/../" starts at the folder's own closing
  // slash, so a path that steps back out directly after the folder is refused too.
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path.find("/../", folder.size() - 1) == std::string::npos;
}
