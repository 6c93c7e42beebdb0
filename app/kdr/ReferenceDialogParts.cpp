/*
 * Routes the reference commands to the link, field, date, contents and index dialogs through one
 * stateless static object. Most results are dropped with a void cast, so the caller does not learn
 * how those dialogs ended; only the change of an index entry reports back.
 */
#include "app/kdr/ReferenceDialogParts.h"

#include "ui/commands/objects/ReferenceDialogs.h"
#include "ui/dialogs/fields/DateTimeDialog.h"
#include "ui/dialogs/fields/FieldDialog.h"
#include "ui/dialogs/links/HyperlinkDialog.h"
#include "ui/dialogs/references/IndexDialog.h"
#include "ui/dialogs/references/TocDialog.h"

namespace {

class TProgramReferenceDialogs : public TReferenceDialogs {
 public:
  bool Has(TReferenceDialog) override { return true; }
  void Hyperlink(TDoc& doc, TField* edited) override { (void)ExecuteHyperlinkDialog(doc, edited); }
  void Toc(TDoc& doc, TField* modified) override { (void)ExecuteTocDialog(doc, modified); }
  void DateTime(TDoc& doc, int what) override { (void)InsertDateTime(doc, what); }
  void Field(TDoc& doc, const std::vector<TField*>& fields) override { (void)RunFieldDialog(doc, fields); }
  void Index(TDoc& doc, TField* modified) override { (void)RunIndexDialog(doc, modified); }
  void IndexEntry(TDoc& doc) override { (void)RunNewIndexEntry(doc); }
  // The entry dialog has more than one outcome, and only xeMark counts as true; the entry's text
  // travels in and out through code.
  bool ModifyIndexEntry(TDoc& doc, std::u16string& code) override {
    return ExecuteIndexEntryDialog(doc, code, 1) == xeMark;
  }
};

TProgramReferenceDialogs g_dialogs;

}  // namespace

void RegisterReferenceDialogParts() {
  SetReferenceDialogs(&g_dialogs);
  RegisterReferenceDialogCommands();
}
