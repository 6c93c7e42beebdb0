// The commands that open the reference dialogs.  This part is asked before
// the field commands, so Insert Table Of Contents and Index open their
// dialogs once the program has them.
#include "document/editing/fields/FieldUpdate.h"
#include "document/model/objects/Field.h"
#include "foundation/seams/SeamRegistry.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectCommandSupport.h"
#include "ui/commands/objects/ReferenceDialogs.h"

namespace {

TReferenceDialogs g_none;
TReferenceDialogs* g_dialogs = &g_none;

KST_SEAM("ReferenceDialogs", [] { return g_dialogs == &g_none; });

bool DialogOf(TCommandId id, TReferenceDialog& dialog) {
  switch (id) {
    case 4540:
    case 4541: dialog = TReferenceDialog::Hyperlink; return true;
    case 3520:
    case 3540:
    case 3560: dialog = TReferenceDialog::DateTime; return true;
    case 3630:
    case 4930: dialog = TReferenceDialog::Field; return true;
    case 4600:
    case 4601: dialog = TReferenceDialog::Toc; return true;
    case 5295:
    case 5330: dialog = TReferenceDialog::Index; return true;
    case 5300: dialog = TReferenceDialog::IndexEntry; return true;
    default: return false;
  }
}

TField* First(const std::vector<TField*>& fields) { return fields.empty() ? nullptr : fields.front(); }

class TReferenceDialogCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    TReferenceDialog dialog;
    return DialogOf(id, dialog) && g_dialogs->Has(dialog);
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* target = BeginDocumentCommand(true);
    if (!target) return;
    TDoc& doc = *target;
    TReferenceDialogs& d = *g_dialogs;
    switch (id) {
      case 4540: d.Hyperlink(doc, nullptr); break;
      case 4541: d.Hyperlink(doc, First(FieldsOfSelection(doc, fkField, ftHyperlink))); break;
      case 3520: d.DateTime(doc, 0); break;
      case 3540: d.DateTime(doc, 1); break;
      case 3560: d.DateTime(doc, 2); break;
      case 3630: d.Field(doc, {}); break;
      case 4930: d.Field(doc, FieldsOfSelection(doc, fkField, 255)); break;
      case 4600: d.Toc(doc, nullptr); break;
      case 4601: d.Toc(doc, First(FieldsOfSelection(doc, fkField, ftToc))); break;
      case 5295: d.Index(doc, First(FieldsOfSelection(doc, fkField, ftIndex))); break;
      case 5330: d.Index(doc, First(FieldsOfSelection(doc, fkField, ftIndex))); break;
      case 5300: d.IndexEntry(doc); break;
      default: break;
    }
    MarkUiDirty();
  }
};

TReferenceDialogCommands g_commands;

}  // namespace

TReferenceDialogs& GetReferenceDialogs() { return *g_dialogs; }
void SetReferenceDialogs(TReferenceDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_none; }

void RegisterReferenceDialogCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_commands); }
void UnregisterReferenceDialogCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_commands); }
