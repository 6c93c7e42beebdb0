#include "proofing/spelling/InteractiveSpellcheck.h"

#include <algorithm>
#include <set>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/Document.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "proofing/spelling/SpellcheckManager.h"

namespace {

// Optional messages of the run.
constexpr uint8_t omSpellcheckRemainder = 10, omSpellcheckComplete = 39;

class TRun {
 public:
  TRun(TDoc& doc, TSpellDialogHost& dialog, bool singleWord) : FDoc(doc), FDialog(dialog), FSingleWord(singleWord) {}

  // Checks from start to end; end moves with the replacements made in its
  // paragraph.
  void Check(TTextPos pos, TTextPos& end) {
    TSpellcheckManager& manager = GetSpellcheckManager();
    while (!Result.Stopped && PosBefore(pos, end) && pos.Par < FDoc.ParCount()) {
      const int32_t length = FDoc.GetParLength(pos.Par);
      if (pos.Offset >= length) {
        pos = MakePos(pos.Par + 1, 0);
        continue;
      }
      CacheParText(FDoc.GetPar(pos.Par));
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
      if (language == int32_t(langNone)) {
        Result.SkippedNoLanguage = true;
        continue;
      }
      TSpellchecker* checker = manager.GetSpellchecker(language, true, true);
      if (!checker) {
        if (FMissing.insert(language).second && !FSingleWord) {
          FDoc.SelectRun(run.Run, 0);
          FDoc.ScrollCaretIntoView(0);
          WarningMsgFmt(Txt(txtSpellNoSpellcheckerForLanguage), LanguageName(uint32_t(language)));
        }
        continue;
      }
      std::u16string word;
      FDoc.GetRunText(run.Run, 0, word);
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
      if (result == wcCorrect) continue;
      question.Replacement = question.Suggestions.empty() ? std::u16string() : question.Suggestions.front();
      FDoc.SelectRun(run.Run, 0);
      TSpellAnswer answer = TSpellAnswer::saChange;
      if (result == wcMisspelt) {
        FDoc.ScrollCaretIntoView(0);
        answer = FDialog.Ask(question);
      }
      if (answer == TSpellAnswer::saStop) {
        Result.Stopped = true;
        break;
      }
      if (answer == TSpellAnswer::saIgnore) continue;
      // The dialog may have changed the document's selection: the word is
      // selected again before it is replaced.
      FDoc.SelectRun(run.Run, 0);
      Replace(question.Replacement);
      const int32_t delta = int32_t(question.Replacement.size()) - run.Run.Length;
      pos.Offset = start + int32_t(question.Replacement.size());
      if (end.Par == pos.Par) end.Offset += delta;
    }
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

TSpellRunResult SpellcheckDocument(TDoc& doc, TSpellDialogHost& dialog, bool singleWord) {
  TSpellcheckManager& manager = GetSpellcheckManager();
  doc.CheckPendingWord(false);
  TRun run(doc, dialog, singleWord);
  TPar* cached = CachedTextPar();
  const bool wasRunning = doc.SpellCheckRunning;
  doc.SpellCheckRunning = true;
  TTextRange text{};
  doc.GetMainAndNotesRange(text);
  const TTextPos caret = doc.Caret.Pos;
  if (doc.HasSelection()) {
    TTextRange selection = doc.Selection->GetSpan();
    Normalize(selection);
    const TTextPos start = selection.Start.Pos;
    TTextPos end = selection.End.Pos;
    run.Check(start, end);
    // The rest of the text around the selection, when the user wants it.
    if (!run.Result.Stopped && !singleWord && (PosBefore(text.Start.Pos, start) || PosBefore(end, text.End.Pos)) &&
        ShowOptionalMessage(Txt(txtOptSpellcheckRemainder), mkConfirm, omSpellcheckRemainder) == idYes) {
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
  for (auto& checker : manager.Spellcheckers) checker->ClearChangeAll();
  doc.SpellCheckRunning = wasRunning;
  CacheParText(cached && run.Result.Changes == 0 ? cached : nullptr);
  if (!run.Result.Stopped && !singleWord) {
    if (!PosBefore(text.End.Pos, caret) && caret.Par < doc.ParCount() && run.Result.Changes == 0)
      doc.PlaceCaretAt(caret, 4);
    doc.ScrollCaretIntoView(1);
    const std::string caution = run.Result.SkippedNoLanguage ? Txt(txtSpellSkippedNoLanguage) : std::string();
    ShowOptionalMessageFmt(Txt(txtOptSpellcheckComplete), {TFormatArg(run.Result.Changes), TFormatArg(caution)},
                           mkInformation, omSpellcheckComplete);
  }
  doc.RestartSpelling();
  return run.Result;
}
