// The walk over document text that checks it word by word and keeps the
// results in the paragraphs' spell states: a slice of background spelling,
// or a given range (a line about to be painted, the word just typed).
#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/TextCase.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace {

// Background slices are this many characters, run while fewer than
// SliceTimeMs have passed.
constexpr int32_t SliceChars = 32;
// The time is looked at only after a whole slice, so each call checks at least one slice if text
// is left, and may run longer than this.
constexpr uint32_t SliceTimeMs = 10;
// The option to report doubled words.
constexpr uint32_t scReportDoubled = 0x40;

// Code 0x0B is the document's own non-breaking space. Tabs are not listed because IsBreakCode
// covers them, and both functions together bound a token.
bool IsSpaceLike(char16_t c) {
  return c == 0x0B || c == u' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool IsBreakCode(char16_t c) { return c >= 2 && c <= 9; }

// The whole tokens around a range: the start back and the end forward to a
// space or an internal break.
void WidenToTokens(TDoc& doc, TTextRange& range) {
  // Without the step back, a range starting inside a word would lose it, since the walk skips runs
  // that begin before its position. In "one e.g. two" the range 6 to 7 becomes 4 to 8, the whole
  // "e.g.". The end stops before the paragraph's last character.
  TTextPos& s = range.Start.Pos;
  while (s.Offset > 0 && !IsSpaceLike(DocCore(doc).GetParChar(s.Par, s.Offset - 1)) &&
         !IsBreakCode(DocCore(doc).GetParChar(s.Par, s.Offset - 1)))
    --s.Offset;
  TTextPos& e = range.End.Pos;
  if (e.Par < 0 || e.Par >= DocCore(doc).ParCount()) return;
  const int32_t length = DocCore(doc).GetParLength(e.Par);
  while (e.Offset < length - 1 && !IsSpaceLike(DocCore(doc).GetParChar(e.Par, e.Offset)) &&
         !IsBreakCode(DocCore(doc).GetParChar(e.Par, e.Offset)))
    ++e.Offset;
}

bool IsInteger(const std::u16string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// A word that repeats the word before it, with only spaces between them,
// unless the dictionaries know the pair ("that that" in a user dictionary).
bool TSpellcheckManager::IsDoubledAfter(TDoc& doc, TSpellchecker& checker, const TTextRun& run,
                                        const std::u16string& word, int32_t language, TTextRun* pairOut) {
  const int32_t par = run.Start.Pos.Par, start = run.Start.Pos.Offset;
  // Walks back over plain spaces only, so i ends just behind the character before them. No space
  // at all, or nothing but spaces back to the paragraph's start, means there is no pair.
  int32_t i = start;
  while (i > 0 && DocCore(doc).GetParChar(par, i - 1) == u' ') --i;
  if (i == start || i == 0) return false;
  TSpellRun previous;
  int32_t previousLanguage = 0;
  if (!GetSpellWordAt(doc, MakePos(par, i - 1), previous, previousLanguage) || previous.Address) return false;
  // The previous word must reach right up to the spaces; anything between its end and them, such
  // as a punctuation mark outside the run, breaks the pair.
  if (previous.Run.Start.Pos.Offset + previous.Run.Length != i) return false;
  std::u16string before;
  DocText(doc).GetRunText(previous.Run, 0, before);
  // Case is ignored, so "The the" is a pair, but repeated numbers such as "10 10" are not
  // reported.
  if (before.size() != word.size() || !SameNoCase(before, word) || IsInteger(word)) return false;
  TTextRun pair{};
  pair.Start = previous.Run.Start;
  // The pair includes the spaces: in "the  the" at offset 0, with two spaces, the second word
  // starts at 5 and the length is 5 + 3 - 0 = 8. Either lookup below may accept this whole text.
  // pairOut is written only when the answer is true.
  pair.Length = start + run.Length - previous.Run.Start.Pos.Offset;
  std::u16string pairText;
  DocText(doc).GetRunText(pair, 0, pairText);
  if (checker.LookUpWord(pairText, &pair, nullptr, language) == wcCorrect) return false;
  if (checker.CheckInContext(doc, pair, language, nullptr, pairText) == wcCorrect) return false;
  if (pairOut) *pairOut = pair;
  return true;
}

// The three modes hold only for this one typing operation, and the count given to PopModes must
// match the pushes. The operation takes a pointer to changeable text, hence the copy.
void ReplaceSpellingSelection(TDoc& doc, const std::u16string& text) {
  DocCore(doc).PushModeOn(mfKeepLanguage);
  DocCore(doc).PushModeOn(mfKeepBookmarksOnDelete);
  DocCore(doc).PushModeOn(mfKeepHyperlinkOnReplace);
  std::u16string copy = text;
  DocState(doc).DoDataOperation(ocTypeText, &copy);
  DocCore(doc).PopModes(3);
}

// The mode decides what the result means: the seek modes move the caret and return 1 or 0, a range
// or a background slice returns the number of words recorded as wrong, and cdReplaceWord only
// types the replacement and returns 0. The given range is used by cdRange alone.
int32_t TSpellcheckManager::CheckDoc(TDoc& doc, int32_t mode, const TTextRange* given,
                                     const std::u16string& replacement) {
  if (DocCore(doc).ParCount() == 0) return 0;
  if (mode == cdReplaceWord) {
    ReplaceSpellingSelection(doc, replacement);
    return 0;
  }
  const bool seek = mode == cdNextMisspelt || mode == cdNextNoChecker;
  const TTextPos caret = DocSelection(doc).Caret.Pos;
  // The layout's cached paragraph is given back when the walk ends.
  struct TRestoreCache {
    TPar* Previous = CachedTextPar();
    ~TRestoreCache() { CacheParText(Previous); }
  } restoreCache;
  bool found = false;
  // From here on CanCheck refuses other checks of this document. Both exits below clear the flag;
  // a new return must do so too, or background spelling would stay off for the document.
  DocProofing(doc).SpellCheckRunning = true;
  const uint32_t started = GetTickCount();
  TTextRange text;
  DocText(doc).GetMainAndNotesRange(text);
  const TTextPos textEnd = text.End.Pos;
  int32_t recorded = 0;
  bool noLanguage = false, noChecker = false;

  // Moves the background position to the slice's end before anything is checked. From offset 10 of
  // a 20-character paragraph, 10 characters are taken there and the other 22 from the next
  // paragraph, if it is long enough.
  auto buildSlice = [&](TTextRange& range) {
    range.Start.Pos = MakePos(DocProofing(doc).SpellBackgroundPar, DocProofing(doc).SpellBackgroundOffset);
    TTextPos e = range.Start.Pos;
    int32_t left = SliceChars;
    while (left > 0 && PosBefore(e, textEnd)) {
      const int32_t length = DocCore(doc).GetParLength(e.Par);
      const int32_t step = std::min(left, length - e.Offset);
      e.Offset += step;
      left -= step;
      if (e.Offset >= length && e.Par < textEnd.Par)
        e = MakePos(e.Par + 1, 0);
      else if (e.Offset >= length)
        break;
    }
    if (PosBefore(textEnd, e)) e = textEnd;
    range.End.Pos = e;
    DocProofing(doc).SpellBackgroundPar = e.Par;
    DocProofing(doc).SpellBackgroundOffset = e.Offset;
  };

  auto checkRange = [&](TTextRange range) {
    if (!seek) WidenToTokens(doc, range);
    // Widening may carry the end past the position stored by buildSlice. A slice cut at 32 inside
    // a word that ends at 37 moves the position to 37, so the next slice does not begin inside
    // that word.
    if (mode == cdBackgroundSlice && range.End.Pos.Par == DocProofing(doc).SpellBackgroundPar)
      DocProofing(doc).SpellBackgroundOffset = std::max(DocProofing(doc).SpellBackgroundOffset, range.End.Pos.Offset);
    TTextPos pos = range.Start.Pos;
    const TTextPos end = range.End.Pos;
    while (PosBefore(pos, end) && pos.Par < DocCore(doc).ParCount()) {
      TPar& par = *DocCore(doc).GetPar(pos.Par);
      // The walk reads the paragraph character by character: from its
      // plain text, not from the coded buffer each time.
      CacheParText(&par);
      const int32_t length = DocCore(doc).GetParLength(pos.Par);
      auto nextChar = [&] {
        pos = pos.Offset + 1 >= length ? MakePos(pos.Par + 1, 0) : MakePos(pos.Par, pos.Offset + 1);
      };
      // A checked part of the paragraph is passed with its results.
      if (!seek && !DocProofing(doc).SpellCheckingPendingWord && par.IsRangeSpellChecked(pos.Offset, pos.Offset + 1)) {
        if (!Forced) {
          TSpellErrors errors;
          par.GetSpellErrors(errors);
          if (errors.Count > 0) DocProofing(doc).SpellErrorsFound = true;
          if (errors.NoChecker) DocProofing(doc).SpellNoCheckerFound = true;
        }
        pos = par.SpellCheckedEnd >= length ? MakePos(pos.Par + 1, 0) : MakePos(pos.Par, par.SpellCheckedEnd);
        continue;
      }
      TSpellRun run;
      int32_t language = 0;
      GetSpellWordAt(doc, pos, run, language);
      if (run.Run.Length > 0 && run.Run.Start.Pos.Offset < pos.Offset) {
        // A run that began before the position was checked with it.
        const int32_t runEnd = run.Run.Start.Pos.Offset + run.Run.Length;
        if (runEnd <= pos.Offset)
          nextChar();
        else
          pos.Offset = runEnd;
        if (pos.Offset >= length) pos = MakePos(pos.Par + 1, 0);
        continue;
      }
      if (run.Run.Length <= 0) {
        nextChar();
        continue;
      }
      const int32_t runEnd = run.Run.Start.Pos.Offset + run.Run.Length;
      // The position moves behind the run before any test, so every "continue" below makes
      // progress. pos.Par is still the run's paragraph, which the tests for typing and for the
      // caret depend on.
      pos.Offset = std::max(pos.Offset, runEnd);
      if (run.Address) continue;
      TSpellchecker* checker = nullptr;
      // Text without a language gets no checker even when Forced is set.
      if (language == langNone)
        noLanguage = true;
      else
        checker = Forced ? Forced : GetSpellchecker(language, true, true);
      if (!checker) {
        if (mode == cdNextNoChecker) {
          DocSelection(doc).PlaceCaretAt(run.Run.Start.Pos, 4);
          found = true;
          break;
        }
        // Looking for misspellings passes over text that has no checker and records nothing.
        if (seek) continue;
        noChecker = true;
        if (language == langNone) par.ResetSpellStateIfStale();
        // An entry without position or length notes for the paragraph that some of its text has no
        // checker; it does not add to the recorded count.
        par.AddSpellError(0, 0, true);
        continue;
      }
      std::u16string word;
      DocText(doc).GetRunText(run.Run, 0, word);
      if (word.empty()) continue;
      // The word being typed waits until it is finished.
      const bool pending =
          DocProofing(doc).SpellPending && DocProofing(doc).SpellPendingWord.Start.Pos == run.Run.Start.Pos;
      // Both ends of the run count, so for a word from 4 to 8 a caret at 8, just behind its last
      // letter, still means that it is being typed.
      const bool typing = DocProofing(doc).SpellWordBeingTyped && DocSelection(doc).Caret.Pos.Par == pos.Par &&
                          DocSelection(doc).Caret.Pos.Offset >= run.Run.Start.Pos.Offset &&
                          DocSelection(doc).Caret.Pos.Offset <= runEnd;
      // The word is left without a verdict, yet the range around it is marked as checked below.
      // That is why the later check of the pending word has to look past those marks.
      if ((pending || typing) && !DocProofing(doc).SpellCheckingPendingWord && !seek) continue;
      uint8_t result =
          checker->CheckWord(word, &run.Run, !DocProofing(doc).SpellCheckingPendingWord, nullptr, language);
      // Only a plain misspelling gets a second opinion from its context, which may turn it into a
      // correct word.
      if (result == wcMisspelt) result = checker->CheckInContext(doc, run.Run, language, nullptr, word);
      // A doubled word is looked for only when the word itself is correct; it is then recorded
      // like a misspelling, with the extent of the second word alone.
      if (result == wcCorrect && mode != cdNextNoChecker && (GeneralOptions.SCFlags & scReportDoubled) &&
          IsDoubledAfter(doc, *checker, run.Run, word, language))
        result = wcMisspelt;
      if (result != wcCorrect) {
        if (mode == cdNextMisspelt) {
          // A word that ends at the caret is the one shown already.
          if (pos.Par == caret.Par && runEnd == caret.Offset) continue;
          // The caret is left behind the word, so that the test above passes over this word when
          // the search is repeated.
          DocSelection(doc).PlaceCaretAt(MakePos(pos.Par, runEnd), 4);
          found = true;
          break;
        }
        if (seek) continue;
        par.AddSpellError(run.Run.Start.Pos.Offset, run.Run.Length, false);
        ++recorded;
      }
    }
    // A seek records no errors, so it must not mark its range as checked.
    if (seek) return;
    // Marking comes after the walk and goes by paragraph. A range from offset 20 of paragraph 3 to
    // offset 7 of paragraph 5 marks 3 from 20 on, all of 4, and 5 up to 7; an end at offset 0
    // marks nothing there.
    for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && p < DocCore(doc).ParCount(); ++p) {
      const int32_t from = p == range.Start.Pos.Par ? range.Start.Pos.Offset : 0;
      const int32_t to = p == range.End.Pos.Par ? range.End.Pos.Offset : DocCore(doc).GetParLength(p);
      if (to > from) DocCore(doc).GetPar(p)->MarkSpellChecked(from, to);
    }
  };

  if (seek) {
    // From just after the caret to the end of the text, then from its start.
    const int32_t length = DocCore(doc).GetParLength(caret.Par);
    // With the caret at 8 in a paragraph of 30, p is 10 and the start 9. At 29 the start would be
    // 31 and is cut back to 29.
    int32_t p = caret.Offset + 2 + (caret.Offset >= length - 1 ? 1 : 0);
    int32_t start = p - 1;
    TSpellRun atP;
    int32_t language = 0;
    // If the word at p began earlier, the search starts at its beginning; otherwise the walk would
    // skip it as a run begun before its position.
    if (p < length && GetSpellWordAt(doc, MakePos(caret.Par, p), atP, language))
      start = std::min(start, atP.Run.Start.Pos.Offset);
    start = std::min(start, std::max(length - 1, 0));
    TTextRange rest{};
    rest.Start.Pos = MakePos(caret.Par, std::max(start, 0));
    rest.End.Pos = textEnd;
    checkRange(rest);
    if (!found) {
      TTextRange before{};
      before.Start.Pos = text.Start.Pos;
      // The second round ends where the first began, so together they go once round the text,
      // starting near the caret.
      before.End.Pos = rest.Start.Pos;
      if (PosBefore(before.Start.Pos, before.End.Pos)) checkRange(before);
    }
    if (found) DocSelection(doc).ScrollCaretIntoView(0);
    DocProofing(doc).SpellCheckRunning = false;
    return found ? 1 : 0;
  }
  if (mode == cdRange && given) {
    checkRange(*given);
  } else if (mode == cdBackgroundSlice) {
    while (true) {
      TTextRange slice;
      buildSlice(slice);
      // An empty slice means that the position has reached the end of the text.
      if (!PosBefore(slice.Start.Pos, slice.End.Pos)) break;
      checkRange(slice);
      if (GetTickCount() - started >= SliceTimeMs) break;
      if (!PosBefore(MakePos(DocProofing(doc).SpellBackgroundPar, DocProofing(doc).SpellBackgroundOffset), textEnd))
        break;
    }
    // Only errors recorded by this call are known here; those in parts already checked were added
    // to the same flags during the walk.
    if (recorded > 0) DocProofing(doc).SpellErrorsFound = true;
    if (noChecker || noLanguage) DocProofing(doc).SpellNoCheckerFound = true;
  }
  DocProofing(doc).SpellCheckRunning = false;
  return recorded;
}

bool TSpellcheckManager::GoToNextSpellingIssue() {
  TDoc* doc = GetActiveDoc();
  if (!doc) return false;
  // The word just typed is checked first, so that the search and the state it depends on can take
  // account of it.
  DocProofing(*doc).CheckPendingWord(true);
  int32_t mode = 0;
  bool wantNoChecker = false;
  // Misspellings can be visited while the pass is still running, as soon as one is known; text
  // without a checker only once the pass has ended in state 3.
  if (DocProofing(*doc).SpellState == 4 || (DocProofing(*doc).SpellState == 5 && DocProofing(*doc).SpellErrorsFound)) {
    mode = cdNextMisspelt;
  } else if (DocProofing(*doc).SpellState == 3) {
    mode = cdNextNoChecker;
    wantNoChecker = true;
  } else {
    if (DocProofing(*doc).SpellState == 1) DocProofing(*doc).RestartSpelling();
    return false;
  }
  // The result of the search is not used. The answer comes from the word now at the caret, so when
  // the only misspelling is the one already shown, and the search finds no other, it can still be
  // true.
  CheckDoc(*doc, mode);
  UpdateMisspeltWordAtCaret();
  if (WordAtCaret.Run.Run.Length <= 0) return false;
  return wantNoChecker ? WordAtCaret.NoSpellchecker : WordAtCaret.Misspelt;
}
