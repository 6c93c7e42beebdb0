/*
 * Shows the clipboard's formats in a dialog and hands back the one picked. ExecutePasteChoice
 * fills the list before showing the form; while the form is visible, each clipboard update fills
 * it again. List items and FFormats run in parallel, so an item's index finds its format on OK.
 * The choice is also kept in a static for the life of the process, where the next filling looks it
 * up to preselect an item.
 */
#include "document/editing/clipboard/PasteChoiceForm.h"

#include <algorithm>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/editing/clipboard/ClipboardManager.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Clipboard.h"

namespace {

// Runs as an argument of the base constructor, so the form classes are registered before the base
// class receives the chain.
const std::vector<std::string>& Chain() {
  RegisterFoundationFormClasses();
  static const std::vector<std::string> chain{"TPasteChoiceForm"};
  return chain;
}

// The name a format is listed under; 0 for one the dialog does not list.
uint16_t FormatText(uint32_t format) {
  if (format == CF_UNICODETEXT) return txtPasteFormatText;
  if (format == RtfClipFormat()) return txtPasteFormatRtf;
  if (format == HtmlClipFormat()) return txtPasteFormatHtml;
  if (format == CF_ENHMETAFILE) return txtPasteFormatMetafile;
  if (format == CF_DIB || format == CF_BITMAP) return txtPasteFormatBitmap;
  if (format == CF_HDROP) return txtPasteFormatFiles;
  return 0;
}

}  // namespace

uint32_t& LastPasteChoiceFormat() {
  static uint32_t format = 0;
  return format;
}

TPasteChoiceForm::TPasteChoiceForm(TComponent* owner) : TStdDlgForm(owner, Chain()) {
  FLabel = FormPart<TLabel>(this, "Lbl");
  FList = FormPart<TListBox>(this, "LstBx");
  FLabel->FocusControl = FList;
  FList->OnDblClick = [this](TControl* sender) { DlgButtonClick(sender); };
  OnShow = [this](TForm*) {
    // Every change of the clipboard while the dialog is open fills the
    // list again.
    if (!FListening) FListening = AddClipboardFormatListener(Handle());
  };
  OnHide = [this](TForm*) {
    if (FListening) RemoveClipboardFormatListener(Handle());
    FListening = false;
  };
}

TPasteChoiceForm::~TPasteChoiceForm() {
  // Covers a form destroyed while still listening, when OnHide has not cleared the flag.
  if (FListening) RemoveClipboardFormatListener(Handle());
}

void TPasteChoiceForm::ListFormats() {
  FList->Clear();
  FFormats.clear();
  TClipboardManager& manager = GetClipboardManager();
  // A clipboard that is already open stays open at the end; only an opening made here is closed
  // here. When it can't be opened, the list stays empty.
  const bool wasOpen = manager.IsOpen();
  if (!wasOpen && !manager.Open(10000)) return;
  // Pictures travel as PNG (CF_BITMAP) here; they stand for the bitmap
  // entry.
  for (uint32_t format : PasteFallbackFormats()) {
    uint32_t listed = format;
    // FFormats takes the format really present: with CF_BITMAP but no CF_DIB, the CF_DIB entry
    // keeps its text but stores CF_BITMAP.
    if (format == CF_DIB && !manager.HasFormat(CF_DIB)) listed = CF_BITMAP;
    if (!manager.HasFormat(listed)) continue;
    FList->AddItem(Txt(FormatText(format)));
    FFormats.push_back(listed);
  }
  const auto last = std::find(FFormats.begin(), FFormats.end(), LastPasteChoiceFormat());
  if (last != FFormats.end())
    FList->SetItemIndex(static_cast<int>(last - FFormats.begin()));
  else if (!FFormats.empty())
    FList->SetItemIndex(0);
  if (TButton* ok = DlgButtons()->Button(dbkOK)) ok->SetEnabled(manager.CanPaste());
  if (!wasOpen) manager.Close();
}

void TPasteChoiceForm::DlgButtonClick(TControl* sender) {
  // A double click on the list counts as OK only while OK may be pressed.
  if (sender == FList) {
    TButton* ok = DlgButtons()->Button(dbkOK);
    if (FList->ItemIndex() < 0 || (ok && !ok->Enabled())) return;
  }
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  const int index = FList->ItemIndex();
  // OK without a valid item clears the modal result again, so the dialog stays open and Chosen is
  // left unchanged.
  if (index < 0 || index >= static_cast<int>(FFormats.size())) {
    SetModalResult(mrNone);
    return;
  }
  Chosen = FFormats[static_cast<size_t>(index)];
  LastPasteChoiceFormat() = Chosen;
}

void TPasteChoiceForm::WndProc(TMessage& msg) {
  if (msg.Msg == WM_CLIPBOARDUPDATE) {
    ListFormats();
    return;
  }
  TStdDlgForm::WndProc(msg);
}

bool ExecutePasteChoice(uint32_t& format) {
  TPasteChoiceForm dialog(nullptr);
  dialog.ListFormats();
  if (dialog.ShowModal() != mrOk || dialog.Chosen == 0) return false;
  format = dialog.Chosen;
  return true;
}
