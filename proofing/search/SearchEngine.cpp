/*
 * Walks a document forward or backward and tries a parsed pattern at one position after another
 * until it matches. SearchFrom does the walk and calls TMatcher::Attempt, which backtracks through
 * the token tree: MatchSeq handles a list of tokens, MatchToken and MatchGroupRep their
 * repetitions, and Step a single character with its formats. Each passes the end it reached to a
 * continuation, and the last continuation, Finish, works out the reported part. Tokens record
 * their extents in the shared pattern while matching, and references to groups and the final
 * result read them there. Step budgets, a nesting limit and the cancel flag bound the work.
 */
#include "proofing/search/SearchEngine.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/MeasurementUnits.h"
#include "platform/base/CharCase.h"
#include "platform/base/Clock.h"
#include "platform/base/Locale.h"
#include "proofing/search/SearchPattern.h"

namespace {

// A non-owning reference to a callable, for the continuations of the
// matcher (no allocation per step).
template <class Signature>
class TFnRef;
template <class R, class... A>
class TFnRef<R(A...)> {
 public:
  // The callable must outlive the reference; here it is a local of the frame that makes the call.
  // Being explicit keeps this template out of plain copies: a non-const TCont passed by value
  // would otherwise prefer it and end up pointing at the parameter.
  template <class F>
  explicit TFnRef(F& f) : FObject(&f), FCall([](void* o, A... a) -> R { return (*static_cast<F*>(o))(a...); }) {}
  R operator()(A... a) const { return FCall(FObject, a...); }

 private:
  void* FObject;
  R (*FCall)(void*, A...);
};
using TCont = TFnRef<bool(TTextPos)>;

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// A subset of InSpaces that CompareChars tests first, so a no-break space in the pattern does not
// match an ordinary one, while an ordinary space matches both unless the match is exact.
bool IsNoBreakSpace(char16_t c) { return c == 11 || c == 0xA0 || c == 0x202F || c == 0xFEFF; }

bool InSpaces(char16_t c) {
  return c == 11 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}
bool InDashes(char16_t c) {
  return c == 12 || c == 15 || c == 0x2D || c == 0x2010 || c == 0x2011 || c == 0x2013 || c == 0x2014 || c == 0x2015;
}
bool InApostrophes(char16_t c) { return c == 0x27 || c == 0x60 || c == 0xB4 || c == 0x2018 || c == 0x2019; }
bool InQuotes(char16_t c) {
  return c == 0x22 || c == 0x27 || c == 0x60 || c == 0xAB || c == 0xBB || c == 0x2018 || c == 0x2019 || c == 0x201C ||
         c == 0x201D || c == 0x201E;
}

// A walk stops after this many nested steps rather than run out of stack
// (a repeated group over a very long stretch of text).
constexpr int MaxNesting = 3000;

// Made for one SearchFrom call. A matching method returns true once its continuation has accepted
// an end, which means the whole rest has matched; false from the continuation asks for another way
// to match. It caches texts and format results, so the document must stay unchanged while it
// lives.
class TMatcher {
 public:
  TMatcher(TSearchContext& context, TDoc& doc, uint8_t options, const TTextPos& limit);

  // Tries the pattern at a position; on success Start and End hold the
  // reported part and the root token its whole extent.
  bool Attempt(const TTextPos& start);

  TTextPos Start{}, End{};
  // The budget of the whole walk is used up, so trying further start positions is pointless.
  bool WalkExhausted = false;

 private:
  struct TCachedText {
    int32_t Par = -1;
    std::u16string Text;
  };

  char16_t CharAt(int32_t par, int32_t offset);
  int32_t Len(int32_t par) const { return DocCore(FDoc).GetParLength(par); }
  bool Normalize(TTextPos& p);
  bool Spend();
  bool IsSeparator(int32_t par, int32_t offset);
  bool TestBoundary(const TToken& t, TTextPos p);
  bool ParOk(int32_t par);
  bool CharOk(const TTextPos& p);
  bool InScope(const TTextPos& p);
  bool CompareAt(const TToken& t, char16_t c, const TTextPos& p);
  bool Step(const TToken& t, TTextPos p, bool inContext, TTextPos& after);
  bool StepGroupRef(const TToken& t, TTextPos p, bool inContext, TTextPos& after);
  bool MatchSeq(TToken& level, size_t i, TTextPos pos, bool root, bool inContext, TCont k);
  bool MatchToken(TToken& t, TTextPos pos, bool inContext, bool rootFirst, TCont k);
  bool MatchGroupRep(TToken& g, int32_t count, TTextPos pos, bool inContext, TCont k);
  bool Finish(TTextPos end);

  TDoc& FDoc;
  TSearchControl& FControl;
  TSearchPatterns& FP;
  TToken& FRoot;
  bool FExact;
  bool FBackward;
  // In a backward search no character at or behind this position may be matched; a forward search
  // ignores it.
  TTextPos FLimit;
  // Story of the paragraph where the attempt began; Normalize does not leave it.
  int FStory = 0;
  int32_t FLastPar = 0;
  bool FWholeScope;
  TDocSearchState& FState;
  bool FCharCriteria, FParCriteria, FNoParMatches = false;
  TCharFormat FCharFormat;
  TParFormat FParFormat;
  // Paragraph whose ParOk result is kept in FParOkValue, or -1 for none. A match usually asks
  // about the same paragraph for many characters in a row.
  int32_t FParOkPar = -1;
  bool FParOkValue = false;
  std::array<TCachedText, 8> FCache;
  size_t FNextSlot = 0;
  size_t FLastSlot = 0;
  TTextPos FAttemptStart{};
  // Refilled for each attempt, whereas FWalkBudget runs down over all attempts of the matcher.
  int64_t FBudget = 0;
  int64_t FWalkBudget = 0;
  // Separates "stop now" from "no match here": loops that try other lengths check it after a
  // failed continuation, as they would otherwise go on with the next length.
  bool FAborted = false;
  int FNesting = 0;
  uint32_t FPollCounter = 0;
};

TMatcher::TMatcher(TSearchContext& context, TDoc& doc, uint8_t options, const TTextPos& limit)
    : FDoc(doc),
      FControl(context.Control),
      FP(context.Patterns),
      FRoot(context.Patterns.FindToken),
      FExact(options & soExactMatch),
      FBackward(options & soBackward),
      FLimit(limit),
      FState(SearchStateOf(doc)) {
  TTextRange range;
  DocText(doc).GetMainAndNotesRange(range);
  FLastPar = range.End.Pos.Par;
  // With no scope set and no collapsed ranges InScope need not look at positions at all.
  FWholeScope = FState.ScopeState == 0 && DocSelection(doc).UpdateCollapsedRanges() == 0;
  const TFindFormat& criteria = context.FindCriteria;
  FCharCriteria = criteria.HasCharCriteria();
  FParCriteria = criteria.HasParCriteria();
  FCharFormat = criteria.CharFormat;
  FParFormat = criteria.ParFormat;
  // The style name becomes one more paragraph property, compared by style index. A name the
  // document does not have can match no paragraph, which is different from having no criterion.
  if (!criteria.StyleName.empty()) {
    const int32_t style = DocFormats(doc).Styles ? DocFormats(doc).Styles->FindByDisplayName(criteria.StyleName) : -1;
    if (style < 0)
      FNoParMatches = true;
    else
      ParFormatSetProp(FParFormat, ppStyle, style);
  }
  FWalkBudget = FControl.WalkBudget;
}

// Reads from a small cache of paragraph texts, trying the slot used last before searching the
// others. Slots are replaced in turn, not by age of use. An offset outside the text gives 0.
char16_t TMatcher::CharAt(int32_t par, int32_t offset) {
  TCachedText* slot = &FCache[FLastSlot];
  if (slot->Par != par) {
    slot = nullptr;
    for (size_t i = 0; i < FCache.size(); ++i)
      if (FCache[i].Par == par) {
        slot = &FCache[i];
        FLastSlot = i;
      }
    if (!slot) {
      FLastSlot = FNextSlot;
      FNextSlot = (FNextSlot + 1) % FCache.size();
      slot = &FCache[FLastSlot];
      slot->Par = par;
      TPar& p = *DocCore(FDoc).GetPar(par);
      TParText text(p);
      slot->Text.assign(text.Text, static_cast<size_t>(p.CharCount));
    }
  }
  return offset >= 0 && offset < static_cast<int32_t>(slot->Text.size()) ? slot->Text[static_cast<size_t>(offset)] : 0;
}

// Moves a position at or behind a paragraph's end to the start of the next paragraph that has
// characters, which lets a match run over paragraph ends. At the end of the story or of the
// searched text it returns false and p stays at the end it reached.
bool TMatcher::Normalize(TTextPos& p) {
  while (p.Offset >= Len(p.Par)) {
    const int32_t next = p.Par + 1;
    if (next >= DocCore(FDoc).ParCount() || next > FLastPar || DocCore(FDoc).GetStoryOfPar(next) != FStory)
      return false;
    p = MakePos(next, 0);
  }
  return true;
}

// Called once per step of work; false means the attempt has to unwind.
bool TMatcher::Spend() {
  if (FAborted) return false;
  if (--FBudget < 0 || --FWalkBudget < 0) {
    if (FWalkBudget < 0) WalkExhausted = true;
    FAborted = true;
    FControl.TooComplex = true;
    return false;
  }
  // The clock is read every 4096 steps, and Poll runs at most about once a second. The unsigned
  // difference stays right when the tick count wraps.
  if ((++FPollCounter & 0xFFF) == 0) {
    TSearchControl& control = FControl;
    const uint32_t now = GetTickCount();
    if (!control.PollingOff && control.Poll && now - control.LastPollTick >= 1000) {
      control.LastPollTick = now;
      control.Poll();
    }
    if (control.Cancel) {
      // A cancelled search is not reported as too complex.
      FAborted = true;
      return false;
    }
  }
  return true;
}

bool TMatcher::IsSeparator(int32_t par, int32_t offset) {
  const char16_t c = CharAt(par, offset);
  // Whether an apostrophe breaks a word is asked of the paragraph with its offset; other
  // characters are judged on their own.
  if (c == 0x27 || c == 0x2019) return DocCore(FDoc).GetPar(par)->IsWordBreakChar(c, offset);
  return !IsCharAlphaNumericW(c);
}

bool TMatcher::TestBoundary(const TToken& t, TTextPos p) {
  // Tested without Normalize, which would carry p into the next paragraph and lose the letter
  // before it. In "cat sat" a word ends at offset 3, between "t" and the space, and a word starts
  // at 4.
  if (t.Kind == tkWordEnd) {
    if (p.Offset >= Len(p.Par)) return false;
    return p.Offset > 0 && !IsSeparator(p.Par, p.Offset - 1) && IsSeparator(p.Par, p.Offset);
  }
  if (!Normalize(p)) return false;
  if (FBackward && ComparePos(p, FLimit) >= 0) return false;
  if (t.Kind == tkParStart) return p.Offset == 0;
  return (p.Offset == 0 || IsSeparator(p.Par, p.Offset - 1)) && !IsSeparator(p.Par, p.Offset);
}

// Context tokens skip this test, as Step and StepGroupRef call CharOk just for the part that is
// not context.
bool TMatcher::ParOk(int32_t par) {
  if (!FParCriteria) return true;
  if (FNoParMatches) return false;
  if (FParOkPar == par) return FParOkValue;
  const TParFormat& f = DocCore(FDoc).GetPar(par)->Format;
  bool ok = true;
  for (int n = 0; n < ParPropCount && ok; ++n) {
    if (ParFormatIsUndefined(FParFormat, n)) continue;
    int32_t want = ParFormatGetProp(FParFormat, n), have = ParFormatGetProp(f, n);
    if (n == 0 || n == 1 || n == 4) {
      // Indents as the dialogs show them.
      want = ToCurrentUnit(want);
      have = ToCurrentUnit(have);
    }
    ok = want == have;
  }
  FParOkPar = par;
  FParOkValue = ok;
  return ok;
}

bool TMatcher::CharOk(const TTextPos& p) {
  if (!ParOk(p.Par)) return false;
  if (!FCharCriteria) return true;
  // Field results are ignored while the format is fetched; the mode is restored on leaving the
  // method.
  TPushedMode mode(DocCore(FDoc), mfIgnoreFieldResults);
  // The format of the character at the offset: the one a caret behind it
  // takes.
  const TCharFormat f = DocFormats(FDoc).GetParCharFormat(p.Par, p.Offset + 1);
  for (int n = 0; n < CharPropCount; ++n) {
    const int32_t want = FCharFormat[n];
    if (want == UndefinedProp) continue;
    // Stands for a highlight of whatever colour, so it fails just where there is none.
    if (n == cpHighlight && want == AnyHighlight) {
      if (f[n] == NoHighlight) return false;
      continue;
    }
    if (f[n] != want) return false;
  }
  return true;
}

bool TMatcher::InScope(const TTextPos& p) { return FWholeScope || PosInFragmentInclusive(p, FState.SearchScope); }

bool TMatcher::CompareAt(const TToken& t, char16_t c, const TTextPos& p) {
  const bool exact = FExact || t.Exact;
  if (t.Kind == tkChar) {
    const char16_t code = t.CharCode;
    // Both kinds of note use the same character in the text. Inside the notes the story tells
    // which kind it is; elsewhere the field at the position does, and its linked field takes
    // precedence. Without a field either pattern code matches.
    if (code == pcFootnoteMark || code == pcEndnoteMark) {
      if (c != chNoteReference) return false;
      const int story = DocCore(FDoc).GetStoryOfPar(p.Par);
      const bool wantFootnote = code == pcFootnoteMark;
      if (story == stFootnotes) return wantFootnote;
      if (story == stEndnotes) return !wantFootnote;
      if (TField* f = DocFields(FDoc).FindFieldOfKindAt(p, fkNoteReference)) {
        const bool isEndnote = f->Link ? f->Link->NoteClass == 1 : f->NoteClass == 1;
        return wantFootnote != isEndnote;
      }
      return true;
    }
    return CompareChars(code, c, exact);
  }
  bool found = false;
  // A range is packed with its first character in the low and its last in the high 16 bits:
  // 0x007A0061 is a to z. For "Q" the direct test fails, and without exact match the loop then
  // finds "q" through CompareChars.
  for (size_t r = t.Ranges.size(); r-- > 0 && !found;) {
    const char16_t first = static_cast<char16_t>(t.Ranges[r] & 0xFFFF);
    const char16_t last = static_cast<char16_t>(t.Ranges[r] >> 16);
    const bool rangeExact = exact || t.RangeExact[r];
    if (first >= 32 && c >= first && c <= last) {
      // Ranges that start below 32 are not compared by code value here; they go through
      // CompareChars, which knows the pattern codes.
      found = true;
    } else if (rangeExact && first >= 32) {
      found = false;
    } else if (last - first <= 512) {
      for (uint32_t code = first; code <= last && !found; ++code)
        found = CompareChars(static_cast<char16_t>(code), c, rangeExact);
    } else {
      // A wide range: the character's other forms are looked for in it.
      for (char16_t form : {UpperCaseChar16(c), LowerCaseChar16(c), BaseLetterOf(c), UpperCaseChar16(BaseLetterOf(c)),
                            LowerCaseChar16(BaseLetterOf(c))})
        if (form >= first && form <= last) found = true;
    }
  }
  // An excluded set is the plain result turned round, so without exact match excluding "a"
  // excludes "A" too.
  return t.Kind == tkNotSet ? !found : found;
}

// Takes one character at p, moving to the next paragraph if p is at an end, and sets after to the
// position behind it. That may be the paragraph's end; the next step normalizes it.
bool TMatcher::Step(const TToken& t, TTextPos p, bool inContext, TTextPos& after) {
  if (t.Kind == tkGroupRef) return StepGroupRef(t, p, inContext, after);
  if (!Normalize(p)) return false;
  // Optional hyphens in the text are passed over before the comparison, so a word containing them
  // still matches.
  if (FP.SkipOptionalHyphens)
    while (CharAt(p.Par, p.Offset) == chOptionalHyphen) {
      ++p.Offset;
      if (!Normalize(p)) return false;
    }
  if (FBackward && ComparePos(p, FLimit) >= 0) return false;
  const char16_t c = CharAt(p.Par, p.Offset);
  // Cell and row ends match nothing, not even an excluded set, which keeps a match within its
  // cell.
  if (c == chCellEnd || c == chRowEnd) return false;
  // A match does not run from outside a table into one.
  if (p.Offset == 0 && p.Par > FAttemptStart.Par && !DocTables(FDoc).IsTablePar(p.Par - 1) &&
      DocTables(FDoc).IsTablePar(p.Par))
    return false;
  // The context around the reported part has to match as text, but the format criteria do not
  // apply to it.
  if (!inContext && (FParCriteria || FCharCriteria) && !CharOk(p)) return false;
  if (!CompareAt(t, c, p)) return false;
  after = MakePos(p.Par, p.Offset + 1);
  return InScope(after);
}

// Matches again the text that the group matched earlier, read from the document through the
// group's recorded extent.
bool TMatcher::StepGroupRef(const TToken& t, TTextPos p, bool inContext, TTextPos& after) {
  if (t.GroupIndex < 0 || t.GroupIndex >= static_cast<int32_t>(FRoot.Groups.size())) return false;
  const TToken& g = *FRoot.Groups[static_cast<size_t>(t.GroupIndex)];
  TTextPos gs = g.StartPos;
  const TTextPos ge = g.EndPos;
  // An empty group is matched by nothing: after equals p, and callers must expect a step that
  // makes no progress.
  if (ComparePos(gs, ge) >= 0) {
    after = p;
    return true;
  }
  if (!Normalize(p)) return false;
  if (FBackward && ComparePos(p, FLimit) >= 0) return false;
  // A boundary at the group's start applies to the repeated text as well; one at its end is tested
  // after the loop, where that end is known.
  if (!g.Children.empty() && g.Children.front()->IsBoundary() && g.Children.front()->Kind != tkWordEnd &&
      !TestBoundary(*g.Children.front(), p))
    return false;
  const bool exact = FExact;
  TTextPos q = p;
  while (ComparePos(gs, ge) < 0) {
    if (!Normalize(gs) || ComparePos(gs, ge) >= 0) break;
    if (!Normalize(q) || !Spend()) return false;
    const char16_t a = CharAt(gs.Par, gs.Offset), b = CharAt(q.Par, q.Offset);
    if (b == chCellEnd || b == chRowEnd) return false;
    // Without exact match just case is ignored here. The wider equalities of CompareChars, such as
    // those between kinds of quotes, do not apply.
    if (exact ? a != b : UpperCaseChar16(a) != UpperCaseChar16(b)) return false;
    if (!inContext && (FParCriteria || FCharCriteria) && !CharOk(q)) return false;
    ++gs.Offset;
    ++q.Offset;
  }
  if (!g.Children.empty() && g.Children.back()->Kind == tkWordEnd && !TestBoundary(*g.Children.back(), q)) return false;
  if (!InScope(q)) return false;
  after = q;
  return true;
}

namespace {

// A token that matches exactly one way when it matches: one character, set
// or excluded set, taken once.  A run of them needs no backtracking.
bool IsSingleStep(const TToken& t) {
  return (t.Kind == tkChar || t.Kind == tkSet || t.Kind == tkNotSet) && t.MinCount == 1 && t.MaxCount == 1;
}

// A group whose every child is a single step: each repetition matches one
// way, so its repetitions can be counted in a loop.
bool IsFixedGroup(const TToken& g) {
  // An empty group is refused because its repetitions would add the same end again and again up to
  // the maximum count.
  if (g.Children.empty()) return false;
  for (const auto& c : g.Children)
    if (!IsSingleStep(*c)) return false;
  return true;
}

}  // namespace

// Matches the children of a level from index i on and calls k with the end. On the root level
// Split1 and Split2 decide which children are context; inside a group inContext holds for all of
// them.
bool TMatcher::MatchSeq(TToken& level, size_t i, TTextPos pos, bool root, bool inContext, TCont k) {
  if (!Spend()) return false;
  // A run of single steps (a literal text) in a loop, so that the nesting
  // does not grow with the length of the text.
  while (i < level.Children.size() && IsSingleStep(*level.Children[i])) {
    TToken& c = *level.Children[i];
    // With four children, Split1 = 1 and Split2 = 3, children 0 and 3 are context and 1 and 2 are
    // reported; Finish reads the splits the same way.
    const bool childInContext = root ? (level.Split1 != NoSplit && static_cast<int32_t>(i) < level.Split1) ||
                                           (level.Split2 != NoSplit && static_cast<int32_t>(i) >= level.Split2)
                                     : inContext;
    TTextPos start = pos;
    if (!Normalize(start)) start = pos;
    TTextPos q;
    // A failed step falls through to the general path below, which meets the same failure and
    // returns false.
    if (!Step(c, pos, childInContext, q) || q == pos) break;
    c.StartPos = start;
    // The start may have moved on to the next paragraph while the end stayed behind; clamping
    // keeps the extent from running backwards.
    c.EndPos = ComparePos(q, start) < 0 ? start : q;
    pos = q;
    ++i;
    if (!Spend()) return false;
  }
  if (i == level.Children.size()) return k(pos);
  if (FNesting >= MaxNesting) {
    FAborted = true;
    FControl.TooComplex = true;
    return false;
  }
  // Counts down on each way out, so FNesting is the current depth and not the number of calls.
  struct TNest {
    int& N;
    explicit TNest(int& n) : N(n) { ++N; }
    ~TNest() { --N; }
  } nest(FNesting);
  TToken& c = *level.Children[i];
  const bool childInContext = root ? (level.Split1 != NoSplit && static_cast<int32_t>(i) < level.Split1) ||
                                         (level.Split2 != NoSplit && static_cast<int32_t>(i) >= level.Split2)
                                   : inContext;
  TTextPos start = pos;
  if (!Normalize(start)) start = pos;
  // Runs once for each end the token offers. The extent is written before the rest is matched, so
  // a later reference to this group sees the candidate being tried.
  auto next = [&](TTextPos end) -> bool {
    c.StartPos = start;
    c.EndPos = ComparePos(end, start) < 0 ? start : end;
    return MatchSeq(level, i + 1, end, root, inContext, k);
  };
  return MatchToken(c, pos, childInContext, root && i == 0, TCont(next));
}

bool TMatcher::MatchToken(TToken& t, TTextPos pos, bool inContext, bool rootFirst, TCont k) {
  // A boundary takes no characters, so the rest goes on from the same position.
  if (t.IsBoundary()) return TestBoundary(t, pos) && k(pos);
  if (t.Kind == tkGroup) return MatchGroupRep(t, 0, pos, inContext, k);
  int32_t maxCount = t.MaxCount;
  // A leading "*" or "?@" takes at most one character: the walk tries
  // every start anyway.
  if (rootFirst && t.Kind == tkChar && t.CharCode == pcAnyChar && t.MaxCount == RepeatUnbounded && !FP.FormatOnlySearch)
    maxCount = std::max(1, t.MinCount);
  if (t.Greedy) {
    // ends[n] is the position after n repetitions. For one or more "a" on "aaab" it holds offsets
    // 0 to 3, and the continuation is tried at 3, then 2, then 1.
    std::vector<TTextPos> ends{pos};
    TTextPos p = pos;
    bool emptyStep = false;
    while (static_cast<int32_t>(ends.size()) - 1 < maxCount) {
      TTextPos q;
      if (!Step(t, p, inContext, q)) break;
      // A reference to an empty group makes no progress and would repeat without end.
      if (q == p) {
        emptyStep = true;
        break;
      }
      ends.push_back(q);
      p = q;
      if (!Spend()) return false;
    }
    const int32_t taken = static_cast<int32_t>(ends.size()) - 1;
    // Repetitions that match nothing can fill the minimum, so the rest is tried once from here.
    if (emptyStep && taken < t.MinCount) return k(ends.back());
    for (int32_t n = taken; n >= t.MinCount; --n) {
      if (k(ends[static_cast<size_t>(n)])) return true;
      if (FAborted) return false;
    }
    return false;
  }
  // Lazy: the rest is tried as soon as the minimum is reached, and one more repetition is taken
  // just after it has failed.
  TTextPos p = pos;
  int32_t n = 0;
  for (;;) {
    if (n >= t.MinCount) {
      if (k(p)) return true;
      if (FAborted) return false;
    }
    if (n >= maxCount) return false;
    TTextPos q;
    if (!Step(t, p, inContext, q)) return false;
    if (q == p) {
      if (n >= t.MinCount) return false;
      // An empty step fulfils the remaining minimum at once. The rest then gets one try, and the
      // next empty step ends the loop.
      n = t.MinCount;
      continue;
    }
    p = q;
    ++n;
    if (!Spend()) return false;
  }
}

bool TMatcher::MatchGroupRep(TToken& g, int32_t count, TTextPos pos, bool inContext, TCont k) {
  if (!Spend()) return false;
  // Entered before the first repetition; groups with a maximum of one or with nested parts take
  // the recursive way below.
  if (count == 0 && g.MaxCount > 1 && IsFixedGroup(g)) {
    // Each repetition matches one way: the ends of the repetitions in a
    // loop, then the continuation from the longest (greedy) or the
    // shortest (lazy) count on.
    std::vector<TTextPos> ends{pos};
    TTextPos p = pos;
    while (static_cast<int32_t>(ends.size()) - 1 < g.MaxCount) {
      bool ok = true;
      for (const auto& c : g.Children) {
        TTextPos q;
        if (!Step(*c, p, inContext, q) || q == p) {
          // A repetition that matches in part does not count; p is given up and the last entry of
          // ends stands.
          ok = false;
          break;
        }
        p = q;
      }
      if (!ok) break;
      ends.push_back(p);
      if (!Spend()) return false;
    }
    const int32_t taken = static_cast<int32_t>(ends.size()) - 1;
    if (taken < g.MinCount) return false;
    // The counting loop records no extents, so the last repetition is stepped again to set them
    // before the continuation runs.
    auto tryCount = [&](int32_t n) {
      // The children's extents are those of the last repetition taken.
      if (n > 0) {
        TTextPos q = ends[static_cast<size_t>(n - 1)];
        for (const auto& c : g.Children) {
          TTextPos start = q;
          if (!Normalize(start)) start = q;
          TTextPos after;
          if (!Step(*c, q, inContext, after)) break;
          c->StartPos = start;
          c->EndPos = after;
          q = after;
        }
      }
      return k(ends[static_cast<size_t>(n)]);
    };
    if (g.Greedy) {
      for (int32_t n = taken; n >= g.MinCount; --n) {
        if (tryCount(n)) return true;
        if (FAborted) return false;
      }
    } else {
      for (int32_t n = g.MinCount; n <= taken; ++n) {
        if (tryCount(n)) return true;
        if (FAborted) return false;
      }
    }
    return false;
  }
  // Matches one more repetition and comes back to MatchGroupRep with the count raised, which lets
  // the nested parts backtrack into earlier repetitions.
  auto more = [&]() -> bool {
    if (count >= g.MaxCount) return false;
    auto after = [&](TTextPos end) -> bool {
      // A repetition that matched nothing adds nothing.
      if (end == pos && count >= g.MinCount) return false;
      return MatchGroupRep(g, count + 1, end, inContext, k);
    };
    return MatchSeq(g, 0, pos, false, inContext, TCont(after));
  };
  if (count < g.MinCount) return more();
  // Greedy tries another repetition before the rest, lazy the other way round. After an abort the
  // second choice is not tried.
  if (g.Greedy) return more() || (!FAborted && k(pos));
  return k(pos) || (!FAborted && more());
}

// Last continuation of the root level. False does not end the attempt: the matcher goes back and
// offers another end if there is one.
bool TMatcher::Finish(TTextPos end) {
  TTextPos first = FAttemptStart, last = end;
  // Both ends are normalized so that the end of one paragraph and the start of the next compare as
  // the same place.
  Normalize(first);
  Normalize(last);
  // A combination in which every part matched nothing is no match.
  if (first == last || ComparePos(end, FAttemptStart) == 0) return false;
  const auto& children = FRoot.Children;
  FRoot.StartPos = children.front()->StartPos;
  FRoot.EndPos = end;
  if (!InScope(FRoot.StartPos) || !InScope(end)) return false;
  const int32_t n = static_cast<int32_t>(children.size());
  TTextPos s = FRoot.StartPos, e = FRoot.EndPos;
  // Leading context is cut off by starting at the child Split1 points to. If the whole pattern is
  // leading context, start and end coincide and the match is refused below.
  if (FRoot.Split1 != NoSplit && FRoot.Split1 > 0)
    s = FRoot.Split1 >= n ? FRoot.EndPos : children[static_cast<size_t>(FRoot.Split1)]->StartPos;
  if (FRoot.Split2 != NoSplit && FRoot.Split2 > 0) e = children[static_cast<size_t>(FRoot.Split2 - 1)]->EndPos;
  Normalize(s);
  // Step passes over optional hyphens, so they can lie at the edges of the extent; the reported
  // part is trimmed of them.
  if (FP.SkipOptionalHyphens) {
    while (ComparePos(s, e) < 0 && CharAt(s.Par, s.Offset) == chOptionalHyphen) {
      ++s.Offset;
      if (!Normalize(s)) break;
    }
    while (ComparePos(s, e) < 0 && e.Offset > 0 && CharAt(e.Par, e.Offset - 1) == chOptionalHyphen) --e.Offset;
  }
  // An end at (7, 0) becomes the end of paragraph 6, so the match does not reach into a paragraph
  // of which it covers nothing.
  if (e.Offset == 0 && e.Par > s.Par) e = MakePos(e.Par - 1, Len(e.Par - 1));
  if (ComparePos(s, e) >= 0) return false;
  Start = s;
  End = e;
  return true;
}

bool TMatcher::Attempt(const TTextPos& start) {
  if (FRoot.Children.empty()) return false;
  // The state of a single attempt is reset here; the walk budget, the poll counter and the caches
  // carry over.
  FAttemptStart = start;
  FStory = DocCore(FDoc).GetStoryOfPar(start.Par);
  FBudget = FControl.AttemptBudget;
  FAborted = false;
  FNesting = 0;
  auto finish = [&](TTextPos end) -> bool { return Finish(end); };
  return MatchSeq(FRoot, 0, start, true, false, TCont(finish));
}

}  // namespace

void TFindFormat::Clear() {
  for (int n = 0; n < CharPropCount; ++n) CharFormat[n] = UndefinedProp;
  for (int n = 0; n < ParPropCount; ++n) ParFormatClearProp(ParFormat, n);
  StyleName.clear();
}

bool TFindFormat::HasCharCriteria() const {
  for (int n = 0; n < CharPropCount; ++n)
    if (CharFormat[n] != UndefinedProp) return true;
  return false;
}

bool TFindFormat::HasParCriteria() const {
  // A style name counts as a paragraph criterion even when no property is set, which ParOk needs
  // to reject a style that does not exist.
  if (!StyleName.empty()) return true;
  for (int n = 0; n < ParPropCount; ++n)
    if (!ParFormatIsUndefined(ParFormat, n)) return true;
  return false;
}

void TDocSearchState::ResetFindPane() {
  FindPaneState = 0;
  FindPaneHits.Reset();
  FindPaneHits.SetCount(0);
  FindPaneMatches.clear();
  FindPaneLines.clear();
  FindPaneNextPar = 0;
}

// Created on first use and kept with the document, so scope and last match outlast a single
// search.
TDocSearchState& SearchStateOf(TDoc& doc) {
  if (!DocProofing(doc).SearchState) DocProofing(doc).SearchState = std::make_shared<TDocSearchState>();
  return *DocProofing(doc).SearchState;
}

// Not symmetric: p comes from the pattern and may be a code for a class of characters, while d is
// the document's character.
bool CompareChars(char16_t p, char16_t d, bool exact) {
  if (IsAsciiLetter(p) && IsAsciiLetter(d)) return exact ? p == d : UpperCaseChar16(p) == UpperCaseChar16(d);
  if (IsNoBreakSpace(p)) return exact ? p == d : IsNoBreakSpace(d);
  // The class codes come before the exact test, so they keep their meaning in an exact search.
  switch (p) {
    case pcAnyChar: return true;
    case pcAnyDigit: return d >= u'0' && d <= u'9';
    case pcAnyLetter: return IsCharAlphaW(d);
    // Upper case means that lowering changes the character, so digits and signs are neither upper
    // nor lower.
    case pcAnyUpper: return d != LowerCaseChar16(d);
    case pcAnyLower: return d != UpperCaseChar16(d);
    default: break;
  }
  if (exact) return p == d;
  if (InSpaces(p)) return InSpaces(d);
  if (InDashes(p)) return InDashes(d);
  // The apostrophe is in both sets and is tested here first: an apostrophe in the pattern matches
  // apostrophes, while a double quote in the pattern matches an apostrophe as well.
  if (InApostrophes(p)) return InApostrophes(d);
  if (InQuotes(p)) return InQuotes(d);
  // Control codes stand just for themselves. The sets come earlier because they contain some of
  // these codes.
  if (p < 32 || d < 32) return p == d;
  return UpperCaseChar16(BaseLetterOf(p)) == UpperCaseChar16(BaseLetterOf(d));
}

bool InSearchScope(TDoc& doc, const TTextPos& pos) {
  TDocSearchState& state = SearchStateOf(doc);
  if (state.ScopeState == 0 && DocSelection(doc).UpdateCollapsedRanges() == 0) return true;
  return PosInFragmentInclusive(pos, state.SearchScope);
}

// start is moved to where the next call should go on, and result.Next holds the same position.
// timeLimit is a tick count at which to stop, 0 for none.
void SearchFrom(TSearchContext& context, TDoc& doc, TTextPos& start, TSearchResult& result, uint8_t options,
                uint32_t timeLimit, const TTextPos& limit) {
  result = TSearchResult{};
  TSearchControl& control = context.Control;
  control.TooComplex = false;
  TDocSearchState& state = SearchStateOf(doc);
  TMatcher matcher(context, doc, options, limit);
  const bool backward = options & soBackward;
  int32_t firstPar, lastPar;
  if (state.ScopeState == 0) {
    TTextRange range;
    DocText(doc).GetMainAndNotesRange(range);
    firstPar = range.Start.Pos.Par;
    lastPar = range.End.Pos.Par;
  } else {
    // With a scope of several pieces this spans from the first to the last; the matcher refuses
    // positions in the gaps.
    firstPar = state.SearchScope.GetItem(0)->Start.Pos.Par;
    lastPar = state.SearchScope.Last()->End.Pos.Par;
  }
  lastPar = std::min(lastPar, DocCore(doc).ParCount() - 1);
  TTextPos p = start;
  int32_t parSeen = p.Par;
  while (!control.Cancel && p.Par >= 0 && p.Par < DocCore(doc).ParCount()) {
    if (backward ? p.Par < firstPar : p.Par > lastPar) break;
    if (p.Par != parSeen) {
      parSeen = p.Par;
      // Checked on entering another paragraph, so the starting paragraph is finished in any case
      // and repeated calls get ahead. The signed difference survives a wrap: a limit of 0xFFFFFFF0
      // and a time of 0x10 give 32, which is past the limit.
      if (!backward && timeLimit != 0 && static_cast<int32_t>(GetTickCount() - timeLimit) >= 0) break;
    }
    const int32_t length = DocCore(doc).GetParLength(p.Par);
    // An empty paragraph has no valid offset and is walked over without an attempt.
    if (p.Offset >= 0 && p.Offset < length) {
      if (matcher.Attempt(p)) {
        result.Found = true;
        result.Start = matcher.Start;
        result.End = matcher.End;
        context.LastMatch = TTextRange{};
        // Keeps the whole extent with its context, while result holds the reported part.
        MakeRangeFromPositions(context.LastMatch, context.Patterns.FindToken.StartPos,
                               context.Patterns.FindToken.EndPos);
        break;
      }
      // p stays at this position, so Next tells the caller where the walk was given up.
      if (matcher.WalkExhausted) break;
    }
    if (!backward) {
      if (p.Offset + 1 < length)
        ++p.Offset;
      else
        p = MakePos(p.Par + 1, 0);
    } else if (p.Offset > 0) {
      // A start behind the paragraph's end is pulled in: offset 20 in a paragraph of length 8 goes
      // on at 7.
      p.Offset = std::min(p.Offset - 1, length - 1);
    } else {
      if (p.Par == 0) break;
      p = MakePos(p.Par - 1, std::max(0, DocCore(doc).GetParLength(p.Par - 1) - 1));
    }
  }
  // After a match this is the end of the reported part, in a backward search too.
  result.Next = result.Found ? result.End : p;
  start = result.Next;
  if (result.Found) state.LastFoundMatch = context.LastMatch;
}
