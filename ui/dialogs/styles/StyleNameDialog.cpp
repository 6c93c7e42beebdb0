/*
 * Lets the user pick or type a style name and accepts it on OK only when the list knows it or the
 * edit is empty. The edit leads: a click in the list writes the name there, and EditChange brings
 * the list selection and the description in the memo into line with it. ExecuteStyleNameDialog
 * hands the text back and leaves the caller's name alone unless the dialog ended with OK.
 */
#include "ui/dialogs/styles/StyleNameDialog.h"

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/formats/Styles.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"

namespace {

}  // namespace

TStyleNameForm::TStyleNameForm(TComponent* owner, TDoc* doc, const std::u16string& name)
    : TStdDlgForm(owner, DialogFormChain("TStyleNameForm")), FDoc(doc) {
  FEdit = FormPart<TEdit>(this, "Edt");
  FList = FormPart<TListBox>(this, "LstBx");
  FMemo = FormPart<TMemo>(this, "Memo");
  FMemo->SetReadOnly(true);
  FMemo->SetColor(Color());
  if (doc && DocFormats(*doc).Styles) {
    TStringList names;
    DocFormats(*doc).Styles->FillDisplayNames(names);
    names.Sort();
    // Each row carries its style index as its object, since sorting parts the row numbers from the
    // style indexes.
    for (int i = 0; i < names.Count(); ++i) FList->AddItem(names[i], names.Objects(i));
  }
  FList->OnSelect = [this](TListBox*) { ListClick(); };
  FList->OnDblClick = [this](TControl* c) { DlgButtonClick(c); };
  FEdit->OnChange = [this](TControl*) { EditChange(); };
  FEdit->SetText(Utf16ToUtf8(name));
  // Called directly, so the selection and the memo fit the starting name even if setting the text
  // raised no change.
  EditChange();
}

TStyleNameForm::~TStyleNameForm() = default;

void TStyleNameForm::EditChange() {
  const int i = FList->Items().IndexOf(FEdit->Text());
  // Compared again after IndexOf, so that a row is selected only when its spelling is exactly the
  // text in the edit.
  const bool exact = i >= 0 && FList->Items()[i] == FEdit->Text();
  FList->SetItemIndex(exact ? i : -1);
  std::string description;
  if (exact && FDoc && DocFormats(*FDoc).Styles) {
    const auto index = static_cast<int32_t>(reinterpret_cast<intptr_t>(FList->Items().Objects(i)));
    if (index >= 0 && index < DocFormats(*FDoc).Styles->Count())
      description = DocFormats(*FDoc).Styles->Style(index)->Describe();
  }
  FMemo->SetCaption(description);
}

void TStyleNameForm::ListClick() {
  if (FList->ItemIndex() >= 0) FEdit->SetText(FList->Items()[FList->ItemIndex()]);
}

void TStyleNameForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  const std::string name = FEdit->Text();
  if (name.empty() || FList->Items().IndexOf(name) >= 0) return;
  // Resetting the result keeps the dialog open; otherwise the OK set by the base handler would
  // close it with an unknown name.
  SetModalResult(mrNone);
  if (FEdit->CanFocus()) FEdit->SetFocus();
  InfoMsg(::Format(Txt(txtFmtDlgStyleNotPresent), {name}));
}

bool ExecuteStyleNameDialog(TDoc* doc, std::u16string& name) {
  TStyleNameForm dialog(nullptr, doc, name);
  if (dialog.ShowModal() != mrOk) return false;
  name = Utf8ToUtf16(dialog.Edt()->Text());
  return true;
}

bool ExecuteStyleNameDialog(std::u16string& name) { return ExecuteStyleNameDialog(GetActiveDoc(), name); }
