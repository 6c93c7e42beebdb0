// The commands that open the reference dialogs.  This part is asked before
// the field commands, so Insert Table Of Contents and Index open their
// dialogs once the program has them.
#include "document/editing/fields/FieldUpdate.h"
#include "document/model/objects/Field.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/SeamRegistry.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectCommandSupport.h"
#include "ui/commands/objects/ReferenceDialogs.h"

namespace {

// Used while no dialogs are set, so g_dialogs can be followed without a null check.
TReferenceDialogs g_none;
TReferenceDialogs* g_dialogs = &g_none;

KST_SEAM("ReferenceDialogs", [] { return g_dialogs == &g_none; });

// Maps a command to the dialog it opens; several commands can share one. The dialog is written
// only when the answer is true, so callers must test the answer before reading it.
bool DialogOf(TCommandId id, TReferenceDialog& dialog) {
  switch (id) {
    case cmdInsertHyperlink:
    case cmdEditHyperlink: dialog = TReferenceDialog::Hyperlink; return true;
    case cmdInsertDateTime:
    case cmdInsertCurrentDate:
    case cmdInsertCurrentTime: dialog = TReferenceDialog::DateTime; return true;
    case cmdInsertField:
    case cmdModifyFieldProperties: dialog = TReferenceDialog::Field; return true;
    case cmdInsertToc:
    case cmdModifyToc: dialog = TReferenceDialog::Toc; return true;
    case cmdInsertIndex:
    case cmdModifyIndex: dialog = TReferenceDialog::Index; return true;
    case cmdNewIndexEntry: dialog = TReferenceDialog::IndexEntry; return true;
    default: return false;
  }
}

// Null tells the dialog call that the selection or caret touches no field of the wanted type.
TField* First(const std::vector<TField*>& fields) { return fields.empty() ? nullptr : fields.front(); }

// Availability is decided for each dialog separately: a command is handled only if its own dialog
// exists, and is otherwise declined here. Execute looks up the fields concerned and passes them
// on; changing the document is left to the dialogs.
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
      case cmdInsertHyperlink: d.Hyperlink(doc, nullptr); break;
      case cmdEditHyperlink: d.Hyperlink(doc, First(FieldsOfSelection(doc, fkField, ftHyperlink))); break;
      // The three date and time commands open the same dialog and differ only in this number.
      case cmdInsertDateTime: d.DateTime(doc, 0); break;
      case cmdInsertCurrentDate: d.DateTime(doc, 1); break;
      case cmdInsertCurrentTime: d.DateTime(doc, 2); break;
      case cmdInsertField: d.Field(doc, {}); break;
      // Type 255 matches any field type, and the whole list is passed, not just the first field.
      case cmdModifyFieldProperties: d.Field(doc, FieldsOfSelection(doc, fkField, 255)); break;
      case cmdInsertToc: d.Toc(doc, nullptr); break;
      case cmdModifyToc: d.Toc(doc, First(FieldsOfSelection(doc, fkField, ftToc))); break;
      // Unlike the table of contents, inserting an index passes on an index already at the
      // selection, exactly as modifying does.
      case cmdInsertIndex: d.Index(doc, First(FieldsOfSelection(doc, fkField, ftIndex))); break;
      case cmdModifyIndex: d.Index(doc, First(FieldsOfSelection(doc, fkField, ftIndex))); break;
      case cmdNewIndexEntry: d.IndexEntry(doc); break;
      default: break;
    }
    // Runs whatever the dialog did, since its outcome is not looked at here.
    MarkUiDirty();
  }
};

TReferenceDialogCommands g_commands;

}  // namespace

TReferenceDialogs& GetReferenceDialogs() { return *g_dialogs; }
// Null restores the empty set. The object is not owned, so it must outlive its use here.
void SetReferenceDialogs(TReferenceDialogs* dialogs) { g_dialogs = dialogs ? dialogs : &g_none; }

// This part joins the Edit family only, so one removal undoes it.
void RegisterReferenceDialogCommands() { AddCommandFamilyPart(TCommandFamily::Edit, &g_commands); }
void UnregisterReferenceDialogCommands() { RemoveCommandFamilyPart(TCommandFamily::Edit, &g_commands); }
