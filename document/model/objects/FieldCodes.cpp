/*
 * Reads, builds and evaluates field instructions as text. Many parsers split the code with
 * TokenizeFieldCode and walk the tokens, a switch with an argument taking the token after it;
 * SYMBOL and the number and case switches search the raw text instead. The HYPERLINK and TOC
 * builders pass their arguments through EscapeFieldArg, so that straight quotes and backslashes
 * survive the tokenizer. The remaining functions format numbers and dates, recognise typed list
 * numbers and snap positions. No state is kept between calls, but the current unit, the Alt key
 * and the user's language are read from the surroundings.
 */
#include "document/model/objects/FieldCodes.h"

#include <algorithm>
#include <cmath>

#include "document/model/formats/Styles.h"
#include "foundation/core/Constant.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/NumberFormat.h"
#include "platform/base/CharCase.h"
#include "platform/base/DateFormat.h"
#include "platform/base/DateTime.h"
#include "platform/base/Locale.h"
#include "platform/base/Locales.h"
#include "platform/base/SysUtils.h"
#include "platform/input/KeyState.h"

namespace {

bool IsQuote(char16_t c) { return c == u'"' || c == u'\u201C' || c == u'\u201D'; }
bool IsBlank(char16_t c) { return c == u' '; }
// The match is exact and minds the case: a token of three characters such as \r2 is no switch
// here, and its parser must test for it separately.
bool IsSwitch(const std::u16string& t, char16_t letter) { return t.size() == 2 && t[0] == u'\\' && t[1] == letter; }
bool IsAnySwitch(const std::u16string& t) { return t.size() == 2 && t[0] == u'\\'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string Trim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

// One character that is not a digit makes the whole result 0, so "12a" gives 0, not 12. Clamping
// at each step keeps the 64-bit value from overflowing, however long the text is.
int32_t ToInt(std::u16string_view s) {
  int64_t v = 0;
  bool neg = false;
  size_t i = 0;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  if (i >= s.size()) return 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return 0;
    v = std::min<int64_t>(v * 10 + (s[i] - u'0'), INT32_MAX);
  }
  return static_cast<int32_t>(neg ? -v : v);
}

std::u16string Ascii(const std::string& s) { return Utf8ToUtf16(s); }

}  // namespace

// Skips the keyword, then collects one token per turn. HYPERLINK "a b" \l x gives three tokens: a
// b, then \l, then x. Quotes are gone from the result, while the backslash of a switch stays.
std::vector<std::u16string> TokenizeFieldCode(std::u16string_view code) {
  std::vector<std::u16string> tokens;
  size_t i = 0;
  const size_t n = code.size();
  while (i < n && IsBlank(code[i])) ++i;
  while (i < n && !IsBlank(code[i])) ++i;
  while (i < n) {
    std::u16string token;
    while (i < n && IsBlank(code[i])) ++i;
    if (i >= n) break;
    bool quoted = false;
    bool done = false;
    while (!done) {
      if (i >= n) break;
      const char16_t c = code[i];
      if (IsBlank(c)) {
        if (!quoted) {
          ++i;
          done = true;
        } else {
          token += c;
          ++i;
        }
      } else if (IsQuote(c)) {
        // A quote opens a group only at the start of a token; anywhere else it ends the token.
        // After an unquoted token it is not consumed, so it opens the next one: ab"cd" gives ab
        // and cd.
        if (token.empty() && !quoted) {
          quoted = true;
          ++i;
        } else {
          if (quoted) ++i;
          done = true;
        }
      } else if (c == u'\\') {
        // Only a quote or another backslash is taken literally. Before any other character the
        // backslash is kept, which is how \h reaches the parsers as a token of two characters.
        if (i + 1 < n && (IsQuote(code[i + 1]) || code[i + 1] == u'\\')) {
          token += code[i + 1];
          i += 2;
        } else {
          token += c;
          ++i;
        }
      } else {
        token += c;
        ++i;
      }
    }
    // A quoted empty argument is kept as an empty token. In \o "" \l x the screen tip thus takes
    // the empty text and \l is still seen as a switch.
    if (!token.empty() || quoted) tokens.push_back(token);
  }
  return tokens;
}

std::u16string EscapeFieldArg(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') out += u'\\';
    out += c;
  }
  return out;
}

// The switches \l and \o take the token after them, and the first token left over becomes the
// address. Once an address is set, further tokens are passed over.
THyperlinkParts ParseHyperlinkField(std::u16string_view code) {
  THyperlinkParts parts;
  const auto tokens = TokenizeFieldCode(code);
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (IsSwitch(tokens[i], u'l')) {
      if (i + 1 < tokens.size()) parts.Bookmark = tokens[++i];
    } else if (IsSwitch(tokens[i], u'o')) {
      if (i + 1 < tokens.size()) parts.ScreenTip = tokens[++i];
    } else if (parts.Address.empty()) {
      parts.Address = tokens[i];
    }
  }
  // An address that is only a fragment means a place in this document: "#top" without \l becomes
  // the bookmark "top" with an empty address.
  if (parts.Bookmark.empty() && !parts.Address.empty() && parts.Address[0] == u'#') {
    parts.Bookmark = parts.Address.substr(1);
    parts.Address.clear();
  }
  return parts;
}

std::u16string BuildHyperlinkField(std::u16string_view address, std::u16string_view bookmark,
                                   std::u16string_view screenTip) {
  std::u16string a(address);
  // An @ without "//" or "mailto:" is taken for a mail address and gets the prefix. The "//" test
  // keeps web addresses that contain an @ as they are.
  if (a.find(u'@') != std::u16string::npos && a.find(u"//") == std::u16string::npos &&
      a.find(u"mailto:") == std::u16string::npos)
    a = u"mailto:" + a;
  std::u16string out = u"HYPERLINK ";
  // With a bookmark alone the address argument is left out, giving HYPERLINK \l "top". With
  // neither, an empty quoted address is written.
  if (!bookmark.empty()) {
    if (!a.empty()) out += u"\"" + EscapeFieldArg(a) + u"\" ";
    out += u"\\l \"" + EscapeFieldArg(bookmark) + u"\"";
  } else {
    out += u"\"" + EscapeFieldArg(a) + u"\"";
  }
  if (!screenTip.empty()) out += u" \\o \"" + EscapeFieldArg(screenTip) + u"\"";
  return out;
}

std::u16string AppendBookmarkAnchor(std::u16string_view address, std::u16string_view bookmark) {
  std::u16string out(address);
  if (!bookmark.empty()) out += u"#" + std::u16string(bookmark);
  return out;
}

TTOC_Options ParseTocField(std::u16string_view code) {
  TTOC_Options o;
  const auto tokens = TokenizeFieldCode(code);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& t = tokens[i];
    const bool hasNext = i + 1 < tokens.size();
    if (IsSwitch(t, u'o')) {
      if (hasNext) {
        const std::u16string& range = tokens[++i];
        // Only ranges that start at level 1 are taken over, and the last digit is the deepest
        // level: "1-4" sets 4, while "2-4" leaves the default of 3.
        if (!range.empty() && range[0] == u'1' && IsDigit(range.back()))
          o.Levels = static_cast<uint8_t>(std::clamp(range.back() - u'0', 1, 9));
      }
    } else if (IsSwitch(t, u't')) {
      if (hasNext) o.Styles = tokens[++i];
    } else if (IsSwitch(t, u'u')) {
      o.UseOutlineLevels = 1;
    } else if (IsSwitch(t, u'n')) {
      o.PageNumbers = 0;
    } else if (IsSwitch(t, u'p')) {
      // The separator is not stored, but it must be consumed so that it is not read as a token of
      // its own.
      if (hasNext) ++i;
    } else if (IsSwitch(t, u'b')) {
      if (hasNext) o.Bookmark = tokens[++i];
    } else if (IsSwitch(t, u'e')) {
      o.TitleGiven = 1;
      if (hasNext) o.Title = tokens[++i];
    } else if (t.size() == 3 && t[0] == u'\\' && t[1] == u'r') {
      o.RightAlignedPageNumbers = 1;
      // The digit is one more than the stored leader, matching BuildTocField: \r2 gives TabLeader
      // 1. The clamp keeps the result in 0 to 3.
      o.TabLeader = static_cast<uint8_t>(std::clamp(IsDigit(t[2]) ? t[2] - u'0' - 1 : 0, 0, 3));
    }
  }
  return o;
}

std::u16string BuildTocField(const TTOC_Options& o) {
  std::u16string out;
  if (!o.Styles.empty()) {
    out = u"TOC \\h \\t \"" + EscapeFieldArg(o.Styles) + u"\"";
  } else {
    out = u"TOC \\h \\o \"1-" + Ascii(std::to_string(o.Levels)) + u"\"";
    if (o.UseOutlineLevels) out += u" \\u";
  }
  if (!o.PageNumbers)
    out += u" \\n";
  else if (o.RightAlignedPageNumbers)
    out += u" \\r" + Ascii(std::to_string(o.TabLeader + 1));
  else
    out += u" \\p \" \"";
  if (!o.Bookmark.empty()) out += u" \\b \"" + EscapeFieldArg(o.Bookmark) + u"\"";
  if (o.TitleGiven && !o.Title.empty()) out += u" \\e \"" + EscapeFieldArg(o.Title) + u"\"";
  return out;
}

TXEOptions ParseXEField(std::u16string_view code) {
  TXEOptions o;
  const auto tokens = TokenizeFieldCode(code);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& t = tokens[i];
    const bool hasNext = i + 1 < tokens.size();
    if (!IsAnySwitch(t)) {
      // Each token that is neither a switch nor a consumed argument replaces the entry, so the
      // last one wins.
      o.Entry = t;
    } else if (t[1] == u'b') {
      o.Bold = 1;
    } else if (t[1] == u'i') {
      o.Italic = 1;
    } else if (t[1] == u'f') {
      if (hasNext) o.EntryType = tokens[++i];
    } else if (t[1] == u'r') {
      if (hasNext) o.BookmarkRange = tokens[++i];
    } else if (t[1] == u't') {
      if (hasNext) o.CrossReference = tokens[++i];
    } else if (t[1] == u'y') {
      // The argument is skipped because the next turn would otherwise take it for the entry.
      if (hasNext) ++i;
    }
  }
  o.Entry = Trim(o.Entry);
  o.BookmarkRange = Trim(o.BookmarkRange);
  return o;
}

TIndexOptions ParseIndexField(std::u16string_view code) {
  TIndexOptions o;
  const auto tokens = TokenizeFieldCode(code);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& t = tokens[i];
    if (t.size() < 2 || t[0] != u'\\') continue;
    const bool hasNext = i + 1 < tokens.size();
    const std::u16string next = hasNext ? tokens[i + 1] : std::u16string();
    // A case that ends in break has its argument skipped below the switch; one that ends in
    // continue leaves the next token to be read by itself. A new case must choose accordingly.
    switch (t[1]) {
      case u'c': o.Columns = std::clamp(ToInt(next), 0, 4); break;
      // A missing or empty argument counts as a tab; any other separator turns the flag off.
      case u'e': o.TabSeparator = next == u"\t" || next.empty(); break;
      case u'f': o.EntryType = next; break;
      case u'b': o.Bookmark = next; break;
      case u'h': o.Headings = 1; break;
      case u'r': o.RunIn = 1; continue;
      case u'z': o.Language = ToInt(next); break;
      case u'y':
        if (t.size() == 3 && IsDigit(t[2])) o.TabLeader = static_cast<uint8_t>(std::max(0, t[2] - u'0' - 1));
        continue;
      default: continue;
    }
    if (hasNext) ++i;
  }
  return o;
}

// Works on the raw text, because an unquoted font name may contain blanks, which the tokenizer
// would split. A code without an argument gives 63 and an empty font name.
void ParseSymbolField(std::u16string_view code, int32_t& charCode, std::u16string& fontName,
                      bool (*isSymbolFont)(const std::u16string&)) {
  fontName.clear();
  const size_t blank = code.find(u' ');
  if (blank == std::u16string_view::npos) {
    charCode = 63;
    return;
  }
  int64_t value = 0;
  for (size_t i = blank + 1; i < code.size() && IsDigit(code[i]); ++i)
    value = std::min<int64_t>(value * 10 + (code[i] - u'0'), INT32_MAX);
  charCode = static_cast<int32_t>(value);
  const size_t f = code.find(u"\\f ");
  if (f != std::u16string_view::npos) {
    size_t i = f + 3;
    while (i < code.size() && IsBlank(code[i])) ++i;
    size_t e = code.size();
    if (i < code.size() && code[i] == u'"') {
      // A quoted name ends at its closing quote: "" is no name, and the
      // switches after it are not part of it.
      ++i;
      e = code.find(u'"', i);
      if (e == std::u16string_view::npos) e = code.size();
    } else {
      // An unquoted name (blanks allowed) ends at a quote or the next switch.
      e = std::min(code.find(u'"', i), code.size());
      const size_t nextSwitch = code.find(u" \\", i);
      if (nextSwitch != std::u16string_view::npos) e = std::min(e, nextSwitch);
    }
    fontName = Trim(code.substr(i, e - i));
  }
  // This must come after the font name is known. With a symbol font, 61623 (0xF0B7) becomes 183
  // (0xB7); without a callback the code stays as read.
  if (charCode > 0xEFFF && isSymbolFont && isSymbolFont(fontName)) charCode -= 0xF000;
}

std::u16string BuildSymbolField(int32_t charCode, std::u16string_view fontName) {
  std::u16string out = u"SYMBOL " + Ascii(std::to_string(charCode)) + u" \\f \"" + std::u16string(fontName) + u"\"";
  if (charCode >= 128) out += u" \\u";
  return out;
}

TStyleRefParts ParseStyleRefField(const TStyleList& styles, std::u16string_view code) {
  TStyleRefParts r;
  const auto tokens = TokenizeFieldCode(code);
  bool named = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& t = tokens[i];
    if (IsSwitch(t, u'l')) {
      r.FromBottom = true;
    } else if (IsSwitch(t, u'n')) {
      r.ParagraphNumber = true;
    } else if (IsSwitch(t, u'*')) {
      // The word after \* is a format name; skipping it keeps it from being taken for the style
      // name when it comes first.
      ++i;
    } else if (!named && (t.empty() || t[0] != u'\\')) {
      r.Name = t;
      named = true;
    }
  }
  // Only the part before the first comma is looked up, so "Heading 1,h1" searches for "Heading 1".
  // If no style is found, Style is negative and Name keeps this text.
  const size_t comma = r.Name.find(u',');
  if (comma != std::u16string::npos) r.Name.resize(comma);
  r.Style = styles.FindByName(r.Name);
  if (r.Style >= 0) r.Name = styles.Style(r.Style)->DisplayName;
  return r;
}

// The first token that is not a two-character switch is the bookmark. Later ones are ignored, so a
// format word after \* does no harm once the bookmark is read.
TRefSwitches ParsePageRefSwitches(std::u16string_view code) {
  TRefSwitches r;
  for (const auto& t : TokenizeFieldCode(code)) {
    if (IsSwitch(t, u'h'))
      r.Hyperlink = true;
    else if (IsSwitch(t, u'p'))
      r.Relative = true;
    else if (!IsAnySwitch(t) && r.Bookmark.empty())
      r.Bookmark = t;
  }
  return r;
}

// Works like ParsePageRefSwitches, with \f in place of \p.
TRefSwitches ParseNoteRefSwitches(std::u16string_view code) {
  TRefSwitches r;
  for (const auto& t : TokenizeFieldCode(code)) {
    if (IsSwitch(t, u'h'))
      r.Hyperlink = true;
    else if (IsSwitch(t, u'f'))
      r.NoteMarkFormat = true;
    else if (!IsAnySwitch(t) && r.Bookmark.empty())
      r.Bookmark = t;
  }
  return r;
}

uint8_t ParseNumberFormatSwitch(std::u16string_view code, uint8_t defaultFormat) {
  // The index is the format code that FormatNumberAs expects, so the order must not change. The
  // search minds the case, which is what separates roman (3) from ROMAN (4).
  static const char16_t* const names[] = {u"Arabic", u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN"};
  for (uint8_t i = 0; i < 5; ++i)
    if (code.find(names[i]) != std::u16string_view::npos) return i;
  return defaultFormat == 255 ? 0 : defaultFormat;
}

std::u16string ParseDatePictureSwitch(std::u16string_view code) {
  const auto tokens = TokenizeFieldCode(code);
  // Runs backwards from the last token but one, so the last \@ wins and the token after it surely
  // exists. With fewer than two tokens the loop does not run.
  for (size_t i = tokens.size() >= 2 ? tokens.size() - 1 : 0; i-- > 0;)
    if (IsSwitch(tokens[i], u'@')) return tokens[i + 1];
  return {};
}

// Formats 1 and 3 share the helpers of 2 and 4 and then lower the letters. Beyond the limits the
// decimal form is returned: 4000 as Roman gives "4000".
std::u16string FormatNumberAs(int32_t number, uint8_t format) {
  switch (format) {
    case 1:
    case 2: {
      if (number > MaxLetterNumber) return Ascii(std::to_string(number));
      std::u16string s = Ascii(LetterNumber(number));
      if (format == 1)
        for (auto& c : s) c = LowerCaseChar16(c);
      return s;
    }
    case 3:
    case 4: {
      if (number > MaxRomanNumber) return Ascii(std::to_string(number));
      std::u16string s = Ascii(RomanNumber(number));
      if (format == 3)
        for (auto& c : s) c = LowerCaseChar16(c);
      return s;
    }
    default: return Ascii(std::to_string(number));
  }
}

// Numbering types and FormatNumberAs codes differ, so they must not be mixed: 1 is upper Roman
// here but lower letters there.
std::u16string FormatNumberInStyle(int32_t number, int32_t numberingType) {
  switch (numberingType) {
    case 0: return FormatNumberAs(number, 0);
    case 1: return FormatNumberAs(number, 4);
    case 2: return FormatNumberAs(number, 3);
    case 3: return FormatNumberAs(number, 2);
    case 4: return FormatNumberAs(number, 1);
    case 9: {
      if (number <= 0) return {};
      if (number > MaxLetterNumber) return Ascii(std::to_string(number));
      static const char16_t symbols[] = {u'*', u'\u2020', u'\u2021', u'\u00A7'};
      // The four symbols are used in turn and doubled on each new round: 6 gives (6+3)/4 = 2
      // copies of the symbol at index 5 % 4 = 1, two daggers. The checks above keep the index from
      // going negative.
      return std::u16string(static_cast<size_t>((number + 3) / 4), symbols[(number - 1) % 4]);
    }
    default: return FormatNumberAs(number, 1);
  }
}

std::u16string ApplyCaseSwitch(std::u16string_view text, int mode) {
  std::u16string out(text);
  if (mode == 1) {
    for (auto& c : out) c = UpperCaseChar16(c);
    return out;
  }
  if (mode < 2 || mode > 4) return out;
  // Modes 2 to 4 all start from lower case, so capitals in the input are lost: "hELLO wORLD"
  // becomes "Hello world" in mode 3 and "Hello World" in mode 4.
  for (auto& c : out) c = LowerCaseChar16(c);
  if (mode == 3) {
    if (!out.empty()) out[0] = UpperCaseChar16(out[0]);
  } else if (mode == 4) {
    bool inWord = false;
    for (auto& c : out) {
      // Every character that is not alphanumeric ends a word, so "twenty-one" gives "Twenty-One".
      const bool word = IsCharAlphaNumericW(c);
      if (word && !inWord) c = UpperCaseChar16(c);
      inWord = word;
    }
  }
  return out;
}

int CaseSwitchOf(std::u16string_view code) {
  // The place in this list plus one is the mode of ApplyCaseSwitch: "Caps" gives 4. If several
  // names occur, the one listed first wins.
  static const char16_t* const names[] = {u"Upper", u"Lower", u"FirstCap", u"Caps"};
  for (int i = 0; i < 4; ++i)
    if (code.find(names[i]) != std::u16string_view::npos) return i + 1;
  return 0;
}

// 255 is kept out of the bullets, so IsNumberNumberingType accepts it.
bool IsBulletNumberingType(int32_t type) { return type >= 23 && type != 255; }

bool IsNumberNumberingType(int32_t type) { return !IsBulletNumberingType(type); }

std::u16string LevelNumberOffsets(std::u16string_view levelText) {
  std::u16string out;
  // The result follows the levels, not the text, and only the first place of each level counts.
  // Code 0, a full stop and code 1 give the positions 1 and 3.
  for (char16_t level = 0; level <= 8; ++level) {
    const size_t at = levelText.find(level);
    if (at != std::u16string_view::npos) out += static_cast<char16_t>(at + 1);
  }
  return out;
}

std::u16string FormatDateByPicture(std::u16string_view picture, double dateTime, uint32_t language) {
  std::u16string pic = picture.empty() ? std::u16string(u"ddddd") : std::u16string(picture);
  const std::string locale = language ? LanguageTag(language) : std::string();
  // The low ten bits of a Windows language id hold the primary language, so regional forms of
  // French such as 0x040C and 0x080C both match.
  const bool french = language ? (language & 0x3FF) == 12 : (UserDefaultLanguage() & 0x3FF) == 12;
  TCalendarTime t;
  {
    int32_t y, mo, d, h, mi, s, ms;
    DecodeDate(dateTime, y, mo, d);
    DecodeTime(dateTime, h, mi, s, ms);
    t.Year = y, t.Month = mo, t.Day = d, t.Hour = h, t.Minute = mi, t.Second = s;
  }
  // French: a lone "d" is the day number, "1er" on the first of the month.
  const std::u16string dayMark = u"\u0001";
  if (french) {
    std::u16string marked;
    bool quoted = false;
    for (size_t i = 0; i < pic.size(); ++i) {
      const char16_t c = pic[i];
      if (c == u'\'') quoted = !quoted;
      const bool letterBefore = i > 0 && IsCharAlphaNumericW(pic[i - 1]) && !IsDigit(pic[i - 1]);
      const bool letterAfter = i + 1 < pic.size() && IsCharAlphaNumericW(pic[i + 1]) && !IsDigit(pic[i + 1]);
      // The lone "d" becomes a quoted control character, which the formatter should hand through
      // as literal text for the replacement below. Inside quotes "d" is plain text, and adding
      // quotes there would end the literal early.
      if (!quoted && c == u'd' && !letterBefore && !letterAfter)
        marked += u"'" + dayMark + u"'";
      else
        marked += c;
    }
    pic = marked;
  }
  std::u16string out = Utf8ToUtf16(FormatDateTimePicture(locale, Utf16ToUtf8(pic), t));
  if (french) {
    const std::u16string day = t.Day == 1 ? std::u16string(u"1er") : Ascii(std::to_string(t.Day));
    // The mark is one character long and the day text does not contain it, so each turn removes
    // one mark and the loop ends.
    for (size_t at; (at = out.find(dayMark)) != std::u16string::npos;) out.replace(at, 1, day);
  }
  return out;
}

bool DetectTypedListNumber(std::u16string_view text, std::u16string& levelTemplate,
                           std::vector<TTypedListNumber>& numbers) {
  numbers.clear();
  if (text.size() < 2) return false;
  const char16_t last = text.back();
  if (last != u')' && last != u'.') return false;
  std::u16string_view rest = text.substr(0, text.size() - 1);
  // An opening bracket needs a closing one, so "(1." is refused. "()" leaves nothing between them
  // and is refused next.
  if (text[0] == u'(') {
    if (last != u')') return false;
    rest.remove_prefix(1);
  }
  if (rest.empty()) return false;
  bool integer = true;
  for (char16_t c : rest) integer = integer && IsDigit(c);
  if (integer) {
    const int32_t value = ToInt(rest);
    // Several readings may be offered: "05." gives only {22, 5}, "5." only {0, 5}, and "12." both
    // {0, 12} and {22, 12}.
    if (rest.size() == 2 && rest[0] == u'0') {
      numbers.push_back({22, value});
    } else {
      numbers.push_back({0, value});
      if (rest.size() > 1) numbers.push_back({22, value});
    }
  } else {
    std::string upper;
    bool lower = true, ascii = true;
    for (char16_t c : rest) {
      if (c >= 0x80) ascii = false;
      if (UpperCaseChar16(c) == c && LowerCaseChar16(c) != c) lower = false;
      // Narrowing to char loses nothing that matters, as the text is used only when every
      // character is ASCII.
      upper += static_cast<char>(UpperCaseChar16(c));
    }
    if (ascii) {
      const int32_t roman = ParseRoman(upper, 0);
      // The Roman reading goes in before the letter reading: "i)" gives {2, 1} and then {4, 9}.
      if (roman > 0) numbers.push_back({lower ? 2 : 1, roman});
      const char16_t first = rest[0];
      const bool letter = (first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z');
      bool repeated = letter;
      for (char16_t c : rest) repeated = repeated && c == first;
      if (repeated && rest.size() <= 100000) {
        const int32_t position = UpperCaseChar16(first) - u'A' + 1;
        const bool lowerLetter = first >= u'a';
        // A repeated letter counts on by 26 per repeat: "bb" is 2 + 26 = 28. The length limit
        // above keeps the value within MaxLetterNumber.
        numbers.push_back({lowerLetter ? 4 : 3, position + 26 * static_cast<int32_t>(rest.size() - 1)});
      }
    }
  }
  if (numbers.empty()) return false;
  // The template is touched only on success; after a refusal the caller's text is unchanged,
  // though numbers has been emptied.
  levelTemplate.clear();
  const std::u16string part(rest);
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, part.size()) == part) {
      // Code 0 is the placeholder of the first level, as LevelNumberOffsets reads it: "(iv)"
      // becomes a bracket, code 0 and a bracket.
      levelTemplate += char16_t(0);
      i += part.size();
    } else {
      levelTemplate += text[i++];
    }
  }
  return true;
}

int32_t SnapRulerPosition(int32_t position, int32_t extra, const std::vector<int32_t>& positions, bool honourAlt) {
  constexpr uint16_t vkMenu = 0x12;
  if (honourAlt && IsVirtualKeyDown(vkMenu)) return position;
  // The steps are in twips, 1440 to the inch: a sixteenth of an inch is 90, three points are 60,
  // and the default is an eighth of a centimetre.
  double step;
  switch (CurrentMeasurementUnit()) {
    case muInches: step = 1440.0 / 16; break;
    case muPoints: step = 60; break;
    case muPicas: step = 120; break;
    case muMillimeters: step = 1440.0 / 25.4; break;
    default: step = 1440.0 / 2.54 / 8; break;
  }
  const int32_t grid =
      FromCurrentUnit(ToCurrentUnit(static_cast<int32_t>(std::lround(std::round(position / step) * step))));
  int32_t result = grid;
  // Listed positions beat a nearer grid point. In inches, 1000 has the grid point 990, but a
  // listed 1050 is 50 away, under the tolerance of 96, and wins. Each hit narrows the tolerance,
  // so the nearest remains; on a tie the extra position, tried first, stays.
  int32_t tolerance = std::max(96, std::abs(position - grid));
  std::vector<int32_t> all(positions);
  all.push_back(extra);
  for (size_t i = all.size(); i-- > 0;) {
    // INT32_MIN marks an absent position; skipping it also keeps the subtraction below from
    // overflowing.
    if (all[i] == INT32_MIN) continue;
    const int32_t d = std::abs(position - all[i]);
    if (d < tolerance) {
      result = all[i];
      tolerance = d;
    }
  }
  return result;
}

uint8_t FieldTypeOfCode(std::u16string_view code) {
  size_t i = 0;
  while (i < code.size() && (code[i] == u' ' || code[i] == u'\t')) ++i;
  // A name is letters and digits ("=" is a name of its own).
  std::string word;
  if (i < code.size() && code[i] == u'=') word = "=";
  while (word != "=" && i < code.size() && word.size() < 40) {
    char16_t c = code[i];
    // Letters are raised to upper case before the comparison, so "toc" finds an entry "TOC".
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) break;
    word += static_cast<char>(c);
    ++i;
  }
  if (word.empty()) return 0;
  for (int k = 0; k < FieldNameList.Count(); ++k) {
    const std::string& name = FieldNameList[k];
    if (name == word && name != "?") {
      const int32_t id = ListItemId(FieldNameList, k);
      // Only ids from 1 to 95 are passed on; any other id is reported as unknown.
      return id > 0 && id < 96 ? static_cast<uint8_t>(id) : 0;
    }
  }
  return 0;
}
