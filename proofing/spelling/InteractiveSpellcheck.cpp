#include "proofing/spelling/InteractiveSpellcheck.h"

#include <algorithm>
#include <set>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocProofing.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "proofing/spelling/ProofingQueue.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace {

// Optional messages of the run.
constexpr uint8_t omSpellcheckRemainder = 10, omSpellcheckHeaderRemainder = 23, omSpellcheckHeadersNow = 24,
                  omSpellcheckOtherHeaders = 25, omSpellcheckComplete = 39, omDownloadModule = 40;
// The option to report doubled words.
constexpr uint32_t scReportDoubled = 0x40;

class TRun {
 public:
  TRun(TDoc& doc, TSpellDialogHost& dialog, bool singleWord) : FDoc(doc), FDialog(dialog), FSingleWord(singleWord) {}

  // Checks from start to end; end moves with the replacements made in its
  // paragraph.
  void Check(TTextPos pos, TTextPos& end) {
    TSpellcheckManager& manager = GetSpellcheckManager();
    while (!Result.Stopped && PosBefore(pos, end) && pos.Par < DocCore(FDoc).ParCount()) {
      const int32_t length = DocCore(FDoc).GetParLength(pos.Par);
      if (pos.Offset >= length) {
        pos = MakePos(pos.Par + 1, 0);
        continue;
      }
      CacheParText(DocCore(FDoc).GetPar(pos.Par));
      TSpellRun run;
      int32_t language = 0;
      manager.GetSpellWordAt(FDoc, pos, run, language);
      const int32_t start = run.Run.Start.Pos.Offset, runEnd = start + run.Run.Length;
      if (run.Run.Length <= 0 || start < pos.Offset) {
        pos.Offset = run.Run.Length > 0 ? std::max(runEnd, pos.Offset + 1) : pos.Offset + 1;
        continue;
      }
      pos.Offset = runEnd;
      if (run.Address) continue;
      ++Result.Words;
      if (language == int32_t(langNone)) {
        Result.SkippedNoLanguage = true;
        ++Result.NoLanguageWords;
        continue;
      }
      TSpellchecker* checker = manager.GetSpellchecker(language, true, true);
      if (!checker) {
        if (FMissing.insert(language).second && !FSingleWord) {
          DocSelection(FDoc).SelectRun(run.Run, 0);
          DocSelection(FDoc).ScrollCaretIntoView(0);
          // A module came: the word is checked again with it.
          if (OfferModule(language)) pos.Offset = start;
        }
        continue;
      }
      std::u16string word;
      DocText(FDoc).GetRunText(run.Run, 0, word);
      if (word.empty()) continue;
      TSpellQuestion question;
      question.Spellchecker = checker;
      question.Language = language;
      question.Word = word;
      question.SingleWord = FSingleWord;
      checker->CurrentRun = &run.Run;
      checker->CurrentDoc = &FDoc;
      uint8_t result = checker->CheckWord(word, nullptr, true, &question.Suggestions, language);
      if (result == wcMisspelt)
        result = checker->CheckInContext(FDoc, run.Run, language, &question.Suggestions, word);
      checker->CurrentRun = nullptr;
      checker->CurrentDoc = nullptr;
      if (result == wcCorrect) {
        CheckDoubled(run.Run, word, *checker, language, pos, end);
        continue;
      }
      question.Replacement = question.Suggestions.empty() ? std::u16string() : question.Suggestions.front();
      DocSelection(FDoc).SelectRun(run.Run, 0);
      TSpellAnswer answer = TSpellAnswer::saChange;
      if (result == wcMisspelt) {
        DocSelection(FDoc).ScrollCaretIntoView(0);
        answer = FDialog.Ask(question);
      }
      if (answer == TSpellAnswer::saStop) {
        Result.Stopped = true;
        break;
      }
      if (answer == TSpellAnswer::saIgnore) {
        CheckDoubled(run.Run, word, *checker, language, pos, end);
        continue;
      }
      // The dialog may have changed the document's selection: the word is
      // selected again before it is replaced.
      DocSelection(FDoc).SelectRun(run.Run, 0);
      Replace(question.Replacement);
      const int32_t delta = int32_t(question.Replacement.size()) - run.Run.Length;
      pos.Offset = start + int32_t(question.Replacement.size());
      if (end.Par == pos.Par) end.Offset += delta;
      // The new word may repeat the one before it ("the teh" changed to
      // "the the").
      if (!question.Replacement.empty()) {
        TTextRun changed = run.Run;
        changed.Length = int32_t(question.Replacement.size());
        CheckDoubled(changed, question.Replacement, *checker, language, pos, end);
      }
    }
  }

  // A language without spellchecker: the modules still queued are offered;
  // when every one was offered before, the user is asked about this
  // language's own module (optional message 40), else told that there is
  // none.  True when a module was installed.
  bool OfferModule(int32_t language) {
    const TProofingQueueDownloader download = ProofingQueueDownloader();
    if (download && ProofingModuleIndex(language) >= 0) {
      if (ProofingDownloadCursor() < ProofingDownloadQueue().size()) return download(false);
      if (IsOptionalMessageEnabled(omDownloadModule)) {
        if (ShowOptionalMessageFmt(Txt(txtOptDownloadProofingModule), {LanguageName(uint32_t(language))}, mkConfirm,
                                   omDownloadModule) != idYes)
          return false;
        RemoveFromProofingDownloadQueue(language);
        QueueProofingModule(language);
        return download(true);
      }
    }
    WarningMsgFmt(Txt(txtSpellNoSpellcheckerForLanguage), LanguageName(uint32_t(language)));
    return false;
  }

  // A word that repeats the one before it (with only spaces between) is put
  // to the dialog with that word: Change leaves one of the two.
  void CheckDoubled(const TTextRun& run, const std::u16string& word, TSpellchecker& checker, int32_t language,
                    TTextPos& pos, TTextPos& end) {
    if (Result.Stopped || !(GeneralOptions.SCFlags & scReportDoubled)) return;
    TTextRun pair{};
    if (!GetSpellcheckManager().IsDoubledAfter(FDoc, checker, run, word, language, &pair)) return;
    std::u16string pairText;
    DocText(FDoc).GetRunText(pair, 0, pairText);
    const int32_t pairStart = pair.Start.Pos.Offset;
    int32_t firstEnd = run.Start.Pos.Offset;
    while (firstEnd > pairStart && DocCore(FDoc).GetParChar(pair.Start.Pos.Par, firstEnd - 1) == u' ') --firstEnd;
    TSpellQuestion question;
    question.Spellchecker = &checker;
    question.Language = language;
    question.Word = pairText;
    question.Doubled = true;
    question.SingleWord = FSingleWord;
    question.Replacement = pairText.substr(0, size_t(firstEnd - pairStart));
    question.Suggestions = {question.Replacement};
    DocSelection(FDoc).SelectRun(pair, 0);
    // Change All made earlier in the run: the pair goes without asking.
    TSuggestions known;
    TSpellAnswer answer = TSpellAnswer::saChange;
    if (checker.LookUpWord(pairText, &pair, &known, language) == wcChangeAll && !known.empty()) {
      question.Replacement = known.front();
    } else {
      DocSelection(FDoc).ScrollCaretIntoView(0);
      answer = FDialog.Ask(question);
    }
    if (answer == TSpellAnswer::saStop) {
      Result.Stopped = true;
      return;
    }
    if (answer == TSpellAnswer::saIgnore) return;
    DocSelection(FDoc).SelectRun(pair, 0);
    Replace(question.Replacement);
    pos = MakePos(pair.Start.Pos.Par, pairStart + int32_t(question.Replacement.size()));
    if (end.Par == pos.Par) end.Offset += int32_t(question.Replacement.size()) - pair.Length;
  }

  // The selection replaced as a step of the run's one undoable change.
  void Replace(const std::u16string& text) {
    ReplaceSpellingSelection(FDoc, text);
    if (Result.Changes > 0) MarkLastOperation(FDoc, ofChained);
    ++Result.Changes;
  }

  TSpellRunResult Result;

 private:
  TDoc& FDoc;
  TSpellDialogHost& FDialog;
  bool FSingleWord;
  std::set<int32_t> FMissing;
};

void Normalize(TTextRange& range) {
  if (PosBefore(range.End.Pos, range.Start.Pos)) std::swap(range.Start, range.End);
}

}  // namespace

namespace {

// Header or footer text that holds something to check.
bool HasHeaderFooterText(const TDoc& doc) {
  TTextRange story{};
  DocText(doc).GetStoryRange(stHeadersFooters, story);
  if (DocCore(doc).GetStoryOfPar(story.Start.Pos.Par) != stHeadersFooters) return false;
  for (int32_t par = story.Start.Pos.Par; par <= story.End.Pos.Par && par < DocCore(doc).ParCount(); ++par) {
    const int32_t length = DocCore(doc).GetParLength(par);
    for (int32_t i = 0; i < length; ++i)
      if (DocCore(doc).GetParChar(par, i) > u' ') return true;
  }
  return false;
}

// The first page that shows a header (or footer); -1 for none.
int32_t FirstPageShowing(TDoc& doc, bool footer) {
  const int32_t pages = GetPageCount(doc);
  for (int32_t page = 0; page < pages; ++page)
    if (PageHeaderFooter(doc, page, footer)) return page;
  return -1;
}

// The language the user chose for text that has none goes to the
// selection, or to the whole text, as one undoable format change.
void ApplyLanguage(TDoc& doc, int32_t language, const TTextRange& text, bool hadSelection) {
  const TCaretPos caret = DocSelection(doc).Caret;
  if (!hadSelection) DocSelection(doc).SetSelectionRange(text, 2);
  TCharFormat format = UndefinedCharFormat();
  format[cpLanguage] = language;
  DocState(doc).DoValueRangeOperation(ocFormatFont, nullptr, nullptr, &format);
  if (!hadSelection) DocSelection(doc).PlaceCaretAt(caret.Pos, 4);
}

}  // namespace

namespace {

TSpellRunResult RunSpellcheck(TDoc& doc, TSpellDialogHost& dialog, bool singleWord, bool mayAskLanguage) {
  TSpellcheckManager& manager = GetSpellcheckManager();
  DocProofing(doc).CheckPendingWord(false);
  TRun run(doc, dialog, singleWord);
  TPar* cached = CachedTextPar();
  const bool wasRunning = DocProofing(doc).SpellCheckRunning;
  DocProofing(doc).SpellCheckRunning = true;
  TTextRange text{};
  DocText(doc).GetMainAndNotesRange(text);
  const TTextPos caret = DocSelection(doc).Caret.Pos;
  TField* const startedIn = DocSections(doc).EditedHeaderFooter;
  const bool hadSelection = DocSelection(doc).HasSelection();
  if (hadSelection) {
    TTextRange selection = DocSelection(doc).Selection->GetSpan();
    Normalize(selection);
    const TTextPos start = selection.Start.Pos;
    TTextPos end = selection.End.Pos;
    run.Check(start, end);
    // The rest of the text around the selection, when the user wants it.
    if (!run.Result.Stopped && !singleWord && (PosBefore(text.Start.Pos, start) || PosBefore(end, text.End.Pos)) &&
        (startedIn ? ShowOptionalMessage(Txt(txtOptSpellcheckHeaderRemainder), mkConfirm, omSpellcheckHeaderRemainder)
                   : ShowOptionalMessage(Txt(txtOptSpellcheckRemainder), mkConfirm, omSpellcheckRemainder)) == idYes) {
      TTextPos textEnd = text.End.Pos;
      run.Check(end, textEnd);
      TTextPos before = start;
      if (!run.Result.Stopped) run.Check(text.Start.Pos, before);
    }
  } else {
    // From the start of the word at the caret to the end, then from the
    // start up to there.
    TTextPos from = caret;
    TSpellRun atCaret;
    int32_t language = 0;
    if (manager.GetSpellWordAt(doc, caret, atCaret, language)) from = atCaret.Run.Start.Pos;
    TTextPos textEnd = text.End.Pos;
    run.Check(from, textEnd);
    TTextPos before = from;
    if (!run.Result.Stopped) run.Check(text.Start.Pos, before);
  }
  // The headers and footers after the body (or the other ones after the
  // one being edited): every header from the first page's on, then every
  // footer, each checked once.
  if (!run.Result.Stopped && !singleWord && HasHeaderFooterText(doc) &&
      (startedIn ? ShowOptionalMessage(Txt(txtOptSpellcheckOtherHeaders), mkConfirm, omSpellcheckOtherHeaders)
                 : ShowOptionalMessage(Txt(txtOptSpellcheckHeadersNow), mkConfirm, omSpellcheckHeadersNow)) == idYes) {
    std::set<TField*> checked{startedIn};
    for (const bool footer : {false, true}) {
      if (run.Result.Stopped) break;
      const int32_t page = FirstPageShowing(doc, footer);
      if (page < 0) continue;
      if (!DocSections(doc).EditedHeaderFooter) {
        DocSelection(doc).PlaceCaretAt(text.Start.Pos, 4);
        dialog.PrepareHeaderFooterView(doc);
      }
      if (!EditPageHeaderFooter(doc, page, footer)) continue;
      do {
        if (!checked.insert(DocSections(doc).EditedHeaderFooter).second) continue;
        TTextRange story{};
        DocText(doc).GetCurrentStoryRange(story);
        TTextPos storyEnd = story.End.Pos;
        run.Check(story.Start.Pos, storyEnd);
      } while (!run.Result.Stopped && ShowNextHeaderFooter(doc, true));
    }
    // Back to the body the run began in, unless it stopped on a word here.
    if (!startedIn && DocSections(doc).EditedHeaderFooter && !run.Result.Stopped)
      DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
  }
  for (auto& checker : manager.Spellcheckers) checker->ClearChangeAll();
  DocProofing(doc).SpellCheckRunning = wasRunning;
  CacheParText(cached && run.Result.Changes == 0 ? cached : nullptr);
  if (!run.Result.Stopped && !singleWord) {
    if (run.Result.Words > 0 && run.Result.NoLanguageWords == run.Result.Words && mayAskLanguage) {
      // No word had a language: the user names one and the run starts
      // again.
      InfoMsg(Txt(txtSpellNoLanguageAtAll));
      int32_t language = int32_t(langUndefined);
      if (dialog.ChooseLanguage(language) && language != int32_t(langNone) && language != int32_t(langUndefined) &&
          DocSections(doc).EditedHeaderFooter == startedIn) {
        ApplyLanguage(doc, language, text, hadSelection);
        DocProofing(doc).RestartSpelling();
        return RunSpellcheck(doc, dialog, singleWord, false);
      }
    } else {
      if (DocSections(doc).EditedHeaderFooter == startedIn && !PosBefore(text.End.Pos, caret) &&
          caret.Par < DocCore(doc).ParCount() && run.Result.Changes == 0)
        DocSelection(doc).PlaceCaretAt(caret, 4);
      DocSelection(doc).ScrollCaretIntoView(1);
      const std::string caution = run.Result.SkippedNoLanguage ? Txt(txtSpellSkippedNoLanguage) : std::string();
      ShowOptionalMessageFmt(Txt(txtOptSpellcheckComplete), {TFormatArg(run.Result.Changes), TFormatArg(caution)},
                             mkInformation, omSpellcheckComplete);
    }
  }
  DocProofing(doc).RestartSpelling();
  // While the run went on, the window was painted without marks (the
  // background check waits for the run): it is painted again with them.
  DocProofing(doc).SpellRepaintOnce = true;
  return run.Result;
}

}  // namespace

TSpellRunResult SpellcheckDocument(TDoc& doc, TSpellDialogHost& dialog, bool singleWord) {
  return RunSpellcheck(doc, dialog, singleWord, true);
}
