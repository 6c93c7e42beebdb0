#include "proofing/search/SearchPattern.h"

#include <algorithm>

#include "foundation/core/CharClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CodePages.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

const TSpecialMark SpecialMarkTable[SpecialMarkCount] = {
    {'p', 3, 2},  {'l', 3, 7},      {'n', 3, 6},      {'m', 3, 8},    {'b', 1, 3},  {'t', 3, 9},
    {'g', 1, 10}, {'f', 1, 26},     {'e', 1, 27},     {'w', 1, 25},   {'s', 3, 11}, {'~', 3, 12},
    {'-', 3, 15}, {'+', 3, 0x2014}, {'=', 3, 0x2013}, {'^', 3, 0x5E}, {'?', 1, 20}, {'#', 1, 21},
    {'$', 1, 22}, {'U', 1, 23},     {'L', 1, 24},     {'&', 2, 28},   {'c', 2, 29},
};

namespace {

const char* const MarkCaptions[SpecialMarkCount] = {
    "&Paragraph End Mark",  "&Line Break",    "Col&umn Break",      "P&age Break",
    "Section &Break",       "&Tab",           "Pi&cture",           "&Footnote Mark",
    "Endnote Mar&k",        "&White Space",   "Nonbreaking &Space", "Nonbreaking &Hyphen",
    "Optio&nal Hyphen",     "Long &Dash",     "Sho&rt Dash",        "L&id Symbol",
    "An&y Character",       "Any Di&git",     "Any L&etter",        "Any Uppercase Letter",
    "Any Lowercase Letter", "Find What Text", "Clipboard Contents"};

// The ten ranges of white space.
const uint32_t WhiteSpaceRanges[10] = {0xFEFF, 0x3000, 0x205F, 0x202F, 0x2000, 0x1680, 0x00A0, 0x0020, 11, 9};

uint32_t PackRange(char16_t first, char16_t last) { return (static_cast<uint32_t>(last) << 16) | first; }
char16_t RangeFirst(uint32_t r) { return static_cast<char16_t>(r & 0xFFFF); }

bool IsOperator(char16_t c) {
  switch (c) {
    case u'(':
    case u')':
    case u'*':
    case u'<':
    case u'>':
    case u'?':
    case u'@':
    case u'[':
    case u']':
    case u'{':
    case u'|':
    case u'}':
    case u'\\': return true;
    default: return false;
  }
}

bool IsDecimal(char16_t c) { return c >= u'0' && c <= u'9'; }
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The compiler of one text.
class TCompiler {
 public:
  TCompiler(TSearchPatterns& patterns, std::u16string_view text, bool wildcards, int mode)
      : FPatterns(patterns), FText(text), FWildcards(wildcards), FWholeWords(!wildcards), FMode(mode) {}

  bool Compile(TToken& token, int32_t& position, int depth);

 private:
  TSearchPatterns& P() { return FPatterns; }
  char16_t At(int32_t pos) const { return pos >= 1 && pos <= Length() ? FText[static_cast<size_t>(pos - 1)] : 0; }
  int32_t Length() const { return static_cast<int32_t>(FText.size()); }
  bool Fail(const std::string& message) {
    P().PatternError = message;
    return false;
  }
  bool NotAllowed(std::u16string_view written) { return Fail(Format(Txt(txtPatNotAllowed), {Utf16ToUtf8(written)})); }
  bool NotAllowed(const char* written) { return Fail(Format(Txt(txtPatNotAllowed), {written})); }
  char16_t ParseSpecialMark(bool& exact, int32_t& pos);
  TToken* AddCharToken(TToken& level, char16_t code, bool exact);
  bool ParseCount(TToken* current, int32_t& pos);
  bool ParseSet(TToken& level, int32_t& pos);
  bool ParseGroupRef(TToken& level, int32_t& pos);
  int32_t ParseDigits(int32_t& pos, int32_t limit);

  TSearchPatterns& FPatterns;
  std::u16string_view FText;
  bool FWildcards;
  bool FAfterSplit = false;
  // The "Whole words" option applies (wildcards are off).
  bool FWholeWords;
  int FMode;
  TToken* FRoot = nullptr;
};

TToken* NewChild(TToken& level) {
  level.Children.push_back(std::make_unique<TToken>());
  return level.Children.back().get();
}

bool GroupCanMatchEmpty(const TToken& t) {
  if (t.Kind != tkGroup) return false;
  for (const auto& c : t.Children)
    if (c->MinCount > 0) return false;
  return true;
}

bool IsAnyCharToken(const TToken& t) { return t.Kind == tkChar && t.CharCode == pcAnyChar; }

int32_t TCompiler::ParseDigits(int32_t& pos, int32_t limit) {
  // Reads decimal digits from pos on, leaving pos behind them; -1 when there
  // are none; values above limit stay limit + 1.
  if (!IsDecimal(At(pos))) return -1;
  int64_t value = 0;
  while (IsDecimal(At(pos))) {
    value = std::min<int64_t>(value * 10 + (At(pos) - u'0'), static_cast<int64_t>(limit) + 1);
    ++pos;
  }
  return static_cast<int32_t>(value);
}

char16_t TCompiler::ParseSpecialMark(bool& exact, int32_t& pos) {
  exact = false;
  const char16_t c = At(pos);
  if (c != u'^') {
    const char16_t mapped = MapCharToInternalCode(c);
    if (mapped) return mapped;
    return c >= 32 ? c : 0;
  }
  if (pos >= Length()) {
    Fail(Txt(txtPatCaretNeedsChar));
    return 0;
  }
  const int32_t markPos = pos;
  const char16_t m = At(pos + 1);
  int32_t value = -1;
  char16_t prefix = 0;
  if (m == u'u' || m == u'x' || IsDecimal(m)) {
    int32_t p = pos + 1;
    if (m == u'u') {
      prefix = m;
      ++p;
      value = std::max(ParseDigits(p, 0xFFFF), 0);
    } else if (m == u'x') {
      prefix = m;
      ++p;
      value = 0;
      for (int n = 0; n < 4 && HexValue(At(p)) >= 0; ++n, ++p) value = value * 16 + HexValue(At(p));
    } else {
      const bool ansi = m == u'0';
      value = ParseDigits(p, 0xFFFF);
      if (value >= 32 && value <= 255) {
        if (ansi) {
          const std::string byte(1, static_cast<char>(value));
          value = CodePageToUtf16(byte, 1252)[0];
        } else if (value >= 128) {
          value = Oem437Char(static_cast<unsigned char>(value));
        }
      }
    }
    pos = p - 1;
    const std::u16string written(FText.substr(static_cast<size_t>(markPos - 1), static_cast<size_t>(p - markPos)));
    if (value > 0xFFFF) {
      NotAllowed(written);
      return 0;
    }
    char16_t code;
    if (value >= 32) {
      const char16_t mapped = MapCharToInternalCode(static_cast<char16_t>(value));
      code = mapped ? mapped : static_cast<char16_t>(value);
    } else {
      switch (value) {
        case 1: code = 10; break;
        case 2: code = 16; break;
        case 9: code = 9; break;
        case 11: code = 7; break;
        case 12: code = 8; break;
        case 13: code = 2; break;
        case 14: code = 6; break;
        default: code = 0;
      }
      if (code == 0 || (FMode == 1 && (value == 1 || value == 2))) {
        NotAllowed(written);
        return 0;
      }
    }
    exact = !(code == 11 && prefix == 0);
    if (FMode == 0 && code == 15) P().SkipOptionalHyphens = false;
    return code;
  }
  pos = markPos + 1;
  const char16_t written[2] = {u'^', m};
  const TSpecialMark* found = nullptr;
  if (m < 128)
    for (const TSpecialMark& entry : SpecialMarkTable)
      if (entry.Mark == m) found = &entry;
  if (!found || !(found->Modes & (FMode == 0 ? 1 : 2))) {
    NotAllowed(std::u16string_view(written, 2));
    return 0;
  }
  exact = found->Code != 11;
  if (FMode == 0 && found->Code == 15) P().SkipOptionalHyphens = false;
  return found->Code;
}

TToken* TCompiler::AddCharToken(TToken& level, char16_t code, bool exact) {
  TToken* t = NewChild(level);
  if (code == pcWhiteSpace) {
    t->Kind = tkSet;
    for (uint32_t c : WhiteSpaceRanges) {
      t->Ranges.push_back(c == 0x2000 ? PackRange(0x2000, 0x200B)
                                      : PackRange(static_cast<char16_t>(c), static_cast<char16_t>(c)));
      t->RangeExact.push_back(0);
    }
    t->MaxCount = RepeatUnbounded;
    t->Greedy = true;
    return t;
  }
  t->Kind = tkChar;
  t->CharCode = code;
  t->Exact = exact;
  return t;
}

bool TCompiler::ParseCount(TToken* current, int32_t& pos) {
  const int32_t open = pos;
  int32_t close = open;
  while (close <= Length() && At(close) != u'}') ++close;
  const std::u16string written(
      FText.substr(static_cast<size_t>(open - 1), static_cast<size_t>(std::min(close, Length()) - open + 1)));
  if (!current) return Fail(Format(Txt(txtPatNeedsPrecedingChar), {"{"}));
  if (FAfterSplit) return NotAllowed("|{");
  int32_t p = open + 1;
  while (At(p) == u' ') ++p;
  const int32_t minCount = ParseDigits(p, RepeatUnbounded - 1);
  if (minCount >= 0)
    while (At(p) == u' ') ++p;
  if (p > Length()) return Fail(Format(Txt(txtPatMissingBracket), {"}"}));
  if (minCount < 0) return NotAllowed(written);
  int32_t maxCount;
  bool separator = false;
  if (At(p) == u'}') {
    if (minCount == 0) return NotAllowed(written);
    maxCount = minCount;
  } else {
    const char16_t s = At(p);
    const std::string& list = FormatSettings().ListSeparator;
    const bool localeSeparator = list.size() == 1 && s == static_cast<unsigned char>(list[0]);
    if (s != u',' && s != u'-' && s != u':' && s != u';' && !localeSeparator) return NotAllowed(written);
    separator = true;
    ++p;
    while (At(p) == u' ') ++p;
    maxCount = ParseDigits(p, RepeatUnbounded - 1);
    if (maxCount < 0) maxCount = RepeatUnbounded;
    if (At(p) != u'}') return Fail(Format(Txt(txtPatMissingBracket), {"}"}));
    if (maxCount < minCount) return NotAllowed(written);
    if (maxCount == 0) return NotAllowed(written);
  }
  pos = p;
  if (current->IsBoundary()) {
    current->MinCount = current->MaxCount = 1;
    return true;
  }
  // A group that can match nothing, repeated up to a bound it may never
  // reach, would loop on empty matches.
  if (separator && GroupCanMatchEmpty(*current)) return Fail("");
  current->MinCount = minCount;
  current->MaxCount = maxCount;
  bool lazy = IsAnyCharToken(*current) && maxCount == RepeatUnbounded && !P().FormatOnlySearch;
  if (current->Kind == tkGroup) {
    lazy = true;
    for (const auto& c : current->Children)
      if (!IsAnyCharToken(*c) && !c->IsBoundary()) lazy = false;
  }
  current->Greedy = !lazy;
  return true;
}

bool TCompiler::ParseSet(TToken& level, int32_t& pos) {
  if (pos >= Length()) return Fail(Format(Txt(txtPatMissingBracket), {"]"}));
  TToken* t = NewChild(level);
  t->Kind = tkSet;
  int32_t p = pos + 1;
  if (At(p) == u'!') {
    t->Kind = tkNotSet;
    ++p;
  }
  bool dash = false;
  for (;; ++p) {
    if (p > Length()) return Fail(Format(Txt(txtPatMissingBracket), {"]"}));
    const char16_t c = At(p);
    if (c == u']') {
      if (dash) return NotAllowed("...-]");
      if (t->Ranges.empty()) return NotAllowed("[]");
      break;
    }
    if (c == u'-') {
      if (t->Ranges.empty()) return NotAllowed("[-");
      if (dash) return NotAllowed("[...--");
      if (RangeFirst(t->Ranges.back()) < 32) return NotAllowed("[^...-");
      dash = true;
      continue;
    }
    char16_t code;
    bool exact = false;
    if (c == u'\\') {
      if (p + 2 > Length()) return Fail(Txt(txtPatBackslashNeedsChar));
      code = At(++p);
      if (code < 32) return Fail("");
    } else {
      code = ParseSpecialMark(exact, p);
      if (!code) return false;
    }
    if (code == pcAnyChar) return NotAllowed("[...^?...]");
    if (dash) {
      dash = false;
      if (code < 32) return NotAllowed("[...-^...");
      const char16_t first = RangeFirst(t->Ranges.back());
      if (code < first) return NotAllowed("[...z-a...");
      t->Ranges.back() = PackRange(first, code);
      const uint8_t firstExact = t->RangeExact.back();
      auto add = [&](char16_t extra) {
        t->Ranges.push_back(PackRange(extra, extra));
        t->RangeExact.push_back(firstExact);
      };
      if (first == u'a' && code == u'z') {
        add(0x00E6);
        add(0x0153);
      } else if (first == u'A' && code == u'Z') {
        add(0x00C6);
        add(0x0152);
      }
      continue;
    }
    if (code == pcWhiteSpace) {
      for (uint32_t w : WhiteSpaceRanges) {
        t->Ranges.push_back(w == 0x2000 ? PackRange(0x2000, 0x200B)
                                        : PackRange(static_cast<char16_t>(w), static_cast<char16_t>(w)));
        t->RangeExact.push_back(0);
      }
      continue;
    }
    t->Ranges.push_back(PackRange(code, code));
    t->RangeExact.push_back(exact ? 1 : 0);
  }
  pos = p;
  return true;
}

bool TCompiler::ParseGroupRef(TToken& level, int32_t& pos) {
  const int32_t n = At(pos + 1) - u'0';
  ++pos;
  const TToken& find = P().FindToken;
  const int32_t available =
      FMode == 0 ? static_cast<int32_t>(FRoot->Groups.size()) : static_cast<int32_t>(find.Groups.size());
  if (n < 1 || n > available) return Fail(Format(Txt(txtPatBadGroupNumber), {n}));
  if (FMode == 1) {
    // The group must lie in the selected part of the find pattern.
    const TToken* group = find.Groups[static_cast<size_t>(n - 1)];
    int32_t index = 0;
    while (index < static_cast<int32_t>(find.Children.size()) &&
           find.Children[static_cast<size_t>(index)].get() != group)
      ++index;
    if ((find.Split1 != NoSplit && index < find.Split1) || (find.Split2 != NoSplit && index >= find.Split2)) {
      const char16_t written[2] = {u'\\', static_cast<char16_t>(u'0' + n)};
      return NotAllowed(std::u16string_view(written, 2));
    }
  }
  TToken* t = NewChild(level);
  t->Kind = tkGroupRef;
  t->GroupIndex = n - 1;
  return true;
}

bool TCompiler::Compile(TToken& token, int32_t& position, int depth) {
  if (depth == 0) {
    token.Reset();
    P().PatternError.clear();
    FRoot = &token;
    if (FMode == 0) {
      P().FormatOnlySearch = false;
      P().SkipOptionalHyphens = true;
      if (FText.empty()) {
        // Formats only: any run of characters, or whole paragraphs when the
        // criteria include paragraph formats or a style.
        P().FormatOnlySearch = true;
        FText = P().HasParCriteria ? std::u16string_view(u"[!^p^b]{0,}[^p^b]{0,1}") : std::u16string_view(u"?{1,}");
        FWildcards = true;
        position = 1;
      }
    }
  } else {
    token.Children.clear();
    if (!FRoot) FRoot = &token;
  }
  TToken* current = nullptr;
  int32_t& pos = position;
  bool splitBefore = false;
  for (; pos <= Length(); ++pos) {
    const char16_t c = At(pos);
    const char16_t before = At(pos - 1);
    // The token before is the context split (not an escaped "|").
    FAfterSplit = splitBefore;
    splitBefore = false;
    if (FWildcards && IsOperator(c) && (FMode == 0 || c == u'\\')) {
      switch (c) {
        case u'?': current = AddCharToken(token, pcAnyChar, false); break;
        case u'*':
          current = AddCharToken(token, pcAnyChar, false);
          current->MinCount = 0;
          current->MaxCount = RepeatUnbounded;
          current->Greedy = false;
          break;
        case u'@':
          if (FAfterSplit) return NotAllowed("|@");
          if (!current) return Fail(Format(Txt(txtPatNeedsPrecedingChar), {"@"}));
          if (current->IsBoundary()) break;
          if (GroupCanMatchEmpty(*current)) return Fail("");
          current->MaxCount = RepeatUnbounded;
          current->Greedy = false;
          break;
        case u'{':
          if (!ParseCount(current, pos)) return false;
          break;
        case u'[':
          if (!ParseSet(token, pos)) return false;
          current = token.Children.back().get();
          break;
        case u'(': {
          if (depth > 0) return NotAllowed("(...(...)...)");
          TToken* group = NewChild(token);
          group->Kind = tkGroup;
          ++pos;
          if (!Compile(*group, pos, 1)) return false;
          if (At(pos) != u')') return Fail(Format(Txt(txtPatMissingBracket), {")"}));
          FRoot->Groups.push_back(group);
          current = group;
          break;
        }
        case u')':
          if (depth == 0) return Fail(Format(Txt(txtPatNoOpeningBracket), {")"}));
          if (token.Children.empty() ||
              std::all_of(token.Children.begin(), token.Children.end(), [](const auto& t) { return t->IsBoundary(); }))
            return Fail("");
          return true;
        case u']': return Fail(Format(Txt(txtPatNoOpeningBracket), {"]"}));
        case u'}': return Fail(Format(Txt(txtPatNoOpeningBracket), {"}"}));
        case u'\\': {
          if (pos >= Length()) return Fail(Txt(txtPatBackslashNeedsChar));
          const char16_t next = At(pos + 1);
          if (IsDecimal(next)) {
            if (!ParseGroupRef(token, pos)) return false;
            current = token.Children.back().get();
          } else {
            if (next < 32) return Fail("");
            current = AddCharToken(token, next, false);
            ++pos;
          }
          break;
        }
        case u'<':
          if (current && current->Kind == tkWordEnd && before == u'>') return NotAllowed("><");
          if (current && current->Kind == tkWordStart && before == u'<') {
            const size_t n = token.Children.size();
            if (n >= 2 && token.Children[n - 2]->Kind == tkParStart && At(pos - 2) == u'<') return NotAllowed("<<<<");
            current->Kind = tkParStart;
            break;
          }
          current = NewChild(token);
          current->Kind = tkWordStart;
          break;
        case u'>':
          if (current && current->Kind == tkWordEnd && before == u'>') return NotAllowed(">>");
          if (current && (current->Kind == tkWordStart || current->Kind == tkParStart) && before == u'<')
            return NotAllowed("<>");
          current = NewChild(token);
          current->Kind = tkWordEnd;
          break;
        case u'|': {
          if (depth > 0) return NotAllowed("(...|...)");
          const int32_t n = static_cast<int32_t>(token.Children.size());
          if (token.Split1 == NoSplit) {
            token.Split1 = n;
          } else if (FAfterSplit) {
            return NotAllowed("||");
          } else if (token.Split2 == NoSplit) {
            token.Split2 = n;
          } else {
            return NotAllowed("...|...|...|...");
          }
          current = nullptr;
          splitBefore = true;
          break;
        }
        default: break;
      }
      continue;
    }
    bool exact = false;
    const char16_t code = ParseSpecialMark(exact, pos);
    if (!code) return false;
    current = AddCharToken(token, code, exact);
  }
  if (depth > 0) return Fail(Format(Txt(txtPatMissingBracket), {")"}));
  if (FMode == 1) {
    bool found = false, groups = false;
    for (auto& t : token.Children) {
      if (t->Kind == tkChar && t->CharCode == pcFoundText) {
        t->Kind = tkGroupRef;
        t->GroupIndex = -1;
        found = true;
      } else if (t->Kind == tkGroupRef) {
        groups = true;
      }
    }
    if (found && groups) return NotAllowed("^&...\\n");
    return true;
  }
  if (token.Children.empty() ||
      std::all_of(token.Children.begin(), token.Children.end(), [](const auto& t) { return t->IsBoundary(); }))
    return Fail("");
  if (P().WholeWords && FWholeWords) {
    const TToken& first = *token.Children.front();
    if (P().FormatOnlySearch || (first.Kind == tkChar && IsPatternWordChar(first.CharCode))) {
      token.Children.insert(token.Children.begin(), std::make_unique<TToken>());
      token.Children.front()->Kind = tkWordStart;
    }
    const TToken& last = *token.Children.back();
    if (P().FormatOnlySearch || (last.Kind == tkChar && IsPatternWordChar(last.CharCode))) {
      token.Children.push_back(std::make_unique<TToken>());
      token.Children.back()->Kind = tkWordEnd;
    }
  }
  return true;
}

}  // namespace

void TToken::Reset() {
  Kind = tkGroup;
  Greedy = false;
  Exact = false;
  MinCount = MaxCount = 1;
  StartPos = EndPos = TTextPos{};
  Children.clear();
  Groups.clear();
  CharCode = 0;
  Ranges.clear();
  RangeExact.clear();
  GroupIndex = 0;
  Referenced = false;
  Split1 = Split2 = NoSplit;
}

bool CompilePattern(TSearchPatterns& patterns, TToken& token, std::u16string_view text, int32_t& position,
                    bool wildcards, int mode, int depth) {
  TCompiler compiler(patterns, text, wildcards, mode);
  return compiler.Compile(token, position, depth);
}

bool CompileWholePattern(TSearchPatterns& patterns, TToken& token, std::u16string_view text, bool wildcards, int mode) {
  int32_t position = 1;
  return CompilePattern(patterns, token, text, position, wildcards, mode, 0);
}

bool IsPatternWordChar(char16_t code) {
  if (code >= pcAnyChar && code <= pcAnyLower) return true;
  return code > 32 && IsCharAlphaNumericW(code);
}

const char* SpecialMarkCaption(int index) { return index >= 0 && index < SpecialMarkCount ? MarkCaptions[index] : ""; }
