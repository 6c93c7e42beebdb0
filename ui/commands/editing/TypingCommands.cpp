#include "ui/commands/editing/TypingCommands.h"

#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/Document.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// "Insert paragraph end mark", "Insert line break", "Insert tab".
constexpr TCommandId cmdParagraphEnd = 3000, cmdLineBreak = 3001, cmdTab = 3003;

class TTypingCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdParagraphEnd || id == cmdLineBreak || id == cmdTab; }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc || doc->CheckReadOnly()) return;
    doc->AccumulateEditingTime();
    // The text input of a typed key: one undoable step, over the selection.
    std::u16string text(1, id == cmdParagraphEnd ? u'\r' : id == cmdLineBreak ? u'\v' : u'\t');
    doc->DoDataOperation(ocTypeText, &text);
  }
};

TTypingCommands g_typing;

}  // namespace

void RegisterTypingCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_typing); }

void UnregisterTypingCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_typing); }
