// Hyphenation by Liang's patterns: the patterns of a language (a ".hyph"
// file beside its spellchecker descriptor), the user's exceptions (whole
// words written with their hyphens, kept in section "Hyphenation" of the
// settings) and the cache of every language asked for.  A language whose
// ".hyph" is missing gets one converted from the system's hyphenation
// patterns ("hyph_<locale>.dic" in the "hyphen" folders of the shared
// data folders) at its first use.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSettingsStorage;

// A pattern file larger than this is not read.
constexpr size_t MaxHyphFileSize = 16u << 20;
// Longer lines of a pattern file are no patterns.
constexpr size_t MaxHyphPatternLength = 256;

class TLangHyphData {
 public:
  // Limits 2 and 2, the patterns of the file's text (none when empty), the
  // exceptions of the settings.
  TLangHyphData(int32_t language, std::string_view patternFileText);

  // The offsets i (0-based, increasing) of the word such that a break may
  // fall between character i - 1 and character i.
  void HyphenateWord(const std::u16string& word, std::vector<int32_t>& positions) const;
  // The word with "-" at every break the patterns allow.
  std::u16string BreakByPatterns(const std::u16string& word) const;

  bool HasPatterns() const { return !PatternKeys.empty(); }
  bool HasExceptions() const { return !Exceptions.empty(); }
  // The exceptions replaced by lines as written (with hyphens); lines that
  // give no word are passed over, a later line of the same word wins.
  void SetExceptions(const std::vector<std::u16string>& lines);
  // The exception of a word (any case), empty when there is none.
  std::u16string FindException(const std::u16string& word) const;

  int32_t Language = 0;
  int32_t LeftMin = 2;
  int32_t RightMin = 2;
  // The pattern lines (comments kept as empty lines) and their keys (the
  // lines without digits), at the same indexes.
  std::vector<std::u16string> Patterns, PatternKeys;
  // The exception keys (the words lower-case, without hyphens), sorted, and
  // the exceptions as written in the same order.
  std::vector<std::u16string> ExceptionKeys, Exceptions;

 private:
  void LoadPatterns(std::string_view text);
};

class THyphManager {
 public:
  // The data of a language (normalised), never nil: made on first request,
  // with the patterns of the language's spellchecker (converted from the
  // system's patterns when its ".hyph" is missing) or exceptions only.
  TLangHyphData& GetLangData(int32_t language);
  // Every language with exceptions in the settings being read is loaded,
  // so that a save writes them back (the settings save does this first).
  void PreloadExceptions(TSettingsStorage& readFrom);
  // Writes section "Hyphenation": the exceptions of every loaded language.
  void SaveExceptions(TSettingsStorage& store);

  std::vector<std::unique_ptr<TLangHyphData>> Languages;
};

THyphManager& GetHyphManager();
// Frees the cached languages (tests, shut-down).
void FreeHyphManager();
// The notice that a language has no hyphenation at all (no proofing module
// serves it), given once per language when its data is first made; the
// notifications register it, until then nothing is told.
using THyphUnsupportedNotice = void (*)(int32_t language);
void SetHyphUnsupportedNotice(THyphUnsupportedNotice notice);
// Registers the settings client that writes the exceptions back.
void RegisterHyphExceptionSettings();

// The exceptions of a language as the settings keep them: the lines joined
// with "||", and back (empty lines passed over).
std::string JoinHyphExceptions(const std::vector<std::u16string>& lines);
std::vector<std::u16string> SplitHyphExceptions(std::string_view value);

// The system's pattern file of a language (normalised), empty when none.
std::string FindSystemHyphFile(int32_t language);
// A pattern file in the system's format (its first line naming the
// character set, keywords, "NEXTLEVEL" between two levels) as a ".hyph"
// text: UTF-8 with a byte order mark, the two minimums as the first lines,
// the other keywords dropped and of a two-level file only the second level.
std::string ConvertSystemHyphFile(std::string_view bytes);
