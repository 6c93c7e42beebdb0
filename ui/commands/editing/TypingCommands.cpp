#include "ui/commands/editing/TypingCommands.h"

#include <string>

#include "document/editing/autocorrect/AutoCorrectService.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "ui/commands/editing/EditCommandSupport.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

// The caret, without a selection, at offset 0 of a table's first paragraph.
bool AtTableStart(TDoc& doc) {
  const TTextPos at = DocSelection(doc).Caret.Pos;
  if (DocSelection(doc).HasSelection() || at.Offset != 0 || !DocTables(doc).IsTablePar(at.Par)) return false;
  return at.Par == 0 || !DocTables(doc).IsTablePar(at.Par - 1) || !DocTables(doc).InSameTable(at.Par - 1, at.Par);
}

class TTypingCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdParagraphEnd || id == cmdLineBreak || id == cmdTab; }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc || DocState(*doc).CheckReadOnly()) return;
    DocInfo(*doc).AccumulateEditingTime();
    // Enter at a table's very first position puts a paragraph before the
    // table (the table split does that), not into its first cell.
    if (id == cmdParagraphEnd && AtTableStart(*doc) && RunOtherCommand(cmdSplitTable)) return;
    // The text input of a typed key: one undoable step, over the selection.
    std::u16string text(1, id == cmdParagraphEnd ? u'\r' : id == cmdLineBreak ? u'\v' : u'\t');
    const bool single = !DocSelection(*doc).Selection || DocSelection(*doc).Selection->Count() <= 1;
    TAutoCorrectRequest request{text[0], DocSelection(*doc).GetSelStartPos().Pos};
    DocState(*doc).DoDataOperation(ocTypeText, &text);
    // AutoCorrect looks back from where the character went in.
    if (single && (AutocorrectSettings.Flags & 0x0001) && DocCore(*doc).Mode(mfLastOperationHadRecords)) {
      DocState(*doc).DoDataOperation(ocAutoCorrectWord, &request);
      if (DocCore(*doc).Mode(mfLastOperationHadRecords)) FireSoundEvent(2200);
    }
  }
};

TTypingCommands g_typing;

}  // namespace

void RegisterTypingCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_typing); }

void UnregisterTypingCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_typing); }
