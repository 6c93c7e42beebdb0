/*
 * Connects the language commands to their dialogs through two executors, one in the File command
 * family and one in the Font family. Apart from clearing the language history, each command takes
 * the target document, stops when there is none or its read-only check refuses, runs its dialog or
 * toggle and then returns the focus to the document window. The Language command works in two
 * steps: it reads one language from the selection or caret, then applies the chosen one as a
 * character format. Registering also sets up the layout hyphenator, the exception settings and the
 * thesaurus start-up routine.
 */
#include "ui/proofing/LanguageDataCommands.h"

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "foundation/CommandIds.h"
#include "foundation/startup/Startup.h"
#include "proofing/hyphenation/DocHyphenator.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "foundation/texts/LangManager.h"
#include "foundation/TextIds.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/formatting/FormatCommandSupport.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/HyphenationDialogs.h"
#include "ui/proofing/SpellingDialogs.h"
#include "ui/proofing/ThesaurusDialog.h"

namespace {

constexpr uint32_t kLanguageHelpContext = 16000;

// The language of the selection (of the caret without one); undefined when
// the selection holds several.
uint32_t SelectionLanguage(TDoc& doc) {
  // Zero counts as no language given. Only then, and only without a selection, is the format at
  // the caret asked instead; the paragraph test keeps an invalid caret position away from that
  // lookup.
  int32_t language = DocFormats(doc).CurrentCharFormat[cpLanguage];
  if (language == 0 && !DocSelection(doc).HasSelection() && DocSelection(doc).Caret.Pos.Par >= 0 &&
      DocSelection(doc).Caret.Pos.Par < DocCore(doc).ParCount())
    language = DocFormats(doc).GetCharFormatAt(DocSelection(doc).Caret.Pos)[cpLanguage];
  return language == UndefinedProp ? langUndefined : static_cast<uint32_t>(language);
}

// Language (12440): the chooser on the selection's language; the chosen one
// is given to the selection as one undo step.
void ChooseSelectionLanguage(TDoc& doc) {
  uint32_t language = SelectionLanguage(doc);
  // The variable goes in as the preselected language and comes back as the chosen one. A cancelled
  // dialog ends here, before any operation reaches the undo list.
  if (!ChooseLanguageDialog(language, clAcceptUnchanged, Txt(txtSpellLanguageCaption), kLanguageHelpContext)) return;
  // Starting from a record with all properties undefined means the language is the only one given
  // a value; the selection's other formatting is not named in the change.
  TCharFormat format = UndefinedCharFormat();
  format[cpLanguage] = static_cast<int32_t>(language);
  ApplyCharFormat(doc, format, 0, true);
}

class TLanguageDataCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdHyphenation || id == cmdToggleAutoHyphenation || id == cmdThesaurus;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc || DocState(*doc).CheckReadOnly()) return;
    switch (id) {
      case cmdHyphenation: HyphenationCommand(*doc); break;
      case cmdToggleAutoHyphenation: ToggleAutoHyphenation(*doc); break;
      case cmdThesaurus: ThesaurusCommand(*doc); break;
      default: break;
    }
    // Typing goes on in the document once a dialog is gone.
    if (DocFormOf(doc) && GetActiveDoc() == doc) ActivateDocWindow(*doc);
  }
};

TLanguageDataCommands g_commands;

// The font family's language commands: Language (12440) and Clear Language
// History (12600) of the language menus.
class TLanguageCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdLanguage || id == cmdClearLanguageHistory; }
  void Execute(TCommandId id, const void*) override {
    // Handled before the document check, because clearing the history needs no document and must
    // work with a read-only one too.
    if (id == cmdClearLanguageHistory) {
      if (TLangManager* languages = GetLangManager()) languages->Recent.Clear();
      MarkUiDirty();
      return;
    }
    TDoc* doc = GetCommandTargetDoc();
    if (!doc || DocState(*doc).CheckReadOnly()) return;
    ChooseSelectionLanguage(*doc);
    if (DocFormOf(doc) && GetActiveDoc() == doc) ActivateDocWindow(*doc);
    MarkUiDirty();
  }
};

TLanguageCommands g_languageCommands;

}  // namespace

void RegisterLanguageDataCommands() {
  // The executors are handed over by address. They are namespace-scope objects, and the same
  // addresses and families must be used again to remove them.
  AddCommandFamilyPart(TCommandFamily::File, &g_commands);
  AddCommandFamilyPart(TCommandFamily::Font, &g_languageCommands);
  RegisterDocHyphenator();
  RegisterHyphExceptionSettings();
  // The loaded thesaurus data live until the program ends.
  SetStartupRoutine(srThesaurus, [] { FreeThesaurusCache(); });
}

void UnregisterLanguageDataCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Font, &g_languageCommands);
  RemoveCommandFamilyPart(TCommandFamily::File, &g_commands);
  UnregisterDocHyphenator();
}
