/*
 * Feeds TSpellcheckManager::CheckDoc from three sides: timed steps that move through the text,
 * paint requests for exact ranges, and the word just typed. Progress is kept per document in
 * DocProofing, where SpellState 5 is a pass under way, SpellBackgroundPar and
 * SpellBackgroundOffset are its position, and the two found flags decide the final state. Checks
 * leave their results in the paragraphs, so text checked for painting can later be passed without
 * checking it again. The service objects are reached only through the pointers that
 * InstallSpelling registers.
 */
#include "proofing/spelling/BackgroundSpelling.h"

#include <algorithm>

#include "document/layout/paint/LinePainter.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/SpellingService.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/WordListServices.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/Startup.h"
#include "platform/base/Clock.h"
#include "proofing/spelling/SpellWords.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/WordForms.h"

namespace {

constexpr uint32_t scCheckAsYouType = 0x80;
// At most this many checked paragraphs are passed in one step.
constexpr int32_t PassParagraphs = 1024;

// SpellCheckRunning is set by CheckDoc for the length of its walk, so a paint or timer step that
// arrives meanwhile is refused here instead of starting a second walk over the same spell states.
bool CanCheck(TDoc& doc) {
  return !DocProofing(doc).SpellExcluded && DocState(doc).Window && !DocView(doc).PrintPreview &&
         !DocState(doc).IsReadOnly() && !DocProofing(doc).SpellCheckRunning;
}

// The line painter's questions.
class TPaintSpelling : public TPaintSpellingService {
 public:
  // Paused checking still answers yes, although CheckRange then checks nothing new. The manager's
  // flags are read only if the manager already exists.
  bool BackgroundCheckingOn() override {
    return (GeneralOptions.SCFlags & scCheckAsYouType) ||
           (SpellcheckManagerExists() && (GetSpellcheckManager().Flags & smPaused));
  }
  // The end of a range is exclusive, so the paragraph's last character is left out: a last
  // paragraph of 12 characters is checked from 0 to 11. Paragraph numbers outside the document are
  // cut to it.
  void CheckParagraphs(TDoc& doc, int32_t first, int32_t last) override {
    first = std::max(first, 0);
    last = std::min(last, DocCore(doc).ParCount() - 1);
    if (last < first) return;
    CheckRange(doc, first, 0, last, std::max(DocCore(doc).GetParLength(last) - 1, 0));
  }
  void CheckLine(TDoc& doc, int32_t par, int32_t from, int32_t to) override {
    if (par < 0 || par >= DocCore(doc).ParCount()) return;
    CheckRange(doc, par, from, par, std::min(to, std::max(DocCore(doc).GetParLength(par) - 1, 0)));
  }

 private:
  void CheckRange(TDoc& doc, int32_t firstPar, int32_t from, int32_t lastPar, int32_t to) {
    if (DocProofing(doc).SpellState == 1 || !CanCheck(doc)) return;
    TSpellcheckManager& manager = GetSpellcheckManager();
    if (manager.Flags & smPaused) return;
    // While loading is deferred, a paint only notes that the dictionaries are wanted and goes on
    // without marks, so that drawing does not wait for them.
    if (manager.DeferLoading) {
      manager.LoadWanted = true;
      return;
    }
    TTextRange range{};
    range.Start.Pos = MakePos(firstPar, from);
    range.End.Pos = MakePos(lastPar, to);
    DocCore(doc).PushModeOn(mfSpellingWhilePainting);
    manager.CheckDoc(doc, cdRange, &range);
    DocCore(doc).PopMode();
  }
};

// The pending word of the documents.
class TDocSpelling : public TDocSpellingService {
 public:
  // The word at the caret replaces any earlier pending word. If there is no word, or it is an
  // address, SpellPending becomes false. The time stored here starts the wait of
  // PendingWordDelayMs.
  void SetPendingWord(TDoc& doc, bool /*repaintPreviousLine*/) override {
    if (!(GeneralOptions.SCFlags & scCheckAsYouType) || !DocProofing(doc).SpellWordBeingTyped) return;
    TSpellRun run;
    int32_t language = 0;
    GetSpellcheckManager().GetSpellWordAt(doc, DocSelection(doc).Caret.Pos, run, language);
    DocProofing(doc).SpellPendingWord = run.Run;
    DocProofing(doc).SpellPending = run.Run.Length > 0 && !run.Address;
    DocProofing(doc).SpellPendingTime = GetTickCount();
  }
  // The flag is cleared first, so a second call does nothing until another word is set. The
  // restart at the end also happens when the word's paragraph no longer exists or is dimmed.
  void CheckPendingWord(TDoc& doc, bool repaint) override {
    if (!DocProofing(doc).SpellPending) return;
    const TTextRun word = DocProofing(doc).SpellPendingWord;
    DocProofing(doc).SpellPending = false;
    const int32_t index = word.Start.Pos.Par;
    if (index >= 0 && index < DocCore(doc).ParCount() && !DocSections(doc).IsParDimmed(index)) {
      // From the start of the line that holds the character before the
      // word: the words before it on that line may join it ("e.g."), the
      // rest of a long paragraph is the background's.
      TPar& par = *DocCore(doc).GetPar(index);
      int32_t from = 0;
      // A word at offset 40 asks for the line of character 39; if the word begins a line, that is
      // the line before it. When no line is found, the range starts at the paragraph's beginning.
      const int32_t line = par.FindLineOfChar(std::max(word.Start.Pos.Offset - 1, 0), 0, false);
      if (line >= 0 && line < par.GetLineCount()) from = DocCore(doc).GetLine(index, line)->FirstChar;
      from = std::min(from, word.Start.Pos.Offset);
      TTextRange range{};
      range.Start.Pos = MakePos(index, from);
      range.End.Pos = MakePos(index, word.Start.Pos.Offset + word.Length);
      // With this flag CheckDoc looks again at text already marked as checked and does not hold
      // back the word at the caret. It must be off again before ordinary checks run.
      DocProofing(doc).SpellCheckingPendingWord = true;
      GetSpellcheckManager().CheckDoc(doc, cdRange, &range);
      DocProofing(doc).SpellCheckingPendingWord = false;
      if (repaint && DocState(doc).Window) DocState(doc).Window->InvalidateAll();
    }
    DocProofing(doc).RestartSpelling();
  }
};

// What paragraph word lists ask of the spellcheckers.
class TSpellingWordLists : public TNullWordListServices {
 public:
  // A language without a spellchecker gives false: a word that cannot be checked does not count as
  // misspelled.
  bool IsMisspelled(int32_t language, const std::u16string& word) override {
    TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(language, true, false);
    return checker && checker->CheckWord(word, nullptr, true, nullptr, language) != wcCorrect;
  }
  std::u16string ApostropheForm(int32_t language, const std::u16string& word) override {
    return NormalizeDictionaryWord(word, language, false);
  }
  std::u16string SpellingForm(int32_t language, const std::u16string& word) override {
    TSpellchecker* checker = GetSpellcheckManager().GetSpellchecker(language, true, false);
    return checker ? checker->ProperCase(word) : word;
  }
};

TPaintSpelling PaintService;
TDocSpelling DocService;
TSpellingWordLists WordLists;

}  // namespace

// Clearing SpellRepaintOnce makes a request from BackgroundSpellStep good for one repaint. In
// state 1 the request is kept.
void RepaintSpelling(TDoc& doc) {
  if (DocProofing(doc).SpellState == 1) return;
  DocProofing(doc).SpellRepaintOnce = false;
  if (DocState(doc).Window) DocState(doc).Window->InvalidateAll();
}

void BackgroundSpellStep(TDoc& doc) {
  if (!(GeneralOptions.SCFlags & scCheckAsYouType) || !CanCheck(doc)) return;
  TSpellcheckManager& manager = GetSpellcheckManager();
  // A dictionary or option changed since this document last restarted.
  if (DocProofing(doc).SpellState != 1 && DocProofing(doc).SpellStamp != manager.ChangeCounter)
    DocProofing(doc).RestartSpelling();
  if (DocProofing(doc).SpellState != 5) return;
  if (DocProofing(doc).SpellPending && GetTickCount() - DocProofing(doc).SpellPendingTime >= PendingWordDelayMs)
    DocProofing(doc).CheckPendingWord(true);
  TTextRange text;
  DocText(doc).GetMainAndNotesRange(text);
  const TTextPos end = text.End.Pos;
  auto before = [](const TTextPos& a, const TTextPos& b) {
    return a.Par < b.Par || (a.Par == b.Par && a.Offset < b.Offset);
  };
  TTextRange edited;
  const bool inHeaderFooter = DocText(doc).GetHeaderFooterRange(edited);
  if (before(MakePos(DocProofing(doc).SpellBackgroundPar, DocProofing(doc).SpellBackgroundOffset), end)) {
    bool passed = false;
    // Whole paragraphs can be passed only from their first character. The loop stops before the
    // paragraph that holds the end of the text, which is left to a slice.
    if (DocProofing(doc).SpellBackgroundOffset == 0 && !inHeaderFooter) {
      const int32_t last = std::min(end.Par, DocProofing(doc).SpellBackgroundPar + PassParagraphs);
      while (DocProofing(doc).SpellBackgroundPar <= last && DocProofing(doc).SpellBackgroundPar < end.Par) {
        const int32_t index = DocProofing(doc).SpellBackgroundPar;
        TPar& par = *DocCore(doc).GetPar(index);
        if (!par.IsRangeSpellChecked(0, DocCore(doc).GetParLength(index))) break;
        // A paragraph with the pending word is not passed here, because its stored results do not
        // yet cover that word.
        if (DocProofing(doc).SpellPending && DocProofing(doc).SpellPendingWord.Start.Pos.Par == index) break;
        if (!DocText(doc).IsParHidden(index)) {
          TSpellErrors errors;
          par.GetSpellErrors(errors);
          // Passed paragraphs still count towards the final state, since no slice will visit them
          // in this pass. Hidden ones are passed without counting.
          if (errors.Count > 0) DocProofing(doc).SpellErrorsFound = true;
          if (errors.NoChecker) DocProofing(doc).SpellNoCheckerFound = true;
        }
        ++DocProofing(doc).SpellBackgroundPar;
        passed = true;
      }
    }
    // A step either passes checked paragraphs or runs a slice, not both; the next step goes on
    // from the new position.
    if (!passed) {
      TPar& par = *DocCore(doc).GetPar(DocProofing(doc).SpellBackgroundPar);
      par.ResetSpellStateIfStale();
      // A checked part that begins inside the paragraph, as after painting one of its lines, is
      // given up and the paragraph is begun again at 0, so that its checked part grows from the
      // start.
      if (par.SpellCheckedFirst != 0) {
        par.SpellGeneration = INT32_MIN;
        DocProofing(doc).SpellBackgroundOffset = 0;
      }
      manager.CheckDoc(doc, cdBackgroundSlice);
    }
  }
  // A pending word keeps the pass in state 5 even at the end of the text. Misspellings outrank a
  // missing spellchecker in the final state.
  if (!before(MakePos(DocProofing(doc).SpellBackgroundPar, DocProofing(doc).SpellBackgroundOffset), end) &&
      !DocProofing(doc).SpellPending) {
    DocProofing(doc).SpellState = DocProofing(doc).SpellErrorsFound ? 4 : DocProofing(doc).SpellNoCheckerFound ? 3 : 2;
    GetMainWindowService().MarkUiDirty();
  }
  if (DocProofing(doc).SpellRepaintOnce) RepaintSpelling(doc);
}

// The tests mirror those of BackgroundSpellStep and must change with them, or the caller would
// wake for nothing or sleep through work.
int32_t BackgroundSpellDueMs(TDoc& doc) {
  if (!(GeneralOptions.SCFlags & scCheckAsYouType) || !CanCheck(doc)) return -1;
  if (DocProofing(doc).SpellState != 1 && DocProofing(doc).SpellStamp != GetSpellcheckManager().ChangeCounter) return 0;
  if (DocProofing(doc).SpellState != 5) return -1;
  TTextRange text;
  DocText(doc).GetMainAndNotesRange(text);
  const TTextPos& end = text.End.Pos;
  const bool atEnd =
      DocProofing(doc).SpellBackgroundPar > end.Par ||
      (DocProofing(doc).SpellBackgroundPar == end.Par && DocProofing(doc).SpellBackgroundOffset >= end.Offset);
  // At the end with no word pending the answer is also 0, because one more step has to set the
  // final state.
  if (!atEnd || !DocProofing(doc).SpellPending) return 0;
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFF000 to 0x500 gives
  // 5376 ms, which is due. After 3200 ms the answer is 1800.
  const uint32_t waited = GetTickCount() - DocProofing(doc).SpellPendingTime;
  return waited >= PendingWordDelayMs ? 0 : static_cast<int32_t>(PendingWordDelayMs - waited);
}

void InstallSpelling() {
  SetPaintSpellingService(&PaintService);
  SetDocSpellingService(&DocService);
  SetWordListServices(&WordLists);
  InstallWordForms();
  // The dictionaries are loaded at the program's first idle moment.
  SetStartupRoutine(srSpellcheck, [] { GetSpellcheckManager().DeferLoading = true; });
  SetFinaliser(fnSpellcheck, FreeSpellcheckManager);
}
