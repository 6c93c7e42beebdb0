/*
 * Loads, edits, searches and saves the autocorrect data of a language: replacement pairs,
 * exception words, ordinal patterns, quote style and spacing sets. The manager builds a
 * TAutocorrectLangOptions on the first request for a language; that object merges the built-in
 * word lists with the user's stored additions and removals, and WriteSettings stores the
 * differences again. Most lookups are binary searches, so lists and character sets must stay
 * sorted in the order the searches compare with. A replacement is one string with a tab between
 * key and text, and a change to that list must end in UpdateLongestKey.
 */
#include "proofing/autocorrect/AutocorrectOptions.h"

#include <algorithm>
#include <atomic>

#include "foundation/core/NumberFormat.h"
#include "foundation/settings/SettingsBlobs.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/TextIds.h"
#include "platform/base/CharCase.h"
#include "platform/base/Locale.h"
#include "platform/base/Locales.h"
#include "platform/base/Resources.h"
#include "platform/base/SysUtils.h"

namespace {

// Primary language ids, the low ten bits of a full language code; values compared with them must
// be masked first.
constexpr int32_t lgGerman = 7, lgEnglish = 9, lgFrench = 12;

// A key longer than this is no typing shortcut: hand-edited lists may hold
// anything, and the matcher reads the longest key back from the caret.
constexpr size_t MaxKeyLength = 200;

// A character counts as upper case when lowering changes it, so digits and signs are neither upper
// nor lower. AllLower and AllUpper are therefore both true for "12" and for an empty string.
bool IsUpper(char16_t c) { return LowerCaseChar16(c) != c; }
bool IsLower(char16_t c) { return UpperCaseChar16(c) != c; }
bool AllLower(std::u16string_view s) { return std::none_of(s.begin(), s.end(), IsUpper); }
bool AllUpper(std::u16string_view s) { return std::none_of(s.begin(), s.end(), IsLower); }

struct TLessIgnoringCase {
  bool operator()(const std::u16string& a, const std::u16string& b) const { return CompareIgnoringCase(a, b) < 0; }
};
// Compares keys alone, so entries with one key and different texts count as equal and a stable
// sort keeps their order.
struct TKeyLess {
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    return CompareIgnoringCase(ReplacementKey(a), ReplacementKey(b)) < 0;
  }
};

// "||" separates the entries of a list setting.
std::vector<std::u16string> SettingLines(TSettingsStorage& store, const std::string& key) {
  std::vector<std::u16string> lines;
  const std::u16string text = store.ReadWideStringOrEmpty(key);
  size_t at = 0;
  // "a|||b" gives "a" and "|b", as the search takes the first bar pair. The test is <= so that
  // text after the last separator, even none, still passes through the loop once and ends it.
  while (at <= text.size()) {
    size_t bar = text.find(u"||", at);
    if (bar == std::u16string::npos) bar = text.size();
    std::u16string line = text.substr(at, bar - at);
    // Control characters other than the tab have no place in an entry.
    line.erase(std::remove_if(line.begin(), line.end(), [](char16_t c) { return c < 32 && c != u'\t'; }), line.end());
    // An entry that begins with a tab would have an empty key, so it is dropped along with the
    // empty ones.
    if (!line.empty() && line[0] != u'\t') lines.push_back(std::move(line));
    at = bar + 2;
  }
  return lines;
}

// Blank lines go only here, after the prefix coding is expanded, because that decoding refers to
// the line directly before.
std::vector<std::u16string> WideLines(const std::vector<std::string>& lines) {
  std::vector<std::u16string> out;
  out.reserve(lines.size());
  for (const std::string& line : lines)
    if (!line.empty()) out.push_back(Utf8ToUtf16(line));
  return out;
}

// The user's entries, then every built-in entry the user did not remove.
template <typename Less>
std::vector<std::u16string> MergeList(TSettingsStorage& store, const std::string& key,
                                      const std::vector<std::u16string>& defaults, Less less, bool caseSensitive) {
  std::vector<std::u16string> list = SettingLines(store, key);
  std::vector<std::u16string> removed = SettingLines(store, key + "_Rmv");
  // Replacements are compared whole and with case, key and text together: removing "teh", tab,
  // "the" leaves a built-in entry with the same key and another text in place.
  auto same = [&](const std::u16string& a, const std::u16string& b) {
    return caseSensitive ? a == b : CompareIgnoringCase(a, b) == 0;
  };
  for (const std::u16string& entry : defaults)
    if (std::none_of(removed.begin(), removed.end(), [&](const std::u16string& r) { return same(r, entry); }))
      list.push_back(entry);
  // The user's entries stand first in the list and the sort is stable, so among equal entries the
  // user's one comes first and FindReplacement finds it before a built-in one.
  std::stable_sort(list.begin(), list.end(), less);
  return list;
}

// A stored "^^" is the old form of a superscript tag.
void ConvertOldTags(std::vector<std::u16string>& entries) {
  for (std::u16string& entry : entries) {
    for (size_t at = 0; (at = entry.find(u"^^", at)) != std::u16string::npos;) {
      entry.replace(at, 2, u"[sup]");
      // Steps over the five units of the tag just put in; "^^^^" becomes two tags.
      at += 5;
    }
  }
}

// "RplcTxt" and 9 give "RplcTxt_9", the name of the word list resource.
std::string LanguageName(const char* base, int32_t language) { return base + ("_" + std::to_string(language)); }

std::vector<std::u16string> BuiltIn(const char* base, int32_t language) {
  return WideLines(LoadWordListResource(LanguageName(base, language)));
}

// Counts the leading ASCII digits; 0 means a pattern without a number, which MatchOrdinal passes
// over.
int32_t DigitsLength(std::u16string_view s) {
  int32_t n = 0;
  while (n < static_cast<int32_t>(s.size()) && s[n] >= u'0' && s[n] <= u'9') ++n;
  return n;
}

// Patterns with longer numbers first, equal lengths in case-insensitive
// order.
void SortOrdinals(std::vector<std::u16string>& ordinals) {
  // MatchOrdinal depends on this order: it must meet "11th" before "1st", or the shorter pattern
  // would decide for a number ending in 11.
  std::stable_sort(ordinals.begin(), ordinals.end(), [](const std::u16string& a, const std::u16string& b) {
    const int32_t la = DigitsLength(a), lb = DigitsLength(b);
    if (la != lb) return la > lb;
    return CompareIgnoringCase(a, b) < 0;
  });
}

// ---------------------------------------------------------------- spacing

// The smart-space candidates that are printable, no space and no double
// quote, in code order.
constexpr char16_t kSpaceRuleChars[] =
    u"!#$%()*+,-./:;<=>?@[\\]^_{|}~\u00A1\u00A3\u00A9\u00AB\u00AE\u00B0\u00BB\u00BF\u2011\u2013\u2014\u201C\u201D"
    u"\u201E\u2026\u20AC\u2122";

// The codes both default sets hold besides the printable ones: the object
// and layout codes and the spaces.
constexpr char16_t kSpaceSetCodes[] =
    u"\x02\x03\x04\x05\x06\x07\x08\x09\x0B\x0C \u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008"
    u"\u2009\u200A\u200B\u202F\u205F\u3000\uFEFF";

// Sorted and free of duplicates, as the binary searches and the toggling below need.
std::u16string SortedSet(std::u16string set) {
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

// The characters of a setting toggle their membership of the set.
void ToggleFromSetting(std::u16string& set, const std::u16string& setting) {
  // Inserting or erasing at the lower bound keeps the set sorted. A character that occurs twice in
  // the setting toggles twice and so changes nothing; one outside the rule characters is ignored.
  for (size_t i = setting.size(); i-- > 0;) {
    const char16_t c = setting[i];
    if (!IsSpaceRuleChar(c)) continue;
    const auto at = std::lower_bound(set.begin(), set.end(), c);
    if (at != set.end() && *at == c)
      set.erase(at);
    else
      set.insert(at, c);
  }
}

// The characters in exactly one of the two sets, those of the default
// first.
std::u16string SetDifference(const std::u16string& current, const std::u16string& defaults) {
  // The inverse of ToggleFromSetting for rule characters: defaults "#(" and current "(+" give
  // "#+", and toggling those two in the defaults takes "#" out and puts "+" in. Both sets must be
  // sorted.
  std::u16string out;
  for (char16_t c : defaults)
    if (!std::binary_search(current.begin(), current.end(), c)) out += c;
  for (char16_t c : current)
    if (!std::binary_search(defaults.begin(), defaults.end(), c)) out += c;
  return out;
}

// Count tells how many of the three text ids of a row are in use; a free place holds 0.
constexpr TLangRuleRow kLangRules[] = {
    {lgFrench, 3, {txtAcRuleFrLigatures, txtAcRuleFrThousands, txtAcRuleFrUnaccented}},
    {10, 2, {txtAcRuleEsOrdinals, txtAcRuleEsMarks, 0}},
};

// French words in which "ae" and "oe" stay apart.
const char16_t* const kFrenchLigatureExceptions[] = {
    u"autoextinguibilité",
    u"autoextinguibilités",
    u"autoextinguible",
    u"autoextinguibles",
    u"boer",
    u"boers",
    u"caen",
    u"coempereur",
    u"coempereurs",
    u"coemption",
    u"coemptions",
    u"coentreprise",
    u"coentreprises",
    u"coenzyme",
    u"coenzymes",
    u"coercibilité",
    u"coercibilités",
    u"coercible",
    u"coercibles",
    u"coercitif",
    u"coercitifs",
    u"coercition",
    u"coercitions",
    u"coercitive",
    u"coercitives",
    u"coexista",
    u"coexistai",
    u"coexistaient",
    u"coexistais",
    u"coexistait",
    u"coexistâmes",
    u"coexistant",
    u"coexistante",
    u"coexistantes",
    u"coexistants",
    u"coexistas",
    u"coexistasse",
    u"coexistassent",
    u"coexistasses",
    u"coexistassiez",
    u"coexistassions",
    u"coexistât",
    u"coexistâtes",
    u"coexiste",
    u"coexisté",
    u"coexistence",
    u"coexistences",
    u"coexistent",
    u"coexister",
    u"coexistera",
    u"coexisterai",
    u"coexisteraient",
    u"coexisterais",
    u"coexisterait",
    u"coexisteras",
    u"coexistèrent",
    u"coexisterez",
    u"coexisteriez",
    u"coexisterions",
    u"coexisterons",
    u"coexisteront",
    u"coexistes",
    u"coexistez",
    u"coexistiez",
    u"coexistions",
    u"coexistons",
    u"defoe",
    u"électroencéphalogramme",
    u"électroencéphalogrammes",
    u"électroencéphalographie",
    u"électroencéphalographies",
    u"foehn",
    u"foehns",
    u"gastroentérite",
    u"gastroentérites",
    u"gastroentéropathie",
    u"gastroentéropathies",
    u"goethe",
    u"groenland",
    u"groenlandais",
    u"groenlandaise",
    u"groenlandaises",
    u"hypoesthésie",
    u"hypoesthésies",
    u"hypoeutectique",
    u"hypoeutectiques",
    u"incoercibilité",
    u"incoercibilités",
    u"incoercible",
    u"incoercibles",
    u"incoercitif",
    u"incoercitifs",
    u"incoercition",
    u"incoercitions",
    u"incoercitive",
    u"incoercitives",
    u"maelström",
    u"maerl",
    u"maestoso",
    u"maestria",
    u"maestro",
    u"maestros",
    u"minoens",
    u"neuroendocrinologie",
    u"neuroendocrinologies",
    u"paella",
    u"paellas",
    u"paléoethnologiste",
    u"paléoethnologistes",
    u"reggae",
    u"roentgen",
    u"roentgens",
};

// Upper case, and with the accents of the capitals dropped when asked.
std::u16string FoldForLigatures(std::u16string_view w, bool dropAccents) {
  // Both the word and the exceptions go through this folding before they are compared, so case,
  // and accents when asked, make no difference. The result serves the comparison alone and does
  // not reach the text.
  std::u16string out;
  for (char16_t c : w) {
    char16_t u = UpperCaseChar16(c);
    if (dropAccents) {
      // The two strings run in parallel, the letter at a place in the first giving the one at the
      // same place in the second; they must keep equal lengths.
      static const char16_t from[] = u"ÀÁÂÈÉÊÌÍÎÒÓÔÙÚÛ";
      static const char16_t to[] = u"AAAEEEIIIOOOUUU";
      for (size_t i = 0; from[i]; ++i)
        if (u == from[i]) u = to[i];
    }
    out += u;
  }
  return out;
}

// One word with its ligatures put in.
std::u16string LigatureWord(std::u16string w, bool french, bool dropAccents) {
  bool doubleTest = true;
  if (french) {
    // An exception has to equal the whole string passed in, not a part of it, and then the string
    // comes back unchanged.
    const std::u16string folded = FoldForLigatures(w, dropAccents);
    for (const char16_t* e : kFrenchLigatureExceptions)
      if (FoldForLigatures(e, dropAccents) == folded) return w;
    // These words take the ligature although a doubled consonant follows, so the test for doubled
    // consonants is switched off for them.
    if (folded == FoldForLigatures(u"loess", dropAccents) || folded == FoldForLigatures(u"loessique", dropAccents))
      doubleTest = false;
  }
  auto doubled = [](char16_t c) { return std::u16string_view(u"LFTSNMlftsnm").find(c) != std::u16string_view::npos; };
  // Runs from the end to the start, so shortening the string does not move the letters still to be
  // looked at. Stopping at 1 keeps w[i - 1] inside the string, also for empty and one-letter
  // input.
  for (size_t i = w.size(); i-- > 1;) {
    if (w[i] != u'e' && w[i] != u'E') continue;
    const char16_t before = w[i - 1];
    char16_t lig = 0;
    if (before == u'a') lig = u'\u00E6';
    if (before == u'A') lig = u'\u00C6';
    if (before == u'o' || before == u'O') {
      // Before a doubled consonant "oe" stays apart: in "moelle" the e is at 2 and an l at 3 and
      // 4. In "coeur" u and r differ, so it becomes "cœur".
      if (doubleTest && i + 2 < w.size() && w[i + 1] == w[i + 2] && doubled(w[i + 1])) continue;
      // The first letter alone sets the case: "Oe" and "OE" both give the capital ligature.
      lig = before == u'o' ? u'\u0153' : u'\u0152';
    }
    if (!lig) continue;
    w.replace(i - 1, 2, 1, lig);
    // The ligature now stands at i - 1, so the extra step passes over it.
    --i;
  }
  return w;
}

}  // namespace

// Searches the constant in its written order, so that one need not be sorted by code.
bool IsSpaceRuleChar(char16_t c) {
  return c != 0 && std::u16string_view(kSpaceRuleChars).find(c) != std::u16string_view::npos;
}

// Built on the first call and kept, so the reference stays valid until the program ends.
const std::u16string& SpaceRuleChars() {
  static const std::u16string chars = SortedSet(kSpaceRuleChars);
  return chars;
}

const TLangRuleRow* LangRuleRowOf(int32_t language) {
  // The mask drops the country part: 0x0C0C becomes 0x0C, which is 12 and finds the French row. A
  // language without a row gives null.
  const int32_t primary = language & 0x3FF;
  for (const TLangRuleRow& row : kLangRules)
    if (row.Language == primary && row.Count > 0) return &row;
  return nullptr;
}

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  // Folds one UTF-16 unit at a time and compares by code, not by the rules of a locale. When one
  // string begins the other, the shorter comes first: "Ab" against "abc" gives -1. The sorted word
  // lists and their searches share this order, so a change here must suit both.
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = LowerCaseChar16(a[i]), y = LowerCaseChar16(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The view points into the entry, so it must not outlive or survive a change of that string. An
// entry without a tab is all key.
std::u16string_view ReplacementKey(std::u16string_view entry) {
  const size_t tab = entry.find(u'\t');
  return tab == std::u16string_view::npos ? entry : entry.substr(0, tab);
}

// Each field may start with a code that stands for the beginning of the same field one line up.
// The first line is taken as it is, and expansion goes downward because a line needs its
// predecessor already expanded.
void ExpandPrefixCoding(std::vector<std::string>& lines) {
  if (lines.size() < 2) return;
  auto split = [](const std::string& line, std::string& f1, std::string& f2) {
    const size_t tab = line.find('\t');
    f1 = line.substr(0, tab);
    f2 = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    return tab != std::string::npos;
  };
  std::string prev1, prev2;
  split(lines[0], prev1, prev2);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string f1, f2;
    const bool hasTab = split(lines[i], f1, f2);
    auto expand = [](std::string& field, const std::string& previous) {
      if (field.empty()) return;
      const auto code = static_cast<unsigned char>(field[0]);
      // Codes 14 to 31 mean 1 to 18 bytes of the previous field. With "their" above, code 16 and
      // "re" take three bytes and give "there". Tab, line feed and carriage return lie below 14,
      // so no code clashes with a separator.
      if (code < 14 || code > 31) return;
      // A code that asks for more than the previous field holds takes all of it.
      field = previous.substr(0, std::min<size_t>(code - 13, previous.size())) + field.substr(1);
    };
    expand(f1, prev1);
    if (hasTab) expand(f2, prev2);
    lines[i] = hasTab ? f1 + '\t' + f2 : f1;
    prev1 = f1;
    // After a line without a tab the second field of the next line has nothing to borrow from;
    // EncodePrefixCoding counts it the same way.
    prev2 = hasTab ? f2 : std::string();
  }
}

// Writes what ExpandPrefixCoding reads, comparing each line with the uncoded one before it. It
// counts bytes, so a shared start may end inside a UTF-8 character; lists are therefore expanded
// before they are converted to UTF-16.
void EncodePrefixCoding(std::vector<std::string>& lines) {
  std::string prev1, prev2;
  auto encode = [](const std::string& field, const std::string& previous) {
    size_t common = 0;
    // 18 is the most one code can express, since 13 + 18 gives 31, the last code.
    while (common < 18 && common < field.size() && common < previous.size() && field[common] == previous[common])
      ++common;
    // A code costs one byte, so it pays from two shared units on; a field
    // that itself begins with a code character must be coded to survive.
    const bool startsWithCode =
        !field.empty() && static_cast<unsigned char>(field[0]) >= 14 && static_cast<unsigned char>(field[0]) <= 31;
    if (common < 2 && !(startsWithCode && common >= 1)) return field;
    // "there" after "their" shares three bytes and becomes code 16 followed by "re".
    return std::string(1, static_cast<char>(13 + common)) + field.substr(common);
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t tab = lines[i].find('\t');
    const std::string f1 = lines[i].substr(0, tab);
    const std::string f2 = tab == std::string::npos ? std::string() : lines[i].substr(tab + 1);
    if (i > 0) lines[i] = encode(f1, prev1) + (tab == std::string::npos ? "" : "\t" + encode(f2, prev2));
    prev1 = f1;
    prev2 = f2;
  }
}

// Gives the lines of a word list resource as UTF-8, expanded. A resource that is absent, empty or
// cannot be inflated gives an empty list, so callers see no difference between these cases.
std::vector<std::string> LoadWordListResource(const std::string& name) {
  std::vector<std::string> lines;
  const TResourceData res = FindResource("TXT", name);
  if (!res || res.Size == 0) return lines;
  std::string text(res.AsText());
  // Recognizes a zlib stream by its header: the first byte is 0x78 and the first two, read as one
  // big-endian number, divide by 31. 0x78 0x9C is 30876, or 31 times 996. Other data is taken as
  // plain text.
  if (text.size() >= 2 && static_cast<uint8_t>(text[0]) == 0x78 &&
      (((uint8_t(text[0]) << 8) | uint8_t(text[1])) % 31) == 0) {
    std::string inflated;
    if (!InflateZlib(text, inflated, 16u << 20)) return lines;
    text = std::move(inflated);
  }
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    // Carriage return and line feed together end one line, not two.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    at = end + 1;
  }
  // A line break at the end of the text leaves one empty line behind, which is no entry. Empty
  // lines further up stay for the expansion.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  ExpandPrefixCoding(lines);
  return lines;
}

// ---------------------------------------------------------------- options

TAutocorrectLangOptions::TAutocorrectLangOptions(int32_t language, TSettingsStorage& store) : Language(language) {
  store.SelectSection("Autocorrect\\" + std::to_string(language));
  Flags = static_cast<uint32_t>(store.ReadInt("Flags", language == lgFrench ? 0x7FFFFFFD : 0x7FFFFFFF));
  Flags2 = static_cast<uint8_t>(store.ReadInteger("Flags2", 0, 255, 0x1F));
  const int32_t quotes = language == lgGerman ? 2 : language == lgFrench ? 1 : 0;
  // The clamp keeps the style within the four rows of the table in CurlyQuote, whatever number the
  // store holds.
  Quotes = static_cast<uint8_t>(std::clamp(store.ReadInt("Quotes", quotes), 0, 3));
  NoSpaceAfter = DefaultNoSpaceAfter(language);
  // The store holds only the characters that differ from the default set, so the defaults must be
  // in place before they are toggled.
  ToggleFromSetting(NoSpaceAfter, store.ReadWideStringOrEmpty("SL"));
  NoSpaceBefore = DefaultNoSpaceBefore(language);
  ToggleFromSetting(NoSpaceBefore, store.ReadWideStringOrEmpty("SR"));
  FSentenceExceptions = MergeList(store, "CapSentEx", BuiltIn("CapSentEx", language), TLessIgnoringCase{}, false);
  FOtherExceptions = MergeList(store, "OtherEx", BuiltIn("OtherEx", language), TLessIgnoringCase{}, false);
  std::vector<std::u16string> replacements = BuiltIn("RplcTxt", language);
  // A language without a replacement list of its own takes the common one. BuiltInReplacements
  // chooses the same way, and the two must agree or WriteSettings would compare with the wrong
  // list.
  if (FindResource("TXT", LanguageName("RplcTxt", language)).Size == 0)
    replacements = WideLines(LoadWordListResource("RplcTxt_Def"));
  FReplacements = MergeList(store, "RplcTxt", replacements, TKeyLess{}, true);
  ConvertOldTags(FReplacements);
  // Runs after the tags are converted because a tag is three units longer than the "^^" it
  // replaces, and the limit holds for the final key. UpdateLongestKey has to follow the removal.
  FReplacements.erase(std::remove_if(FReplacements.begin(), FReplacements.end(),
                                     [](const std::u16string& e) { return ReplacementKey(e).size() > MaxKeyLength; }),
                      FReplacements.end());
  UpdateLongestKey();
  std::vector<std::u16string> ordinals = BuiltIn("Ordinals", language);
  // Built-in patterns win and the stored ones are then not read. The flag makes WriteSettings
  // write the patterns back only when they came from the store.
  if (ordinals.empty()) {
    ordinals = SettingLines(store, "Ordinals");
    OrdinalsFromSettings = true;
  }
  FOrdinals = std::move(ordinals);
  SortOrdinals(FOrdinals);
}

TAutocorrectLangOptions::TAutocorrectLangOptions(int32_t language, std::vector<std::u16string> replacements,
                                                 std::vector<std::u16string> otherExceptions,
                                                 std::vector<std::u16string> sentenceExceptions,
                                                 std::vector<std::u16string> ordinals)
    : Language(language),
      Flags(language == lgFrench ? 0x7FFFFFFD : 0x7FFFFFFF),
      Quotes(language == lgGerman   ? 2
             : language == lgFrench ? 1
                                    : 0),
      FReplacements(std::move(replacements)),
      FOtherExceptions(std::move(otherExceptions)),
      FSentenceExceptions(std::move(sentenceExceptions)),
      FOrdinals(std::move(ordinals)) {
  NoSpaceAfter = DefaultNoSpaceAfter(language);
  NoSpaceBefore = DefaultNoSpaceBefore(language);
  // The lists come from the caller in any order; this constructor reads no store and merges in no
  // built-in entries.
  std::stable_sort(FReplacements.begin(), FReplacements.end(), TKeyLess{});
  std::stable_sort(FOtherExceptions.begin(), FOtherExceptions.end(), TLessIgnoringCase{});
  std::stable_sort(FSentenceExceptions.begin(), FSentenceExceptions.end(), TLessIgnoringCase{});
  SortOrdinals(FOrdinals);
  UpdateLongestKey();
}

void TAutocorrectLangOptions::UpdateLongestKey() {
  // One counter serves all objects, so a list gets a stamp that no other list was given, until the
  // 32 bits wrap.
  static std::atomic<uint32_t> stamps{0};
  FReplacementsStamp = ++stamps;
  // Counted anew from zero in UTF-16 units, because deleting or replacing an entry may shorten the
  // longest key.
  FLongestKey = 0;
  for (const std::u16string& e : FReplacements)
    FLongestKey = std::max(FLongestKey, static_cast<int32_t>(ReplacementKey(e).size()));
}

// Gives the first entry whose key matches when case is ignored, or -1. Keys that differ only in
// case stand side by side from there on, so a caller that cares about case has to walk on, as
// SetReplacement does. The index holds until the list next changes.
int32_t TAutocorrectLangOptions::FindReplacement(std::u16string_view key) const {
  const auto it = std::lower_bound(FReplacements.begin(), FReplacements.end(), key,
                                   [](const std::u16string& entry, std::u16string_view k) {
                                     return CompareIgnoringCase(ReplacementKey(entry), k) < 0;
                                   });
  if (it == FReplacements.end() || CompareIgnoringCase(ReplacementKey(*it), key) != 0) return -1;
  return static_cast<int32_t>(it - FReplacements.begin());
}

TReplaceTextPair TAutocorrectLangOptions::GetReplacement(int32_t index) const {
  // An index of -1 from FindReplacement gives an empty pair, so the two calls can be chained
  // without a check.
  if (index < 0 || index >= ReplacementCount()) return {};
  const std::u16string& entry = FReplacements[static_cast<size_t>(index)];
  const size_t tab = entry.find(u'\t');
  if (tab == std::u16string::npos) return {entry, u""};
  // The first tab divides the entry; further tabs belong to the replacement text.
  return {entry.substr(0, tab), entry.substr(tab + 1)};
}

// The key must hold no tab, since the first tab ends it when the entry is read back.
void TAutocorrectLangOptions::SetReplacement(std::u16string_view key, std::u16string_view replacement) {
  std::u16string entry = std::u16string(key) + u'\t' + std::u16string(replacement);
  // Walks the entries equal but for case, looking for the exact key: with "Teh" in the list,
  // setting "teh" adds a second entry, while setting "Teh" changes the first. When nothing
  // matches, i starts at -1 and the loop is skipped.
  for (int32_t i = FindReplacement(key); i >= 0 && i < ReplacementCount(); ++i) {
    std::u16string& e = FReplacements[static_cast<size_t>(i)];
    if (CompareIgnoringCase(ReplacementKey(e), key) != 0) break;
    if (ReplacementKey(e) == key) {
      e = std::move(entry);
      UpdateLongestKey();
      return;
    }
  }
  // Goes behind the entries with an equal key, which keeps the order. std::move is a mere cast
  // here, so the search still sees the full entry whichever argument is evaluated first.
  FReplacements.insert(std::upper_bound(FReplacements.begin(), FReplacements.end(), entry, TKeyLess{}),
                       std::move(entry));
  UpdateLongestKey();
}

void TAutocorrectLangOptions::SetReplacements(std::vector<std::u16string> entries) {
  // Keys that are empty or longer than the limit are dropped without notice, so the list may end
  // up shorter than the one passed in.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const std::u16string& e) {
                                 return ReplacementKey(e).empty() || ReplacementKey(e).size() > MaxKeyLength;
                               }),
                entries.end());
  std::stable_sort(entries.begin(), entries.end(), TKeyLess{});
  FReplacements = std::move(entries);
  UpdateLongestKey();
}

// An index out of range is ignored. The entries behind the deleted one move down by one, so
// indexes held for them are stale.
void TAutocorrectLangOptions::DeleteReplacement(int32_t index) {
  if (index < 0 || index >= ReplacementCount()) return;
  FReplacements.erase(FReplacements.begin() + index);
  UpdateLongestKey();
}

std::vector<std::u16string> TAutocorrectLangOptions::BuiltInReplacements(int32_t language) {
  language &= 0x3FF;
  std::vector<std::u16string> list = FindResource("TXT", LanguageName("RplcTxt", language)).Size == 0
                                         ? WideLines(LoadWordListResource("RplcTxt_Def"))
                                         : BuiltIn("RplcTxt", language);
  // The constructor converts its list too. Without the same step here, WriteSettings would take a
  // converted built-in entry for an addition and its old form for a removal.
  ConvertOldTags(list);
  return list;
}

void TAutocorrectLangOptions::AddOtherException(std::u16string_view word) {
  if (word.empty()) return;
  const std::u16string w(word);
  // Only an exact duplicate is refused; the same word in another case is a separate entry, which
  // IsOtherException tells apart.
  if (std::find(FOtherExceptions.begin(), FOtherExceptions.end(), w) != FOtherExceptions.end()) return;
  FOtherExceptions.insert(std::upper_bound(FOtherExceptions.begin(), FOtherExceptions.end(), w, TLessIgnoringCase{}),
                          w);
}

// Needed after the exceptions or ordinals were changed without regard to order, because their
// lookups rely on it. The replacements are left out, as their own setters keep them sorted.
void TAutocorrectLangOptions::SortLists() {
  std::stable_sort(FOtherExceptions.begin(), FOtherExceptions.end(), TLessIgnoringCase{});
  std::stable_sort(FSentenceExceptions.begin(), FSentenceExceptions.end(), TLessIgnoringCase{});
  SortOrdinals(FOrdinals);
}

namespace {

// The counterpart of SettingLines; an entry must not contain "||", or it comes back as two.
std::u16string JoinLines(const std::vector<std::u16string>& lines) {
  std::u16string out;
  for (const std::u16string& line : lines) {
    if (!out.empty()) out += u"||";
    out += line;
  }
  return out;
}

// The list as the user's additions and the built-in entries removed.
void WriteListDifferences(TSettingsStorage& store, const std::string& key, const std::vector<std::u16string>& list,
                          const std::vector<std::u16string>& defaults) {
  // Compares whole entries with case, so an edited one counts twice: when "teh" now gives "that"
  // instead of "the", the new entry is stored as added and the old one under "_Rmv". MergeList
  // then rebuilds the edited list.
  std::vector<std::u16string> added, removed;
  for (const std::u16string& e : list)
    if (std::find(defaults.begin(), defaults.end(), e) == defaults.end()) added.push_back(e);
  for (const std::u16string& e : defaults)
    if (std::find(list.begin(), list.end(), e) == list.end()) removed.push_back(e);
  if (!added.empty()) store.WriteWideString(key, JoinLines(added));
  if (!removed.empty()) store.WriteWideString(key + "_Rmv", JoinLines(removed));
}

}  // namespace

void TAutocorrectLangOptions::WriteSettings(TSettingsStorage& store) const {
  store.SelectSection("Autocorrect\\" + std::to_string(Language));
  // The defaults given here must equal those the constructor reads with; a default altered in one
  // place alone would change what an absent value means.
  store.WriteIntIfChanged("Flags", static_cast<int32_t>(Flags), Language == lgFrench ? 0x7FFFFFFD : 0x7FFFFFFF);
  store.WriteIntIfChanged("Flags2", Flags2, 0x1F);
  store.WriteIntIfChanged("Quotes", Quotes, Language == lgGerman ? 2 : Language == lgFrench ? 1 : 0);
  const std::u16string sl = SetDifference(NoSpaceAfter, DefaultNoSpaceAfter(Language));
  if (!sl.empty()) store.WriteWideString("SL", sl);
  const std::u16string sr = SetDifference(NoSpaceBefore, DefaultNoSpaceBefore(Language));
  if (!sr.empty()) store.WriteWideString("SR", sr);
  WriteListDifferences(store, "CapSentEx", FSentenceExceptions, BuiltIn("CapSentEx", Language));
  WriteListDifferences(store, "OtherEx", FOtherExceptions, BuiltIn("OtherEx", Language));
  WriteListDifferences(store, "RplcTxt", FReplacements, BuiltInReplacements(Language));
  if (OrdinalsFromSettings && !FOrdinals.empty()) store.WriteWideString("Ordinals", JoinLines(FOrdinals));
}

// Case in an entry matters unless it is all lower case or the text is all upper case. The entry
// "etc" covers "Etc" too, while "pH" covers "pH" and "PH" but not "Ph".
bool TAutocorrectLangOptions::IsOtherException(std::u16string_view text) const {
  if (text.empty()) return false;
  auto it =
      std::lower_bound(FOtherExceptions.begin(), FOtherExceptions.end(), text,
                       [](const std::u16string& e, std::u16string_view t) { return CompareIgnoringCase(e, t) < 0; });
  for (; it != FOtherExceptions.end() && CompareIgnoringCase(*it, text) == 0; ++it)
    if (*it == text || AllLower(*it) || AllUpper(text)) return true;
  return false;
}

bool TAutocorrectLangOptions::IsSentenceException(std::u16string_view word) const {
  // Case plays no part here, unlike in IsOtherException. The copy is needed because the comparison
  // takes strings, not views.
  return std::binary_search(FSentenceExceptions.begin(), FSentenceExceptions.end(), std::u16string(word),
                            TLessIgnoringCase{});
}

// Gives the length of the suffix in UTF-16 units when the word is an ordinal of this language,
// else 0. A number in digits stays text throughout, so its length cannot overflow anything.
int32_t TAutocorrectLangOptions::MatchOrdinal(std::u16string_view word) const {
  if (FOrdinals.empty()) return 0;
  const bool romanAllowed = Language == lgEnglish || Language == lgFrench;
  std::u16string number, suffix;
  bool roman = false;
  if (!ParseOrdinalNumber(word, romanAllowed, number, roman, suffix)) return 0;
  if (roman) {
    // Roman ordinals count up to 30 and with a lower-case suffix, so "XXXIst", which is 31, gives
    // 0.
    if (!AllLower(suffix) || std::stoi(Utf16ToUtf8(number)) > 30) return 0;
    if (Language == lgFrench) {
      static const char16_t* const articles[] = {u"le",    u"les", u"ce",  u"ces", u"cet",
                                                 u"cette", u"de",  u"des", u"me",  u"mes"};
      for (const char16_t* a : articles)
        if (CompareIgnoringCase(word, a) == 0) return 0;
    }
  }
  size_t last = 0;  // number length of the last pattern whose number ends the word's
  for (const std::u16string& pattern : FOrdinals) {
    const size_t n = static_cast<size_t>(DigitsLength(pattern));
    // The pattern's number has to equal the end of the word's: "1st" fits "21st" because 21 ends
    // in 1.
    if (n == 0 || n > number.size() || number.compare(number.size() - n, n, pattern, 0, n) != 0) continue;
    // A longer number that fitted has the last word. With the patterns "11th" and "1st", "11st"
    // fits the first by number but not by suffix, and this stops "1st" from accepting it.
    if (n < last) break;
    const std::u16string_view patternSuffix = std::u16string_view(pattern).substr(n);
    // French takes the suffix only in the case of the pattern; other languages ignore case.
    const bool equal =
        CompareIgnoringCase(patternSuffix, suffix) == 0 && (Language != lgFrench || patternSuffix == suffix);
    if (equal && !IsOtherException(word)) return static_cast<int32_t>(suffix.size());
    last = n;
  }
  return 0;
}

// Single quotes are the same in every style. The rows for double quotes must agree with
// IsOpeningQuote and IsClosingQuote: style 2 closes with the mark that opens style 0, and style 3
// turns the guillemets of style 1 around.
char16_t TAutocorrectLangOptions::CurlyQuote(bool isDouble, bool closing) const {
  if (!isDouble) return closing ? u'\u2019' : u'\u2018';
  static const char16_t doubles[4][2] = {
      {u'\u201C', u'\u201D'}, {u'\u00AB', u'\u00BB'}, {u'\u201E', u'\u201C'}, {u'\u00BB', u'\u00AB'}};
  return doubles[Quotes & 3][closing ? 1 : 0];
}

// Relies on the set being sorted, so code that changes NoSpaceAfter has to keep its order; the
// same holds for NoSpaceBefore.
bool TAutocorrectLangOptions::InNoSpaceAfter(char16_t c) const {
  return std::binary_search(NoSpaceAfter.begin(), NoSpaceAfter.end(), c);
}
bool TAutocorrectLangOptions::InNoSpaceBefore(char16_t c) const {
  return std::binary_search(NoSpaceBefore.begin(), NoSpaceBefore.end(), c);
}

namespace {
// French typography puts a space inside guillemets and before ";", "!",
// "?" and ":"; a user in French (Canada) takes the general sets.
bool FrenchSpacing(int32_t language) { return (language & 0x3FF) == lgFrench && UserDefaultLanguage() != 0x0C0C; }
}  // namespace

// The result depends on the user's default language as well as on the argument. In French spacing
// the opening guillemet is left out, because a space does follow it there.
std::u16string TAutocorrectLangOptions::DefaultNoSpaceAfter(int32_t language) {
  std::u16string set = std::u16string(kSpaceSetCodes) + u"#(*+-/@[^_{~\u00A1\u00A3\u00B0\u00BF\u2011\u201C\u201E";
  if (!FrenchSpacing(language)) set += u"$\u00AB\u20AC";
  return SortedSet(set);
}

std::u16string TAutocorrectLangOptions::DefaultNoSpaceBefore(int32_t language) {
  std::u16string set = std::u16string(kSpaceSetCodes) + u"\x10)*+,-./@]^_}~\u2011\u201D";
  // In French spacing the marks that take a space before them, and the closing guillemet, are
  // missing from the set, and the ellipsis is in it instead.
  if (FrenchSpacing(language))
    set += u"\u2026";
  else
    set += u"!%:;?\u00B0\u00BB";
  return SortedSet(set);
}

// The low opening quote counts as opening in every style, even where CurlyQuote would not produce
// it. The other marks change sides with the style, and IsClosingQuote must stay the exact
// counterpart for them.
bool TAutocorrectLangOptions::IsOpeningQuote(char16_t c) const {
  switch (c) {
    case u'\u201E': return true;
    case u'\u201C': return Quotes != 2;
    case u'\u00BB': return Quotes == 3;
    case u'\u00AB': return Quotes != 3;
    default: return false;
  }
}

bool TAutocorrectLangOptions::IsClosingQuote(char16_t c) const {
  switch (c) {
    case u'\u201D': return true;
    case u'\u201C': return Quotes == 2;
    case u'\u00AB': return Quotes == 3;
    case u'\u00BB': return Quotes != 3;
    default: return false;
  }
}

bool TAutocorrectLangOptions::IsOpeningBracketOrQuote(char16_t c) const {
  return c == u'(' || c == u'[' || c == u'{' || IsOpeningQuote(c);
}
bool TAutocorrectLangOptions::IsClosingBracketOrQuote(char16_t c) const {
  return c == u')' || c == u']' || c == u'}' || IsClosingQuote(c);
}

char16_t TAutocorrectLangOptions::NonBreakingSpaceFor(char16_t c) const {
  // This flag governs the rest: without it the thin-space flags have no effect and the plain space
  // is used.
  if (!(Flags2 & af2NoBreakSpaces)) return u' ';
  // The narrow space U+202F goes with the marks whose own flag is set; other characters fall
  // through to the full-width U+00A0.
  if (((Flags2 & af2ThinBeforeMarks) && (c == u'!' || c == u';' || c == u'?')) ||
      ((Flags2 & af2ThinInGuillemets) && (c == u'\u00AB' || c == u'\u00BB')) ||
      ((Flags2 & af2ThinBeforeColon) && c == u':'))
    return u'\u202F';
  return u'\u00A0';
}

std::u16string TAutocorrectLangOptions::ApplyLigatures(std::u16string_view text) const {
  const bool french = Language == lgFrench;
  // The flag is looked at for French alone; in other languages the text is processed whatever it
  // says.
  if (french && !(Flags & 0x1000)) return std::u16string(text);
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    // Control characters are copied as they are and divide the text; each run between them goes to
    // LigatureWord as one piece.
    if (text[i] < 32) {
      out += text[i++];
      continue;
    }
    size_t e = i;
    while (e < text.size() && text[e] >= 32) ++e;
    out += LigatureWord(std::u16string(text.substr(i, e - i)), french, (Flags & 0x4) != 0);
    i = e;
  }
  return out;
}

bool ParseOrdinalNumber(std::u16string_view text, bool allowRoman, std::u16string& number, bool& roman,
                        std::u16string& suffix) {
  // The outputs are cleared before the text is read, so the text must not be a view into number or
  // suffix. On a false result they may still be partly filled.
  number.clear();
  suffix.clear();
  roman = false;
  size_t n = 0;
  if (allowRoman && !text.empty() && std::u16string_view(u"CDILMVX").find(text[0]) != std::u16string_view::npos) {
    while (n < text.size() && std::u16string_view(u"CDILMVX").find(text[n]) != std::u16string_view::npos) ++n;
    // "XXIst" splits into "XXI" and "st" and gives the number "21" with roman set. Letters that
    // form no valid numeral leave the number empty, and the result is false.
    const int32_t value = ParseRoman(Utf16ToUtf8(text.substr(0, n)), 0);
    if (value > 0) {
      number = Utf8ToUtf16(std::to_string(value));
      roman = true;
    }
  } else {
    while (n < text.size() && text[n] >= u'0' && text[n] <= u'9') ++n;
    number = std::u16string(text.substr(0, n));
  }
  suffix = std::u16string(text.substr(n));
  // A bare number and a bare word both fail, as an ordinal needs both parts.
  return !number.empty() && !suffix.empty();
}

// ---------------------------------------------------------------- manager

TAutocorrectLangOptions& TAutocorrectManager::GetLangOptions(int32_t language) {
  const int32_t primary = language & 0x3FF;
  // Looks at the languages loaded last first. Variants of one language share an object, as the
  // mask has removed the country.
  for (auto it = FLanguages.rbegin(); it != FLanguages.rend(); ++it)
    if ((*it)->Language == primary) return **it;
  TSettingsStorage& store = LiveSettingsStore();
  // The objects are held by pointer, so references given out earlier stay valid when the vector
  // grows, until the manager is freed.
  FLanguages.push_back(std::make_unique<TAutocorrectLangOptions>(primary, store));
  return *FLanguages.back();
}

namespace {
std::unique_ptr<TAutocorrectManager> gManager;
}  // namespace

// Null before CreateAutocorrectManager and after FreeAutocorrectManager.
TAutocorrectManager* AutocorrectManager() { return gManager.get(); }
void CreateAutocorrectManager() {
  // A second call keeps the manager and the options loaded so far.
  if (!gManager) gManager = std::make_unique<TAutocorrectManager>();
}
// Destroys the loaded options without writing them, so changes to be kept need WriteSettings
// first.
void FreeAutocorrectManager() { gManager.reset(); }
