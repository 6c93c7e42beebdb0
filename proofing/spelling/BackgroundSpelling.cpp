#include "proofing/spelling/BackgroundSpelling.h"

#include <algorithm>

#include "document/layout/paint/LinePainter.h"
#include "document/model/doc/Document.h"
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

bool CanCheck(TDoc& doc) {
  return !doc.SpellExcluded && doc.Window && !doc.PrintPreview && !doc.IsReadOnly() && !doc.SpellCheckRunning;
}

// The line painter's questions.
class TPaintSpelling : public TPaintSpellingService {
 public:
  bool BackgroundCheckingOn() override {
    return (GeneralOptions.SCFlags & scCheckAsYouType) ||
           (SpellcheckManagerExists() && (GetSpellcheckManager().Flags & smPaused));
  }
  void CheckParagraphs(TDoc& doc, int32_t first, int32_t last) override {
    first = std::max(first, 0);
    last = std::min(last, doc.ParCount() - 1);
    if (last < first) return;
    CheckRange(doc, first, 0, last, std::max(doc.GetParLength(last) - 1, 0));
  }
  void CheckLine(TDoc& doc, int32_t par, int32_t from, int32_t to) override {
    if (par < 0 || par >= doc.ParCount()) return;
    CheckRange(doc, par, from, par, std::min(to, std::max(doc.GetParLength(par) - 1, 0)));
  }

 private:
  void CheckRange(TDoc& doc, int32_t firstPar, int32_t from, int32_t lastPar, int32_t to) {
    if (doc.SpellState == 1 || !CanCheck(doc)) return;
    TSpellcheckManager& manager = GetSpellcheckManager();
    if (manager.Flags & smPaused) return;
    if (manager.DeferLoading) {
      manager.LoadWanted = true;
      return;
    }
    TTextRange range{};
    range.Start.Pos = MakePos(firstPar, from);
    range.End.Pos = MakePos(lastPar, to);
    doc.PushModeOn(mfSpellingWhilePainting);
    manager.CheckDoc(doc, cdRange, &range);
    doc.PopMode();
  }
};

// The pending word of the documents.
class TDocSpelling : public TDocSpellingService {
 public:
  void SetPendingWord(TDoc& doc, bool /*repaintPreviousLine*/) override {
    if (!(GeneralOptions.SCFlags & scCheckAsYouType) || !doc.SpellWordBeingTyped) return;
    TSpellRun run;
    int32_t language = 0;
    GetSpellcheckManager().GetSpellWordAt(doc, doc.Caret.Pos, run, language);
    doc.SpellPendingWord = run.Run;
    doc.SpellPending = run.Run.Length > 0 && !run.Address;
    doc.SpellPendingTime = GetTickCount();
  }
  void CheckPendingWord(TDoc& doc, bool repaint) override {
    if (!doc.SpellPending) return;
    const TTextRun word = doc.SpellPendingWord;
    doc.SpellPending = false;
    const int32_t index = word.Start.Pos.Par;
    if (index >= 0 && index < doc.ParCount() && !doc.IsParDimmed(index)) {
      // From the start of the line that holds the character before the
      // word: the words before it on that line may join it ("e.g."), the
      // rest of a long paragraph is the background's.
      TPar& par = *doc.GetPar(index);
      int32_t from = 0;
      const int32_t line = par.FindLineOfChar(std::max(word.Start.Pos.Offset - 1, 0), 0, false);
      if (line >= 0 && line < par.GetLineCount()) from = doc.GetLine(index, line)->FirstChar;
      from = std::min(from, word.Start.Pos.Offset);
      TTextRange range{};
      range.Start.Pos = MakePos(index, from);
      range.End.Pos = MakePos(index, word.Start.Pos.Offset + word.Length);
      doc.SpellCheckingPendingWord = true;
      GetSpellcheckManager().CheckDoc(doc, cdRange, &range);
      doc.SpellCheckingPendingWord = false;
      if (repaint && doc.Window) doc.Window->InvalidateAll();
    }
    doc.RestartSpelling();
  }
};

// What paragraph word lists ask of the spellcheckers.
class TSpellingWordLists : public TNullWordListServices {
 public:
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

void RepaintSpelling(TDoc& doc) {
  if (doc.SpellState == 1) return;
  doc.SpellRepaintOnce = false;
  if (doc.Window) doc.Window->InvalidateAll();
}

void BackgroundSpellStep(TDoc& doc) {
  if (!(GeneralOptions.SCFlags & scCheckAsYouType) || !CanCheck(doc)) return;
  TSpellcheckManager& manager = GetSpellcheckManager();
  // A dictionary or option changed since this document last restarted.
  if (doc.SpellState != 1 && doc.SpellStamp != manager.ChangeCounter) doc.RestartSpelling();
  if (doc.SpellState != 5) return;
  if (doc.SpellPending && GetTickCount() - doc.SpellPendingTime >= PendingWordDelayMs) doc.CheckPendingWord(true);
  TTextRange text;
  doc.GetMainAndNotesRange(text);
  const TTextPos end = text.End.Pos;
  auto before = [](const TTextPos& a, const TTextPos& b) {
    return a.Par < b.Par || (a.Par == b.Par && a.Offset < b.Offset);
  };
  TTextRange edited;
  const bool inHeaderFooter = doc.GetHeaderFooterRange(edited);
  if (before(MakePos(doc.SpellBackgroundPar, doc.SpellBackgroundOffset), end)) {
    bool passed = false;
    if (doc.SpellBackgroundOffset == 0 && !inHeaderFooter) {
      const int32_t last = std::min(end.Par, doc.SpellBackgroundPar + PassParagraphs);
      while (doc.SpellBackgroundPar <= last && doc.SpellBackgroundPar < end.Par) {
        const int32_t index = doc.SpellBackgroundPar;
        TPar& par = *doc.GetPar(index);
        if (!par.IsRangeSpellChecked(0, doc.GetParLength(index))) break;
        if (doc.SpellPending && doc.SpellPendingWord.Start.Pos.Par == index) break;
        if (!doc.IsParHidden(index)) {
          TSpellErrors errors;
          par.GetSpellErrors(errors);
          if (errors.Count > 0) doc.SpellErrorsFound = true;
          if (errors.NoChecker) doc.SpellNoCheckerFound = true;
        }
        ++doc.SpellBackgroundPar;
        passed = true;
      }
    }
    if (!passed) {
      TPar& par = *doc.GetPar(doc.SpellBackgroundPar);
      par.ResetSpellStateIfStale();
      if (par.SpellCheckedFirst != 0) {
        par.SpellGeneration = INT32_MIN;
        doc.SpellBackgroundOffset = 0;
      }
      manager.CheckDoc(doc, cdBackgroundSlice);
    }
  }
  if (!before(MakePos(doc.SpellBackgroundPar, doc.SpellBackgroundOffset), end) && !doc.SpellPending) {
    doc.SpellState = doc.SpellErrorsFound ? 4 : doc.SpellNoCheckerFound ? 3 : 2;
    GetMainWindowService().MarkUiDirty();
  }
  if (doc.SpellRepaintOnce) RepaintSpelling(doc);
}

int32_t BackgroundSpellDueMs(TDoc& doc) {
  if (!(GeneralOptions.SCFlags & scCheckAsYouType) || !CanCheck(doc)) return -1;
  if (doc.SpellState != 1 && doc.SpellStamp != GetSpellcheckManager().ChangeCounter) return 0;
  if (doc.SpellState != 5) return -1;
  TTextRange text;
  doc.GetMainAndNotesRange(text);
  const TTextPos& end = text.End.Pos;
  const bool atEnd = doc.SpellBackgroundPar > end.Par ||
                     (doc.SpellBackgroundPar == end.Par && doc.SpellBackgroundOffset >= end.Offset);
  if (!atEnd || !doc.SpellPending) return 0;
  const uint32_t waited = GetTickCount() - doc.SpellPendingTime;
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
