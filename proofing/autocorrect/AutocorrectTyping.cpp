#include "proofing/autocorrect/AutocorrectTyping.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "document/editing/autocorrect/AutoCorrectService.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/words/WordsAndSentences.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/shapes/DocGraphic.h"
#include "document/model/shapes/Shape.h"
#include "document/model/formats/Styles.h"
#include "ui/docwindow/lists/ListGalleryDoc.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/managers/FontManager.h"
#include "document/editing/lists/ListOperations.h"
#include "document/editing/lists/ListUndoRecords.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Tabs.h"
#include "document/model/formats/TableRow.h"
#include "document/model/tables/TableTemplate.h"
#include "document/model/tables/TableText.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/core/CharClasses.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/startup/Startup.h"
#include "platform/base/CharCase.h"
#include "platform/base/Locale.h"
#include "platform/input/KeyState.h"
#include "document/editing/clipboard/Paste.h"
#include "document/model/shapes/ShapeProps.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/Spellchecker.h"

namespace {

bool IsUpper(char16_t c) { return LowerCaseChar16(c) != c; }
bool IsLower(char16_t c) { return UpperCaseChar16(c) != c; }
bool AllUpper(std::u16string_view s) { return std::none_of(s.begin(), s.end(), IsLower); }
bool AllLower(std::u16string_view s) { return std::none_of(s.begin(), s.end(), IsUpper); }
bool IsAlnum(char16_t c) { return IsCharAlphaNumericW(c); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string Upper(std::u16string s) {
  for (char16_t& c : s) c = UpperCaseChar16(c);
  return s;
}

// ---------------------------------------------------------------- tags

struct TTagName {
  const char16_t* Name;
  int32_t Property;
};
constexpr TTagName kTags[] = {
    {u"b", cpBold},          {u"i", cpItalic},       {u"s", cpStrike},
    {u"s2", cpDoubleStrike}, {u"u", cpUnderline},    {u"smallcaps", cpSmallCaps},
    {u"allcaps", cpAllCaps}, {u"sup", cpScript},     {u"sub", cpScript},
    {u"size", cpSize},       {u"voffset", cpOffset},
};

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == u' ') s.remove_suffix(1);
  return s;
}

bool ParseInt(std::u16string_view s, int32_t& v) {
  if (s.empty() || s.size() > 9) return false;
  bool negative = false;
  if (s[0] == u'-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  int64_t n = 0;
  for (char16_t c : s) {
    if (!IsDigit(c)) return false;
    n = n * 10 + (c - u'0');
  }
  v = static_cast<int32_t>(negative ? -n : n);
  return true;
}

// The value a tag gives its property; false when the value is not valid.
bool TagValue(std::u16string_view name, std::u16string_view value, int32_t& out) {
  if (name == u"sup") return out = 1, true;
  if (name == u"sub") return out = 2, true;
  if (name == u"size") {
    // Points with up to one decimal, as half-points.
    const size_t dot = value.find(u'.');
    int32_t whole = 0, tenth = 0;
    if (!ParseInt(value.substr(0, dot), whole) || whole < 0) return false;
    if (dot != std::u16string_view::npos &&
        (value.size() != dot + 2 || !IsDigit(value[dot + 1]) || !ParseInt(value.substr(dot + 1), tenth)))
      return false;
    const int64_t half = (int64_t(whole) * 10 + tenth) / 5;
    if (half < 2 || half > 2000) return false;
    return out = static_cast<int32_t>(half), true;
  }
  if (name == u"voffset") return ParseInt(value, out) && out >= -1000 && out <= 1000;
  out = 1;
  return true;
}

}  // namespace

std::u16string ParseReplacementMarkup(std::u16string_view text, std::vector<TReplacementTag>& tags) {
  tags.clear();
  std::u16string out;
  struct TOpen {
    size_t Tag;
    size_t Record;  // index in tags, or npos when the value was not valid
  };
  std::vector<TOpen> open;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c != u'[') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == u'[') {
      out += u'[';
      i += 2;
      continue;
    }
    const size_t close = text.find(u']', i + 1);
    if (close == std::u16string_view::npos) {
      // No tag can follow: the rest is text.
      out += text.substr(i);
      break;
    }
    std::u16string_view body = text.substr(i + 1, close - i - 1);
    const bool closing = !body.empty() && (body[0] == u'/' || body[0] == u'\\');
    if (closing) body.remove_prefix(1);
    const size_t eq = closing ? std::u16string_view::npos : body.find(u'=');
    const std::u16string_view name = Trim(body.substr(0, eq));
    const std::u16string_view value = eq == std::u16string_view::npos ? u"" : Trim(body.substr(eq + 1));
    size_t tag = std::size(kTags);
    for (size_t k = 0; k < std::size(kTags); ++k)
      if (name == kTags[k].Name) tag = k;
    if (tag == std::size(kTags)) {
      // Not one of ours: stays in the text as typed.
      out += text.substr(i, close - i + 1);
      i = close + 1;
      continue;
    }
    const int32_t at = static_cast<int32_t>(out.size());
    if (closing) {
      for (size_t k = open.size(); k-- > 0;)
        if (open[k].Tag == tag) {
          if (open[k].Record != std::u16string_view::npos) {
            TReplacementTag& r = tags[open[k].Record];
            r.Length = at - r.Start;
          }
          open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
          break;
        }
    } else {
      int32_t v = 0;
      size_t record = std::u16string_view::npos;
      if (TagValue(name, value, v)) {
        record = tags.size();
        tags.push_back({kTags[tag].Property, v, at, -1});
      }
      open.push_back({tag, record});
    }
    i = close + 1;
  }
  // Tags still open run to the end.
  for (TReplacementTag& r : tags)
    if (r.Length < 0) r.Length = static_cast<int32_t>(out.size()) - r.Start;
  return out;
}

bool FindReplacementAtCaret(const TAutocorrectLangOptions& options, std::u16string_view source,
                            TReplacementMatch& match) {
  match = TReplacementMatch{};
  if (source.empty() || options.ReplacementCount() == 0) return false;
  std::u16string window(source);
  for (char16_t& c : window)
    if (c == u'`' || c == u'\u2018' || c == u'\u2019') c = u'\'';
  const int32_t end = static_cast<int32_t>(window.size());
  const bool endsInMark = !IsAlnum(window.back());
  bool found = false;
  int32_t from = end;
  while (from > 0) {
    // One more token to the left: a character that is no letter or digit,
    // or a run of letters and digits that stops at a digit before a
    // non-digit ("1st" is reached as "st", then as "1st").
    if (!IsAlnum(window[from - 1])) {
      --from;
    } else {
      int32_t s = from - 1;
      while (s > 0 && IsAlnum(window[s - 1]) && !(IsDigit(window[s - 1]) && !IsDigit(window[s]))) --s;
      from = s;
    }
    const std::u16string_view candidate = std::u16string_view(window).substr(from);
    for (int attempt = 0; attempt <= (endsInMark ? 1 : 0); ++attempt) {
      const std::u16string_view typed = candidate.substr(0, candidate.size() - attempt);
      if (typed.empty()) continue;
      if (options.IsOtherException(typed)) {
        match = TReplacementMatch{};
        return false;
      }
      if (attempt == 1 && !IsAlnum(typed.back())) continue;
      int32_t index = options.FindReplacement(typed);
      TReplaceTextPair pair;
      bool accepted = false;
      for (; index >= 0 && index < options.ReplacementCount(); ++index) {
        pair = options.GetReplacement(index);
        if (CompareIgnoringCase(pair.Key, typed) != 0) break;
        if (pair.Key == typed || AllLower(pair.Key) || AllUpper(typed)) {
          accepted = true;
          break;
        }
      }
      if (!accepted) continue;
      TReplacementMatch m;
      m.Key = pair.Key;
      m.End = end - attempt;
      m.Start = m.End - static_cast<int32_t>(typed.size());
      m.Replacement = ParseReplacementMarkup(pair.Replacement, m.Tags);
      const bool hasLetters =
          std::any_of(typed.begin(), typed.end(), [](char16_t c) { return IsUpper(c) || IsLower(c); });
      if (hasLetters && AllUpper(typed) && !AllUpper(pair.Key)) {
        if (m.Tags.empty()) m.Replacement = Upper(m.Replacement);
      } else if (!typed.empty() && IsUpper(typed[0]) && !m.Replacement.empty()) {
        m.Replacement[0] = UpperCaseChar16(m.Replacement[0]);
      }
      if (options.Flags2 & af2SmartQuotes) std::replace(m.Replacement.begin(), m.Replacement.end(), u'\'', u'\u2019');
      // An entry that gives its own key back blocks the shorter ones inside
      // it.
      const bool same =
          m.Replacement == source.substr(static_cast<size_t>(m.Start), typed.size()) || pair.Key == pair.Replacement;
      if (m.Tags.empty() && same) {
        match = TReplacementMatch{};
        found = false;
      } else {
        match = std::move(m);
        found = true;
      }
    }
  }
  return found;
}

namespace {

// ---------------------------------------------------------------- the run

struct TRun {
  TDoc& Doc;
  TTextPos& Pos;
  const TAutocorrectLangOptions& Options;
  int32_t Language;
  TAutocorrectOutcome* Outcome = nullptr;
  bool Typing = true;
  mutable std::vector<std::unique_ptr<TParText>> Leases = {};

  void Changed(int32_t s, int32_t e, std::u16string_view key = {}) const {
    if (!Outcome) return;
    Outcome->Start = s;
    Outcome->End = e;
    Outcome->Key = std::u16string(key);
  }

  // The paragraph's plain text, its mark included, lent for the life of
  // the run (the rules read it before they change the paragraph).  The
  // document run keeps the paragraph in the paragraph text cache, so that
  // it is not read from the coded buffer again for every rule and word.
  std::u16string_view ParText() const {
    TPar& par = *DocCore(Doc).GetPar(Pos.Par);
    Leases.push_back(std::make_unique<TParText>(par));
    return std::u16string_view(Leases.back()->Text, static_cast<size_t>(std::max(0, par.CharCount)));
  }
  // The paragraph's text up to a little after P.
  std::u16string_view Text() const {
    const std::u16string_view t = ParText();
    return t.substr(
        0, static_cast<size_t>(std::max(0, std::min<int32_t>(static_cast<int32_t>(t.size()), Pos.Offset + 64))));
  }
  // The paragraph's text without its mark.
  std::u16string_view FullText() const {
    const std::u16string_view t = ParText();
    return t.substr(0, t.empty() ? 0 : t.size() - 1);
  }
  bool InField(int32_t at) const { return DocFields(Doc).FindFieldOfTypeAt(MakePos(Pos.Par, at), 255) != nullptr; }
  // A token the spacing rules leave alone: an address, a word the
  // spellchecker knows with its marks ("e.g."), or an other exception.
  bool IsProtectedToken(std::u16string_view t, int32_t p) const {
    auto separator = [](char16_t c) {
      return c == 2 || c == 3 || (c >= 6 && c <= 10) || c == u' ' || c == 11 || c == 0xA0 || c == 0x202F;
    };
    int32_t s = p, e = p;
    while (s > 0 && !separator(t[s - 1])) --s;
    while (e < static_cast<int32_t>(t.size()) && !separator(t[e])) ++e;
    if (e <= s) return false;
    TTextRun address;
    DocText(Doc).GetUrlAt(MakePos(Pos.Par, s), address);
    if (address.Length <= 0) DocText(Doc).GetEmailAt(MakePos(Pos.Par, s), address);
    if (address.Length > 0 && address.Start.Pos.Offset < p && address.Start.Pos.Offset + address.Length >= p)
      return true;
    std::u16string token(t.substr(s, e - s));
    if (s < p - 1 && IsKnownWord(token)) return true;
    // Trimmed one delimiter at a time, from the end, else from the start.
    while (!token.empty()) {
      if (Options.IsOtherException(token)) return true;
      if (IsWordDelimiter(token.back()))
        token.pop_back();
      else if (IsWordDelimiter(token.front()))
        token.erase(0, 1);
      else
        break;
    }
    return false;
  }
  // The word that ends before P: delimiters skipped back from P, then the
  // run of word characters (extra: characters that count as word
  // characters for the lookup).
  void PrevWord(std::u16string_view t, int32_t& s, int32_t& e, std::u16string_view extra = u"") const {
    auto wordChar = [&](char16_t c) { return !IsWordDelimiter(c) || extra.find(c) != std::u16string_view::npos; };
    e = std::min<int32_t>(Pos.Offset, static_cast<int32_t>(t.size()));
    while (e > 0 && !wordChar(t[e - 1])) --e;
    s = e;
    while (s > 0 && wordChar(t[s - 1])) --s;
  }
  void Replace(int32_t s, int32_t e, std::u16string_view text) {
    DocText(Doc).ReplaceRange(MakePos(Pos.Par, s), MakePos(Pos.Par, e), text, 0);
  }
  // One property over a range, when the range does not have it already.
  bool SetProperty(int32_t s, int32_t length, int32_t property, int32_t value) {
    bool differs = false;
    // The format read at an offset is that of the character before it.
    for (int32_t i = s; i < s + length && !differs; ++i)
      differs = DocFormats(Doc).GetParCharFormat(Pos.Par, i + 1)[property] != value;
    if (!differs) return false;
    TCharFormat change;
    CharFormatClear(change);
    change[property] = value;
    TTextRange range;
    MakeRangeFromPositions(range, MakePos(Pos.Par, s), MakePos(Pos.Par, s + length));
    DocFormats(Doc).FormatFont(nullptr, &range, change, 0);
    return true;
  }
  bool IsKnownWord(const std::u16string& word) const {
    TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(Language, true, false);
    return checker && checker->CheckWord(word, nullptr, true, nullptr, Language) == wcCorrect;
  }
};

void RuleReplaceText(TRun& run) {
  const std::u16string_view t = run.Text();
  const int32_t p = std::min<int32_t>(run.Pos.Offset, static_cast<int32_t>(t.size()));
  const int32_t start = std::max(0, p - run.Options.LongestKey() - 2);
  // Apostrophes separate words while the list is searched.
  SetApostropheIsDelimiter(1);
  TReplacementMatch m;
  const bool found = FindReplacementAtCaret(run.Options, std::u16string_view(t).substr(start, p - start), m);
  SetApostropheIsDelimiter(2);
  if (!found) return;
  const int32_t s = start + m.Start, e = start + m.End;
  if (t.compare(s, e - s, m.Replacement) != 0) run.Replace(s, e, m.Replacement);
  for (auto it = m.Tags.rbegin(); it != m.Tags.rend(); ++it)
    if (it->Length > 0) run.SetProperty(s + it->Start, it->Length, it->Property, it->Value);
  run.Pos.Offset += static_cast<int32_t>(m.Replacement.size()) - (e - s);
  run.Changed(s, s + static_cast<int32_t>(m.Replacement.size()), m.Key);
}

void RuleTwoCapitals(TRun& run) {
  const std::u16string_view t = run.Text();
  int32_t s, e;
  run.PrevWord(t, s, e);
  const std::u16string word(t.substr(s, e - s));
  if (word.size() <= 2 || !IsUpper(word[0]) || !IsUpper(word[1])) return;
  for (size_t i = 2; i < word.size(); ++i)
    if (!IsLower(word[i])) return;
  if (run.Options.MatchOrdinal(word) || run.Options.IsOtherException(word) || run.IsKnownWord(word)) return;
  run.Replace(s + 1, s + 2, std::u16string(1, LowerCaseChar16(word[1])));
  run.Changed(s, e);
}

bool IsEnumerationLabel(std::u16string_view t, int32_t s, int32_t e) {
  if (s != 0 || e >= static_cast<int32_t>(t.size()) || (t[e] != u')' && t[e] != u'.')) return false;
  return e - s == 1 || std::all_of(t.begin() + s, t.begin() + e, [](char16_t c) {
           return std::u16string_view(u"ivxlcdm").find(c) != std::u16string_view::npos;
         });
}

void RuleSentenceCapital(TRun& run) {
  const std::u16string_view t = run.Text();
  int32_t s, e;
  run.PrevWord(t, s, e);
  if (e <= s) return;
  const std::u16string word(t.substr(s, e - s));
  if (!IsLower(word[0]) || !AllLower(word) || IsEnumerationLabel(t, s, e)) return;
  if (run.Options.IsOtherException(word)) return;
  // Part of a web address or a file name: left alone.
  TTextRun url;
  DocText(run.Doc).GetUrlAt(MakePos(run.Pos.Par, s), url);
  if (url.Length > 0) return;
  if (!DocText(run.Doc).IsSentenceStart(MakePos(run.Pos.Par, s))) return;
  run.Replace(s, s + 1, std::u16string(1, UpperCaseChar16(word[0])));
  run.Changed(s, e);
}

// The quote before the offset closes: it follows a word, a closing mark or
// other punctuation, or the same quote; a single quote after an opening
// single quote closes it.
bool IsClosingQuoteAt(std::u16string_view t, int32_t at) {
  if (at == 0) return false;
  const char16_t before = t[at - 1];
  if (before == t[at]) return true;
  const bool white = before == u' ' || before == u'\t' || before == 0xA0 || before < 32;
  if (!white && std::u16string_view(u"([{\u201C\u201E\u00AB\u2018").find(before) == std::u16string_view::npos)
    return true;
  if (t[at] == u'\'') {
    for (int32_t i = at - 1; i >= 0; --i) {
      if (t[i] == u'\u2019') return false;
      if (t[i] == u'\u2018') return true;
    }
  }
  return false;
}

void RuleQuotes(TRun& run) {
  if (!(run.Options.Flags2 & af2SmartQuotes)) return;
  const std::u16string_view t = run.Text();
  const int32_t p = std::min<int32_t>(run.Pos.Offset, static_cast<int32_t>(t.size()));
  if (p == 0) return;
  const char16_t q = t[p - 1];
  if (q != u'"' && q != u'\'') return;
  const bool closing = IsClosingQuoteAt(t, p - 1);
  const TAutocorrectLangOptions& o = run.Options;
  const char16_t curly = o.CurlyQuote(q == u'"', closing);
  std::u16string result(1, curly);
  // The spacing sets know the quotes in their English and French
  // orientation.
  if (AutocorrectSettings.Flags & acSmartSpaces) {
    auto swapGuillemets = [](char16_t c) { return c == u'\u00AB' ? u'\u00BB' : c == u'\u00BB' ? u'\u00AB' : c; };
    if (o.IsOpeningBracketOrQuote(curly)) {
      const char16_t asSet = o.Quotes == 3 ? swapGuillemets(curly) : curly;
      if (!o.InNoSpaceAfter(asSet)) result += o.NonBreakingSpaceFor(curly);
    } else if (o.IsClosingBracketOrQuote(curly)) {
      char16_t asSet = o.Quotes == 3 ? swapGuillemets(curly) : curly;
      if (o.Quotes == 2 && asSet == u'\u201C') asSet = u'\u201D';
      if (!o.InNoSpaceBefore(asSet)) result.insert(result.begin(), o.NonBreakingSpaceFor(curly));
    }
  }
  run.Replace(p - 1, p, result);
  if (result.size() > 1) ++run.Pos.Offset;
  run.Changed(p - 1, p - 1 + static_cast<int32_t>(result.size()));
}

void RuleOrdinals(TRun& run) {
  const std::u16string_view t = run.Text();
  int32_t s, e;
  run.PrevWord(t, s, e);
  const int32_t suffix = run.Options.MatchOrdinal(std::u16string_view(t).substr(s, e - s));
  if (suffix > 0 && run.SetProperty(e - suffix, suffix, cpScript, 1)) run.Changed(s, e);
}

void RuleFractions(TRun& run) {
  const std::u16string_view t = run.Text();
  int32_t s, e;
  run.PrevWord(t, s, e, u"/");
  if (e - s != 3 || e < run.Pos.Offset - 1) return;
  auto digit = [](char16_t c) { return c >= u'1' && c <= u'9'; };
  if (!digit(t[s]) || t[s + 1] != u'/' || !digit(t[s + 2])) return;
  if (run.Options.IsOtherException(t.substr(s, 3))) return;
  run.SetProperty(s, 1, cpScript, 1);
  run.SetProperty(s + 1, 1, cpItalic, 1);
  run.SetProperty(s + 1, 1, cpScript, 0);
  run.SetProperty(s + 2, 1, cpScript, 2);
  run.Changed(s, s + 3);
}

// The field type of a table of contents.
constexpr uint8_t kTocField = 13;

// A web or e-mail address, or a file name, before P becomes a link.  Only
// addresses get "http://": a word that is a file name only by its
// extension links to that file, relative to the document's folder.
void RuleHyperlink(TRun& run) {
  TDoc& doc = run.Doc;
  const std::u16string_view t = run.Text();
  int32_t s, e;
  run.PrevWord(t, s, e);
  if (e <= s) return;
  // The address may hold delimiters ("www.example.com/a-b"): the run back
  // to white space.
  while (s > 0 && t[s - 1] != u' ' && t[s - 1] != u'\t' && t[s - 1] >= 32) --s;
  TTextRun url;
  DocText(doc).GetUrlAt(MakePos(run.Pos.Par, s), url);
  if (url.Length <= 0) {
    // A file name by its extension in the supported list.
    DocText(doc).GetFileNameAt(MakePos(run.Pos.Par, e - 1), url);
    std::u16string name;
    if (url.Length > 0) DocText(doc).GetRunText(url, rtPlainSpaces, name);
    if (name.empty() || !IsFileNameText(name)) return;
  }
  if (url.Length <= 0 || url.Start.Pos.Par != run.Pos.Par) return;
  const int32_t us = url.Start.Pos.Offset, ue = us + url.Length;
  if (ue > run.Pos.Offset) return;
  const std::u16string address(t.substr(us, ue - us));
  if (run.Options.IsOtherException(address)) return;
  if (DocFields(doc).FindFieldOfTypeAt(MakePos(run.Pos.Par, us), ftHyperlink) ||
      DocFields(doc).FindFieldOfTypeAt(MakePos(run.Pos.Par, us), kTocField))
    return;
  std::u16string lower;
  for (char16_t c : address) lower += LowerCaseChar16(c);
  auto starts = [&](std::u16string_view p) { return lower.compare(0, p.size(), p) == 0; };
  bool scheme = false;
  for (std::u16string_view p : {u"ftp:", u"http:", u"https:", u"mailto:", u"file:"}) scheme = scheme || starts(p);
  std::u16string target = address;
  if (starts(u"www."))
    target = u"http://" + address;
  else if (!scheme && address.find(u'@') == std::u16string::npos && !IsFileNameText(address))
    target = u"http://" + address;
  const int32_t before = DocCore(doc).GetParLength(run.Pos.Par);
  DocSelection(doc).SetSelection(run.Pos.Par, us, run.Pos.Par, ue, 1);
  DocFields(doc).InsertHyperlink(BuildHyperlinkField(target, u"", u""), u"");
  DocSelection(doc).ClearSelection(1);
  run.Pos.Offset += DocCore(doc).GetParLength(run.Pos.Par) - before;
  run.Changed(us, ue + DocCore(doc).GetParLength(run.Pos.Par) - before);
}

// A list no style names.
bool NoStyleUsesList(const TDoc& doc, const TAutoList& list) {
  const int32_t handle = static_cast<int32_t>(list.Handle());
  for (int32_t i = 0; i < DocFormats(doc).Styles->Count(); ++i)
    if (ParFormatGetProp(DocFormats(doc).Styles->Style(i)->ParFormat, ppList) == handle) return false;
  return true;
}

// The number a simple list gives its next paragraph after the paragraphs
// up to par.
int32_t NextNumberOf(const TDoc& doc, const TAutoList& list, int32_t par) {
  int32_t count = 0;
  for (int32_t q = 0; q <= par; ++q)
    if (DocLists(doc).GetParList(q) == &list) ++count;
  return list.Level(0).StartNumber + count;
}

// The paragraph's first character's format: what differs from the default.
TCharFormat FirstCharOwnFormat(TDoc& doc, int32_t par) {
  const TCharFormat def = GetDefaultCharFormat();
  TCharFormat own;
  CharFormatClear(own);
  const TPar& p = *DocCore(doc).GetPar(par);
  const uint8_t* b = p.Text->ConstData();
  for (int32_t at = 0; at < p.Text->Length() && IsCodeAt(b + at); at += InlineCodeSize) {
    const uint8_t code = CodeAt(b + at);
    if (IsFormatCode(code) && CodeValueAt(b + at) != def[code]) own[code] = CodeValueAt(b + at);
  }
  return own;
}

// The bulleted list a typed bullet asks for, or nil when the paragraph
// does not start with one.
std::unique_ptr<TAutoList> TypedBulletList(TRun& run, std::u16string_view t) {
  TDoc& doc = run.Doc;
  const uint32_t bullets = AutocorrectSettings.AutoBullets;
  const char16_t c0 = t[0];
  if (c0 == chShape) return nullptr;
  if (t.size() < 3 || (t[1] != u' ' && t[1] != u'\t') || t[2] <= u' ' || 2 >= run.Pos.Offset) return nullptr;
  // A SYMBOL field at the start names the font its character is shown in.
  const int32_t font = LeadingCharFont(*DocCore(doc).GetPar(run.Pos.Par));
  const bool symbol = GetParObjectServices().IsSymbolCharsetFont(font);
  const bool dash = DashChars.Contains(c0);
  const bool bullet = symbol ? (bullets & 0x10) != 0
                             : (c0 == u'*' && (bullets & 0x01)) || (c0 == u'>' && (bullets & 0x02)) ||
                                   (dash && (bullets & 0x04)) || c0 == u'\u2022';
  if (!bullet) return nullptr;
  // A paragraph of repeated items ("* a \x07* b") is no list item.
  for (size_t i = 3; i + 2 < t.size(); ++i)
    if ((t[i] == 3 || (t[i] >= 6 && t[i] <= 8)) && t[i + 1] == t[0] && t[i + 2] == t[1]) return nullptr;
  GetListGallery();
  std::unique_ptr<TAutoList> list = NewAutoList();
  if (const TAutoList* gallery = GalleryDefaultList(lkSimpleBulleted)) {
    list->AssignToDoc(*gallery, &doc);
  } else {
    list->Simple = 1;
    for (int32_t n = 0; n < ListLevelCount; ++n) {
      TListLevel& level = list->Levels[n];
      ParFormatSetProp(level.ParFormat, ppLeftIndent, 360 * (n + 1));
      ParFormatSetProp(level.ParFormat, ppFirstIndent, -360);
      level.NumberType = ntBullet;
      level.LevelText = u"\u2022";
    }
  }
  TListLevel& level = list->Levels[0];
  if (symbol) {
    level.CharFormat = FirstCharOwnFormat(doc, run.Pos.Par);
    level.CharFormat[cpFont] = font;
    level.LevelText = std::u16string(1, c0);
    level.Picture.reset();
  } else if (dash) {
    level.LevelText = std::u16string(1, c0);
    level.CharFormat[cpFont] = UndefinedProp;
    level.Picture.reset();
  } else if (c0 == u'>') {
    level.LevelText = u"\u00D8";
    level.CharFormat[cpFont] = FindFontByName(u"Wingdings", DEFAULT_CHARSET)->Handle;
    level.Picture.reset();
  }
  // A bullet, whatever the gallery's first level was.
  level.NumberType = ntBullet;
  level.Follow = lfTab;
  return list;
}

// The list a small inline picture typed before the text asks for ("<picture>
// text", "<picture> text"): the gallery's bullets with the picture as the
// bullet.  label gets the length of the picture and its space.
std::unique_ptr<TAutoList> PictureBulletList(TRun& run, std::u16string_view t, int32_t& label) {
  TDoc& doc = run.Doc;
  if (!(AutocorrectSettings.AutoBullets & 0x08) || t.size() < 3 || t[0] != chShape) return nullptr;
  const size_t next = t[1] == u' ' || t[1] == u'\t' ? 2 : 1;
  if (next >= t.size() || !IsAlnum(t[next]) || static_cast<int32_t>(next) >= run.Pos.Offset) return nullptr;
  // The shape of the first character.
  const TPar& p = *DocCore(doc).GetPar(run.Pos.Par);
  const uint8_t* b = p.Text->ConstData();
  TShape* shape = nullptr;
  for (int32_t at = 0; at < p.Text->Length() && IsCodeAt(b + at); at += InlineCodeSize) {
    if (CodeAt(b + at) == icShape) shape = TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(b + at)));
    if (IsObjectCode(CodeAt(b + at))) break;
  }
  if (!shape || shape->IsFloating() || !shape->Picture) return nullptr;
  const int64_t width = int64_t(shape->Props.PictureWidth) * shape->Props.ScaleX / 100;
  const int64_t height = int64_t(shape->Props.PictureHeight) * shape->Props.ScaleY / 100;
  if (width <= 0 || height <= 0 || width > 1440 || height > 1440) return nullptr;
  auto bullet = std::make_shared<TPictureBullet>();
  const std::string bytes = shape->Picture->ReadBytes();
  if (bytes.empty()) return nullptr;
  bullet->Data.assign(bytes.begin(), bytes.end());
  bullet->Width = shape->Props.PictureWidth;
  bullet->Height = shape->Props.PictureHeight;
  std::unique_ptr<TAutoList> list = NewAutoList();
  GetListGallery();
  if (const TAutoList* gallery = GalleryDefaultList(lkSimpleBulleted)) {
    list->AssignToDoc(*gallery, &doc);
  } else {
    list->Simple = 1;
    for (int32_t n = 0; n < ListLevelCount; ++n) {
      ParFormatSetProp(list->Levels[n].ParFormat, ppLeftIndent, 360 * (n + 1));
      ParFormatSetProp(list->Levels[n].ParFormat, ppFirstIndent, -360);
      list->Levels[n].NumberType = ntBullet;
    }
  }
  TListLevel& level = list->Levels[0];
  level.NumberType = ntBullet;
  level.LevelText.clear();
  level.Picture = std::move(bullet);
  label = static_cast<int32_t>(next);
  return list;
}

// The list a typed number label ("1.", "(a)", "iv)") continues or starts,
// or nil.  made tells whether the list is a new one for the document.
TAutoList* TypedNumberList(TRun& run, std::u16string_view t, std::unique_ptr<TAutoList>& made) {
  TDoc& doc = run.Doc;
  const int32_t par = run.Pos.Par;
  const size_t gap = std::min(t.find(u' '), t.find(u'\t'));
  if (gap == 0 || gap == std::u16string_view::npos || gap > 12 || gap + 1 >= t.size() || t[gap + 1] <= u' ' ||
      static_cast<int32_t>(gap) + 1 >= run.Pos.Offset)
    return nullptr;
  std::u16string pattern;
  std::vector<TTypedListNumber> numbers;
  if (!DetectTypedListNumber(t.substr(0, gap), pattern, numbers)) return nullptr;
  // A simple list above, of no style, that this number follows on from.
  const int story = DocCore(doc).GetStoryOfPar(par);
  for (int32_t q = par - 1; q >= 0 && DocCore(doc).GetStoryOfPar(q) == story; --q) {
    TAutoList* above = DocLists(doc).GetParList(q);
    if (!above || !above->IsSimple() || !NoStyleUsesList(doc, *above)) continue;
    const TListLevel& level = above->Level(0);
    if (level.LevelText != pattern) continue;
    for (const TTypedListNumber& n : numbers)
      if (n.Format == level.NumberType && NextNumberOf(doc, *above, par) == n.Value) return above;
  }
  // A new list, from a label that starts at 1 (or else 0).
  const TTypedListNumber* first = nullptr;
  for (int32_t start : {1, 0})
    for (const TTypedListNumber& n : numbers)
      if (!first && n.Value == start) first = &n;
  if (!first) return nullptr;
  GetListGallery();
  const std::vector<TAutoList*>& gallery = GalleryKindLists(lkSimpleNumbered);
  const TAutoList* current = GalleryDefaultList(lkSimpleNumbered);
  auto formatMatches = [&](const TAutoList* l) { return l && l->Levels[0].NumberType == first->Format; };
  auto bothMatch = [&](const TAutoList* l) { return formatMatches(l) && l->Levels[0].LevelText == pattern; };
  const TAutoList* source = bothMatch(current) ? current : nullptr;
  for (const TAutoList* l : gallery)
    if (!source && bothMatch(l)) source = l;
  for (const TAutoList* l : gallery)
    if (!source && formatMatches(l)) source = l;
  if (!source) source = current;
  made = NewAutoList();
  if (source) {
    made->AssignToDoc(*source, &doc);
  } else {
    made->Simple = 1;
    for (int32_t n = 0; n < ListLevelCount; ++n) {
      ParFormatSetProp(made->Levels[n].ParFormat, ppLeftIndent, 360 * (n + 1));
      ParFormatSetProp(made->Levels[n].ParFormat, ppFirstIndent, -360);
    }
  }
  TListLevel& level = made->Levels[0];
  level.StartNumber = first->Value;
  level.NumberType = first->Format;
  level.LevelText = pattern;
  return nullptr;
}

// Enter after a paragraph typed as a list item ("* text", "> text",
// "1. text", "(a) text"): the paragraph and the new one after it become a
// list (the label goes); a number that follows on from a list above
// continues it.
void RuleLists(TRun& run) {
  TDoc& doc = run.Doc;
  const int32_t par = run.Pos.Par;
  if (run.Pos.Offset != DocCore(doc).GetParLength(par) - 1 || DocLists(doc).GetParList(par)) return;
  if (DocFields(doc).FindFieldOfTypeAt(MakePos(par, 0), kTocField)) return;
  const std::u16string_view t = run.Text();
  if (t.size() < 3) return;
  TAutoList* list = nullptr;
  int32_t picture = 0;
  std::unique_ptr<TAutoList> made = TypedBulletList(run, t);
  if (!made) made = PictureBulletList(run, t, picture);
  if (made) {
    // The document's equal list, when no style uses it.
    for (int32_t i = 0; i < DocLists(doc).AutoListCount() && !list; ++i)
      if (TAutoList* l = DocLists(doc).GetAutoList(i); l && AutoListsEqual(*l, *made, 0) && NoStyleUsesList(doc, *l))
        list = l;
    if (list) made.reset();
  } else {
    list = TypedNumberList(run, t, made);
  }
  if (!list && !made) return;
  const int32_t before = DocCore(doc).GetParLength(par);
  if (picture > 0) {
    // The picture is the bullet now: it and the space after it go.
    DocText(doc).ReplaceRange(MakePos(par, 0), MakePos(par, picture), u"", 0);
    if (made) made->Levels[0].Picture->Shape = CopyPictureBulletShape(doc, *made->Levels[0].Picture);
  }
  if (made) list = RecordAddAutoList(doc, std::move(made));
  auto caretTo = [&](int32_t p) {
    DocSelection(doc).SetSelection(p, 0, p, 0, 1);
    DocSelection(doc).Caret = TCaretPos{MakePos(p, 0), 0, 0};
  };
  // ApplyList takes the typed label off.
  caretTo(par);
  DocLists(doc).ApplyList(list);
  const int32_t removed = before - DocCore(doc).GetParLength(par);
  run.Pos.Offset -= removed;
  run.Changed(0, removed);
  // The paragraph Enter made goes on with the list.
  if (run.Typing && par + 1 < DocCore(doc).ParCount() &&
      DocCore(doc).GetStoryOfPar(par + 1) == DocCore(doc).GetStoryOfPar(par)) {
    caretTo(par + 1);
    DocLists(doc).ApplyList(list);
  }
}

// ---------------------------------------------------------------- caps lock

// A word typed with Caps Lock on and Shift for its first letter: "hELLO"
// (apostrophes aside) becomes "Hello".
void RuleCapsLock(TRun& run) {
  if (run.Typing && !IsCapsLockToggled()) return;
  const std::u16string_view t = run.Text();
  int32_t s, e;
  // Apostrophes belong to the word here ("dON'T").
  run.PrevWord(t, s, e, u"'");
  while (s < e && t[s] == u'\'') ++s;
  std::u16string bare;
  for (int32_t i = s; i < e; ++i)
    if (t[i] != u'\'') bare += t[i];
  if (bare.size() <= 1 || !IsLower(bare[0])) return;
  for (size_t i = 1; i < bare.size(); ++i)
    if (!IsUpper(bare[i])) return;
  if (run.Options.IsOtherException(bare) || run.IsKnownWord(bare)) return;
  if (run.InField(s)) return;
  std::u16string inverted(t.substr(s, e - s));
  for (char16_t& c : inverted) c = IsUpper(c) ? LowerCaseChar16(c) : UpperCaseChar16(c);
  run.Replace(s, e, inverted);
  run.Changed(s, e);
  if (run.Typing) SwitchCapsLockOff();
}

// ---------------------------------------------------------------- spacing

constexpr char16_t kNbsp = 0x00A0;

bool IsWhite(char16_t c) {
  return c == u' ' || c == chNonBreakingSpace || c == kNbsp || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
         c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}
bool IsObjectChar(char16_t c) { return c >= 2 && c <= 8; }

// The classes of the space context: 0 white space, 1 no space after it, 2
// no space before it, 3 another delimiter, 4 a word character (or a
// spacing character in neither set).
enum : int { scWhite = 0, scNoAfter = 1, scNoBefore = 2, scDelimiter = 3, scWord = 4 };

struct TSpaceContext {
  const TRun& Run;
  std::u16string_view T;
  int32_t End;  // the paragraph mark's offset

  // The character as the spacing sets know it: a straight quote as the
  // curly one it becomes, single quotes as double ones, the quotes of
  // styles 2 and 3 in their English and French orientation.
  char16_t Mapped(int32_t at) const {
    char16_t c = T[static_cast<size_t>(at)];
    if (c == u'"' || c == u'\'') c = IsClosingQuoteAt(T, at) ? u'\u201D' : u'\u201C';
    if (c == u'\u2018') c = u'\u201C';
    if (c == u'\u2019') c = u'\u201D';
    const uint8_t style = Run.Options.Quotes;
    if (style == 2 && c == u'\u201C' && at > 0 && T[at] != u'"') c = u'\u201D';
    if (style == 3 && (c == u'\u00AB' || c == u'\u00BB')) c = c == u'\u00AB' ? u'\u00BB' : u'\u00AB';
    return c;
  }
  bool TimeSeparator(int32_t at) const {
    return T[at] == u':' && at > 0 && at + 1 < End && IsDigit(T[at - 1]) && IsDigit(T[at + 1]);
  }
  // The class of the character before the offset.
  int Left(int32_t at) const {
    if (at <= 0) return scNoAfter;
    const char16_t raw = T[at - 1];
    if (IsWhite(raw)) return scWhite;
    const char16_t c = Mapped(at - 1);
    if (Run.Options.InNoSpaceAfter(c) || TimeSeparator(at - 1)) return scNoAfter;
    if (Run.Options.InNoSpaceBefore(c)) return scNoBefore;
    if (IsWordDelimiter(raw) && !IsSpaceRuleChar(c)) return scDelimiter;
    return scWord;
  }
  // The class of the character at the offset.
  int Right(int32_t at) const {
    if (at >= End) return scNoBefore;
    const char16_t raw = T[at];
    if (IsWhite(raw)) return scWhite;
    const char16_t c = Mapped(at);
    if (Run.Options.InNoSpaceBefore(c) || TimeSeparator(at)) return scNoBefore;
    if (Run.Options.InNoSpaceAfter(c)) return scNoAfter;
    if (IsWordDelimiter(raw) && !IsSpaceRuleChar(c)) return scDelimiter;
    return scWord;
  }
  bool InNeitherSet(int32_t at) const {
    const char16_t c = Mapped(at);
    return !Run.Options.InNoSpaceAfter(c) && !Run.Options.InNoSpaceBefore(c);
  }
};

// Spare spaces at P: a run of spaces loses what the characters on its
// sides do not want (all of it before a closing mark, at the paragraph's
// ends and before an object; all but one between words).
void RuleRemoveSpaces(TRun& run) {
  const std::u16string_view t = run.FullText();
  const int32_t end = static_cast<int32_t>(t.size());
  const int32_t p = std::min(run.Pos.Offset, end);
  TSpaceContext sc{run, t, end};
  int32_t s = p, e = p;
  if (p < end && IsObjectChar(t[p])) {
    while (s > 0 && (IsWhite(t[s - 1]) || t[s - 1] == u'\t' || t[s - 1] == chOptionalHyphen)) --s;
  } else {
    while (s > 0 && IsWhite(t[s - 1])) --s;
    while (e < end && IsWhite(t[e])) ++e;
    if (e == s) return;
    const bool objectAfter = e < end && IsObjectChar(t[e]);
    if (!objectAfter) {
      if ((run.Options.Flags2 & af2DoubleSpace) && e - s == 2 && s > 0 &&
          (t[s - 1] == u'.' || t[s - 1] == u'!' || t[s - 1] == u'?'))
        return;
      const int before = sc.Left(s), after = sc.Right(e);
      if (before >= scNoBefore && (after == scNoAfter || after == scDelimiter || after == scWord)) ++s;
    }
  }
  if (e <= s) return;
  DocText(run.Doc).DeleteSelection(nullptr, MakePos(run.Pos.Par, s), MakePos(run.Pos.Par, e), 0);
  run.Pos.Offset = s;
  run.Changed(s, s);
}

// "(s)", "(es)" after an English word, "(e)", "(s)" after a French one.
bool IsParenthesizedPluralEnding(std::u16string_view t, int32_t open, int32_t language) {
  auto is = [&](std::u16string_view ending) { return t.compare(open + 1, ending.size(), ending) == 0; };
  if ((language & 0x3FF) == 9) return is(u"s)") || is(u"es)");
  if ((language & 0x3FF) == 12) return is(u"e)") || is(u"s)");
  return false;
}

// Missing spaces around the delimiter before P: "word,word" gets one after
// the comma, a French "mot!" one before the mark.
void RuleAddSpaces(TRun& run) {
  const std::u16string_view t = run.FullText();
  const int32_t end = static_cast<int32_t>(t.size());
  const int32_t p = std::min(run.Pos.Offset, end);
  if (p <= 0) return;
  const char16_t c = t[p - 1];
  if (!IsWordDelimiter(c) || IsWhite(c) || c < 32 || c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'`')
    return;
  const std::string& separator = FormatSettings().DecimalSeparator;
  const char16_t decimal = separator.size() == 1 ? static_cast<char16_t>(separator[0]) : u'.';
  if ((c == u',' || c == u'.' || c == u'/' || c == decimal) && p >= 2 && p < end && IsDigit(t[p - 2]) && IsDigit(t[p]))
    return;
  if (run.IsProtectedToken(t, p)) return;
  TSpaceContext sc{run, t, end};
  const int beforeC = sc.Left(p - 1), cRight = sc.Right(p - 1);
  bool before = (beforeC == scNoBefore || beforeC == scWord) && (cRight == scNoAfter || cRight == scWord);
  if (before && c == u'(' && IsParenthesizedPluralEnding(t, p - 1, run.Language)) before = false;
  const int cLeft = sc.Left(p), next = sc.Right(p);
  const bool after =
      p < end && IsAlnum(t[p]) && (cLeft == scNoBefore || cLeft == scWord) && (next == scNoAfter || next == scWord);
  if (!before && !after) return;
  // Decided on the text as it was, before the space after goes in.
  const bool neither = before && sc.InNeitherSet(p - 1) && !run.Options.IsOpeningBracketOrQuote(c);
  int32_t added = 0;
  int32_t first = p - 1;
  if (after) {
    const char16_t space = run.Options.IsOpeningBracketOrQuote(c) ? run.Options.NonBreakingSpaceFor(c) : u' ';
    DocText(run.Doc).ReplaceRange(MakePos(run.Pos.Par, p), MakePos(run.Pos.Par, p), std::u16string(1, space), 0);
    ++added;
  }
  if (before) {
    const char16_t space = neither ? run.Options.NonBreakingSpaceFor(c) : u' ';
    DocText(run.Doc).ReplaceRange(MakePos(run.Pos.Par, p - 1), MakePos(run.Pos.Par, p - 1), std::u16string(1, space),
                                  0);
    ++added;
  }
  run.Pos.Offset = p + added;
  run.Changed(first, p + added);
}

// The space before P becomes a non-breaking one where a mark needs it: after
// an opening bracket or quote, before a closing one, before a mark in
// neither spacing set (the French ";", "!", "?", ":").
void RuleNonBreakingSpaces(TRun& run) {
  if (!(run.Options.Flags2 & af2NoBreakSpaces)) return;
  const std::u16string_view t = run.FullText();
  const int32_t end = static_cast<int32_t>(t.size());
  const int32_t p = std::min(run.Pos.Offset, end);
  if (p <= 0 || (t[p - 1] != u' ' && t[p - 1] != chLineBreak)) return;
  const TAutocorrectLangOptions& o = run.Options;
  TSpaceContext sc{run, t, end};
  char16_t decider = 0;
  if (p >= 2 && o.IsOpeningBracketOrQuote(t[p - 2])) {
    decider = t[p - 2];
  } else if (p < end && o.IsClosingBracketOrQuote(t[p])) {
    decider = t[p];
  } else if (p < end) {
    const char16_t c = t[p];
    const bool quote = c == u'"' || c == u'\'';
    if (IsWordDelimiter(c) && sc.Right(p) != scWhite && sc.InNeitherSet(p) && sc.Left(p - 1) != scWhite &&
        !o.IsOpeningBracketOrQuote(quote ? sc.Mapped(p) : c) && (!quote || IsClosingQuoteAt(t, p)))
      decider = quote ? sc.Mapped(p) : c;
  }
  if (!decider) return;
  const char16_t space = o.NonBreakingSpaceFor(decider);
  const char16_t current = t[p - 1];
  if (space == current || (space == u' ' && current == u' ')) return;
  if (current == chLineBreak && space == kNbsp) return;
  if (space == kNbsp && current == chNonBreakingSpace) return;
  run.Replace(p - 1, p, std::u16string(1, space));
  run.Changed(p - 1, p);
}

// ---------------------------------------------------------------- language rules

// Spanish ordinals ("1o" becomes "1º"); French ligatures ("oeuvre" becomes
// "œuvre").
void RuleLanguage0(TRun& run) {
  const std::u16string_view t = run.Text();
  int32_t s, e;
  run.PrevWord(t, s, e);
  if (e <= s) return;
  const std::u16string word(t.substr(s, e - s));
  if (run.Options.IsOtherException(word)) return;
  const int32_t primary = run.Options.Language & 0x3FF;
  if (primary == 10) {
    std::u16string number, suffix;
    bool roman = false;
    if (!ParseOrdinalNumber(word, false, number, roman, suffix) || number.size() > 9) return;
    if (suffix != u"o" && suffix != u"a") return;
    run.Replace(e - 1, e, suffix == u"o" ? u"\u00BA" : u"\u00AA");
    run.Changed(s, e);
    return;
  }
  if (primary != 12) return;
  TTextRun link;
  DocText(run.Doc).GetLinkWordAt(MakePos(run.Pos.Par, s), link);
  if (link.Length > static_cast<int32_t>(word.size())) return;
  const std::u16string joined = run.Options.ApplyLigatures(word);
  if (joined == word) return;
  run.Replace(s, e, joined);
  run.Pos.Offset += static_cast<int32_t>(joined.size()) - (e - s);
  run.Changed(s, s + static_cast<int32_t>(joined.size()));
}

// Spanish "!" and "?" that open a sentence become "¡" and "¿"; French
// numbers get a non-breaking space between their thousands.
void RuleLanguage1(TRun& run) {
  const std::u16string_view t = run.Text();
  const int32_t p = std::min<int32_t>(run.Pos.Offset, static_cast<int32_t>(t.size()));
  const int32_t primary = run.Options.Language & 0x3FF;
  if (primary == 10) {
    if (p <= 0 || (t[p - 1] != u'!' && t[p - 1] != u'?')) return;
    if (p >= 2 && !IsWhite(t[p - 2]) && !(t[p - 2] >= 2 && t[p - 2] <= 9)) return;
    run.Replace(p - 1, p, std::u16string(1, static_cast<char16_t>(t[p - 1] + 128)));
    run.Changed(p - 1, p);
    return;
  }
  if (primary != 12) return;
  int32_t s, e;
  run.PrevWord(t, s, e);
  if (e - s <= 4 || !std::all_of(t.begin() + s, t.begin() + e, IsDigit)) return;
  const std::u16string word(t.substr(s, e - s));
  if (run.Options.IsOtherException(word)) return;
  std::u16string grouped;
  for (size_t i = 0; i < word.size(); ++i) {
    if (i > 0 && (word.size() - i) % 3 == 0) grouped += kNbsp;
    grouped += word[i];
  }
  run.Replace(s, e, grouped);
  run.Pos.Offset += static_cast<int32_t>(grouped.size()) - (e - s);
  run.Changed(s, s + static_cast<int32_t>(grouped.size()));
}

// ---------------------------------------------------------------- lines

// A paragraph typed as three dashes (or two long dashes) becomes a
// horizontal line when Enter is typed.
void RuleHorizontalLine(TRun& run) {
  TDoc& doc = run.Doc;
  const int32_t par = run.Pos.Par;
  if (DocTables(doc).IsTablePar(par)) return;
  const std::u16string_view t = run.FullText();
  auto dash = [](char16_t c) { return DashChars.Contains(c); };
  const bool three = t.size() >= 3 && dash(t[0]) && dash(t[1]) && dash(t[2]);
  const bool two = t.size() == 2 && dash(t[0]) && dash(t[1]) && t[0] != u'-';
  if (!three && !two) return;
  // The line Insert > Horizontal Line would make: the user's default
  // formatting of new lines (a damaged setting reads as the built-in one).
  constexpr const char* kHorizRule = "{\\sp{\\sn fHorizRule}{\\sv 1}}";
  TShapeProps props;
  if (!props.LoadPictProps(GeneralOptions.HRProps, kHorizRule)) {
    props = TShapeProps();
    if (!props.LoadPictProps("{\\sp{\\sn fillColor}{\\sv 8421504}}{\\sp{\\sn alignHR}{\\sv 1}}", kHorizRule)) return;
  }
  props.SetProp(spHorizRule, 1);
  InitHorizontalLineProps(props);
  DocText(doc).DeleteSelection(nullptr, MakePos(par, 0), MakePos(par, static_cast<int32_t>(t.size())), 0);
  DocSelection(doc).SetSelection(par, 0, par, 0, 1);
  DocSelection(doc).Caret = TCaretPos{MakePos(par, 0), 0, 0};
  TMemory rtf;
  rtf.AssignString("{\\rtf1\\ansi{\\pict{\\*\\picprop" + props.ToRtf() + "}}}");
  TPasteData paste;
  paste.Source = psRtfBlock;
  paste.Options = poAtCaret;
  paste.Memory = &rtf;
  DocText(doc).PasteData(paste);
  run.Pos.Offset = std::max(0, DocCore(doc).GetParLength(par) - 1);
  run.Changed(0, run.Pos.Offset);
}

// ---------------------------------------------------------------- tables

// Set by the table rule: the caret goes to the first cell.
bool gTableMade = false;

// A paragraph typed as column marks ("|", tabs, "|", tabs, "|") becomes a
// one-row table when Enter is typed; the columns end where the typed tabs
// went.
void RuleTables(TRun& run) {
  if (!run.Typing) return;
  TDoc& doc = run.Doc;
  const int32_t par = run.Pos.Par;
  if (DocTables(doc).IsTablePar(par) || par + 1 >= DocCore(doc).ParCount() ||
      DocCore(doc).GetStoryOfPar(par + 1) != DocCore(doc).GetStoryOfPar(par))
    return;
  const std::u16string_view t = run.FullText();
  auto mark = [](char16_t c) { return c == u'+' || c == u'|'; };
  if (t.size() < 3 || !mark(t[0])) return;
  std::vector<int32_t> tabs;
  for (size_t i = 0; i < t.size();) {
    if (!mark(t[i])) return;
    if (++i == t.size()) break;
    int32_t n = 0;
    while (i < t.size() && t[i] == u'\t') ++n, ++i;
    if (n == 0 || i == t.size()) return;
    tabs.push_back(n);
    if (tabs.size() == static_cast<size_t>(MaxRowCells)) break;
  }
  if (tabs.empty()) return;
  // The edges: as many tab stops (the ones the typed tabs went to) per
  // column as it has tabs; 180 twips when the stops run out.
  const TPar& p = *DocCore(doc).GetPar(par);
  const int32_t start = ParFormatGetProp(p.Format, ppLeftIndent) + ParFormatGetProp(p.Format, ppFirstIndent);
  TTabManager& tabManager = GetTabManager();
  tabManager.ForgetLastExpansion();
  tabManager.ExpandTabs(p);
  const TTabTable& stops = tabManager.Working();
  TRowDefinition def = MakeDefaultRowDefinition(static_cast<int32_t>(tabs.size()));
  // The typed widths, not the width of the page.
  def.PreferredWidth = 0;
  def.Left = start;
  int32_t edge = start;
  for (size_t c = 0; c < tabs.size(); ++c) {
    int32_t x = edge;
    for (int32_t k = 0; k < tabs[c]; ++k) {
      const int32_t next = TabStopPos(NextTabStop(stops, x));
      if (next == NoTabPos) {
        x = edge + 180;
        break;
      }
      x = next;
    }
    edge = x;
    def.Cells[c].RightEdge = edge;
  }
  // The default table template lends its first row's borders and cells.
  const std::vector<TTemplateRow> templ = ReadDefaultTableTemplate();
  if (!templ.empty() && templ.front().Def.CellCount() > 0) {
    const TRowDefinition& from = templ.front().Def;
    const int32_t n = static_cast<int32_t>(tabs.size());
    for (int32_t c = 0; c < n; ++c) {
      const TTableCell& source = from.Cells[TemplateIndexFor(c, n, from.CellCount())];
      TTableCell& cell = def.Cells[c];
      std::copy(source.Padding, source.Padding + 4, cell.Padding);
      std::copy(source.Borders, source.Borders + 4, cell.Borders);
      cell.VertAlign = source.VertAlign;
      cell.BgColor = source.BgColor;
    }
  }
  // The typed marks go with their paragraph; the table stands before the
  // paragraph Enter made.
  DocText(doc).DeleteSelection(nullptr, MakePos(par, 0), MakePos(par + 1, 0), 0);
  DocSelection(doc).SetSelection(par, 0, par, 0, 1);
  DocSelection(doc).Caret = TCaretPos{MakePos(par, 0), 0, 0};
  const std::vector<TRowDefinition> rows{def};
  DocTables(doc).InsertTable(1, static_cast<int32_t>(tabs.size()), false, &rows);
  if (!DocTables(doc).IsTablePar(par)) return;
  // The cells took the typed paragraph's indents and alignment; the columns
  // already stand where the typed tabs went, so the cell text starts at the
  // cell's left edge.
  TParFormat flat = UndefinedParFormat();
  for (int n : {ppLeftIndent, ppFirstIndent, ppRightIndent, ppAlignment}) ParFormatSetProp(flat, n, 0);
  TTextRange cells;
  // The cells and the row end.
  MakeRange(cells, par, 0, par + static_cast<int32_t>(tabs.size()) + 1, 0);
  DocFormats(doc).FormatParagraphs(nullptr, &cells, flat);
  run.Pos = MakePos(par, 0);
  gTableMade = true;
  run.Changed(0, 0);
}

struct TRuleRow {
  int Rule;
  uint32_t Switch;  // 0: none
  void (*Run)(TRun&);
};
constexpr TRuleRow kRules[] = {
    {arReplaceText, acReplaceText, RuleReplaceText},
    {arTwoCapitals, acTwoCapitals, RuleTwoCapitals},
    {arCapsLock, acCapsLock, RuleCapsLock},
    {arSentenceCapital, acSentenceCapital, RuleSentenceCapital},
    {arQuotes, 0, RuleQuotes},
    {arRemoveSpaces, acSmartSpaces, RuleRemoveSpaces},
    {arAddSpaces, acSmartSpaces, RuleAddSpaces},
    {arNonBreakingSpaces, acSmartSpaces, RuleNonBreakingSpaces},
    {arOrdinals, acOrdinals, RuleOrdinals},
    {arFractions, acFractions, RuleFractions},
    {arHyperlinks, acHyperlinks, RuleHyperlink},
    {arLists, acLists, RuleLists},
    {arLanguage0, 0, RuleLanguage0},
    {arLanguage1, 0, RuleLanguage1},
    {arTables, acTables, RuleTables},
    {arHorizontalLine, acHorizontalLines, RuleHorizontalLine},
};

TAutocorrectLangOptions& OptionsOf(int32_t language) {
  CreateAutocorrectManager();
  return AutocorrectManager()->GetLangOptions(language);
}

// A language the lists do not know is read as English (United States).
int32_t ListLanguage(int32_t language) {
  const int32_t primary = language & 0x3FF;
  return primary == 0 || primary == 118 || primary > 146 ? 1033 : language;
}

}  // namespace

void AutoCorrectAsYouType(TDoc& doc, TTextPos& pos, uint32_t rules, int32_t language, TAutocorrectOutcome* outcome,
                          bool typing) {
  if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount()) return;
  language = ListLanguage(language);
  TRun run{doc, pos, OptionsOf(language), language, outcome, typing};
  gTableMade = false;
  for (const TRuleRow& row : kRules) {
    if (!(rules & RuleBit(row.Rule))) continue;
    if (row.Switch && !(AutocorrectSettings.Flags & row.Switch)) continue;
    if (row.Rule >= arLanguage0 && row.Rule <= arLanguage2) {
      // The language's own rules, as its row has them and its flags allow.
      const TLangRuleRow* own = run.Options.RuleRow();
      const int32_t n = row.Rule - arLanguage0;
      if (!own || n >= own->Count || !(run.Options.Flags & (1u << n))) continue;
    }
    row.Run(run);
  }
}

namespace {

// The characters after which an address is complete: white space, tabs,
// breaks, Enter and dashes.
bool EndsAddress(char16_t c) {
  return c == u' ' || c == u'\t' || c == 11 || c == 12 || c == u'\r' || c == 15 || c == u'-' || c == u'\u2013' ||
         c == u'\u2014';
}

class TTypingAutocorrect : public TAutoCorrectService {
 public:
  void AutoCorrectAtCaret(TDoc& doc, const TAutoCorrectRequest& request) override {
    TTextPos pos = request.Pos;
    if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount() || pos.Offset <= 0) return;
    const TCaretPos caret = DocSelection(doc).Caret;
    // What is typed next keeps its format, whatever the rules inserted.
    const TCharFormat typing = DocFormats(doc).TypingFormat;
    const int32_t language = DocFormats(doc).GetLanguageAt(pos.Par, pos.Offset - 1);
    // The word the typed delimiter ended, before the corrections.
    int32_t wordEnd = pos.Offset;
    while (wordEnd > 0 && IsWordDelimiter(DocCore(doc).GetParChar(pos.Par, wordEnd - 1))) --wordEnd;
    const int32_t delimiters = pos.Offset - wordEnd;
    // Enter also ends a typed list item.
    const bool enter = request.Typed == u'\r';
    const bool caretInPar = DocSelection(doc).Caret.Pos.Par == pos.Par;
    const uint32_t rules = RuleBit(arReplaceText) | RuleBit(arTwoCapitals) | RuleBit(arCapsLock) | RuleBit(arQuotes) |
                           RuleBit(arOrdinals) | RuleBit(arFractions) | RuleBit(arLanguage0) | RuleBit(arLanguage1) |
                           RuleBit(arLanguage2) |
                           (enter ? RuleBit(arLists) | RuleBit(arTables) | RuleBit(arHorizontalLine) : 0) |
                           (EndsAddress(request.Typed) ? RuleBit(arHyperlinks) : 0);
    AutoCorrectAsYouType(doc, pos, rules, language);
    const bool tableMade = gTableMade;
    // Then the first letter of a sentence, after the word as corrected
    // (not in an address being typed, nor before an "@").
    if (!tableMade && wordEnd > 0 && request.Typed != u'@' && !AddressBeingTyped(doc, pos)) {
      TTextPos after = pos;
      after.Offset = std::max(0, pos.Offset - delimiters + 1);
      AutoCorrectAsYouType(doc, after, RuleBit(arSentenceCapital), language);
    }
    // The caret stays after the typed character (after an Enter, in the
    // new paragraph); a table made of the typed row takes it to its first
    // cell.
    // A tab or a break typed by its command was looked back from before it:
    // the caret stays after it.
    if (tableMade) {
      DocSelection(doc).Caret = TCaretPos{pos, 0, 0};
    } else if (caretInPar) {
      const int32_t past = std::clamp(caret.Pos.Offset - request.Pos.Offset, 0, 1);
      DocSelection(doc).Caret =
          TCaretPos{MakePos(pos.Par, std::min(pos.Offset + past, DocCore(doc).GetParLength(pos.Par) - 1)), 0, 0};
    } else {
      DocSelection(doc).Caret = TCaretPos{caret.Pos, 0, 0};
    }
    DocSelection(doc).ClearSelection(1);
    DocState(doc).SaveSelectionToPostActions();
    DocFormats(doc).TypingFormat = typing;
  }

  void AutoCorrectRange(TDoc& doc, TAutoCorrectRangeRequest& request) override {
    TTextPos pos = request.Pos;
    if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount() || request.Rule < 0 || request.Rule > 31) return;
    TAutocorrectOutcome outcome;
    AutoCorrectAsYouType(doc, pos, RuleBit(request.Rule), request.Language, &outcome, false);
    request.Pos = pos;
    request.Key = outcome.Key;
    request.Word.clear();
    if (outcome.Start < 0) return;
    // The corrected text is selected, so that the user sees what changed.
    const int32_t end = std::clamp(outcome.End, outcome.Start, DocCore(doc).GetParLength(pos.Par) - 1);
    for (int32_t i = outcome.Start; i < end; ++i) request.Word += DocCore(doc).GetParChar(pos.Par, i);
    DocSelection(doc).SetSelection(pos.Par, outcome.Start, pos.Par, end, 1);
    DocState(doc).SaveSelectionToPostActions();
  }

 private:
  // The token before the caret begins like a web address.
  static bool AddressBeingTyped(TDoc& doc, const TTextPos& pos) {
    int32_t s = pos.Offset;
    while (s > 0) {
      const char16_t c = DocCore(doc).GetParChar(pos.Par, s - 1);
      if (c == u' ' || c == u'\t' || c < 32) break;
      --s;
    }
    std::u16string token;
    for (int32_t i = s; i < pos.Offset; ++i) token += LowerCaseChar16(DocCore(doc).GetParChar(pos.Par, i));
    for (std::u16string_view scheme : {u"ftp:", u"http:", u"https:", u"mailto:", u"file:", u"www"})
      if (token.compare(0, scheme.size(), scheme) == 0) return true;
    return false;
  }
};

TTypingAutocorrect gTyping;

class TAutocorrectSentenceExceptions : public TSentenceExceptions {
 public:
  bool IsException(int32_t language, std::u16string_view word) override {
    return OptionsOf(ListLanguage(language)).IsSentenceException(word);
  }
};
TAutocorrectSentenceExceptions gSentenceExceptions;

// The spacing rules of a document's languages are the AutoCorrect options'
// own: the characters after and before which no space belongs, the quote
// style and the double space between sentences.  A language's rules are
// made again whenever its options changed since they were last asked for.
class TAutocorrectPunctuationRules : public TPunctuationRulesSource {
 public:
  const TPunctuationRules* RulesOf(int32_t language) override {
    const TAutocorrectLangOptions& o = OptionsOf(ListLanguage(language));
    TEntry& e = FRules[o.Language];
    const bool doubleSpace = (o.Flags2 & af2DoubleSpace) != 0;
    if (!e.Made || e.After != o.NoSpaceAfter || e.Before != o.NoSpaceBefore || e.Rules.QuoteStyle != o.Quotes ||
        e.Rules.AllowDoubleSpace != doubleSpace) {
      e.After = o.NoSpaceAfter;
      e.Before = o.NoSpaceBefore;
      e.Rules.Opening.Assign(SetOf(e.After));
      e.Rules.Closing.Assign(SetOf(e.Before));
      e.Rules.QuoteStyle = o.Quotes;
      e.Rules.AllowDoubleSpace = doubleSpace;
      e.Made = true;
    }
    return &e.Rules;
  }

 private:
  struct TEntry {
    bool Made = false;
    std::u16string After, Before;
    TPunctuationRules Rules;
  };
  static TCharSetW SetOf(const std::u16string& chars) {
    std::vector<uint16_t> codes(chars.begin(), chars.end());
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return TCharSetW(codes.data(), static_cast<int>(codes.size()));
  }
  std::map<int32_t, TEntry> FRules;
};
TAutocorrectPunctuationRules gPunctuationRules;

// The options of every language read this session go back to their
// sections when the settings are written.
class TAutocorrectSettingsClient : public TSettingsClient {
 public:
  void WriteSettings(TSettingsStorage& store) override {
    if (!AutocorrectManager()) return;
    for (const auto& options : AutocorrectManager()->Languages()) options->WriteSettings(store);
    // The slot's own section stays selected for whoever writes after.
    store.SelectSection("Autocorrect");
  }
};
TAutocorrectSettingsClient gSettingsClient;

}  // namespace

void InstallAutocorrect() {
  SetAutoCorrectService(&gTyping);
  SetSentenceExceptions(&gSentenceExceptions);
  SetPunctuationRulesSource(&gPunctuationRules);
  ProgramHooks().CreateAutocorrectManager = CreateAutocorrectManager;
  UnregisterSettingsClient(&gSettingsClient);
  RegisterSettingsClient(TSettingsSlot::Autocorrect, &gSettingsClient);
}
