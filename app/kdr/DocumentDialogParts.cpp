/*
 * Ties the document-wide dialogs to the command families and to the hooks through which reading
 * and saving ask for a choice. A command reaches the executor that owns its id, which works on the
 * command target document and does nothing when there is none. The two encoding choosers are plain
 * functions handed out by address: both pack their arguments into a TTextConversion, show the same
 * dialog and pass the answer back.
 */
#include "app/kdr/DocumentDialogParts.h"

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/DocProps.h"
#include "document/files/plaintext/PlainTextReader.h"
#include "document/files/saving/SaveCommands.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/documents/DocumentDialogs.h"
#include "ui/dialogs/documents/EbookDialog.h"
#include "ui/dialogs/documents/TextConvDialog.h"
#include "ui/dialogs/documents/WebPageDialog.h"
#include "ui/dialogs/settings/SmallSettingsDialogs.h"
#include "ui/commands/viewforms/ZoomForm.h"

namespace {

// One executor serves both ids; it is registered with the family of each.
class TDocumentDialogCommands : public TCommandExecutor {
 public:
  explicit TDocumentDialogCommands(TCommandId id) : FId(id) {}
  bool Owns(TCommandId id) const override { return id == FId; }
  // Ownership depends on the id alone, but handling also needs a target document, so without one
  // the command is owned yet not handled.
  bool Handles(TCommandId id) const override { return Owns(id) && GetCommandTargetDoc() != nullptr; }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    if (id == cmdApplyDocumentTemplate) {
      (void)RunApplyTemplateDialog(*doc);
      return;
    }
    TDocProps props = DocInfo(*doc).Properties;
    // The dialog works on a copy, so a refused dialog leaves the document as it was; accepted
    // values go in through a document operation.
    if (ShowDocPropertiesDialog(props)) DocState(*doc).DoDataOperation(ocSetDocumentProperties, &props);
  }

 private:
  TCommandId FId;
};

TDocumentDialogCommands g_properties(cmdDocumentProperties), g_applyTemplate(cmdApplyDocumentTemplate);

// Save As Web Page (230) and Save As eBook (231).
class TWebAndEbookCommands : public TCommandExecutor {
 public:
  bool Owns(TCommandId id) const override { return id == cmdSaveAsWebPage || id == cmdSaveAsEbook; }
  bool Handles(TCommandId id) const override { return Owns(id) && GetCommandTargetDoc() != nullptr; }
  void Execute(TCommandId id, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    if (id == cmdSaveAsWebPage)
      SaveAsWebPage(*doc);
    else
      SaveAsEbook(*doc);
    MarkUiDirty();
  }
};

TWebAndEbookCommands g_webAndEbook;

// teUndecided tells the caller that the dialog was not accepted. The sample is copied because a
// string_view does not own its bytes.
TTextEncoding ChooseReadingEncoding(std::string_view sample, TTextEncoding detected, const std::string&) {
  TTextConversion conversion;
  conversion.Mode = TTextConversion::Reading;
  conversion.Bytes = std::string(sample);
  conversion.Encoding = detected;
  return ChooseTextEncoding(conversion) ? conversion.Encoding : teUndecided;
}

// Both references carry the preset in and the choice out; on false they keep the values they came
// with.
bool ChooseSavingEncoding(const std::u16string& sample, int32_t& encoding, uint8_t& lineBreakStyle) {
  TTextConversion conversion;
  conversion.Mode = TTextConversion::Writing;
  conversion.Text = sample;
  conversion.Encoding = encoding;
  conversion.LineBreakStyle = lineBreakStyle;
  if (!ChooseTextEncoding(conversion)) return false;
  encoding = conversion.Encoding;
  lineBreakStyle = conversion.LineBreakStyle;
  return true;
}

}  // namespace

void RegisterDocumentDialogParts() {
  // The families keep pointers to these executors, which is why they are objects of namespace
  // scope.
  AddCommandFamilyPart(TCommandFamily::File, &g_properties);
  AddCommandFamilyPart(TCommandFamily::Object, &g_applyTemplate);
  AddCommandFamilyPart(TCommandFamily::File, &g_webAndEbook);
  SetDocPropertiesEditor(&ShowDocPropertiesDialog);
  SetTextEncodingChooser(&ChooseReadingEncoding);
  SetDefaultZoomEditor(&ShowDefaultZoomDialog);
  SetSaveEncodingChooser(&ChooseSavingEncoding);
}
