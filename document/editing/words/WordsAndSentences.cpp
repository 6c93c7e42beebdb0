// Word-wise movement, the word, web address and file name at a position,
// sentences, and paragraph text read as plain text.
#include "document/editing/words/WordsAndSentences.h"
#include "foundation/seams/SeamRegistry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextCheckpoints.h"
#include "foundation/TextIds.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/files/UrlUtils.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"

namespace {

// Stays null until SetSentenceExceptions is called. Readers go through GetSentenceExceptions,
// which puts an empty provider in its place. The pointer is stored and not deleted here, so the
// object must outlive its use.
TSentenceExceptions* gSentenceExceptions = nullptr;

// "Treat Internet addresses as words" among the edit flags.
constexpr uint32_t efUrlsAreWords = 0x100;
// Reads the global flags on every call, so code that clears the bit for a while (TFileNameScope,
// GetNextWordStart) also changes what the calls nested inside it see.
bool UrlsAreWords() { return (EditOptions.Flags & efUrlsAreWords) != 0; }

bool IsWhite(char16_t c) { return SpaceChars.Contains(c); }
// A plain range test over the values 2 to 8, so a cell end (4) counts as a break too. The tab, 9
// in the tables of GetRunText, lies just outside.
bool IsBreakChar(char16_t c) { return c >= chParMark && c <= chPageBreak; }
bool IsBreakOrSpace(char16_t c) { return CodeOrSpaceChars.Contains(c); }
bool IsAlnum(char16_t c) { return IsCharAlphaNumericW(c); }
// The inverted exclamation and question marks open a sentence just as a quote does, so the
// sentence tests step over them in the same way.
bool IsQuoteOrInverted(char16_t c) { return QuoteChars.Contains(c) || c == u'\u00A1' || c == u'\u00BF'; }
bool IsSentenceEnd(char16_t c) { return c == u'!' || c == u'.' || c == u'?'; }

// 28 characters cut from both ends of a file name.
bool IsFileNameEdge(char16_t c) {
  // This range holds 32 characters; without the ten digits and the slash 21 remain, and the seven
  // below make 28. Backslash, underscore and tilde are in neither set, so a path may begin or end
  // with them.
  if (c >= 0x21 && c <= 0x40) return !(c >= u'0' && c <= u'9') && c != u'/';
  return c == 0x5B || c == 0x5D || c == 0x5E || c == 0x60 || c == 0x7B || c == 0x7C || c == 0x7D;
}

// A paragraph's plain text with its symbol-font characters, for one query.
// The symbol-font characters are looked for only when the query asks about
// one (the web address and e-mail queries read the characters alone).  In
// a long paragraph edited since it was tidied, without field marks and
// inline shapes (tidying places them) and whose default font is no symbol
// font, they are the text characters where the font in force is one: the
// format at a character (from the text's checkpoints) answers for a few
// dozen characters round it without tidying and walking the whole
// paragraph, which after every correction of an AutoCorrect run over a
// long paragraph was most of its work.  Otherwise the tidied paragraph's
// list of them answers.
class TParView {
 public:
  // Nothing about symbol fonts is read here; the first IsSymbol call does that. The view keeps a
  // reference to the paragraph, so it must not outlive it.
  TParView(TDoc& doc, int32_t par) : FPar(*DocCore(doc).GetPar(par)), FText(FPar) {}
  ~TParView() {
    if (FSymbols) ReleaseList(FSymbols);
  }
  // A copy would hold the same list, and both destructors would release it.
  TParView(const TParView&) = delete;
  TParView& operator=(const TParView&) = delete;

  int32_t Count() const { return FPar.CharCount; }
  // The character at i; 0 outside the text.
  char16_t At(int32_t i) const { return i >= 0 && i < Count() ? FText.Text[i] : 0; }
  // The first call settles for the life of the view whether the font or the list answers. In list
  // mode a null list means that no character is a symbol; in font mode an index outside the text
  // gives false.
  bool IsSymbol(int32_t i) const {
    if (!FSymbolsRead) {
      FSymbolsRead = true;
      if (!(FPar.Flags & pfNormalized) && FPar.Text->Length() >= TextCheckpointMinLength() &&
          !GetParObjectServices().IsSymbolCharsetFont(GetDefaultCharFormat()[cpFont])) {
        const TTextCounts counts = CountTextItems(*FPar.Text);
        FByFont = counts.FieldMarks == 0 && counts.Shapes == 0;
      }
      if (!FByFont) FSymbols = FPar.GetSymbolFontChars();
    }
    if (!FByFont) return FSymbols && FSymbols->IndexOfInt(i) >= 0;
    if (i < 0 || i >= Count()) return false;
    // Neighbouring queries are answered from the block already read; only an index outside it
    // causes another read.
    if (i < FBlockFirst || i >= FBlockFirst + static_cast<int32_t>(FBlock.size())) ReadBlock(i);
    return FBlock[static_cast<size_t>(i - FBlockFirst)];
  }
  // A symbol-font character parts words whatever its character code, since a code that looks like
  // a letter may show a pictogram. The font is asked only when the character itself does not
  // settle the answer.
  bool IsDelim(int32_t i) const { return IsWordDelimiter(At(i)) || IsSymbol(i); }
  // White space is left out here, but a symbol-font character counts even when its code is that of
  // a space.
  bool IsDelimNotSpace(int32_t i) const { return (IsWordDelimiter(At(i)) && !IsWhite(At(i))) || IsSymbol(i); }
  // The view borrows the buffer of FText, so it is valid only while this object lives.
  std::u16string_view Text() const { return std::u16string_view(FText.Text, Count()); }
  TPar& Par() { return FPar; }

 private:
  TPar& FPar;
  TParText FText;
  mutable TList* FSymbols = nullptr;
  mutable bool FSymbolsRead = false;
  mutable bool FByFont = false;
  // Whether each of the characters from FBlockFirst on is a symbol-font
  // character, read from the font in force.
  mutable int32_t FBlockFirst = 0;
  mutable std::vector<bool> FBlock;

  // Reads the characters round i (i among them) into the block.
  void ReadBlock(int32_t i) const {
    constexpr int32_t kBlock = 64;
    // Half of the block lies before i, so that scans in both directions profit: i = 100 reads 68
    // to 131, i = 10 reads 0 to 63.
    FBlockFirst = std::max(0, i - kBlock / 2);
    FBlock.clear();
    TParObjectServices& services = GetParObjectServices();
    const TMemory& text = *FPar.Text;
    const TCharPlace place = FindCharPlace(text, FBlockFirst);
    int32_t font = place.Format[cpFont];
    bool symbol = services.IsSymbolCharsetFont(font);
    const uint8_t* p = text.ConstData() + place.Byte;
    const uint8_t* end = text.ConstData() + text.Length();
    // The loop ends by characters, not by bytes or items: format codes are passed without an
    // entry, so FBlock[k] remains the character FBlockFirst + k.
    for (; p < end && static_cast<int32_t>(FBlock.size()) < kBlock; p += ItemSizeAt(p)) {
      if (!IsCodeAt(p)) {
        FBlock.push_back(symbol);
      } else if (IsObjectCode(CodeAt(p))) {
        // An object code takes up one character position, so it needs an entry of its own; without
        // it every later index in the block would be off by one.
        FBlock.push_back(false);
      } else if (CodeAt(p) == icFont && CodeValueAt(p) != font) {
        // The font service is asked again only when the font really changes, not for each
        // character.
        font = CodeValueAt(p);
        symbol = services.IsSymbolCharsetFont(font);
      }
    }
    // Past the end of the text (a malformed one): no symbol characters.
    if (FBlockFirst + static_cast<int32_t>(FBlock.size()) <= i) FBlock.resize(static_cast<size_t>(i - FBlockFirst + 1));
  }
};

// Makes the characters word characters for a scope.
class TWordCharsScope {
 public:
  // The delimiter classes are global, so GetWordAt sees the change at once. Each old class is
  // saved before it is overwritten. The list must not name a character twice: the second save
  // would read the 0 just set, and the destructor would leave it at that.
  explicit TWordCharsScope(std::initializer_list<char16_t> chars) : FChars(chars) {
    for (char16_t c : FChars) {
      FOld.push_back(IsWordDelimiter(c));
      SetCharDelimiterClass(c, 0);
    }
  }
  ~TWordCharsScope() {
    for (size_t i = 0; i < FChars.size(); ++i) SetCharDelimiterClass(FChars[i], FOld[i]);
  }

 private:
  std::vector<char16_t> FChars;
  std::vector<uint8_t> FOld;
};

// The file-name delimiters for a scope, with web addresses not counted as
// words.
class TFileNameScope {
 public:
  // Both old settings are captured in the initializer list, before the body changes them. The
  // destructor puts back the whole flags word, so another edit flag changed inside the scope would
  // be lost.
  TFileNameScope() : FOldMode(EmailDelimiterMode()), FOldFlags(EditOptions.Flags) {
    SetEmailDelimiterMode(true);
    EditOptions.Flags &= ~efUrlsAreWords;
  }
  ~TFileNameScope() {
    SetEmailDelimiterMode(FOldMode);
    EditOptions.Flags = FOldFlags;
  }

 private:
  bool FOldMode;
  uint32_t FOldFlags;
};

// Resets the whole run first, so nothing of an earlier answer survives. The queries below report
// "nothing found" as a run of length 0 at the asked position.
void SetRun(TTextRun& run, int32_t par, int32_t offset, int32_t length) {
  run = TTextRun{};
  run.Start.Pos = MakePos(par, offset);
  run.Length = length;
}

// The language of the character at an offset: the last language code
// before it, else the paragraph's default.
int32_t LanguageAt(TPar& par, int32_t offset) {
  if (offset < 0) return GetDefaultCharFormat()[cpLanguage];
  return FindCharPlace(*par.Text, offset).Format[cpLanguage];
}

// Walks backwards in pairs of a character and its dot and needs at least two pairs that use up the
// whole text. "U.S." gives i = 3, 1, -1 with two dots and passes; "etc." stops at i = 1 after one
// dot and fails, as does "J." with its single pair. A digit before a dot ends the walk.
bool IsInitials(std::u16string_view s) {
  int32_t i = static_cast<int32_t>(s.size()) - 1;
  int dots = 0;
  while (i >= 1 && s[i] == u'.' && s[i - 1] != u'.' && !(s[i - 1] >= u'0' && s[i - 1] <= u'9')) {
    ++dots;
    i -= 2;
  }
  return dots >= 2 && i < 0;
}

}  // namespace

void SetSentenceExceptions(TSentenceExceptions* exceptions) { gSentenceExceptions = exceptions; }
KST_SEAM("SentenceExceptions", [] { return gSentenceExceptions == nullptr; });

TSentenceExceptions& GetSentenceExceptions() {
  static NullSentenceExceptions none;
  return gSentenceExceptions ? *gSentenceExceptions : none;
}

// Either of two signs is enough: a drive or server-and-share prefix, or an extension listed in the
// AutoCorrect settings. "C:notes" passes by its drive alone; "notes.txt" passes only if "txt" is
// listed.
bool IsFileNameText(std::u16string_view text) {
  bool drive = false;
  const char16_t first = text.empty() ? 0 : UpperCaseChar16(text[0]);
  if (text.size() >= 2 && text[1] == u':' && first >= u'A' && first <= u'Z') {
    drive = true;
    text.remove_prefix(2);
  } else if (text.size() > 2 && (text.substr(0, 2) == u"\\\\" || text.substr(0, 2) == u"//")) {
    // A server and its share.
    const size_t server = text.find_first_of(u"\\/", 2);
    // The server name must not be empty. For "\\srv\pub\a" server is 5 and share is 9, which
    // leaves "\a" as the path.
    if (server != std::u16string_view::npos && server > 2) {
      size_t share = text.find_first_of(u"\\/", server + 1);
      if (share == std::u16string_view::npos) share = text.size();
      // An empty share does not count: in "\\srv\" the share would begin and end at 6.
      if (share > server + 1) {
        drive = true;
        text.remove_prefix(share);
      }
    }
  }
  // Only the part behind the last slash is searched for a dot, so the dot in "dir.v2/readme" does
  // not pass for an extension.
  const size_t slash = text.find_last_of(u"\\/");
  const std::u16string_view name = slash == std::u16string_view::npos ? text : text.substr(slash + 1);
  const size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string_view::npos && dot + 1 < name.size()) {
    std::u16string ext(name.substr(dot + 1));
    for (auto& c : ext) c = LowerCaseChar16(c);
    // Both sides are compared in lower case. The extension is taken from behind the dot, so a
    // listed entry matches only when it is written without one.
    for (const std::u16string& known : AutocorrectSettings.FileExts) {
      std::u16string k = known;
      for (auto& c : k) c = LowerCaseChar16(c);
      if (k == ext) return true;
    }
  }
  return drive;
}

void TDocText::GetNavigationRange(TTextRange& range) {
  if (Mode(mfNavigateWithNotes))
    GetMainAndNotesRange(range);
  else
    GetCurrentStoryRange(range);
  const int32_t last = VisibleParIndex(range.End.Pos.Par);
  range.End.Pos = GetParEndPos(last);
}

// Steps back over white space, then over either a run of punctuation or the letters of one word.
// At the very start of the navigation range the target stays equal to pos; callers that loop must
// take that as the end.
void TDocText::GetPrevWordStart(const TTextPos& pos, TTextPos& target) {
  target = pos;
  const int32_t par = pos.Par;
  if (pos.Offset <= 0) {
    TTextRange nav;
    GetNavigationRange(nav);
    if (nav.Start.Pos.Par >= par) return;
    int32_t p = par - 1;
    while (p > nav.Start.Pos.Par && IsParHidden(p)) --p;
    // The length includes the paragraph mark, so this is the position in front of the mark of the
    // preceding paragraph that is shown.
    target = MakePos(p, GetParLength(p) - 1);
    return;
  }
  int32_t o;
  {
    TParView v(Doc(), par);
    o = std::min(pos.Offset, v.Count()) - 1;
    while (o > 0 && IsWhite(v.At(o))) --o;
    int32_t punctuation = 0;
    bool breakMet = false;
    // Joins adjacent punctuation into one step. A break character ends the run as soon as it has
    // been stepped over, so the movement does not run through several breaks at once.
    while (o > 0 && v.IsDelimNotSpace(o) && v.IsDelimNotSpace(o - 1)) {
      --o;
      ++punctuation;
      if (IsBreakChar(v.At(o + 1))) {
        breakMet = true;
        break;
      }
    }
    if (punctuation == 0 && !breakMet)
      while (o > 0 && !v.IsDelim(o) && IsAlnum(v.At(o - 1))) --o;
    // The letter loop tests the next character only by its code, so it can land on a symbol-font
    // character that has the code of a letter. This steps off it again, onto the first character
    // of the word.
    if (pos.Offset - o > 1 && v.IsDelim(o) && !v.IsDelim(o + 1) && !v.IsSymbol(o + 1) && o + 1 < v.Count()) ++o;
  }
  target = MakePos(par, o);
  // A target inside a web address moves on to the start of the address, so the address is passed
  // in one step.
  if (UrlsAreWords()) {
    TTextRun url;
    GetUrlAt(target, url);
    if (url.Length > 0 && url.Start.Pos.Offset < o) target = url.Start.Pos;
  }
}

// Passes the rest of the word, or a run of punctuation when it starts on a delimiter, and then the
// white space behind it. In "one two" offset 0 runs to 3 and, over the space, to 4. If there is
// nowhere to go, the target stays at pos.
void TDocText::GetNextWordStart(const TTextPos& pos, TTextPos& target) {
  TTextRange nav;
  GetNavigationRange(nav);
  const int32_t navLast = nav.End.Pos.Par;
  auto nextShown = [&](int32_t par) {
    int32_t p = par + 1;
    while (p < navLast && IsParHidden(p)) ++p;
    return p;
  };
  int32_t par = pos.Par;
  int32_t o = pos.Offset;
  target = pos;
  int32_t count = GetParLength(par);
  if (o >= count) {
    if (par >= navLast) return;
    par = nextShown(par);
    o = 0;
    count = GetParLength(par);
  } else if (o == count - 1) {
    // From the mark the step leads to the next shown paragraph, or behind the mark when this is
    // the last one.
    target = par < navLast ? MakePos(nextShown(par), 0) : MakePos(par, count);
    return;
  }
  {
    TParView v(Doc(), par);
    const int32_t mark = v.Count() - 1;
    const int32_t start = o;
    while (o < mark && !v.IsDelim(o)) {
      // The index moves on before the test, so a character that is neither a delimiter nor
      // alphanumeric is itself passed and ends the step right behind it.
      const char16_t c = v.At(o++);
      if (!IsAlnum(c)) break;
    }
    if (o == start) {
      while (o < mark && v.IsDelimNotSpace(o)) {
        if (IsBreakChar(v.At(o))) {
          // A break character is a step of its own when the movement starts on it; otherwise the
          // punctuation run stops in front of it.
          if (o == start) ++o;
          break;
        }
        ++o;
      }
    }
    while (o < mark && IsWhite(v.At(o))) ++o;
  }
  target = MakePos(par, o);
  if (UrlsAreWords()) {
    TTextRun url;
    GetUrlAt(pos, url);
    const int32_t urlEnd = url.Start.Pos.Offset + url.Length;
    if (url.Length > 0 && url.Start.Pos.Par == par && urlEnd > o) {
      // Starts again from the last character of the address, so that the normal rules also pass
      // the white space behind it. The flag is cleared meanwhile; otherwise the nested call would
      // find the same address again.
      const uint32_t flags = EditOptions.Flags;
      EditOptions.Flags &= ~efUrlsAreWords;
      GetNextWordStart(MakePos(par, urlEnd - 1), target);
      EditOptions.Flags = flags;
    }
  }
}

// Grows in both directions from pos, so a position right behind a word still finds it: in "one
// two" offset 3 gives 0 to 3. The run is empty when delimiters stand on both sides. An offset past
// the end is taken as the mark, which never belongs to the word.
void TDocText::GetWordAt(const TTextPos& pos, TTextRun& run) {
  if (UrlsAreWords()) {
    GetUrlAt(pos, run);
    if (run.Length > 0) return;
  }
  TParView v(Doc(), pos.Par);
  const int32_t mark = v.Count() - 1;
  int32_t s = std::min(pos.Offset, std::max(0, mark)), e = s;
  while (e < mark && !v.IsDelim(e)) ++e;
  while (s > 0 && !v.IsDelim(s - 1)) --s;
  SetRun(run, pos.Par, s, e - s);
}

// Takes the widest stretch of address characters round pos, trims its ends and only then lets
// IsWebAddress judge the text. Callers tell success by a length above 0.
void TDocText::GetUrlAt(const TTextPos& pos, TTextRun& run) {
  int32_t s, e;
  std::u16string text;
  {
    TParView v(Doc(), pos.Par);
    const int32_t mark = v.Count() - 1;
    auto urlChar = [&](int32_t i) { return IsAlnum(v.At(i)) || UrlChars.Contains(v.At(i)); };
    s = std::min(pos.Offset, std::max(0, mark));
    e = s;
    while (s > 0 && urlChar(s - 1)) --s;
    while (e < mark && urlChar(e)) ++e;
    while (e > s && UrlTrimChars.Contains(v.At(e - 1))) --e;
    while (s < e && v.At(s) != u'+' && UrlTrimChars.Contains(v.At(s))) ++s;
  }
  // Trimming may have cut the stretch away from pos, as when pos stands on punctuation behind the
  // address. Then there is no address here, though a position exactly at its end still counts.
  if (e > s && pos.Offset >= s && pos.Offset <= e) {
    SetRun(run, pos.Par, s, e - s);
    GetRunText(run, rtPlainSpaces, text);
    if (IsWebAddress(Utf16ToUtf8(text))) return;
  }
  SetRun(run, pos.Par, pos.Offset, 0);
}

void TDocText::GetEmailAt(const TTextPos& pos, TTextRun& run) {
  int32_t s, e, at = -1, ats = 0;
  {
    TParView v(Doc(), pos.Par);
    const int32_t mark = v.Count() - 1;
    auto mailChar = [&](int32_t i) {
      const char16_t c = v.At(i);
      return IsAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-' || c == u'@';
    };
    s = std::min(pos.Offset, std::max(0, mark));
    e = s;
    while (s > 0 && mailChar(s - 1)) --s;
    while (e < mark && mailChar(e)) ++e;
    auto edge = [&](int32_t i) { return v.At(i) == u'.' || v.At(i) == u'-'; };
    while (e > s && edge(e - 1)) --e;
    while (s < e && edge(s)) ++s;
    for (int32_t i = s; i < e; ++i)
      if (v.At(i) == u'@') {
        at = i;
        ++ats;
      }
    // One "@" with a name before it and a dot inside the domain after it.
    bool dotted = false;
    for (int32_t i = at + 2; at >= 0 && i < e - 1; ++i) dotted = dotted || v.At(i) == u'.';
    if (ats != 1 || at == s || !dotted) at = -1;
  }
  if (at >= 0 && e > s && pos.Offset >= s && pos.Offset <= e) {
    SetRun(run, pos.Par, s, e - s);
    return;
  }
  SetRun(run, pos.Par, pos.Offset, 0);
}

void TDocText::GetFileNameAt(const TTextPos& pos, TTextRun& run) {
  {
    // The scope must surround just this call: it makes GetWordAt use the file-name delimiters and
    // skip its web address lookup, and the global settings are back before anything else runs.
    TFileNameScope scope;
    GetWordAt(pos, run);
  }
  int32_t s = run.Start.Pos.Offset, e = s + run.Length;
  {
    TParView v(Doc(), pos.Par);
    auto edge = [&](int32_t i) { return IsFileNameEdge(v.At(i)) || QuoteChars.Contains(v.At(i)); };
    while (s < e && edge(s)) ++s;
    while (e > s && edge(e - 1)) --e;
  }
  std::u16string text;
  SetRun(run, pos.Par, s, e - s);
  // A position on a bracket or quote that was cut off lies outside the name and finds nothing.
  if (e > s && pos.Offset >= s && pos.Offset <= e) {
    GetRunText(run, rtPlainSpaces, text);
    if (IsFileNameText(text)) return;
  }
  SetRun(run, pos.Par, pos.Offset, 0);
}

// The web address goes first because GetFileNameAt would take an address ending in a listed
// extension for a file name.
void TDocText::GetLinkWordAt(const TTextPos& pos, TTextRun& run) {
  GetUrlAt(pos, run);
  if (run.Length == 0) GetFileNameAt(pos, run);
}

void TDocText::GetLinkOrWordAt(const TTextPos& pos, TTextRun& run) {
  GetLinkWordAt(pos, run);
  if (run.Length == 0) GetWordAt(pos, run);
}

// The result may be longer or shorter than the run: a find code takes two characters, a marker a
// whole text, and an optional hyphen may vanish. Offsets in the text therefore do not map back to
// offsets in the paragraph.
void TDocText::GetRunText(const TTextRun& run, uint8_t flags, std::u16string& text) {
  text.clear();
  if (run.Length <= 0) return;
  TParView v(Doc(), run.Start.Pos.Par);
  const int32_t from = std::max(0, run.Start.Pos.Offset);
  const int32_t to = std::min(v.Count(), run.Start.Pos.Offset + run.Length);
  const bool hideSymbols = flags & rtHideSymbolFonts;
  for (int32_t i = from; i < to; ++i) {
    const char16_t c = v.At(i);
    const size_t before = text.size();
    auto code = [&](char16_t letter) {
      text += u'^';
      text += letter;
    };
    switch (c) {
      case chParMark:
      case chSectionBreak:
      case chColumnBreak:
      case chLineBreak:
      case chPageBreak:
      case chTab: {
        // Both tables are indexed by the character value itself, from 2 for the paragraph mark to
        // 9 for the tab. The empty slots belong to values that do not reach this case; a new case
        // label here needs an entry in both.
        static const char16_t letters[] = {0, 0, u'p', u'b', 0, 0, u'n', u'l', u'm', u't'};
        static const int32_t markers[] = {0,
                                          0,
                                          txtMarkerParagraphEnd,
                                          txtMarkerSectionBreak,
                                          0,
                                          0,
                                          txtMarkerColumnBreak,
                                          txtMarkerLineBreak,
                                          txtMarkerPageBreak,
                                          txtMarkerTab};
        // When several flags are set, find codes win over markers and markers over plain spaces.
        if (flags & rtFindCodes)
          code(letters[c]);
        else if (flags & rtMarkers)
          text += Utf8ToUtf16(Txt(markers[c]));
        else if (flags & rtPlainSpaces)
          text += u' ';
        else if (c == chPageBreak)
          text += u'\f';
        else if (c == chTab)
          text += u'\t';
        else
          text += u"\r\n";
        break;
      }
      case chCellEnd:
      case chRowEnd: text += (flags & rtPlainSpaces) ? u" " : u"\r\n"; break;
      case chShape:
        if (flags & rtFindCodes)
          code(u'g');
        else if (flags & rtMarkers)
          text += Utf8ToUtf16(Txt(txtMarkerPicture));
        else
          text += u' ';
        break;
      case chNonBreakingSpace: text += (flags & (rtNoBreakSpace | rtFindCodes)) ? u'\u00A0' : u' '; break;
      case chNonBreakingHyphen: text += (flags & (rtHyphens | rtFindCodes)) ? u'\u2011' : u'-'; break;
      // With neither flag set an optional hyphen adds nothing, so a word that contains one reads
      // as unbroken.
      case chOptionalHyphen:
        if (flags & rtHyphens)
          text += u'\u00AD';
        else if (flags & rtOptionalHyphenAsSpace)
          text += u' ';
        break;
      // The caret introduces the find codes, so a literal one is doubled to stay distinguishable.
      case u'^': text += (flags & rtFindCodes) ? u"^^" : u"^"; break;
      case u'\u2002':
      case u'\u2003':
      case u'\u2005': text += (flags & rtPlainSpaces) ? u' ' : c; break;
      default:
        if (c < 32 && (flags & (rtPlainSpaces | rtFindCodes | rtMarkers)))
          text += u' ';
        else
          text += c;
    }
    // Stars out everything this one character added, which may be more than one unit. The flag is
    // tested first, so callers without it do not pay for the symbol lookup.
    if (hideSymbols && v.IsSymbol(i))
      for (size_t k = before; k < text.size(); ++k) text[k] = u'*';
  }
}

// A run lies within one paragraph: a range that goes on into later ones is cut at the mark of the
// first, and an end before the start gives length 0.
void TDocText::RangeToRun(const TTextRange& range, TTextRun& run) const {
  const TTextPos& s = range.Start.Pos;
  const TTextPos& e = range.End.Pos;
  const int32_t end = e.Par == s.Par ? e.Offset : GetParLength(s.Par) - 1;
  SetRun(run, s.Par, s.Offset, std::max(0, end - s.Offset));
}

void TDocText::GetRangeText(const TTextRange& range, uint8_t flags, std::u16string& text) {
  TTextRun run;
  RangeToRun(range, run);
  GetRunText(run, flags, text);
}

// Paragraphs before the last are read with their marks, so the flags also decide how the parts are
// separated; the last one is read only up to the end offset.
void TDocText::GetMultiParText(const TTextRange& range, uint8_t flags, std::u16string& text) {
  text.clear();
  std::u16string part;
  for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && p < ParCount(); ++p) {
    const int32_t from = p == range.Start.Pos.Par ? range.Start.Pos.Offset : 0;
    const int32_t to = p == range.End.Pos.Par ? range.End.Pos.Offset : GetParLength(p);
    TTextRun run;
    SetRun(run, p, from, std::max(0, to - from));
    GetRunText(run, flags, part);
    text += part;
  }
}

namespace {

// Whether some character of the paragraph (its mark left out) is in
// capitals or small capitals.
bool ParHasCapitals(TDoc& doc, int32_t par) {
  const TCharFormat defaults = GetDefaultCharFormat();
  int32_t smallCaps = defaults[cpSmallCaps], allCaps = defaults[cpAllCaps];
  TPar& p = *DocCore(doc).GetPar(par);
  const int32_t chars = DocCore(doc).GetParLength(par) - 1;
  const uint8_t* q = p.Text->Data();
  const uint8_t* end = q + p.Text->Length();
  for (int32_t c = 0; q < end && c < chars; q += ItemSizeAt(q)) {
    if (IsCodeAt(q)) {
      const uint8_t code = CodeAt(q);
      const int32_t value = CodeValueAt(q);
      // An undefined value returns to the default of the document rather than switching the
      // property off.
      if (code == cpSmallCaps) smallCaps = value == UndefinedProp ? defaults[cpSmallCaps] : value;
      if (code == cpAllCaps) allCaps = value == UndefinedProp ? defaults[cpAllCaps] : value;
      // An object code is also a character, so it goes on to the test and the count; a mere format
      // code does not. Capitals codes with no character behind them therefore have no effect.
      if (!IsObjectCode(code)) continue;
    }
    if (smallCaps != 0 || allCaps != 0) return true;
    ++c;
  }
  return false;
}

}  // namespace

void TDocText::GetParTextWithListLabel(int32_t par, std::u16string& text) {
  text.clear();
  if (par < 0 || par >= ParCount()) return;
  TTextRun run;
  SetRun(run, par, 0, std::max(0, GetParLength(par) - 1));
  GetRunText(run, rtPlainSpaces | rtHideSymbolFonts, text);
  // One capitalized character is enough to put the whole text in upper case. The list label is
  // inserted afterwards and so keeps its own case.
  if (ParHasCapitals(Doc(), par))
    for (char16_t& c : text) c = UpperCaseChar16(c);
  text.insert(0, DocLists(Doc()).GetListLabelText(par));
  size_t first = 0, last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  text = text.substr(first, last - first);
}

// Accepts digits, a single letter or a Roman number at the start of a paragraph or line, followed
// by ")" or ".": "12." and "a)" pass, "12 " does not. The run must begin inside its paragraph, and
// the closing character is not part of it.
bool TDocText::IsTypedListNumber(const TTextRun& run) {
  if (run.Length <= 0) return false;
  const int32_t s = run.Start.Pos.Offset;
  TParView v(Doc(), run.Start.Pos.Par);
  if (s != 0 && !IsBreakChar(v.At(s - 1))) return false;
  const std::u16string_view word = v.Text().substr(s, std::min(run.Length, v.Count() - s));
  bool integer = !word.empty();
  for (char16_t c : word) integer = integer && c >= u'0' && c <= u'9';
  const bool letter = word.size() == 1 && IsCharAlphaNumericW(word[0]) && !(word[0] >= u'0' && word[0] <= u'9');
  if (!integer && !letter) {
    std::string upper;
    for (char16_t c : word) {
      const char16_t u = UpperCaseChar16(c);
      // ParseRoman gets narrow characters, so anything beyond ASCII must be refused before the
      // cast.
      if (u >= 0x80) return false;
      upper += char(u);
    }
    if (ParseRoman(upper, 0) == 0) return false;
  }
  const char16_t after = v.At(s + run.Length);
  return after == u')' || after == u'.';
}

// Walks back from pos to the last character of the text before it, finds the word there and judges
// how that word ends. A paragraph start, a typed bullet or a typed list number before pos settles
// it early; otherwise an end mark is needed, and ellipses, initials and listed exceptions overrule
// it.
bool TDocText::IsSentenceStart(const TTextPos& pos) {
  const int32_t par = pos.Par;
  int32_t p = pos.Offset;
  TTextRun word;
  {
    TParView v(Doc(), par);
    while (p > 0 && IsQuoteOrInverted(v.At(p - 1))) --p;
    if (p <= 0) return true;
    // Covers a bullet typed by hand: one symbol-font character or asterisk, then a space or tab,
    // then the text at offset 2.
    if (p == 2 && (v.IsSymbol(0) || v.At(0) == u'*') && (IsWhite(v.At(1)) || v.At(1) == chTab)) return true;
    if (!IsBreakOrSpace(v.At(p - 1))) return false;
    while (p > 0 && (IsBreakOrSpace(v.At(p - 1)) || QuoteChars.Contains(v.At(p - 1)))) --p;
    if (p <= 0) return true;
  }
  TTextPos w;
  GetPrevWordStart(MakePos(par, p), w);
  if (w.Par != par || w.Offset == p) return true;
  {
    // With the dot and the hyphen as word characters an abbreviation such as "e.g." comes back as
    // one word, which the checks for initials and exceptions below need.
    TWordCharsScope scope({u'\u000C', u'-', u'.'});
    GetWordAt(w, word);
  }
  TParView v(Doc(), par);
  int32_t s = word.Start.Pos.Offset, e = s + word.Length;
  const int32_t mark = v.Count() - 1;
  while (e < mark && !IsBreakOrSpace(v.At(e)) && !IsSentenceEnd(v.At(e))) ++e;
  while (e < mark && IsSentenceEnd(v.At(e))) ++e;
  if (e <= s) return true;
  TTextRun run;
  SetRun(run, par, s, e - s);
  if (IsTypedListNumber(run)) return true;
  if (s == 0 && v.At(0) == chNoteReference) return true;
  const char16_t before = v.At(p - 1);
  if (!IsSentenceEnd(before)) return false;
  // In "Why?" he asked, the quote behind the question mark shows that the sentence goes on after
  // the quoted speech. A full stop before the quote does end it.
  if (QuoteChars.Contains(v.At(e)) && before != u'.') return false;
  if (p >= 3 && v.Text().substr(p - 3, 3) == u"...") return false;
  // The low ten bits of a Windows language identifier are the primary language, and 9 is English,
  // so 0x409 and 0x809 both match. Only there does a spaced ". . ." count as an ellipsis.
  if (p >= 5 && (LanguageAt(v.Par(), p) & 0x3FF) == 9 && v.At(p - 1) == u'.' && IsWhite(v.At(p - 2)) &&
      v.At(p - 3) == u'.' && IsWhite(v.At(p - 4)) && v.At(p - 5) == u'.')
    return false;
  const std::u16string_view text = v.Text().substr(s, e - s);
  if (IsInitials(text)) return false;
  // Exceptions apply only to a whole word, not to a piece that begins behind some other character.
  // The text passed includes its closing dots.
  if ((s == 0 || IsBreakOrSpace(v.At(s - 1))) && GetSentenceExceptions().IsException(LanguageAt(v.Par(), s), text))
    return false;
  return true;
}

// Starts from the word at pos and moves both ends outwards word by word until IsSentenceStart
// agrees. In "One two. Three four." a position in "two" starts with 4 to 8; the start goes back to
// 0, the end goes on to 9, where "Three" begins, and trimming the space gives 0 to 8.
void TDocText::GetSentenceAt(const TTextPos& pos, TTextRange& range) {
  const int32_t par = pos.Par;
  const int32_t count = GetParLength(par);
  TTextRun word;
  GetWordAt(pos, word);
  if (word.Length > 0 && IsTypedListNumber(word))
    GetWordAt(MakePos(par, word.Start.Pos.Offset + word.Length + 1), word);
  TTextPos start, end;
  if (word.Length > 0) {
    start = word.Start.Pos;
    end = MakePos(par, word.Start.Pos.Offset + word.Length + 1);
  } else {
    if (pos.Offset >= count - 1)
      start = MakePos(par, count - 1);
    else
      GetNextWordStart(pos, start);
    end = MakePos(start.Par, start.Offset + 1);
  }
  while (start.Offset > 0 && start.Par == par && !IsSentenceStart(start)) {
    TTextPos prev;
    GetPrevWordStart(start, prev);
    // Ends the walk when it leaves the paragraph or makes no progress, which is how
    // GetPrevWordStart reports that nothing lies before.
    if (prev.Par != par || prev.Offset >= start.Offset) break;
    start = prev;
  }
  // The walk stops behind a typed list number, because the text after one counts as a sentence
  // start. This step takes the number into the sentence.
  if (start.Offset > 0) {
    TTextPos prev;
    GetPrevWordStart(start, prev);
    if (prev.Par == par && prev.Offset < start.Offset) {
      TTextRun before;
      GetWordAt(prev, before);
      if (before.Length > 0 && before.Start.Pos.Offset < start.Offset && IsTypedListNumber(before))
        start = before.Start.Pos;
    }
  }
  if (!(start.Par < end.Par || (start.Par == end.Par && start.Offset < end.Offset)))
    end = MakePos(start.Par, start.Offset + 1);
  {
    TParView v(Doc(), par);
    while (start.Offset > 0 && IsQuoteOrInverted(v.At(start.Offset - 1))) --start.Offset;
    while (end.Offset < count && IsQuoteOrInverted(v.At(end.Offset - 1)) && end.Offset > 0) ++end.Offset;
  }
  while (end.Par == par && end.Offset < count - 1 && !IsSentenceStart(end)) {
    TTextPos next;
    GetNextWordStart(end, next);
    // The same guard as for the start: without it a step that does not advance would loop for
    // ever.
    if (next.Par != par || next.Offset <= end.Offset) break;
    end = next;
  }
  // The paragraph mark is never part of the sentence.
  if (end.Offset > count - 1) end.Offset = count - 1;
  {
    TParView v(Doc(), par);
    while (end.Offset > start.Offset && IsBreakOrSpace(v.At(end.Offset - 1))) --end.Offset;
  }
  MakeRangeFromPositions(range, start, end);
}
