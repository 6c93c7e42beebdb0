/*
 * Runs two modal editors, one for a sorted list of strings and one for a single line of text. The
 * list editor changes FWork, a sorted copy, and keeps the list box in step with it index by index;
 * the caller's list is written only after OK. UpdateButtons derives the button states from the
 * current text, and AddEntry and the OK handling rely on its Add state. Both dialogs stay open by
 * setting the modal result back to mrNone. Two globals hand a preset text and a length limit to
 * the next dialog.
 */
#include "foundation/forms/StrEditForms.h"
#include "foundation/forms/FormParts.h"

#include <algorithm>

#include "foundation/controls/AdvComboBox.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/files/FileUtils.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/FormReader.h"
#include "platform/input/Keys.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/base/SysUtils.h"

namespace {

// The optional message asked when a typed text was not added.
constexpr uint8_t kCloseWithoutAddingMessage = 35;
// "Cannot open file "%s"."
constexpr uint16_t kTxtCannotOpenFile = 206;

// The classes the form text names, known before the form is read.
const std::vector<std::string>& Chain(const char* cls) {
  // Runs while the base constructor's arguments are evaluated, so the classes are registered
  // before TStdDlgForm starts.
  RegisterFoundationFormClasses();
  static const std::vector<std::string> list{"TStrLstEditForm"};
  static const std::vector<std::string> edit{"TStrEditForm"};
  return std::string_view(cls) == "TStrLstEditForm" ? list : edit;
}

}  // namespace

std::string& StrLstEditPresetText() {
  static std::string text;
  return text;
}

int32_t& StrEditMaxLength() {
  static int32_t length = 0;
  return length;
}

// ---------------------------------------------------------------- TStrLstEditForm

TStrLstEditForm::TStrLstEditForm(TComponent* owner) : TStdDlgForm(owner, Chain("TStrLstEditForm")) {
  FLabel = FormPart<TLabel>(this, "MainLbl");
  FEdit = FormPart<TEdit>(this, "StrEdt");
  FCombo = FormPart<TAdvComboBox>(this, "PredefCmbBx");
  FList = FormPart<TListBox>(this, "StrLstBx");
  FAdd = FormPart<TButton>(this, "AddBtn");
  FDelete = FormPart<TButton>(this, "DeleteBtn");
  FDeleteAll = FormPart<TButton>(this, "DeleteAllBtn");
  FLoad = FormPart<TButton>(this, "LoadBtn");
  FSave = FormPart<TButton>(this, "SaveBtn");
  FOpenDlg = FormPart<TOpenDialog>(this, "OpenDlg");
  FSaveDlg = FormPart<TSaveDialog>(this, "SaveDlg");

  FEdit->OnChange = [this](TControl*) { UpdateButtons(); };
  // The edit's navigation keys move through the list.
  FEdit->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState shift) {
    // With predefined values the combo box is used and the edit is hidden.
    if (FPredefined) return;
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) FList->KeyDown(key, shift);
  };
  FCombo->OnChange = [this](TControl*) { UpdateButtons(); };
  FList->OnClick = [this](TControl*) { ListClick(); };
  FAdd->OnClick = [this](TControl*) { AddEntry(); };
  FDelete->OnClick = [this](TControl*) { DeleteEntry(); };
  FDeleteAll->OnClick = [this](TControl*) { DeleteAll(); };
  FLoad->OnClick = [this](TControl*) { LoadFromFile(); };
  FSave->OnClick = [this](TControl*) { SaveToFile(); };
}

TStrLstEditForm::~TStrLstEditForm() = default;

// An empty result also stands for no choice in the combo box, so callers treat both modes alike.
std::string TStrLstEditForm::CurrentText() const {
  if (!FPredefined) return FEdit->Text();
  return FCombo->ItemIndex() >= 0 ? FCombo->Items()[FCombo->ItemIndex()] : std::string();
}

// FUpdating holds back UpdateButtons until the working copy and the list box agree.
void TStrLstEditForm::Setup(TStringList& list, const TStringList* predefined) {
  FPredefined = predefined;
  FUpdating = true;
  // Set before the sort, so that order and lookups follow the caller's rule on case.
  FWork.CaseSensitive = list.CaseSensitive;
  FWork.Duplicates = TDuplicates::dupIgnore;
  FWork.Assign(list);
  FWork.SetSorted(true);
  if (predefined) {
    FCombo->SetItems(*predefined);
    FCombo->Show();
    FEdit->Hide();
    FLabel->FocusControl = FCombo;
  } else {
    FCombo->Hide();
    FEdit->Show();
    FLabel->FocusControl = FEdit;
  }
  FList->SetItems(FWork);
  FUpdating = false;
  UpdateButtons();
  if (FWork.Count() > 0) {
    FList->SetItemIndex(-1);
    ListClick();
  }
  if (!predefined) {
    // Must follow ListClick, which empties the edit when nothing is selected. With predefined
    // values the preset is not used up.
    FEdit->SetText(StrLstEditPresetText());
    StrLstEditPresetText().clear();
  }
}

// Typed mode judges Delete by the text, predefined mode by the selected row. With a and b in the
// list, typing b finds index 1: Add goes off and Delete on. Typing c finds -1: Delete goes off,
// and Add comes on if the validator accepts c.
void TStrLstEditForm::UpdateButtons() {
  if (FUpdating) return;
  const std::string text = CurrentText();
  const int index = text.empty() ? -1 : FWork.IndexOf(text);
  // Typing scrolls to a matching entry; a click does not, as its row is already the source of the
  // text.
  if (!FSyncing && index >= 0) FList->MakeVisible(index);
  if (FPredefined) {
    FAdd->SetEnabled(FCombo->ItemIndex() >= 0 && index < 0);
    FDelete->SetEnabled(FList->ItemIndex() >= 0);
  } else {
    FAdd->SetEnabled(!text.empty() && index < 0 && (!FValidate || FValidate(text)));
    FDelete->SetEnabled(index >= 0);
  }
  FDeleteAll->SetEnabled(FWork.Count() > 0);
}

void TStrLstEditForm::ListClick() {
  if (FPredefined) {
    UpdateButtons();
    return;
  }
  // Covers the update that the text change can trigger as well as the direct call below.
  FSyncing = true;
  const int sel = FList->ItemIndex();
  FEdit->SetText(sel >= 0 ? FWork[sel] : std::string());
  UpdateButtons();
  FSyncing = false;
  FEdit->SetFocus();
  FEdit->SelectAll();
}

// The Add button's state carries the rules (not empty, not present, valid), so a call from
// elsewhere obeys them too.
void TStrLstEditForm::AddEntry() {
  if (!FAdd->Enabled()) return;
  const std::string text = CurrentText();
  const int i = FWork.Add(text);
  if (i < 0) return;
  // The index comes from the sorted copy; inserting at the same place keeps both lists parallel,
  // which DeleteEntry needs.
  FList->InsertItem(i, text);
  FList->SetItemIndex(i);
  ListClick();
}

void TStrLstEditForm::DeleteEntry() {
  const int i = FPredefined ? FList->ItemIndex() : FWork.IndexOf(CurrentText());
  if (i < 0 || i >= FWork.Count()) return;
  const int top = FList->TopIndex();
  FWork.Delete(i);
  FList->DeleteItem(i);
  // The next entry moves up into the selection; after deleting index 2 of three entries, min(2, 1)
  // selects the new last one.
  if (FList->Count() > 0) FList->SetItemIndex(std::min(i, FList->Count() - 1));
  // Restored last, since selecting a row may scroll the list.
  FList->SetTopIndex(top);
  UpdateButtons();
}

void TStrLstEditForm::DeleteAll() {
  if (!ConfirmYesNo(Txt(txtDeleteAllItems))) return;
  FWork.Clear();
  FList->Clear();
  UpdateButtons();
}

// Replaces the whole working copy instead of adding to it. A failed read returns before FWork is
// touched.
void TStrLstEditForm::LoadFromFile() {
  if (!FOpenDlg->Execute()) return;
  const std::string path = FOpenDlg->Files.empty() ? Utf16ToUtf8(FOpenDlg->FileName) : FOpenDlg->Files[0];
  TStringList lines;
  try {
    lines.LoadFromFile(path);
  } catch (const Exception&) {
    ErrorMsg(Format(Txt(kTxtCannotOpenFile), {path}));
    return;
  }
  lines.CaseSensitive = FWork.CaseSensitive;
  lines.Sort();
  TStringList loaded;
  loaded.CaseSensitive = FWork.CaseSensitive;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& s = lines[i];
    if (s.empty() || (FValidate && !FValidate(s))) continue;
    // Sorting brings equal strings together, so comparing with the last one kept is enough: a, a,
    // b loads as a, b.
    if (loaded.Count() > 0 && loaded[loaded.Count() - 1] == s) continue;
    loaded.Add(s);
  }
  FWork.SetSorted(false);
  FWork.Assign(loaded);
  FWork.SetSorted(true);
  FList->SetItems(FWork);
  UpdateButtons();
}

void TStrLstEditForm::SaveToFile() {
  FSaveDlg->FileName = Utf8ToUtf16(RemoveFileNameChars(Caption()) + ".txt");
  if (!FSaveDlg->Execute()) return;
  const std::string path = FSaveDlg->Files.empty() ? Utf16ToUtf8(FSaveDlg->FileName) : FSaveDlg->Files[0];
  try {
    FWork.SaveToFile(path);
  } catch (const Exception&) {
    ShowFileAccessError(Utf8ToUtf16(path), 1);
  }
}

void TStrLstEditForm::DlgButtonClick(TControl* sender) {
  // The base class goes first because it sets the modal result examined here.
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // Refreshes the Add state; if it is enabled, the text is a valid entry not yet in the list, and
  // answering No returns to the dialog.
  UpdateButtons();
  if (FAdd->Enabled() &&
      ShowOptionalMessageFmt(Txt(txtOptCloseWithoutAdding), {CurrentText()}, mkConfirm, kCloseWithoutAddingMessage) ==
          idNo) {
    SetModalResult(mrNone);
    return;
  }
  if (FAccept && !FAccept()) SetModalResult(mrNone);
}

// Cancel leaves the list as it was. After OK an unsorted list gets its sorted setting back, but
// its strings arrive in the working copy's sorted order.
bool TStrLstEditForm::Execute(TStringList& list, const TStringList* predefined, const std::string& caption,
                              const std::string& labelText, uint32_t helpContext, bool showLoadSave,
                              TValidate validate, TAccept accept, TSetup setup) {
  TStrLstEditForm dialog(nullptr);
  // The validator must be in place before Setup, which already uses it to set the Add button.
  dialog.FValidate = std::move(validate);
  dialog.FAccept = std::move(accept);
  dialog.Setup(list, predefined);
  // Runs before the caption, label, help context and button visibility are set, so those override
  // what the callback gives them.
  if (setup) setup(&dialog);
  dialog.SetCaption(caption);
  dialog.FLabel->SetCaption(labelText);
  dialog.SetHelpContext(helpContext);
  dialog.FLoad->SetVisible(showLoadSave);
  dialog.FSave->SetVisible(showLoadSave);
  if (dialog.ShowModal() != mrOk) return false;
  const bool sorted = list.Sorted();
  list.SetSorted(false);
  list.Assign(dialog.FWork);
  list.SetSorted(sorted);
  return true;
}

// ---------------------------------------------------------------- TStrEditForm

TStrEditForm::TStrEditForm(TComponent* owner) : TStdDlgForm(owner, Chain("TStrEditForm")) {
  FEdit = FormPart<TEdit>(this, "Edt");
}

TStrEditForm::~TStrEditForm() = default;

void TStrEditForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // Without a validator any text is accepted.
  if (ModalResult() != mrOk || !FValidate) return;
  if (!FValidate(FEdit->Text())) {
    SetModalResult(mrNone);
    // Enter leaves the focus in the box, which then does not select on
    // entry: the refused name is selected here for the next try.
    FEdit->SetFocus();
    FEdit->SelectAll();
  }
}

bool TStrEditForm::Execute(std::string& text, const std::string& caption, TValidate validate) {
  TStrEditForm dialog(nullptr);
  dialog.FValidate = std::move(validate);
  dialog.SetCaption(caption);
  dialog.FEdit->SetMaxLength(StrEditMaxLength());
  // Cleared before the dialog runs, so the limit is used up even on Cancel.
  StrEditMaxLength() = 0;
  dialog.FEdit->SetText(text);
  if (dialog.ShowModal() != mrOk) return false;
  text = dialog.FEdit->Text();
  return true;
}
