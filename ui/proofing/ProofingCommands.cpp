/*
 * Connects the spelling commands to the document they act on and runs the spellcheck with its
 * dialog. A command that passes the checks in Execute goes to the whole-document run, the check of
 * the word at the caret, or the user dictionary editor. The last two refresh the spellcheck
 * manager's record of that word before reading it. Registration must come before the commands can
 * arrive, and also installs the letter case question.
 */
#include "ui/proofing/ProofingCommands.h"

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/SpellcheckForm.h"
#include "ui/proofing/SpellingDialogs.h"

namespace {

// The spellchecker of the word at the caret, with a user dictionary
// (offered to be made when there is none); null when there is none.
TSpellchecker* DictionaryAtCaret() {
  TSpellcheckManager& manager = GetSpellcheckManager();
  manager.UpdateMisspeltWordAtCaret();
  TSpellchecker* checker = manager.WordAtCaret.Spellchecker;
  if (!checker) return nullptr;
  if (checker->EditableLexicons.empty()) {
    if (ShowMessageBoxFmt(Txt(txtNoCustomDictionary), LanguageName(uint32_t(checker->Language)), mkConfirm,
                          mbYesNo) != idYes)
      return nullptr;
    // The new lexicon goes into the checker first, then the descriptor is saved so that it
    // includes the addition.
    checker->AddLexicon(NewUserDictionaryPath(), lxEditableCreate);
    checker->SaveDescriptor();
  }
  return checker;
}

void CorrectWordAtCaret(TDoc& doc) {
  TSpellcheckManager& manager = GetSpellcheckManager();
  manager.UpdateMisspeltWordAtCaret();
  const TMisspeltWordAtCaret& record = manager.WordAtCaret;
  if (!record.Misspelt || record.Run.Run.Length <= 0) return;
  DocSelection(doc).SelectRun(record.Run.Run, 0);
  // Cleared first, so that a flag left from an earlier run cannot start a whole-document check
  // here. The dialog's Change All sets it during the single-word run.
  manager.Flags &= ~smFullRunAfterWord;
  SpellcheckWithDialog(doc, true);
  // Change All asked for the whole document.
  if (manager.Flags & smFullRunAfterWord) {
    manager.Flags &= ~smFullRunAfterWord;
    SpellcheckWithDialog(doc);
  }
}

class TProofingCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdSpellcheck || id == cmdEditDictionary || id == cmdCorrectWord;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    // The read-only check also covers Edit Dictionary, although that command does not change the
    // document's text.
    if (!doc || DocState(*doc).CheckReadOnly()) return;
    switch (id) {
      case cmdSpellcheck: SpellcheckWithDialog(*doc); break;
      case cmdCorrectWord: CorrectWordAtCaret(*doc); break;
      case cmdEditDictionary:
        if (TSpellchecker* checker = DictionaryAtCaret()) {
          // The editor's preset text is shared state, so it must be set before the editor opens.
          StrLstEditPresetText() = Utf16ToUtf8(GetSpellcheckManager().WordAtCaret.Word);
          checker->EditUserDictionary(0);
        }
        break;
      default: break;
    }
    MarkUiDirty();
  }
};

TProofingCommands g_commands;

}  // namespace

void SpellcheckWithDialog(TDoc& doc, bool singleWord) {
  {
    // The inner block ends the host's life, and its form's with it, before the document window is
    // activated.
    TSpellcheckDialogHost dialog;
    SpellcheckDocument(doc, dialog, singleWord);
  }
  // Typing goes on in the document once the dialog is gone.
  if (DocFormOf(&doc) && GetActiveDoc() == &doc) ActivateDocWindow(doc);
}

void RegisterProofingCommands() {
  AddCommandFamilyPart(TCommandFamily::File, &g_commands);
  SetAdjustWordCaseAsk(AdjustWordCaseDialog);
}

void UnregisterProofingCommands() {
  // Taken down in the reverse order of registration.
  SetAdjustWordCaseAsk(nullptr);
  RemoveCommandFamilyPart(TCommandFamily::File, &g_commands);
}
