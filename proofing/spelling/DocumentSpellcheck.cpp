// The walk over document text that checks it word by word and keeps the
// results in the paragraphs' spell states: a slice of background spelling,
// or a given range (a line about to be painted, the word just typed).
#include <algorithm>

#include "document/model/doc/Document.h"
#include "document/model/text/Paragraph.h"
#include "platform/base/Clock.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace {

// Background slices are this many characters, run while fewer than
// SliceTimeMs have passed.
constexpr int32_t SliceChars = 32;
constexpr uint32_t SliceTimeMs = 10;

bool IsSpaceLike(char16_t c) {
  return c == 0x0B || c == u' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool IsBreakCode(char16_t c) { return c >= 2 && c <= 9; }

bool Before(const TTextPos& a, const TTextPos& b) { return a.Par < b.Par || (a.Par == b.Par && a.Offset < b.Offset); }

// The whole tokens around a range: the start back and the end forward to a
// space or an internal break.
void WidenToTokens(TDoc& doc, TTextRange& range) {
  TTextPos& s = range.Start.Pos;
  while (s.Offset > 0 && !IsSpaceLike(doc.GetParChar(s.Par, s.Offset - 1)) &&
         !IsBreakCode(doc.GetParChar(s.Par, s.Offset - 1)))
    --s.Offset;
  TTextPos& e = range.End.Pos;
  if (e.Par < 0 || e.Par >= doc.ParCount()) return;
  const int32_t length = doc.GetParLength(e.Par);
  while (e.Offset < length - 1 && !IsSpaceLike(doc.GetParChar(e.Par, e.Offset)) &&
         !IsBreakCode(doc.GetParChar(e.Par, e.Offset)))
    ++e.Offset;
}

}  // namespace

int32_t TSpellcheckManager::CheckDoc(TDoc& doc, int32_t mode, const TTextRange* given) {
  if (doc.ParCount() == 0) return 0;
  doc.SpellCheckRunning = true;
  const uint32_t started = GetTickCount();
  TTextRange text;
  doc.GetMainAndNotesRange(text);
  const TTextPos textEnd = text.End.Pos;
  int32_t recorded = 0;
  bool noLanguage = false, noChecker = false;

  auto buildSlice = [&](TTextRange& range) {
    range.Start.Pos = MakePos(doc.SpellBackgroundPar, doc.SpellBackgroundOffset);
    TTextPos e = range.Start.Pos;
    int32_t left = SliceChars;
    while (left > 0 && Before(e, textEnd)) {
      const int32_t length = doc.GetParLength(e.Par);
      const int32_t step = std::min(left, length - e.Offset);
      e.Offset += step;
      left -= step;
      if (e.Offset >= length && e.Par < textEnd.Par)
        e = MakePos(e.Par + 1, 0);
      else if (e.Offset >= length)
        break;
    }
    if (Before(textEnd, e)) e = textEnd;
    range.End.Pos = e;
    doc.SpellBackgroundPar = e.Par;
    doc.SpellBackgroundOffset = e.Offset;
  };

  auto checkRange = [&](TTextRange range) {
    WidenToTokens(doc, range);
    if (mode == cdBackgroundSlice && range.End.Pos.Par == doc.SpellBackgroundPar)
      doc.SpellBackgroundOffset = std::max(doc.SpellBackgroundOffset, range.End.Pos.Offset);
    TTextPos pos = range.Start.Pos;
    const TTextPos end = range.End.Pos;
    while (Before(pos, end) && pos.Par < doc.ParCount()) {
      TPar& par = *doc.GetPar(pos.Par);
      const int32_t length = doc.GetParLength(pos.Par);
      auto nextChar = [&] {
        pos = pos.Offset + 1 >= length ? MakePos(pos.Par + 1, 0) : MakePos(pos.Par, pos.Offset + 1);
      };
      // A checked part of the paragraph is passed with its results.
      if (!doc.SpellCheckingPendingWord && par.IsRangeSpellChecked(pos.Offset, pos.Offset + 1)) {
        if (!Forced) {
          TSpellErrors errors;
          par.GetSpellErrors(errors);
          if (errors.Count > 0) doc.SpellErrorsFound = true;
          if (errors.NoChecker) doc.SpellNoCheckerFound = true;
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
      pos.Offset = std::max(pos.Offset, runEnd);
      if (run.Address) continue;
      TSpellchecker* checker = nullptr;
      if (language == langNone)
        noLanguage = true;
      else
        checker = Forced ? Forced : GetSpellchecker(language, true, true);
      if (!checker) {
        noChecker = true;
        if (language == langNone) par.ResetSpellStateIfStale();
        par.AddSpellError(0, 0, true);
        continue;
      }
      std::u16string word;
      doc.GetRunText(run.Run, 0, word);
      if (word.empty()) continue;
      // The word being typed waits until it is finished.
      const bool pending = doc.SpellPending && doc.SpellPendingWord.Start.Pos == run.Run.Start.Pos;
      const bool typing = doc.SpellWordBeingTyped && doc.Caret.Pos.Par == pos.Par &&
                          doc.Caret.Pos.Offset >= run.Run.Start.Pos.Offset && doc.Caret.Pos.Offset <= runEnd;
      if ((pending || typing) && !doc.SpellCheckingPendingWord) continue;
      uint8_t result = checker->CheckWord(word, &run.Run, !doc.SpellCheckingPendingWord, nullptr, language);
      if (result == wcMisspelt) result = checker->CheckInContext(doc, run.Run, language, nullptr, word);
      if (result != wcCorrect) {
        par.AddSpellError(run.Run.Start.Pos.Offset, run.Run.Length, false);
        ++recorded;
      }
    }
    for (int32_t p = range.Start.Pos.Par; p <= range.End.Pos.Par && p < doc.ParCount(); ++p) {
      const int32_t from = p == range.Start.Pos.Par ? range.Start.Pos.Offset : 0;
      const int32_t to = p == range.End.Pos.Par ? range.End.Pos.Offset : doc.GetParLength(p);
      if (to > from) doc.GetPar(p)->MarkSpellChecked(from, to);
    }
  };

  if (mode == cdRange && given) {
    checkRange(*given);
  } else if (mode == cdBackgroundSlice) {
    while (true) {
      TTextRange slice;
      buildSlice(slice);
      if (!Before(slice.Start.Pos, slice.End.Pos)) break;
      checkRange(slice);
      if (GetTickCount() - started >= SliceTimeMs) break;
      if (!Before(MakePos(doc.SpellBackgroundPar, doc.SpellBackgroundOffset), textEnd)) break;
    }
    if (recorded > 0) doc.SpellErrorsFound = true;
    if (noChecker || noLanguage) doc.SpellNoCheckerFound = true;
  }
  doc.SpellCheckRunning = false;
  return recorded;
}
