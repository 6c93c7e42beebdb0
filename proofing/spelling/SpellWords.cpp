/*
 * Stateless text helpers that give the spelling code one common shape for words and one definition
 * of letter case. Quote and apostrophe variants are folded to plain ones, after which a dictionary
 * word can lose its clitic ending and have its ligatures split. The case tests rest on whether a
 * character changes when it is upper- or lowercased, and the tests for capitalised and mixed words
 * look for a match among the parts of a word. The code page conversions map one unit to one unit,
 * so lengths are kept.
 */
#include "proofing/spelling/SpellWords.h"

#include <algorithm>
#include <span>

#include "foundation/core/CharClasses.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/core/TextCase.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"

bool IsElisionLanguage(int32_t lang) {
  const int32_t primary = PrimaryLanguage(lang);
  return primary == langFrench || primary == langItalian;
}

bool IsApostrophe(char16_t c) { return c == u'\'' || c == u'`' || c == u'\u00B4' || c == u'\u2018' || c == u'\u2019'; }

char16_t NormalizeQuoteChar(char16_t c) {
  if (IsApostrophe(c)) return u'\'';
  if (c == u'"' || c == u'\u00AB' || c == u'\u00BB' || c == u'\u201C' || c == u'\u201D' || c == u'\u201E') return u'"';
  return c;
}

std::u16string NormalizeQuotes(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = NormalizeQuoteChar(c);
  return out;
}

char16_t NormalizeApostrophes(std::u16string& word) {
  char16_t first = 0;
  for (char16_t& c : word) {
    if (c == 12) {
      c = u'-';
    } else if (IsApostrophe(c)) {
      // Saved before the next line overwrites it: a word typed with U+2019 comes back holding
      // U+0027 while the function returns U+2019.
      if (!first) first = c;
      c = u'\'';
    }
  }
  return first ? first : u'\'';
}

std::u16string NormalizeDictionaryWord(std::u16string_view text, int32_t lang, bool strip) {
  std::u16string word(text);
  NormalizeApostrophes(word);
  const int32_t primary = PrimaryLanguage(lang);
  // Apostrophes are already folded, so comparing with U+0027 is enough. English "dogs'" loses just
  // the apostrophe and "dog's" becomes "dog"; a word of one or two characters is left alone.
  if (strip && (primary == langEnglish || primary == langDutch) && word.size() > 2) {
    if (word.back() == u'\'') {
      word.pop_back();
    } else {
      static const std::u16string_view english[] = {u"'", u"'d", u"'ll", u"'re", u"'s", u"'ve"};
      static const std::u16string_view dutch[] = {u"'s"};
      const std::span<const std::u16string_view> endings = primary == langDutch
                                                               ? std::span<const std::u16string_view>(dutch)
                                                               : std::span<const std::u16string_view>(english);
      for (std::u16string_view ending : endings) {
        // The strict comparison keeps the word from becoming empty: "'ll" on its own is as long as
        // its ending and stays.
        if (ending.size() < word.size() && EndsWithNoCase(word, ending)) {
          word.resize(word.size() - ending.size());
          break;
        }
      }
    }
  }
  if (primary == langEnglish || primary == langFrench) word = ExpandLigatures(word);
  return word;
}

bool IsNumberLike(std::u16string_view word, bool withDigits) {
  if (word.empty()) return false;
  bool all = true, digit = false;
  for (char16_t c : word) {
    const bool isDigit = c >= u'0' && c <= u'9';
    digit |= isDigit;
    if (!isDigit && c != u'-' && c != u'.') all = false;
  }
  // A run of marks such as "--" counts without any digit; "3rd" counts only when withDigits is
  // set.
  return all || (digit && withDigits);
}

std::u16string ExpandLigatures(std::u16string_view word) {
  std::u16string out;
  out.reserve(word.size() + 2);
  // "Ae" at the start of an otherwise lowercase word, else "AE".
  const bool restLower = word.size() > 1 && IsAllLower(word.substr(1));
  for (size_t i = 0; i < word.size(); ++i) {
    const char16_t c = word[i];
    if (c == u'\u00C6' || c == u'\u0152') {
      out += c == u'\u00C6' ? u'A' : u'O';
      // "Œuvre" gives "Oeuvre" and "ŒUVRE" gives "OEUVRE". A lone "Æ" has no rest to judge by and
      // gives "AE".
      out += (i == 0 && restLower) ? u'e' : u'E';
    } else if (c == u'\u00E6') {
      out += u"ae";
    } else if (c == u'\u0153') {
      out += u"oe";
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string LowerCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = LowerCaseChar16(c);
  return out;
}

std::u16string UpperCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = UpperCaseChar16(c);
  return out;
}

// Digits and punctuation do not change in either direction, so they are neither lower nor upper.
// That makes IsAllLower and IsAllUpper both true for "123" and for an empty text.
bool IsLowerChar(char16_t c) { return UpperCaseChar16(c) != c; }
bool IsUpperChar(char16_t c) { return LowerCaseChar16(c) != c; }

bool IsAllLower(std::u16string_view text) {
  for (char16_t c : text)
    if (IsUpperChar(c)) return false;
  return true;
}

bool IsAllUpper(std::u16string_view text) {
  for (char16_t c : text)
    if (IsLowerChar(c)) return false;
  return true;
}

namespace {

bool IsPartBreak(char16_t c) { return c == u' ' || c == u'-' || IsApostrophe(c); }

template <class Test>
bool AnyPart(std::u16string_view word, Test test) {
  // The loop runs one step past the end so that the last part is tested too. Empty parts are
  // skipped, which lets the tests read part[0] without a check.
  size_t start = 0;
  for (size_t i = 0; i <= word.size(); ++i) {
    if (i == word.size() || IsPartBreak(word[i])) {
      if (i > start && test(word.substr(start, i - start))) return true;
      start = i + 1;
    }
  }
  return false;
}

}  // namespace

bool IsCapitalized(std::u16string_view word) {
  return AnyPart(word, [](std::u16string_view part) {
    return !IsLowerChar(part[0]) && IsUpperChar(part[0]) && IsAllLower(part.substr(1));
  });
}

bool HasMixedCase(std::u16string_view word) {
  return AnyPart(word, [](std::u16string_view part) {
    int upper = 0;
    bool lower = false;
    for (char16_t c : part) {
      if (IsUpperChar(c)) ++upper;
      if (IsLowerChar(c)) lower = true;
    }
    // "iPhone" matches by its lowercase start and "McDonald" by its second capital; "Hello" and
    // "NATO" do not match.
    return upper > 0 && lower && (IsLowerChar(part[0]) || upper > 1);
  });
}

std::u16string Capitalize(std::u16string_view word) {
  std::u16string out(word);
  if (!out.empty()) out[0] = UpperCaseChar16(out[0]);
  return out;
}

int32_t RomanValue(std::u16string_view text) {
  if (text.empty() || text.size() > 32) return 0;
  std::string ascii;
  for (char16_t c : text) {
    // Lowercase letters are refused as well, so a caller that wants "iv" to count must uppercase
    // it first, as CutAtFields does.
    if (c != u'I' && c != u'V' && c != u'X' && c != u'L' && c != u'C' && c != u'D' && c != u'M') return 0;
    ascii += static_cast<char>(c);
  }
  const int32_t value = ParseRoman(ascii, 0);
  return value > 0 ? value : 0;
}

std::string ToCp1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Outside 0x80 to 0x9F the code page agrees with the first 256 code points, so the value is
    // the byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    for (int i = 0; i < 32; ++i)
      if (kCp1252High[i] == c) mapped = static_cast<char>(0x80 + i);
    out += mapped;
  }
  return out;
}

std::u16string FromCp1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const uint8_t b = static_cast<uint8_t>(ch);
    // A zero table entry has no character of its own, and the byte then passes through as the code
    // point of the same value.
    if (b >= 0x80 && b < 0xA0)
      out += kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : char16_t(b);
    else
      out += char16_t(b);
  }
  return out;
}
