/*
 * Runs the word count and the spelling commands. One executor object, added to the File command
 * family, switches on the command id and calls the helpers above it. Ignoring, adding, deleting a
 * doubled word and fetching a spellchecker take their word or language from the spellcheck
 * manager's WordAtCaret record, so that record has to be filled first. The switches are bits in
 * GeneralOptions.SCFlags and EditOptions.Flags, and changing one of them ends in a new layout of
 * the document windows.
 */
#include "services/tools/ToolsCommands.h"

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/statistics/DocStatistics.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/download/ProofingModules.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/ViewCommands.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// "SCFlags" and [Edit] "Flags" bits.
constexpr uint32_t scAsYouType = 0x80, scUnderline = 0x100;
// The second bit remembers that Vizav Eriz was switched off together with spelling, so that
// switching spelling on again can offer to bring it back.
constexpr uint32_t efVizavEriz = 0x1000, efVizavErizOffWithSpelling = 0x2000;
// The optional questions about Vizav Eriz.
constexpr uint8_t omDisableWithVizavEriz = 33, omAlsoEnableVizavEriz = 34;

// Every result is stale: the windows lay their lines out and repaint.
void SpellingChanged() {
  GetSpellcheckManager().InvalidateResults();
  RelayoutDocumentWindows();
  MarkUiDirty();
}

// Example with both on: after a yes, Edit.Flags loses 0x1000 and gains 0x2000, and SCFlags loses
// 0x80. The next call sets 0x80 again, finds 0x2000 without 0x1000 and asks whether to restore; a
// yes swaps the two bits back, a no keeps 0x2000, so the offer returns another time.
void ToggleSpellAsYouType() {
  uint32_t& sc = GeneralOptions.SCFlags;
  uint32_t& edit = EditOptions.Flags;
  if ((sc & scAsYouType) && (edit & efVizavEriz)) {
    // Asked before anything is changed, so every answer but yes leaves both option words as they
    // were.
    if (ShowOptionalMessage(Txt(txtOptDisableCheckAsYouType), mkConfirm, omDisableWithVizavEriz) != idYes) return;
    edit = (edit & ~efVizavEriz) | efVizavErizOffWithSpelling;
  }
  sc ^= scAsYouType;
  SpellingChanged();
  if ((sc & scAsYouType) && !(edit & efVizavEriz) && (edit & efVizavErizOffWithSpelling) &&
      ShowOptionalMessage(Txt(txtOptAlsoEnableVizavEriz), mkConfirm, omAlsoEnableVizavEriz) == idYes)
    edit = (edit | efVizavEriz) & ~efVizavErizOffWithSpelling;
  // Needed again, because the answer above may have changed EditOptions after SpellingChanged
  // marked the UI.
  MarkUiDirty();
}

// The word the spelling menu is about and its spellchecker.
TSpellchecker* MenuSpellchecker(std::u16string& word) {
  // The word is handed back through the parameter, and an empty word gives a null checker, so
  // callers need to test only the pointer.
  const TMisspeltWordAtCaret& record = GetSpellcheckManager().WordAtCaret;
  word = record.Word;
  // For a doubled word, the pair is what is ignored or added.
  if (TDoc* doc = GetActiveDoc(); record.Doubled && record.Pair.Length > 0 && doc) {
    std::u16string pair;
    DocText(*doc).GetRunText(record.Pair, 0, pair);
    if (!pair.empty()) word = pair;
  }
  return word.empty() ? nullptr : record.Spellchecker;
}

void AddToDictionary() {
  std::u16string word;
  TSpellchecker* checker = MenuSpellchecker(word);
  if (!checker) return;
  // Index 0 names the first editable lexicon. When there is none, the user has to agree first, and
  // -1 is passed because no entry 0 exists.
  int32_t index = 0;
  if (checker->EditableLexicons.empty()) {
    TLangManager* languages = GetLangManager();
    const std::string name = languages ? languages->NameOf(static_cast<uint32_t>(checker->Language)) : std::string();
    if (ShowMessageBoxFmt(Txt(txtNoCustomDictionary), name, mkConfirm, mbYesNo) != idYes) return;
    index = -1;
  }
  if (checker->AddToUserDictionary(word, index)) SpellingChanged();
}

// The doubled word of the spelling menu goes with the blanks in front of
// it, as one undo step.
void DeleteDoubledWord(TDoc* doc) {
  const TMisspeltWordAtCaret& record = GetSpellcheckManager().WordAtCaret;
  const TTextRun& run = record.Run.Run;
  // The record was filled earlier, so the paragraph and the end of the run are checked against the
  // document as it is now before any character is read.
  if (!doc || !record.Doubled || run.Length <= 0 || DocState(*doc).CheckReadOnly()) return;
  const int32_t par = run.Start.Pos.Par;
  if (par < 0 || par >= DocCore(*doc).ParCount()) return;
  // The end is fixed before the start moves left. For "the the" the run is offset 4, length 3: the
  // end is 7, the start goes back to 3, and " the" is deleted.
  TTextPos start = run.Start.Pos, end = MakePos(par, run.Start.Pos.Offset + run.Length);
  if (end.Offset > DocCore(*doc).GetParLength(par)) return;
  while (start.Offset > 0 && (DocCore(*doc).GetParChar(par, start.Offset - 1) == u' ' ||
                              DocCore(*doc).GetParChar(par, start.Offset - 1) == u'\t'))
    --start.Offset;
  uint32_t flags = 0;
  DocState(*doc).DoFullOperation(ocDeleteSelection, nullptr, &start, &end, &flags);
  MarkUiDirty();
}

class TToolsCommands : public TCommandExecutor {
 public:
  // A command needs its id both here and in the switch of Execute; an id missing there falls to
  // the default and does nothing.
  bool Handles(TCommandId id) const override {
    switch (id) {
      case cmdWordCount:
      case cmdNoSpellchecker:
      case cmdIgnoreAll:
      case cmdClearIgnored:
      case cmdAddToDictionary:
      case cmdDeleteDoubledWord:
      case cmdSpellAsYouType:
      case cmdUnderlineMisspellings:
      case cmdNextMisspelling: return true;
      default: return false;
    }
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    switch (id) {
      case cmdWordCount:
        if (doc) DocumentStatistics(*doc);
        break;
      case cmdIgnoreAll: {
        std::u16string word;
        if (TSpellchecker* checker = MenuSpellchecker(word)) checker->IgnoreAll(word);
        if (doc) DocView(*doc).Repaint();
        break;
      }
      case cmdClearIgnored: {
        std::u16string word;
        // Only the checker of the recorded word has its ignored words emptied. Without such a
        // checker the results are still dropped and the view repainted.
        if (TSpellchecker* checker = MenuSpellchecker(word); checker && checker->IgnoreAllLexicon)
          checker->IgnoreAllLexicon->SetWords({});
        GetSpellcheckManager().InvalidateResults();
        if (doc) DocView(*doc).Repaint();
        break;
      }
      case cmdAddToDictionary: AddToDictionary(); break;
      case cmdNoSpellchecker: {
        // The language of the word the spelling menu is about.
        const TMisspeltWordAtCaret& record = GetSpellcheckManager().WordAtCaret;
        // The download is tried only for a record without spellchecker, and the windows are
        // refreshed only when it reports success.
        if (record.NoSpellchecker && DownloadProofingModuleFor(static_cast<uint32_t>(record.Language)))
          SpellingChanged();
        break;
      }
      case cmdDeleteDoubledWord: DeleteDoubledWord(doc); break;
      case cmdSpellAsYouType: ToggleSpellAsYouType(); break;
      case cmdUnderlineMisspellings:
        // The spelling results stay valid here, only their display changes, so they are not
        // invalidated as SpellingChanged would do.
        GeneralOptions.SCFlags ^= scUnderline;
        RelayoutDocumentWindows();
        MarkUiDirty();
        break;
      case cmdNextMisspelling: (void)GetSpellcheckManager().GoToNextSpellingIssue(); break;
      default: break;
    }
  }
};

// The command family is given this object's address, and the same address takes it out again, so
// it has to live as long as the program.
TToolsCommands g_tools;

}  // namespace

void RegisterToolsCommands() { AddCommandFamilyPart(TCommandFamily::File, &g_tools); }
void UnregisterToolsCommands() { RemoveCommandFamilyPart(TCommandFamily::File, &g_tools); }
