/*
 * Lets the user choose between being asked about each conversion and using a fixed encoding and
 * line end. Both choices travel in the encoding number, where -1 stands for asking. The
 * constructor turns that number into radio buttons and list rows, UpdatePanel enables the options
 * to match, and Result turns the controls back into numbers after OK.
 */
#include "ui/dialogs/settings/PlainTextFilesDialog.h"

#include <algorithm>

#include "document/files/plaintext/TextEncodings.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "foundation/controls/FormClasses.h"

namespace {

// The encoding selected while the File Conversion dialog is asked for.
constexpr int32_t kSuggestedEncoding = teUtf8Bom;

}  // namespace

TTxtSettingsForm::TTxtSettingsForm(TComponent* owner, int32_t encoding, int32_t lineEnd)
    : TStdDlgForm(owner, DialogFormChain("TTxtSettingsForm")) {
  FAsk = FormPart<TRadioButton>(this, "AskBtn");
  FAlways = FormPart<TRadioButton>(this, "AlwaysBtn");
  FEncodings = FormPart<TListBox>(this, "EncodingLstBx");
  FLineEnds = FormPart<TComboBox>(this, "LineEndCmbBx");
  FPanel = FormPart<TPanel>(this, "OptionsPnl");
  // Rows are added in number order from 0, so a row's index is the encoding itself; the line ends
  // below work the same way.
  for (int e = 0; e < TextEncodingCount; ++e) FEncodings->AddItem(TextEncodingName(static_cast<TTextEncoding>(e)));
  for (int style = 0; style < LineBreakStyleCount; ++style) FLineEnds->AddItem(LineBreakStyleName(style));
  // A number at or above the count is treated like -1, so an unknown stored encoding leads to
  // asking.
  const bool ask = encoding < 0 || encoding >= TextEncodingCount;
  FAsk->SetChecked(ask);
  FAlways->SetChecked(!ask);
  FEncodings->SetItemIndex(ask ? kSuggestedEncoding : encoding);
  FLineEnds->SetItemIndex(std::clamp(lineEnd, 0, LineBreakStyleCount - 1));
  FAsk->OnClick = [this](TControl*) { UpdatePanel(); };
  FAlways->OnClick = [this](TControl*) { UpdatePanel(); };
  UpdatePanel();
}

TTxtSettingsForm::~TTxtSettingsForm() = default;

void TTxtSettingsForm::UpdatePanel() {
  const bool on = FAlways->Checked();
  FPanel->SetEnabled(on);
  // Switches the controls placed directly on the panel along with it; those nested deeper have
  // another parent and are not reached. Components that are not controls fail the cast and are
  // passed over.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(Components(i)); c && c->Parent() == FPanel) c->SetEnabled(on);
}

void TTxtSettingsForm::Result(int32_t& encoding, int32_t& lineEnd) const {
  if (FAsk->Checked()) {
    // The line end is left alone here, so the caller's earlier value survives a switch to asking.
    encoding = -1;
    return;
  }
  // No selection gives -1, which would mean asking, so it is raised to the first encoding.
  encoding = std::max(0, FEncodings->ItemIndex());
  lineEnd = std::max(0, FLineEnds->ItemIndex());
}

bool ShowPlainTextFilesDialog(int32_t& encoding, int32_t& lineEnd) {
  TTxtSettingsForm form(nullptr, encoding, lineEnd);
  if (form.ShowModal() != mrOk) return false;
  form.Result(encoding, lineEnd);
  return true;
}
