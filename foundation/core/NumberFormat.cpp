/*
 * Turns numbers into grouped digits, letters, Roman numerals, ordinals and words, and reads
 * hexadecimal, Roman and Base64 text back. Number words are put together from tables by one group
 * of functions per language; CardinalWords and OrdinalWords choose the group, check its range and
 * capitalise the result. That range check matters, because the language functions index their
 * tables without checks of their own. Ordinals in words are mostly made by changing the end of the
 * cardinal. Two further helpers exchange double bars with line breaks and put the locale's decimal
 * separator into a text.
 */
#include "foundation/core/NumberFormat.h"

#include <algorithm>
#include <climits>

#include "platform/base/Locale.h"

namespace {

constexpr int kCatalan = 3, kCzech = 5, kDanish = 6, kGerman = 7, kSpanish = 10, kFinnish = 11, kFrench = 12,
              kItalian = 16, kDutch = 19, kNorwegian = 20, kPortuguese = 22, kSwedish = 29;

std::string Decimal(int64_t n) { return std::to_string(n); }

// Handles ASCII letters only, which is enough here because no number word in the tables starts
// with an accented letter.
void UpperFirst(std::string& s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 32);
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// ---------------------------------------------------------------- German

const char* const kGermanUnits[20] = {"null",     "eins",     "zwei",     "drei",     "vier",
                                      "fünf",     "sechs",    "sieben",   "acht",     "neun",
                                      "zehn",     "elf",      "zwölf",    "dreizehn", "vierzehn",
                                      "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
const char* const kGermanTens[10] = {"", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig"};

// 1 to 99.  Before "und", "hundert" and "tausend" one is "ein".
std::string GermanBelow100(int x, bool alone) {
  if (x >= 20) {
    const int u = x % 10;
    std::string s = kGermanTens[x / 10];
    // The unit goes before the ten: 21 becomes "ein" + "und" + "zwanzig". From 20 on, the
    // parameter alone plays no part.
    if (u != 0) s = (u == 1 ? std::string("ein") : std::string(kGermanUnits[u])) + "und" + s;
    return s;
  }
  if (x == 1 && !alone) return "ein";
  return kGermanUnits[x];
}

// Builds the word from right to left, putting hundreds and then thousands in front: 1234 starts as
// "vierunddreißig", gains "zweihundert" and then "eintausend". A single hundred is plain
// "hundert", while a single thousand is "eintausend". The number must stay below 100000, or the
// thousands would run past the tables.
std::string GermanCardinal(int n) {
  if (n == 0) return "null";
  std::string text = n % 100 ? GermanBelow100(n % 100, true) : std::string();
  const int h = n / 100;
  if (h % 10 != 0) text = (h > 1 ? GermanBelow100(h % 10, false) : std::string()) + "hundert" + text;
  const int t = h / 10;
  if (t > 0) text = GermanBelow100(t, false) + "tausend" + text;
  return text;
}

// Only the end of the cardinal decides, so compounds follow their last part: 101 turns
// "hunderteins" into "hunderterste", and 20 turns "zwanzig" into "zwanzigste". No listed ending is
// the end of another, so their order does not matter. Anything else takes "te", as in "vierte".
std::string GermanOrdinal(int n) {
  std::string s = GermanCardinal(n);
  static const std::pair<const char*, const char*> kEndings[] = {
      {"null", "nullte"}, {"eins", "erste"},  {"drei", "dritte"},         {"acht", "achte"},
      {"ig", "igste"},    {"hundert", "hundertste"}, {"tausend", "tausendste"}};
  for (auto& [end, replacement] : kEndings)
    if (EndsWith(s, end)) return s.substr(0, s.size() - std::string_view(end).size()) + replacement;
  return s + "te";
}

// ---------------------------------------------------------------- English

const char* const kEnglishUnits[20] = {"zero",    "one",     "two",       "three",    "four",
                                       "five",    "six",     "seven",     "eight",    "nine",
                                       "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                       "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const char* const kEnglishTens[10] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

std::string EnglishBelow1000(int x) {
  std::string s;
  if (x >= 100) s = std::string(kEnglishUnits[x / 100]) + " hundred";
  const int r = x % 100;
  // The rest is left out after a round hundred, so 300 is "three hundred" without a "zero". The
  // test for an empty text lets 0 itself give "zero".
  if (r > 0 || s.empty()) {
    if (!s.empty()) s += ' ';
    if (r >= 20) {
      s += kEnglishTens[r / 10];
      if (r % 10) s += std::string("-") + kEnglishUnits[r % 10];
    } else {
      s += kEnglishUnits[r];
    }
  }
  return s;
}

// Takes off billions, millions and thousands in turn, each group spoken as a number below 1000:
// 1234567 gives "one million two hundred thirty-four thousand five hundred sixty-seven". A
// negative number gives an empty string, which EnglishOrdinal passes on without an ending. The
// count of billions must stay below 1000, which the int32 arguments of the callers ensure.
std::string EnglishCardinal(int64_t n) {
  if (n < 0) return std::string();
  if (n == 0) return "zero";
  std::string s;
  static const std::pair<int64_t, const char*> kGroups[] = {
      {1000000000, " billion"}, {1000000, " million"}, {1000, " thousand"}};
  for (auto& [group, name] : kGroups) {
    if (n > group - 1) {
      if (!s.empty()) s += ' ';
      s += EnglishBelow1000(static_cast<int>(n / group)) + name;
      n %= group;
    }
  }
  if (n > 0) {
    if (!s.empty()) s += ' ';
    s += EnglishBelow1000(static_cast<int>(n));
  }
  return s;
}

std::string EnglishOrdinal(int64_t n) {
  std::string s = EnglishCardinal(n);
  if (s.empty()) return s;
  // Goes back over the lowercase letters to the last space or hyphen, so only the final word
  // changes: "twenty-one" keeps "twenty-" and becomes "twenty-first".
  size_t start = s.size();
  while (start > 0 && s[start - 1] >= 'a' && s[start - 1] <= 'z') --start;
  const std::string last = s.substr(start);
  static const std::pair<const char*, const char*> kIrregular[] = {
      {"one", "first"},      {"two", "second"},       {"three", "third"},      {"five", "fifth"},
      {"eight", "eighth"},   {"nine", "ninth"},       {"twelve", "twelfth"},   {"twenty", "twentieth"},
      {"thirty", "thirtieth"}, {"forty", "fortieth"}, {"fifty", "fiftieth"},   {"sixty", "sixtieth"},
      {"seventy", "seventieth"}, {"eighty", "eightieth"}, {"ninety", "ninetieth"}};
  for (auto& [word, ordinal] : kIrregular)
    if (last == word) return s.substr(0, start) + ordinal;
  return s + "th";
}

// ---------------------------------------------------------------- Spanish

const char* const kSpanishUnits[30] = {
    "cero",       "uno",         "dos",          "tres",         "cuatro",      "cinco",
    "seis",       "siete",       "ocho",         "nueve",        "diez",        "once",
    "doce",       "trece",       "catorce",      "quince",       "dieciséis",   "diecisiete",
    "dieciocho",  "diecinueve",  "veinte",       "veintiuno",    "veintidós",   "veintitrés",
    "veinticuatro", "veinticinco", "veintiséis", "veintisiete",  "veintiocho",  "veintinueve"};
const char* const kSpanishTens[10] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const char* const kSpanishHundreds[10] = {"",           "ciento",      "doscientos", "trescientos", "cuatrocientos",
                                          "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};

// Numbers below 30 are single words in the table; above that, ten and unit are joined by "y", as
// in "treinta y uno" for 31.
std::string SpanishBelow100(int x) {
  if (x >= 30) {
    std::string s = kSpanishTens[x / 10];
    if (x % 10) s += std::string(" y ") + kSpanishUnits[x % 10];
    return s;
  }
  return kSpanishUnits[x];
}

// Works upwards from the last two digits, putting hundreds and thousands in front: 21101 gives
// "uno", then "ciento uno", then "veintiún mil ciento uno". One thousand is "mil" without a count.
// Numbers up to 99999 keep the count of thousands within SpanishBelow100.
std::string SpanishCardinal(int n) {
  if (n == 0) return "cero";
  const int r = n % 100;
  std::string text = r ? SpanishBelow100(r) : std::string();
  const int h = n / 100;
  if (h % 10 != 0) {
    // One hundred alone is "cien".
    const std::string hundreds = h % 10 == 1 && r == 0 ? "cien" : kSpanishHundreds[h % 10];
    text = text.empty() ? hundreds : hundreds + " " + text;
  }
  const int t = h / 10;
  if (t > 0) {
    std::string thousands = "mil";
    if (t > 1) {
      // "uno" shortens before "mil": veintiún mil, treinta y un mil.
      std::string count = SpanishBelow100(t);
      // Taken apart from the other endings in "uno" because the shortened form gains an accent, so
      // dropping the last letter would not do.
      if (count == "veintiuno")
        count = "veintiún";
      else if (EndsWith(count, "uno"))
        count.resize(count.size() - 1);
      thousands = count + " mil";
    }
    text = text.empty() ? thousands : thousands + " " + text;
  }
  return text;
}

// ---------------------------------------------------------------- French

const char* const kFrenchUnits[20] = {"zéro",   "un",    "deux",   "trois",    "quatre",   "cinq",    "six",
                                      "sept",   "huit",  "neuf",   "dix",      "onze",     "douze",   "treize",
                                      "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
const char* const kFrenchTens[6] = {"", "", "vingt", "trente", "quarante", "cinquante"};

// Joins a ten with what follows it: 21 is "vingt et un" and 22 "vingt-deux". The value 11 comes
// from the seventies, which count on from sixty: 71 is "soixante et onze".
std::string FrenchRest(int k) {
  if (k == 0) return std::string();
  if (k == 1 || k == 11) return std::string(" et ") + kFrenchUnits[k];
  return std::string("-") + kFrenchUnits[k];
}

// 1 to 999.  "cents" and "quatre-vingts" take their plural s only at the
// end of the number (plural false: never, the stem of the ordinals).
std::string FrenchBelow1000(int x, bool plural) {
  std::string s;
  const int h = x / 100;
  const int r = x % 100;
  if (h == 1)
    s = "cent";
  else if (h >= 2)
    s = std::string(kFrenchUnits[h]) + " cent" + (r == 0 && plural ? "s" : "");
  if (r != 0 || s.empty()) {
    if (!s.empty()) s += ' ';
    if (r < 20)
      s += kFrenchUnits[r];
    else if (r < 60)
      s += kFrenchTens[r / 10] + FrenchRest(r % 10);
    else if (r < 80)
      s += "soixante" + FrenchRest(r - 60);
    else if (r == 80)
      s += plural ? "quatre-vingts" : "quatre-vingt";
    else
      s += std::string("quatre-vingt-") + kFrenchUnits[r - 80];
  }
  return s;
}

std::string FrenchCardinal(int n, bool plural) {
  if (n == 0) return "zéro";
  std::string s;
  // A single thousand is "mille" without "un". Numbers up to 999999 keep the count of thousands
  // within FrenchBelow1000.
  if (n > 999) {
    const int t = n / 1000;
    // "mille" is no noun: "deux cent mille", "quatre-vingt mille".
    if (t != 1) s = FrenchBelow1000(t, false) + " ";
    s += "mille";
    n %= 1000;
  }
  if (n > 0) {
    if (!s.empty()) s += ' ';
    s += FrenchBelow1000(n, plural);
  }
  return s;
}

std::string FrenchOrdinal(int n) {
  if (n == 0) return "zéro";
  if (n == 1) return "premier";
  // The stem is the cardinal without plural s, its last letter adjusted before "ième": "quatre"
  // drops its e, "neuf" turns f into v, and "cinq" gains a u. Only 1 itself is "premier"; 21
  // becomes "vingt et unième".
  std::string s = FrenchCardinal(n, false);
  switch (s.back()) {
    case 'e': s.pop_back(); break;
    case 'f': s.back() = 'v'; break;
    case 'q': s += 'u'; break;
    default: break;
  }
  return s + "ième";
}

int WordsLanguage(int primaryLanguage) {
  switch (primaryLanguage) {
    case kGerman:
    case kSpanish:
    case kFrench:
      return primaryLanguage;
    default:
      // Not a case of its own in InWordsRange or in the choice of functions, so every other
      // language lands in their default branches, which are the English ones.
      return 9;
  }
}

bool InWordsRange(int64_t n, int language) {
  switch (language) {
    case kGerman:
    case kSpanish:
      return n >= 0 && n <= 99999;
    case kFrench:
      return n >= 0 && n <= 999999;
    default:
      return true;
  }
}

}  // namespace

std::string FormatNumberGrouped(int64_t n) {
  // Negated as an unsigned value, because the smallest int64 has no positive counterpart. A space
  // then goes wherever the digits left are a multiple of three: 1234567 gives "1 234 567".
  const std::string digits = std::to_string(n < 0 ? -static_cast<uint64_t>(n) : static_cast<uint64_t>(n));
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

namespace {

template <typename S, typename V>
S PipesToBreaks(V text) {
  // From the end, so that in "|||" the last two bars form the pair.
  S reversed;
  for (size_t i = text.size(); i > 0; --i) {
    if (text[i - 1] == '|' && i > 1 && text[i - 2] == '|') {
      // The text is built backwards, so the line feed goes in before the carriage return and the
      // final reversal puts them in the right order.
      reversed += '\n';
      reversed += '\r';
      --i;
    } else {
      reversed += text[i - 1];
    }
  }
  return S(reversed.rbegin(), reversed.rend());
}

// Only a carriage return directly followed by a line feed is replaced; either one alone is copied
// unchanged.
template <typename S, typename V>
S BreaksToPipes(V text) {
  S out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '|';
      out += '|';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string PipesToLineBreaks(std::string_view text) { return PipesToBreaks<std::string>(text); }
std::u16string PipesToLineBreaksW(std::u16string_view text) { return PipesToBreaks<std::u16string>(text); }
std::string LineBreaksToPipes(std::string_view text) { return BreaksToPipes<std::string>(text); }
std::u16string LineBreaksToPipesW(std::u16string_view text) { return BreaksToPipes<std::u16string>(text); }

// Reads digits from the end and stops at the first other character, so "0x1F" gives 31 and a text
// without a hexadecimal digit at its end gives 0. An empty text, more than eight characters (a
// prefix counts) or a value with the top bit set gives INT32_MIN. The length limit also keeps the
// shift at 28 or less.
int32_t ParseHex(std::string_view text) {
  if (text.empty() || text.size() > 8) return INT32_MIN;
  uint32_t value = 0;
  int shift = 0;
  for (size_t i = text.size(); i > 0; --i) {
    const char c = text[i - 1];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    value |= static_cast<uint32_t>(d) << shift;
    shift += 4;
  }
  if (value & 0x80000000u) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Repeats one letter instead of counting in base 26: 26 is "Z", 27 is "AA", 28 is "BB". Zero and
// negative numbers give an empty string.
std::string LetterNumber(int32_t n) {
  if (n <= 0) return std::string();
  return std::string(static_cast<size_t>((n - 1) / 26 + 1), static_cast<char>('A' + (n - 1) % 26));
}

std::string RomanNumber(int32_t n) {
  if (n <= 0) return std::string();
  // Thousands have no larger letter to draw on, so M is simply repeated, and 4000 is "MMMM". The
  // remaining digits follow one by one: 1994 is M, CM, XC, IV.
  std::string s(static_cast<size_t>(n / 1000), 'M');
  // One decimal digit with its unit, five and ten letters.
  auto digit = [&s](int d, char one, char five, char ten) {
    if (d == 9) {
      s += one;
      s += ten;
    } else if (d >= 5) {
      s += five;
      s.append(static_cast<size_t>(d - 5), one);
    } else if (d == 4) {
      s += one;
      s += five;
    } else {
      s.append(static_cast<size_t>(d), one);
    }
  };
  digit(n / 100 % 10, 'C', 'D', 'M');
  digit(n / 10 % 10, 'X', 'L', 'C');
  digit(n % 10, 'I', 'V', 'X');
  return s;
}

int32_t ParseRoman(std::string_view text, int32_t defaultValue) {
  auto value = [](char c) {
    switch (c) {
      case 'I': return 1;
      case 'V': return 5;
      case 'X': return 10;
      case 'L': return 50;
      case 'C': return 100;
      case 'D': return 500;
      case 'M': return 1000;
      default: return 0;
    }
  };
  // One character outside the seven capitals rejects the whole text, lowercase letters included.
  // An empty text passes this test and gives 0, not the default.
  for (char c : text)
    if (value(c) == 0) return defaultValue;
  int64_t sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int v = value(text[i]);
    // A smaller letter before a larger one is taken as a pair and both are consumed: "MCMXCIV"
    // adds 1000, 900, 90 and 4. The order of the letters is not checked further, so "IC" counts as
    // 99.
    if (i + 1 < text.size() && value(text[i + 1]) > v) {
      sum += value(text[i + 1]) - v;
      ++i;
    } else {
      sum += v;
    }
    // Checked after every step, so the 64-bit sum stays far from its own limit however long the
    // text is.
    if (sum > INT32_MAX) return defaultValue;
  }
  return static_cast<int32_t>(sum);
}

std::string FormatOrdinal(int32_t n, int primaryLanguage) {
  // Widened before the sign is dropped, since the smallest int32 cannot be negated in 32 bits. The
  // endings go by this absolute value, while the digits keep their sign.
  const int64_t a = n < 0 ? -static_cast<int64_t>(n) : n;
  const int last = static_cast<int>(a % 10), last2 = static_cast<int>(a % 100);
  std::string s = Decimal(n);
  switch (primaryLanguage) {
    case kCatalan:
      return s + (a == 1 ? "." : a == 2 ? "n" : a == 3 ? "r" : a == 4 ? "t" : a == 14 ? "èh" : "è");
    case kCzech:
    case kGerman:
    case kFinnish:
    case kNorwegian:
      return s + ".";
    case kDanish:
      // Danish goes by the last two digits, so 1 takes "ste" but 21 falls to the default "nde".
      switch (last2) {
        case 0: return s + "ende";
        case 1: return s + "ste";
        case 2: return s + "nden";
        case 3: return s + "dje";
        case 4: return s + "rde";
        case 5:
        case 6:
        case 11:
        case 12:
        case 30:
          return s + "te";
        default: return s + "nde";
      }
    case kSpanish:
    case kItalian:
    case kPortuguese:
      return s + "º";
    case kFrench:
      return s + (n == 1 ? "er" : "e");
    case kDutch:
      return s + "e";
    case kSwedish:
      // The last digits 1 and 2 take ":a" except in 11 and 12: 21 is "21:a", 11 is "11:e".
      return s + ((last == 1 || last == 2) && last2 != 11 && last2 != 12 ? ":a" : ":e");
    default:
      // The numbers from 11 to 13 keep "th" at the end of larger ones too: 21 is "21st", but 111
      // is "111th".
      if (last >= 1 && last <= 3 && (last2 < 11 || last2 > 13)) return s + (last == 1 ? "st" : last == 2 ? "nd" : "rd");
      return s + "th";
  }
}

std::string CardinalWords(int32_t n, int primaryLanguage) {
  const int language = WordsLanguage(primaryLanguage);
  // Outside the range of the language the number is returned as plain digits: 100000 in German
  // gives "100000", while French still spells it out.
  if (!InWordsRange(n, language)) return Decimal(n);
  std::string s = language == kGerman    ? GermanCardinal(n)
                  : language == kSpanish ? SpanishCardinal(n)
                  : language == kFrench  ? FrenchCardinal(n, true)
                                         : EnglishCardinal(n);
  UpperFirst(s);
  return s;
}

// Takes the same steps as CardinalWords with the ordinal functions, except that Spanish gives the
// cardinal words here as well.
std::string OrdinalWords(int32_t n, int primaryLanguage) {
  const int language = WordsLanguage(primaryLanguage);
  if (!InWordsRange(n, language)) return Decimal(n);
  std::string s = language == kGerman    ? GermanOrdinal(n)
                  : language == kSpanish ? SpanishCardinal(n)
                  : language == kFrench  ? FrenchOrdinal(n)
                                         : EnglishOrdinal(n);
  UpperFirst(s);
  return s;
}

// Any malformed input empties the text, so an empty result means either that or an empty input.
// Spaces and line breaks count as malformed, since every character must belong to the alphabet or
// be padding.
void Base64DecodeInPlace(std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  if (text.size() % 4 != 0) {
    text.clear();
    return;
  }
  out.reserve(text.size() / 4 * 3);
  for (size_t g = 0; g < text.size(); g += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[g + static_cast<size_t>(k)];
      if (c == '=') {
        // Padding only ends the last group, and only after two characters.
        if (k < 2 || g + 4 != text.size()) {
          text.clear();
          return;
        }
        ++pad;
        v[k] = 0;
        continue;
      }
      // Once padding has begun, only more padding may follow. The test for it comes first, so v[k]
      // is assigned only for characters that still count.
      if (pad > 0 || (v[k] = value(c)) < 0) {
        text.clear();
        return;
      }
    }
    // Four values of six bits make three bytes, and each padding character drops one from the end:
    // "QUI=" gives the two bytes "AB", "QQ==" only "A".
    const uint32_t bits = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                          (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
    out += static_cast<char>(bits >> 16);
    if (pad < 2) out += static_cast<char>((bits >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(bits & 0xFF);
  }
  text = std::move(out);
}

std::string UseLocaleDecimalSeparator(std::string_view text) {
  const std::string& separator = FormatSettings().DecimalSeparator;
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Each comma and each point is replaced, so a text with grouping marks would get the separator
    // in their place too. The separator is a string and may be longer than one byte.
    if (c == ',' || c == '.')
      out += separator;
    else
      out += c;
  }
  return out;
}
