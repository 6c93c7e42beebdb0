// The AutoCorrect options and word lists of each primary language: the
// replacement list, the exceptions, the ordinal patterns and the quote
// style, made from the built-in "TXT" word lists and the settings section
// "Autocorrect\<language>".  One manager holds them for the program.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSettingsStorage;

// Bits of the language's second flags byte ("Flags2").
constexpr uint8_t af2SmartQuotes = 0x01;
constexpr uint8_t af2DoubleSpace = 0x02;
constexpr uint8_t af2NoBreakSpaces = 0x04;
constexpr uint8_t af2ThinBeforeMarks = 0x20;   // before ";", "!", "?"
constexpr uint8_t af2ThinInGuillemets = 0x40;  // inside "«" and "»"
constexpr uint8_t af2ThinBeforeColon = 0x80;   // before ":"
// The bits the smart-space rules dialog edits.
constexpr uint8_t af2SpaceRuleBits = 0x02 | 0x04 | 0x20 | 0x40 | 0x80;

// Switches of the "Autocorrect" section's "Flags".
constexpr uint32_t acAsYouType = 0x0001, acTwoCapitals = 0x0002, acSentenceCapital = 0x0004, acCapsLock = 0x0008,
                   acSmartSpaces = 0x0010, acReplaceText = 0x0020, acOrdinals = 0x0040, acFractions = 0x0080,
                   acHyperlinks = 0x0100, acLists = 0x0200, acChangeAllAdds = 0x0400, acTables = 0x0800,
                   acHorizontalLines = 0x1000;

// The characters the smart-space rules decide about: the smart-space
// candidates that are printable, no space and no double quote.
bool IsSpaceRuleChar(char16_t c);
// Those characters in code order.
const std::u16string& SpaceRuleChars();

// A language with rules of its own (French, Spanish): its row of the rule
// table, the number of rules and the interface text of each.
struct TLangRuleRow {
  int32_t Language;
  int32_t Count;
  uint16_t Texts[3];
};
// The row of a primary language, or null.
const TLangRuleRow* LangRuleRowOf(int32_t language);

// One replacement entry split at its first tab.
struct TReplaceTextPair {
  std::u16string Key;
  std::u16string Replacement;
};

// Case-insensitive order of texts: the one order the lists are kept in and
// searched with (code units compared after lower-casing).
int CompareIgnoringCase(std::u16string_view a, std::u16string_view b);
// The key of a replacement entry: the text before its first tab.
std::u16string_view ReplacementKey(std::u16string_view entry);

// Expands the tab-field prefix coding of a word list in place: a field
// that begins with a code from 14 to 31 takes that code minus 13 leading
// units (bytes of UTF-8) of the same field of the line before.
void ExpandPrefixCoding(std::vector<std::string>& lines);
// The inverse, for the build's encoder and the round-trip tests: the
// shortest coding that ExpandPrefixCoding turns back into the lines.
void EncodePrefixCoding(std::vector<std::string>& lines);
// The lines of a built-in "TXT" word list, raw or zlib-compressed, prefix
// coding expanded; empty when it is missing or damaged.
std::vector<std::string> LoadWordListResource(const std::string& name);

class TAutocorrectLangOptions {
 public:
  // Reads the options of a primary language from the settings and the
  // built-in lists.
  TAutocorrectLangOptions(int32_t language, TSettingsStorage& store);
  // Built from the given lists (tests, and languages without settings).
  TAutocorrectLangOptions(int32_t language, std::vector<std::u16string> replacements,
                          std::vector<std::u16string> otherExceptions, std::vector<std::u16string> sentenceExceptions,
                          std::vector<std::u16string> ordinals);

  int32_t Language = 9;
  uint32_t Flags = 0x7FFFFFFF;
  uint8_t Flags2 = 0x1F;
  uint8_t Quotes = 0;  // 0 to 3

  // Index of the entry whose key equals the text ignoring case (the first
  // such entry), or -1.
  int32_t FindReplacement(std::u16string_view key) const;
  int32_t ReplacementCount() const { return static_cast<int32_t>(FReplacements.size()); }
  TReplaceTextPair GetReplacement(int32_t index) const;
  // Replaces the entry with exactly that key, or adds one in order.
  void SetReplacement(std::u16string_view key, std::u16string_view replacement);
  int32_t LongestKey() const { return FLongestKey; }
  // Changes with every change of the replacement list (unique over all
  // options of the run), so that a list built from it knows it is stale.
  uint32_t ReplacementsStamp() const { return FReplacementsStamp; }
  // The entries ("key", tab, "replacement") in list order.
  const std::vector<std::u16string>& Replacements() const { return FReplacements; }
  // Takes a whole list (put in order; entries without a key are dropped).
  void SetReplacements(std::vector<std::u16string> entries);
  void DeleteReplacement(int32_t index);
  // The built-in replacement list of a language (the default list when the
  // language has none of its own).
  static std::vector<std::u16string> BuiltInReplacements(int32_t language);

  // The word lists the options dialog edits in place.
  std::vector<std::u16string>& OtherExceptionList() { return FOtherExceptions; }
  std::vector<std::u16string>& SentenceExceptionList() { return FSentenceExceptions; }
  std::vector<std::u16string>& OrdinalList() { return FOrdinals; }
  void AddOtherException(std::u16string_view word);
  // Puts the edited word lists back in order.
  void SortLists();
  // The ordinal patterns come from the settings (no built-in list).
  bool OrdinalsFromSettings = false;

  // Writes the options to the section "Autocorrect\<language>": the
  // switches, and each list as its differences from the built-in one.
  void WriteSettings(TSettingsStorage& store) const;

  // An entry equal to the text ignoring case, and the text equals it, or
  // the entry is all lower case, or the text is all upper case.
  bool IsOtherException(std::u16string_view text) const;
  // The abbreviations after which no sentence starts (compared ignoring
  // case).
  bool IsSentenceException(std::u16string_view word) const;

  // The length of the suffix of the word to superscript as an ordinal
  // (21st: 2), or 0.
  int32_t MatchOrdinal(std::u16string_view word) const;

  // The quote a straight one becomes in this language's style.
  char16_t CurlyQuote(bool isDouble, bool closing) const;

  // The characters after which no space belongs, and before which none
  // belongs, sorted.
  std::u16string NoSpaceAfter;
  std::u16string NoSpaceBefore;
  bool InNoSpaceAfter(char16_t c) const;
  bool InNoSpaceBefore(char16_t c) const;
  // The sets a language starts from.
  static std::u16string DefaultNoSpaceAfter(int32_t language);
  static std::u16string DefaultNoSpaceBefore(int32_t language);
  // The rule-table row of the language, or null.
  const TLangRuleRow* RuleRow() const { return LangRuleRowOf(Language); }

  bool IsOpeningQuote(char16_t c) const;
  bool IsClosingQuote(char16_t c) const;
  bool IsOpeningBracketOrQuote(char16_t c) const;
  bool IsClosingBracketOrQuote(char16_t c) const;
  // The space that belongs next to a character: an ordinary one without
  // non-breaking spaces, a thin one where the thin-space bits ask for it,
  // else U+00A0.
  char16_t NonBreakingSpaceFor(char16_t c) const;
  // The text with the language's ligatures put in ("oe" to "œ"); French
  // words that keep their letters apart stay as they are.
  std::u16string ApplyLigatures(std::u16string_view text) const;

 private:
  void UpdateLongestKey();
  std::vector<std::u16string> FReplacements;  // "key", tab, "replacement"; ordered by key
  std::vector<std::u16string> FOtherExceptions;
  std::vector<std::u16string> FSentenceExceptions;
  std::vector<std::u16string> FOrdinals;  // in match order
  int32_t FLongestKey = 0;
  uint32_t FReplacementsStamp = 0;
};

class TAutocorrectManager {
 public:
  // The options of the primary language of the language identifier (made
  // on first request).
  TAutocorrectLangOptions& GetLangOptions(int32_t language);
  // The options of every language read so far.
  const std::vector<std::unique_ptr<TAutocorrectLangOptions>>& Languages() const { return FLanguages; }

 private:
  std::vector<std::unique_ptr<TAutocorrectLangOptions>> FLanguages;
};

// The program's manager, made at start-up; nil before.
TAutocorrectManager* AutocorrectManager();
void CreateAutocorrectManager();
void FreeAutocorrectManager();

// Number and suffix of an ordinal ("21st": "21" and "st"; with Roman
// numerals allowed "XXe": "20" and "e"); true when both are present.
bool ParseOrdinalNumber(std::u16string_view text, bool allowRoman, std::u16string& number, bool& roman,
                        std::u16string& suffix);
