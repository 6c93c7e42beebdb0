/*
 * Edits a copy of the template record: the default format of new documents and one template name
 * per slot. Rows in both lists carry their format number as the item's object; SelectedFormat
 * reads it back, and TemplateSlotOfFormat turns it into the index of the stored name. Changes go
 * into Templates at once, and ShowDocFormatsDialog copies that to the caller only on OK.
 */
#include "ui/dialogs/settings/DocFormatsDialog.h"

#include "document/files/templates/DocumentTemplates.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/DocFormatIds.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"

namespace {

constexpr uint32_t kDocFormatsHelp = 2500;
// The formats that can be saved, in the order they are offered.
constexpr int32_t kWritable[] = {dfRtf, dfDoc, dfDocx, dfEncrypted, dfPlainText};

// The pointer is just a carrier for the number and is never followed; the readers cast it back the
// same way.
void* FormatObject(int32_t format) { return reinterpret_cast<void*>(static_cast<intptr_t>(format)); }

}  // namespace

int TemplateSlotOfFormat(int32_t format) {
  switch (format) {
    case dfDoc: return 1;
    case dfDocx: return 2;
    case dfEncrypted: return 3;
    case dfPlainText: return 4;
    default: return 0;
  }
}

std::string TemplateNameOf(const TDefDocTemplates& templates, int32_t format) {
  const int slot = TemplateSlotOfFormat(format);
  const std::u16string& name = templates.Templates[slot];
  // An empty name means the built-in template: slot 4, plain text, has its own, and the other
  // slots share the normal one.
  if (name.empty()) return slot == 4 ? Txt(txtPlainTemplateFile) : Txt(txtNormalTemplateFile);
  return Utf16ToUtf8(name);
}

TDocFmtAssocForm::TDocFmtAssocForm(TComponent* owner, const TDefDocTemplates& templates)
    : TStdDlgForm(owner, DialogFormChain("TDocFmtAssocForm")), Templates(templates) {
  SetHelpContext(kDocFormatsHelp);
  FFormats = FormPart<TListBox>(this, "FormatsLstBx");
  FTemplate = FormPart<TEdit>(this, "TemplateEdt");
  FDefault = FormPart<TComboBox>(this, "DefaultCmbBx");
  FTemplate->SetReadOnly(true);
  FFormats->Clear();
  FDefault->Clear();
  for (int32_t format : kWritable) {
    // The format number is added to the first text id, so the name texts must keep the same order
    // and gaps as the format numbers.
    const std::string name = Txt(static_cast<uint16_t>(txtDocFormatRtf + format));
    FFormats->AddItem(name, FormatObject(format));
    FDefault->AddItem(name, FormatObject(format));
  }
  FFormats->OnSelect = [this](TListBox*) { ShowFormat(); };
  FormPart<TButton>(this, "ChangeBtn")->OnClick = [this](TControl*) { ChangeTemplate(); };
  FDefault->OnChange = [this](TControl*) {
    if (FDefault->ItemIndex() >= 0)
      Templates.DefDocFmt =
          static_cast<int32_t>(reinterpret_cast<intptr_t>(FDefault->Items().Objects(FDefault->ItemIndex())));
  };
  // The box was filled in the order of kWritable, so the same index serves both. A default format
  // that is not offered shows as row 0, RTF, while the record keeps its value until the user picks
  // another.
  int selected = 0;
  for (int i = 0; i < FDefault->Count(); ++i)
    if (kWritable[i] == Templates.DefDocFmt) selected = i;
  FDefault->SetItemIndex(selected);
  FFormats->SetItemIndex(0);
  // Sets the name directly because ShowFormat would also check the file and could bring up its
  // error message while the form is still being built.
  FTemplate->SetText(TemplateNameOf(Templates, SelectedFormat()));
}

TDocFmtAssocForm::~TDocFmtAssocForm() = default;

int32_t TDocFmtAssocForm::SelectedFormat() const {
  const int i = FFormats->ItemIndex();
  return i >= 0 ? static_cast<int32_t>(reinterpret_cast<intptr_t>(FFormats->Items().Objects(i))) : dfRtf;
}

void TDocFmtAssocForm::ShowFormat() {
  const std::string name = TemplateNameOf(Templates, SelectedFormat());
  FTemplate->SetText(name);
  const std::string path = TemplatePath(name);
  if (!FileExists(path)) ErrorMsg(::Format(Txt(txtCannotOpenFile), {path}));
}

void TDocFmtAssocForm::ChangeTemplate() {
  std::string name = TemplateNameOf(Templates, SelectedFormat());
  // The current name goes in and the chosen one comes back in the same variable. If the choice is
  // not confirmed nothing is stored, so an empty slot stays empty and keeps using the built-in
  // name.
  if (!ChooseDocumentTemplate(name)) return;
  Templates.Templates[TemplateSlotOfFormat(SelectedFormat())] = Utf8ToUtf16(name);
  FTemplate->SetText(name);
}

bool ShowDocFormatsDialog(TDefDocTemplates& templates) {
  TDocFmtAssocForm form(nullptr, templates);
  if (form.ShowModal() != mrOk) return false;
  templates = form.Templates;
  return true;
}
