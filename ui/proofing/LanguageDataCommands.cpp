#include "ui/proofing/LanguageDataCommands.h"

#include "document/model/doc/Document.h"
#include "foundation/startup/Startup.h"
#include "proofing/hyphenation/DocHyphenator.h"
#include "proofing/hyphenation/HyphPatterns.h"
#include "proofing/thesaurus/ThesData.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/HyphenationDialogs.h"
#include "ui/proofing/ThesaurusDialog.h"

namespace {

enum : TCommandId { cmdHyphenation = 870, cmdToggleAutoHyphenation = 875, cmdThesaurus = 880 };

class TLanguageDataCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    return id == cmdHyphenation || id == cmdToggleAutoHyphenation || id == cmdThesaurus;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc || doc->CheckReadOnly()) return;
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

}  // namespace

void RegisterLanguageDataCommands() {
  AddCommandFamilyPart(TCommandFamily::File, &g_commands);
  RegisterDocHyphenator();
  RegisterHyphExceptionSettings();
  // The loaded thesaurus data live until the program ends.
  SetStartupRoutine(srThesaurus, [] { FreeThesaurusCache(); });
}

void UnregisterLanguageDataCommands() {
  RemoveCommandFamilyPart(TCommandFamily::File, &g_commands);
  UnregisterDocHyphenator();
}
