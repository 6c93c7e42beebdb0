/*
 * Lets the user pick a bookmark of a document by typing its name or choosing it from a list, and
 * returns the name. Typing scrolls the list, while selecting in the list fills the edit; FFilling
 * keeps the two from triggering each other. OK looks the typed name up in the document, whereas a
 * double click takes the name straight from the list. Changing the sort order updates a global
 * option and affects all open documents.
 */
#include "ui/dialogs/links/BookmarkDialog.h"

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/objects/Field.h"
#include "foundation/TextIds.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "foundation/controls/FormClasses.h"

namespace {

// The general flag that lists bookmarks by name (else by location).
constexpr uint32_t gfSortBookmarksByName = 1u << 17;

// An empty prefix matches any text, so clearing the edit scrolls the list back to its top.
bool StartsWithIgnoringCase(const std::u16string& text, const std::u16string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LowerCaseChar16(text[i]) != LowerCaseChar16(prefix[i])) return false;
  return true;
}

}  // namespace

TBookmarkForm::TBookmarkForm(TComponent* owner, TDoc& doc, const std::u16string& name)
    : TStdDlgForm(owner, DialogFormChain("TBookmarkForm")), FDoc(doc) {
  FName = FormPart<TEdit>(this, "NameEdt");
  FList = FormPart<TListBox>(this, "NameLstBx");
  FByName = FormPart<TRadioButton>(this, "NBtn");
  FByLocation = FormPart<TRadioButton>(this, "LBtn");

  // The edit's navigation keys move through the list.
  FName->OnKeyDown = [this](TControl*, uint16_t& key, TShiftState shift) {
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) {
      FList->KeyDown(key, shift);
      // Zeroing the key marks it as handled, so the edit does not act on it as well.
      key = 0;
    }
  };
  FName->OnChange = [this](TControl*) { NameChange(); };
  FList->OnSelect = [this](TListBox*) { ListClick(); };
  FList->OnDblClick = [this](TControl*) { ListDblClick(); };
  FByName->OnClick = [this](TControl*) { SortClick(true); };
  FByLocation->OnClick = [this](TControl*) { SortClick(false); };

  // Checking a button may raise its click event; with the flag up, SortClick does not rewrite the
  // option or reset bookmarks in open documents just because the dialog opens.
  FFilling = true;
  if (GeneralOptions.Flags & gfSortBookmarksByName)
    FByName->SetChecked(true);
  else
    FByLocation->SetChecked(true);
  FFilling = false;
  Fill(name);
  // A name that is not in the list is still shown as the caller gave it, ready to be corrected.
  FName->SetText(FList->ItemIndex() >= 0 ? FList->Items()[FList->ItemIndex()] : Utf16ToUtf8(name));
  SetActiveControl(FName);
}

TBookmarkForm::~TBookmarkForm() = default;

// Rebuilds the list in the order the document supplies. The name to select must match exactly,
// including case, and the first match wins; an empty name selects nothing. OK is disabled when
// there are no bookmarks.
void TBookmarkForm::Fill(const std::u16string& select) {
  FFilling = true;
  FList->Clear();
  int selected = -1;
  for (const std::u16string& name : DocFields(FDoc).GetBookmarkNames()) {
    const int i = FList->AddItem(Utf16ToUtf8(name));
    if (selected < 0 && !select.empty() && name == select) selected = i;
  }
  FList->SetItemIndex(selected);
  if (selected >= 0) FList->MakeVisible(selected);
  DlgButtons()->Button(dbkOK)->SetEnabled(FList->Count() > 0);
  FFilling = false;
}

// Scrolls the first name with the typed beginning to the top without selecting it, so the typed
// text is not replaced.
void TBookmarkForm::NameChange() {
  if (FFilling) return;
  const std::u16string typed = Utf8ToUtf16(FName->Text());
  for (int i = 0; i < FList->Count(); ++i)
    if (StartsWithIgnoringCase(Utf8ToUtf16(FList->Items()[i]), typed)) {
      FList->SetTopIndex(i);
      return;
    }
}

void TBookmarkForm::ListClick() {
  if (FFilling || FList->ItemIndex() < 0) return;
  // Without the flag, the new text could run NameChange and scroll the list away from under the
  // click.
  FFilling = true;
  FName->SetText(FList->Items()[FList->ItemIndex()]);
  FFilling = false;
}

void TBookmarkForm::ListDblClick() {
  if (FList->ItemIndex() < 0) return;
  // Called directly so that the edit holds the selected name before it is read as the result.
  ListClick();
  // A double click takes the name as it stands.
  FResult = Utf8ToUtf16(FName->Text());
  SetModalResult(mrOk);
}

void TBookmarkForm::SortClick(bool byName) {
  if (FFilling) return;
  if (byName)
    GeneralOptions.Flags |= gfSortBookmarksByName;
  else
    GeneralOptions.Flags &= ~gfSortBookmarksByName;
  // As the sort commands do: the current bookmarks follow the new order.
  for (TDoc* doc : GetDocDispatcher().OpenDocuments()) DocSelection(*doc).SetCurrentBookmark(nullptr);
  GetMainWindowService().MarkUiDirty();
  // The option and the open documents are already updated here; an empty list only has nothing to
  // reorder.
  if (FList->Count() == 0) return;
  const int i = FList->ItemIndex();
  // The name is copied before Fill clears the list, because the index will point to another
  // bookmark in the new order.
  const std::u16string kept = i >= 0 ? Utf8ToUtf16(FList->Items()[i]) : std::u16string();
  Fill(kept);
  NameChange();
}

// Accepts OK only if the name is found. Otherwise it shows a message, cancels the close and
// returns the focus to the edit.
void TBookmarkForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  const std::u16string typed = Utf8ToUtf16(FName->Text());
  const TField* bookmark = typed.empty() ? nullptr : DocFields(FDoc).FindBookmark(typed);
  if (!bookmark) {
    if (typed.empty())
      ShowValueCannotBeBlank();
    else
      ShowMessageBoxFmtW(Txt(txtBookmarkNotFound), typed, mkInformation, mbOK);
    SetModalResult(mrNone);
    if (FName->CanFocus()) FName->SetFocus();
    return;
  }
  // The result is the name stored in the bookmark, not the text as typed.
  FResult = bookmark->Code;
}

// The name serves as both the initial choice and the result; it stays unchanged when the dialog is
// cancelled or the result is empty.
bool ShowBookmarkDialog(TDoc& doc, std::u16string& name) {
  TBookmarkForm dialog(nullptr, doc, name);
  if (dialog.ShowModal() != mrOk || dialog.Result().empty()) return false;
  name = dialog.Result();
  return true;
}
