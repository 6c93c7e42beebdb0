// The dialogs the object commands run, handed to them from the dialogs
// layer: the Footnote and Endnote dialog and the Drop Cap dialog.
#include "app/kdr/ObjectDialogParts.h"

#include "ui/commands/objects/ObjectDialogs.h"
#include "ui/dialogs/font/DropCapDialog.h"
#include "ui/dialogs/notes/FootnoteDialog.h"

namespace {

int RunNoteDialog(TDoc& doc, TNoteDialogRequest& request, bool noteOptions) {
  TNoteDialogData data;
  data.Options = request.Options;
  data.MarkFormats[0] = request.MarkFormats[0];
  data.MarkFormats[1] = request.MarkFormats[1];
  data.Settings[0] = request.Settings[0];
  data.Settings[1] = request.Settings[1];
  data.Scope = request.Scope;
  const int result = ExecuteFootnoteDialog(&doc, data, false, noteOptions);
  request.Options = data.Options;
  request.MarkFormats[0] = data.MarkFormats[0];
  request.MarkFormats[1] = data.MarkFormats[1];
  request.Settings[0] = data.Settings[0];
  request.Settings[1] = data.Settings[1];
  request.Scope = data.Scope;
  return result == ndInsert ? ndrInsert : result == ndApply ? ndrApply : ndrCancel;
}

}  // namespace

void RegisterObjectDialogParts() {
  SetNoteDialogRunner(&RunNoteDialog);
  SetDropCapDialogRunner(&ExecuteDropCapDialog);
}
