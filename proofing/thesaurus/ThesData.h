// Thesaurus data: entry words with their meaning lines ("(noun)|synonym|
// synonym (remark)|..."), read from a ".thes" file of the spelling folder
// (UTF-8 with a byte order mark) or from the system's thesaurus data
// (whose first line names the character set), and kept once loaded.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Larger files are not read; longer lines end the reading.
constexpr size_t MaxThesFileSize = 64u << 20;
constexpr size_t MaxThesLineLength = 64u << 10;

class TThesData {
 public:
  // Reads the entries of a file's bytes.  A malformed file reads as far as
  // it is sound: Invalid is set and the entries before stay.
  explicit TThesData(std::string_view bytes);

  int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
  const std::u16string& Word(int32_t index) const { return FEntries[size_t(index)].Word; }
  // The entry of a word (compared without regard to case), -1 when none.
  int32_t Find(std::u16string_view word) const;
  // An entry's meaning lines.
  std::vector<std::u16string> Meanings(int32_t index) const;

  bool Invalid = false;

 private:
  struct TEntry {
    std::u16string Word;
    size_t Start = 0;  // first meaning line in FText
    int32_t Lines = 0;
  };
  std::u16string FText;
  std::vector<TEntry> FEntries;  // sorted by word, without regard to case
};

// Whether a language has a thesaurus at all.
bool LanguageHasThesaurus(int32_t language);
// The ".thes" path of a language in the spelling folder, empty without a
// thesaurus or a spellchecker to name it.
std::string ThesaurusFileName(int32_t language);
// The system's thesaurus data for a language ("th_<locale>*.dat" in the
// "mythes" folders; every English takes the United States' data), empty
// when there is none.
std::string FindSystemThesaurus(int32_t language);

// The thesaurus data read so far, by file: each file is loaded once and
// kept until Clear.  The thesaurus dialog holds the program's.
class TThesaurusCache {
 public:
  // The file a language's thesaurus is read from: its ".thes" (also one
  // read before and gone since), else the system's data; empty when there
  // is neither.
  std::string SourceOf(int32_t language) const;
  // The data of a file (nil when the file cannot be read at all); fresh
  // tells that this call read it.
  TThesData* Get(const std::string& path, bool* fresh = nullptr);
  void Clear() { FData.clear(); }

 private:
  std::map<std::string, std::unique_ptr<TThesData>> FData;
};
