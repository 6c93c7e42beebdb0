// The object commands that run a dialog of the dialogs layer: the
// Footnote and Endnote dialog (insert mode and note options) and the Drop
// Cap dialog.
#include <algorithm>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/Document.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/objects/ObjectCommandSupport.h"
#include "ui/commands/objects/ObjectCommands.h"
#include "ui/commands/objects/ObjectDialogs.h"

namespace {

constexpr TCommandId cmdFootnoteEndnote = 5050, cmdNoteOptions = 5074, cmdDropCapFormat = 15130,
                     cmdRemoveDropCap = 15132;
// The drop-cap position the dialog answers for "None".
constexpr uint8_t dcRemove = 0;
// Note kinds of a new note.
constexpr uint8_t nkFootnote = 1, nkEndnote = 2;

TNoteDialogRunner g_noteDialog = nullptr;
TDropCapDialogRunner g_dropCapDialog = nullptr;
KST_SEAM("NoteDialog", [] { return g_noteDialog == nullptr; });
KST_SEAM("DropCapDialog", [] { return g_dropCapDialog == nullptr; });

// The Footnote and Endnote dialog on the note settings of the section of
// the first selected paragraph; Insert and Apply give the settings to the
// chosen scope, Insert then inserts a note, both one undo step.
void EditNoteSettings(TDoc& doc, bool noteOptions) {
  TNoteDialogRequest request;
  const int32_t par = doc.HasSelection() ? doc.Selection->GetSpan().Start.Pos.Par : doc.Caret.Pos.Par;
  if (TSection* section = doc.GetSectionOfPar(par)) {
    request.Settings[0] = section->Footnotes;
    request.Settings[1] = section->Endnotes;
  } else {
    request.Settings[0] = DefaultFootnoteSettings();
    request.Settings[1] = DefaultEndnoteSettings();
  }
  request.MarkFormats[0] = doc.NoteReferenceFormats[0];
  request.MarkFormats[1] = doc.NoteReferenceFormats[1];
  request.Options.Story = GeneralOptions.NoteKind == nkEndnote ? nkEndnote : nkFootnote;
  const int result = g_noteDialog(doc, request, noteOptions);
  if (result != ndrInsert && result != ndrApply) return;
  GeneralOptions.NoteKind = request.Options.Story;
  std::vector<std::function<void()>> steps;
  steps.push_back([&] { (void)doc.ApplySectionFormat(request.Scope, nullptr, request.Settings, 2); });
  if (result == ndrInsert) steps.push_back([&] { doc.DoDataOperation(ocInsertNote, &request.Options); });
  RunAsOneStep(doc, steps);
}

// The Drop Cap dialog on the settings the document's drop caps share (a
// setting in which they differ starts unchanged); on OK the settings go to
// every drop cap of the document, or "None" removes them.
void FormatDropCaps(TDoc& doc) {
  std::vector<int32_t> pars;
  TDropCapSettings settings{dcDropped, 3, 0, 0};
  bool first = true;
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    TField* field = doc.GetField(i);
    if (field->Kind != fkDropCap) continue;
    const TDropCapSettings s = GetDropCapSettings(*field);
    if (first) {
      settings = s;
      first = false;
    } else {
      if (s.Position != settings.Position) settings.Position = dcUnchangedByte;
      if (s.Lines != settings.Lines) settings.Lines = dcUnchangedByte;
      if (s.Distance != settings.Distance) settings.Distance = dcUnchangedDistance;
    }
    pars.push_back(doc.GetFieldRangePtr(field)->Start.Pos.Par);
  }
  if (pars.empty()) return;
  TDropCapRequest request;
  if (!g_dropCapDialog(settings, request.FontName)) return;
  if (settings.Position == dcRemove) {
    ExecuteCommand(cmdRemoveDropCap);
    return;
  }
  request.Settings = settings;
  doc.DoValueRangeOperation(ocFormatDropCap, &request, &pars, nullptr);
}

class TObjectDialogCommands : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override {
    if (id == cmdFootnoteEndnote || id == cmdNoteOptions) return g_noteDialog != nullptr;
    return id == cmdDropCapFormat && g_dropCapDialog != nullptr;
  }
  void Execute(TCommandId id, const void*) override {
    TDoc* target = GetCommandTargetDoc();
    if (!target || !Handles(id)) return;
    target->AccumulateEditingTime();
    target->FlushDeferredRefresh();
    if (id == cmdDropCapFormat)
      FormatDropCaps(*target);
    else
      EditNoteSettings(*target, id == cmdNoteOptions);
    MarkUiDirty();
  }
};

TObjectDialogCommands g_dialogCommands;

}  // namespace

void SetNoteDialogRunner(TNoteDialogRunner runner) { g_noteDialog = runner; }
void SetDropCapDialogRunner(TDropCapDialogRunner runner) { g_dropCapDialog = runner; }

void RegisterObjectDialogCommands() {
  AddCommandFamilyPart(TCommandFamily::Edit, &g_dialogCommands);
  AddCommandFamilyPart(TCommandFamily::Object, &g_dialogCommands);
}

void UnregisterObjectDialogCommands() {
  RemoveCommandFamilyPart(TCommandFamily::Object, &g_dialogCommands);
  RemoveCommandFamilyPart(TCommandFamily::Edit, &g_dialogCommands);
}
