/*
 * Runs the address book dialogs: a manager of book files, an editor for one address, and a form
 * that either edits a book or picks addresses from it. The free functions open these forms modally
 * and pass their results on. The manager works directly on files, while the book form changes
 * entries in memory, which are saved after OK. Rows and entries must keep the same indexes, so the
 * book form shows its list anew after every change to the entries. A flag tells the book form
 * whether the manager is already open.
 */
#include "services/addressbooks/AddressBookDialogs.h"

#include <algorithm>
#include <filesystem>

#include "foundation/forms/BaseForms.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormReader.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "platform/system/Shell.h"
#include "platform/system/SystemInfo.h"
#include "services/addressbooks/AddressBookForms.h"
#include "services/addressbooks/CsvAddresses.h"
#include "foundation/controls/FormClasses.h"
#include "ui/dialogs/settings/CheckListBox.h"

namespace {

constexpr uint32_t kManagerHelp = 36500;
constexpr uint8_t omDeleteAddresses = 16;

// True while ShowAddressBookManager runs its form.
bool gManagerOpen = false;

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// Drops the CRs, so "A\r\nB" reaches the memo as "A\nB"; MemoText puts the pairs back when the
// text is read.
std::string MemoCaption(const std::u16string& address) {
  std::string text = U8(address);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    out += text[i];
  }
  return out;
}

// Fills a book list with the books' names, keeping the chosen name; the
// index chosen, -1 when there are none.
int FillBookCombo(TComboBox* box, const std::vector<std::string>& books, const std::string& chosenName) {
  box->Clear();
  if (books.empty()) {
    // The note is a row but not a book. Returning -1 keeps the caller from using row 0 as an index
    // into the empty book list.
    box->AddItem(Txt(txtNoAddressBooksAvailable));
    box->SetItemIndex(0);
    box->SetEnabled(false);
    return -1;
  }
  // Stays 0 when the chosen name is not among the books, which selects the first one.
  int index = 0;
  for (size_t i = 0; i < books.size(); ++i) {
    box->AddItem(AddressBookName(books[i]));
    if (AddressBookName(books[i]) == chosenName) index = static_cast<int>(i);
  }
  box->SetEnabled(true);
  box->SetItemIndex(index);
  return index;
}

}  // namespace

// A memo's text with CR LF line ends (the memo gives LF or CR).
std::u16string MemoText(const TMemo* memo) {
  const std::u16string raw = Utf8ToUtf16(memo->Caption());
  std::u16string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == u'\r' || raw[i] == u'\n') {
      // Takes a CR LF pair as one break, so text that already has pairs does not get doubled
      // lines.
      if (raw[i] == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      out += raw[i];
    }
  }
  return out;
}

// ---------------------------------------------------------------- TAddrListBox

void TAddrListBox::Register() {
  // The forms below call this inside their base initialiser, so the class is known before the base
  // constructor runs. The test makes the repeated calls harmless.
  if (!IsComponentClassRegistered("TAddrListBox"))
    RegisterComponentClass("TAddrListBox", [](TComponent* o) { return new TAddrListBox(o); });
}

bool TAddrListBox::Selected(int index) const {
  // With single selection the list's own item index is the selection, and FSelected plays no part.
  if (!Multiple) return index == ItemIndex();
  // FSelected may be shorter than the list when rows were added since; such rows count as not
  // selected.
  return index >= 0 && index < static_cast<int>(FSelected.size()) && FSelected[static_cast<size_t>(index)];
}

int TAddrListBox::SelCount() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) n += Selected(i) ? 1 : 0;
  return n;
}

std::vector<int> TAddrListBox::SelectedIndexes() const {
  std::vector<int> out;
  for (int i = 0; i < Count(); ++i)
    if (Selected(i)) out.push_back(i);
  return out;
}

// Drops all marks and sets at most one; -1 leaves nothing marked. OnSelect is not called, so a
// caller that depends on the selection has to update its own display.
void TAddrListBox::SelectOnly(int index) {
  FSelected.assign(static_cast<size_t>(Count()), false);
  if (index >= 0 && index < Count()) FSelected[static_cast<size_t>(index)] = true;
  FAnchor = index;
  SetItemIndex(index);
  Invalidate();
}

// Changes one mark and keeps the others. Unlike SelectOnly it leaves the anchor and the item index
// alone.
void TAddrListBox::SetSelected(int index, bool on) {
  FSelected.resize(static_cast<size_t>(Count()), false);
  if (index >= 0 && index < Count()) FSelected[static_cast<size_t>(index)] = on;
  Invalidate();
}

void TAddrListBox::SelectAll() {
  FSelected.assign(static_cast<size_t>(Count()), true);
  Invalidate();
  if (OnSelect) OnSelect(this);
}

void TAddrListBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const int index = ItemAtPos(x, y);
  // Other buttons, single selection and clicks beside the rows are left to the base list. After a
  // left click the marks are then made to follow the item index the base ended with.
  if (!Multiple || button != TMouseButton::mbLeft || index < 0) {
    TListBox::MouseDown(button, shift, x, y);
    if (Multiple && button == TMouseButton::mbLeft) SelectOnly(ItemIndex());
    return;
  }
  if (CanFocus()) SetFocus();
  // Brings the marks to the list's length before they are indexed; marks already set stay.
  FSelected.resize(static_cast<size_t>(Count()), false);
  if (shift & ssCtrl) {
    FSelected[static_cast<size_t>(index)] = !FSelected[static_cast<size_t>(index)];
    FAnchor = index;
  } else if ((shift & ssShift) && FAnchor >= 0) {
    // The range replaces the earlier marks, and the anchor stays where it is. With anchor 2, a
    // Shift click on 5 marks 2 to 5, and a further one on 1 marks 1 to 2.
    FSelected.assign(static_cast<size_t>(Count()), false);
    for (int i = std::min(FAnchor, index); i <= std::max(FAnchor, index); ++i) FSelected[static_cast<size_t>(i)] = true;
  } else {
    SelectOnly(index);
  }
  SetItemIndex(index);
  Invalidate();
  if (OnSelect) OnSelect(this);
  // The base MouseDown is not called on this path, so the click is raised here.
  TControl::Click();
}

void TAddrListBox::KeyDown(uint16_t& key, TShiftState shift) {
  if (Multiple && key == 'A' && (shift & ssCtrl)) {
    // Clearing the key marks it as handled.
    key = 0;
    SelectAll();
    return;
  }
  const int before = ItemIndex();
  TListBox::KeyDown(key, shift);
  // The marks follow the item index only when the key moved it, so other keys leave a multiple
  // selection as it is.
  if (Multiple && ItemIndex() != before) {
    SelectOnly(ItemIndex());
    if (OnSelect) OnSelect(this);
  }
}

void TAddrListBox::DrawItem(int index, const TRect& rect, uint32_t state) {
  if (Multiple) {
    TCanvas& c = Canvas();
    // With multiple selection the marks decide the look of a row, not the item index. The state
    // bit is set to match the colours, so both tell the base drawing the same thing.
    const bool on = Selected(index);
    c.Brush = TBrushSpec{on ? GetSysColor(TSysColor::Highlight) : BackgroundColor()};
    c.Font = Font();
    if (on) c.Font.Color = GetSysColor(TSysColor::HighlightText);
    state = on ? (state | odSelected) : (state & ~odSelected);
  }
  TListBox::DrawItem(index, rect, state);
}

// ---------------------------------------------------------------- manager

TManageAddrBookForm::TManageAddrBookForm(TComponent* owner)
    : TFormEx(owner, (TAddrListBox::Register(), TCheckListBox::Register(), DialogFormChain("TManageAddrBookForm"))) {
  SetHelpContext(kManagerHelp);
  FFolder = FormPart<TEdit>(this, "FldrEdt");
  FList = FormPart<TListBox>(this, "AvailLstBx");
  FEdit = FormPart<TButton>(this, "EditBtn");
  FDelete = FormPart<TButton>(this, "DelBtn");
  FormPart<TButton>(this, "ViewBtn")->OnClick = [](TControl*) {
    // Creates the folder first, so that there is something to open.
    CreateDirectoryPath(AddressBookFolder());
    (void)DesktopOpenFile(AddressBookFolder());
  };
  FormPart<TButton>(this, "NewBtn")->OnClick = [this](TControl*) { NewBook(); };
  FEdit->OnClick = [this](TControl*) { EditBook(); };
  FDelete->OnClick = [this](TControl*) { DeleteBook(); };
  FList->OnDblClick = [this](TControl*) { EditBook(); };
  // Books may come and go while the program is in the background.
  OnActivate = [this](TForm*) { Refresh(); };
  // Uses the folder field, the list and both buttons, so it has to come after they are bound.
  Refresh();
}

std::string TManageAddrBookForm::SelectedBook() const {
  const int i = FList->ItemIndex();
  // Without books the list shows a note row while FBooks is empty; the bounds test then gives an
  // empty path.
  return i >= 0 && i < static_cast<int>(FBooks.size()) ? FBooks[static_cast<size_t>(i)] : std::string();
}

void TManageAddrBookForm::Refresh(const std::string& select) {
  FFolder->SetCaption(AddressBookFolder());
  CreateDirectoryPath(AddressBookFolder());
  // The name is read before FBooks is replaced, since the selected row refers to the old list.
  // Keeping the name and not the row holds the selection when books are added or removed above it.
  const std::string keep = select.empty() ? AddressBookName(SelectedBook()) : select;
  FBooks = ListAddressBooks();
  FList->Clear();
  int index = 0;
  for (size_t i = 0; i < FBooks.size(); ++i) {
    FList->AddItem(AddressBookName(FBooks[i]));
    if (AddressBookName(FBooks[i]) == keep) index = static_cast<int>(i);
  }
  const bool any = !FBooks.empty();
  if (!any) FList->AddItem(Txt(txtNoAddressBooksAvailable));
  // The note row shown without books is not selected, and the disabled list keeps the user from
  // choosing it.
  FList->SetItemIndex(any ? index : -1);
  FList->SetEnabled(any);
  FEdit->SetEnabled(any);
  FDelete->SetEnabled(any);
}

void TManageAddrBookForm::NewBook() {
  const std::string folder = AddressBookFolder();
  CreateDirectoryPath(folder);
  std::string proposed;
  // Counts up from 1 until the folder holds nothing under the proposed name.
  for (int n = 1;; ++n) {
    proposed = ::Format(Txt(txtAddrBookDefaultName), {n});
    if (!std::filesystem::exists(folder + proposed)) break;
  }
  std::string filter = Txt(txtAddrBookFilter);
  // The filter text is a description and a pattern with "|" between them. Without the bar the
  // whole text serves as description and "*.txt" as pattern.
  const size_t bar = filter.find('|');
  for (;;) {
    TFileDialogRequest request;
    request.Save = true;
    request.Title = Txt(txtCreateNewAddressBook);
    request.Types = {{filter.substr(0, bar), bar == std::string::npos ? "*.txt" : filter.substr(bar + 1)}};
    request.Folder = folder;
    request.FileName = proposed;
    request.OverwritePrompt = true;
    request.PathMustExist = true;
    const TFileDialogResult result = RunFileDialog(request, {});
    if (!result.Ok || result.Files.empty()) return;
    std::string path = result.Files[0];
    // The extension is added before the folder test, so the path tested is the one written.
    if (!SameText(std::filesystem::path(path).extension().string(), ".txt")) path += ".txt";
    if (!IsInAddressBookFolder(path)) {
      InfoMsgFmt(Txt(txtSaveBooksToFolder), ExcludeTrailingBackslash(folder));
      // Asks again with the file name the user typed, while the dialog starts in the book folder
      // once more.
      proposed = std::filesystem::path(path).filename().string();
      continue;
    }
    // A new book is an empty list, which is saved as an empty file.
    const TEnvAddressList none;
    if (!SaveAddressBook(path, none)) return;
    Refresh(AddressBookName(path));
    return;
  }
}

void TManageAddrBookForm::EditBook() {
  const std::string book = SelectedBook();
  if (book.empty()) return;
  EditAddressBook(book);
  Refresh();
}

void TManageAddrBookForm::DeleteBook() {
  const std::string book = SelectedBook();
  if (book.empty() || !ConfirmYesNo(Txt(txtDeleteAddressBook))) return;
  // Taken before Refresh rebuilds the list, so that a neighbour of the deleted book can be
  // selected.
  const int position = FList->ItemIndex();
  DeleteFileToRecycleBin(book);
  // A non-empty name keeps Refresh from looking up the deleted book's name; the row is set on the
  // next line.
  Refresh("\x01");
  // The book that moved up takes over the selection. After the last of five is deleted, row 4
  // becomes row 3.
  if (!FBooks.empty()) FList->SetItemIndex(std::min(position, static_cast<int>(FBooks.size()) - 1));
}

void ShowAddressBookManager() {
  gManagerOpen = true;
  // The destructor clears the flag on every way out, also when the form throws. As it is declared
  // before the form, it runs after the form is gone.
  struct TClear {
    ~TClear() { gManagerOpen = false; }
  } clear;
  TManageAddrBookForm form(nullptr);
  form.ShowModal();
}

bool AddressBookManagerOpen() { return gManagerOpen; }

// ---------------------------------------------------------------- single address

TEditAddrForm::TEditAddrForm(TComponent* owner, const std::u16string& name, const std::u16string& address,
                             bool withBook)
    : TStdDlgForm(owner, (TAddrListBox::Register(), TCheckListBox::Register(), DialogFormChain("TEditAddrForm"))),
      FWithBook(withBook) {
  // An empty name means that a new address is being entered.
  SetCaption(Txt(name.empty() ? txtNewAddress : txtModifyAddress));
  FName = FormPart<TEdit>(this, "AddrNameEdt");
  FName->SetMaxLength(static_cast<int32_t>(kMaxAddressNameLength));
  FName->SetCaption(U8(name));
  FAddress = FormPart<TMemo>(this, "AddrMemo");
  FAddress->SetCaption(MemoCaption(address));
  FBook = FormPart<TComboBox>(this, "BookCmbBx");
  if (withBook) {
    RefreshBooks();
    // Books can change while another form or program is in front, so the choice is read again on
    // each activation.
    OnActivate = [this](TForm*) { RefreshBooks(); };
  } else {
    FormPart<TLabel>(this, "BookLbl")->Hide();
    FBook->Hide();
    SetClientSize(ClientWidth(), ClientHeight() - 36);
  }
}

void TEditAddrForm::RefreshBooks() {
  const int i = FBook->ItemIndex();
  // The current choice is read from the old FBooks before it is replaced. On the first call that
  // list is empty, so the book used last is proposed.
  const std::string keep = i >= 0 && i < static_cast<int>(FBooks.size()) ? AddressBookName(FBooks[size_t(i)]) : "";
  FBooks = ListAddressBooks();
  std::string chosen = keep.empty() ? AddressBookName(EnvelopeOptions.LastAddrBook) : keep;
  FillBookCombo(FBook, FBooks, chosen);
  // Without a book there is nowhere to put the address, so OK is off.
  if (TButton* ok = DlgButtons()->Button(dbkOK)) ok->SetEnabled(!FBooks.empty());
}

std::string TEditAddrForm::ChosenBook() const {
  const int i = FBook->ItemIndex();
  return i >= 0 && i < static_cast<int>(FBooks.size()) ? FBooks[static_cast<size_t>(i)] : std::string();
}

std::u16string TEditAddrForm::Name() const { return Utf8ToUtf16(FName->Caption()); }
std::u16string TEditAddrForm::Address() const {
  // Empty lines are filled first and the length is cut afterwards, because the added blanks count
  // towards the limit.
  return KeepEmptyAddressLines(MemoText(FAddress)).substr(0, kMaxAddressLength);
}

void TEditAddrForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // The checks run after the base has handled the click and apply only when the form is about to
  // close with OK.
  if (ModalResult() != mrOk) return;
  const std::u16string address = MemoText(FAddress);
  // The first blank field in the order name, address, book gets the focus. A memo holding nothing
  // but line breaks counts as blank; a blank character counts as text.
  TWinControl* blank = nullptr;
  if (Name().empty())
    blank = FName;
  else if (address.find_first_not_of(u"\r\n") == std::u16string::npos)
    blank = FAddress;
  else if (FWithBook && ChosenBook().empty())
    blank = FBook;
  if (!blank) return;
  // Taking back the result keeps the dialog open for the missing value.
  SetModalResult(mrNone);
  ShowValueCannotBeBlank();
  if (blank->CanFocus()) blank->SetFocus();
}

// A null book means that no book is to be chosen, and the form then hides that part. On Cancel the
// caller's strings stay as they were.
bool EditAddress(std::u16string& name, std::u16string& address, std::string* book) {
  TEditAddrForm form(nullptr, name, address, book != nullptr);
  if (form.ShowModal() != mrOk) return false;
  name = form.Name();
  address = form.Address();
  if (book) *book = form.ChosenBook();
  return true;
}

// ---------------------------------------------------------------- book editor and chooser

TEditAddrBookForm::TEditAddrBookForm(TComponent* owner, bool chooseMode, bool multiple, const std::string& book,
                                     const std::string& excluded)
    : TStdDlgForm(owner, (TAddrListBox::Register(), TCheckListBox::Register(), DialogFormChain("TEditAddrBookForm"))),
      FChooseMode(chooseMode),
      FMultiple(multiple),
      FBookPath(book),
      FExcluded(excluded) {
  FBookBox = FormPart<TComboBox>(this, "BookCmbBx");
  FList = FormPart<TAddrListBox>(this, "AddrLstBx");
  FList->Multiple = multiple;
  FMemo = FormPart<TMemo>(this, "AddrMemo");
  FNew = FormPart<TButton>(this, "NewBtn");
  FModify = FormPart<TButton>(this, "EditBtn");
  FDelete = FormPart<TButton>(this, "DelBtn");
  FImport = FormPart<TButton>(this, "AddBtn");
  TButton* manage = FormPart<TButton>(this, "EditMailListBtn");
  if (chooseMode) {
    SetCaption(Txt(multiple ? txtChooseAddressesCaption : txtChooseAddressCaption));
    // Choosing does not change the book, so the editing buttons go and the memo is widened.
    for (TButton* b : {FNew, FModify, FDelete, FImport}) b->Hide();
    FMemo->SetBounds(FMemo->Left(), FMemo->Top(), FMemo->Width() + 110, FList->Height());
  } else {
    SetCaption(::Format(Txt(txtEditAddressBookCaption), {AddressBookName(book)}));
    TPanel* panel = FormPart<TPanel>(this, "BookPanel");
    const int32_t shift = panel->Height();
    panel->Hide();
    // The other controls move up by the height of the hidden panel, and the form shrinks by the
    // same amount, so no gap is left.
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (c != panel) c->SetBounds(c->Left(), c->Top() - shift, c->Width(), c->Height());
    }
    SetClientSize(ClientWidth(), ClientHeight() - shift);
  }
  if (!multiple) {
    TLabel* hint = FormPart<TLabel>(this, "HintLbl");
    hint->Hide();
    // The list grows by two rows when the hint is hidden.
    FList->SetBounds(FList->Left(), FList->Top(), FList->Width(), FList->Height() + 2 * FList->ItemHeight());
  }
  // This keeps a second manager from being opened out of a form that the first one started.
  if (AddressBookManagerOpen()) manage->Hide();
  manage->OnClick = [this](TControl*) {
    ShowAddressBookManager();
    // The manager may have added or deleted books, so the choice and the entries are loaded again.
    FillBooks();
  };
  FBookBox->OnChange = [this](TControl*) {
    // FillBooks sets the box itself and loads the book afterwards; without this test its changes
    // could load a book too early.
    if (FUpdating) return;
    const int i = FBookBox->ItemIndex();
    if (i >= 0 && i < static_cast<int>(FBooks.size())) LoadBook(FBooks[static_cast<size_t>(i)]);
  };
  FList->OnSelect = [this](TListBox*) { ShowEntries(); };
  FList->OnDblClick = [this](TControl*) {
    if (FChooseMode) {
      // With no entries the list holds just the note row, and a double click on that must not
      // accept the form.
      if (!FEntries.empty()) SetModalResult(mrOk);
    } else {
      ModifyEntry();
    }
  };
  FNew->OnClick = [this](TControl*) { NewEntry(); };
  FModify->OnClick = [this](TControl*) { ModifyEntry(); };
  FDelete->OnClick = [this](TControl*) { DeleteEntries(); };
  FImportMenu = new TPopupMenu(this);
  auto fromBook = std::make_unique<TMenuItem>(FImportMenu->Kind());
  fromBook->SetCaption(Txt(txtImportFromBook));
  fromBook->OnClick = [this](TMenuItem*) { ImportFromBook(); };
  FImportMenu->Items()->Add(std::move(fromBook));
  auto fromCsv = std::make_unique<TMenuItem>(FImportMenu->Kind());
  fromCsv->SetCaption(Txt(txtImportFromCsv));
  fromCsv->OnClick = [this](TMenuItem*) { ImportFromCsv(); };
  FImportMenu->Items()->Add(std::move(fromCsv));
  FImport->OnClick = [this](TControl*) {
    // The menu opens at the lower left corner of the button, in screen coordinates.
    const TPoint p = FImport->ClientToScreen(TPoint{0, FImport->Height()});
    FImportMenu->Popup(p.X, p.Y);
  };
  FillBooks();
  // Comes after FillBooks, which loads the entries that are searched here.
  if (chooseMode) SelectByName(EnvelopeOptions.LastAddr);
}

void TEditAddrBookForm::FillBooks() {
  FUpdating = true;
  std::vector<std::string> books = ListedBooks();
  FBooks = books;
  // The current book is looked up by name in the new list. If it is gone, the first book is
  // loaded; without any book an empty path clears the entries.
  const std::string keep = AddressBookName(FBookPath);
  const int index = FillBookCombo(FBookBox, FBooks, keep);
  FUpdating = false;
  LoadBook(index < 0 ? std::string() : FBooks[static_cast<size_t>(index)]);
}

std::vector<std::string> TEditAddrBookForm::ListedBooks() const {
  std::vector<std::string> books;
  // The excluded book is compared by its full path; an empty path excludes nothing. An import uses
  // this to leave out the book being edited.
  for (const std::string& b : ListAddressBooks())
    if (b != FExcluded) books.push_back(b);
  return books;
}

void TEditAddrBookForm::LoadBook(const std::string& path) {
  FBookPath = path;
  FEntries.clear();
  // An empty path stands for no book and leaves the entries empty.
  if (!path.empty()) LoadAddressBook(path, FEntries);
  ShowEntries(0, true);
}

// The name must match exactly, case included; without a match the selection stays as it is.
void TEditAddrBookForm::SelectByName(const std::u16string& name) {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i]->Name == name) {
      FList->SelectOnly(static_cast<int>(i));
      ShowEntries();
      return;
    }
}

void TEditAddrBookForm::ShowEntries(int select, bool rebuild) {
  FUpdating = true;
  const int count = static_cast<int>(FEntries.size());
  if (count == 0) {
    // The note row has no entry behind it. Selecting nothing keeps its index from being used on
    // the empty list.
    FList->Clear();
    FList->AddItem(Txt(FBookPath.empty() ? txtNoAddressBooksAvailable : txtNoAddressesInBook));
    FList->SelectOnly(-1);
    FMemo->SetCaption("");
    for (TControl* c : std::initializer_list<TControl*>{FList, FMemo, FModify, FDelete}) c->SetEnabled(false);
    // When editing, OK stays on, so that a book whose entries were all deleted can still be saved.
    if (FChooseMode)
      if (TButton* ok = DlgButtons()->Button(dbkOK)) ok->SetEnabled(false);
    FUpdating = false;
    return;
  }
  // The rows are reused when they still fit, which keeps the user's marks. The Enabled test is
  // needed for a single entry: the note row also makes a count of 1, but it leaves the list
  // disabled.
  if (rebuild || FList->Count() != count || !FList->Enabled()) {
    FList->Clear();
    for (const auto& e : FEntries) FList->AddItem(U8(e->Name));
    FList->SelectOnly(std::clamp(select, 0, count - 1));
  } else {
    for (int i = 0; i < count; ++i) FList->Items().SetString(i, U8(FEntries[static_cast<size_t>(i)]->Name));
    FList->ItemsChanged();
    if (FList->SelCount() == 0) FList->SelectOnly(std::clamp(select, 0, count - 1));
  }
  FList->SetEnabled(true);
  const int selected = FList->SelCount();
  // The memo shows an address only when exactly one row is marked; with several marked it is empty
  // and disabled, and so is Modify.
  FMemo->SetEnabled(selected == 1);
  FMemo->SetCaption(selected == 1 ? MemoCaption(FEntries[static_cast<size_t>(FList->SelectedIndexes()[0])]->Address)
                                  : std::string());
  FModify->SetEnabled(selected == 1);
  FDelete->SetEnabled(true);
  if (TButton* ok = DlgButtons()->Button(dbkOK)) ok->SetEnabled(true);
  FUpdating = false;
}

int TEditAddrBookForm::IndexOf(const TEnvAddress* entry) const {
  // Compares addresses without reading through the pointer, as the entry may have been freed as a
  // duplicate; it is then not found and the result is -1.
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].get() == entry) return static_cast<int>(i);
  return -1;
}

void TEditAddrBookForm::NewEntry() {
  std::u16string name, address;
  if (!EditAddress(name, address, nullptr)) return;
  auto entry = std::make_unique<TEnvAddress>(TEnvAddress{name, address});
  // The plain pointer is taken before ownership moves to the list. It finds the entry again after
  // normalising has sorted the list and perhaps renamed the entry.
  TEnvAddress* added = entry.get();
  FEntries.push_back(std::move(entry));
  NormalizeAddressList(FEntries);
  ShowEntries(0, true);
  const int at = IndexOf(added);
  // If the entry was dropped as a duplicate, the first row is selected instead.
  FList->SelectOnly(at < 0 ? 0 : at);
  ShowEntries();
}

void TEditAddrBookForm::ModifyEntry() {
  const int i = FList->ItemIndex();
  if (i < 0 || i >= static_cast<int>(FEntries.size()) || FList->SelCount() != 1) return;
  TEnvAddress* entry = FEntries[static_cast<size_t>(i)].get();
  // The dialog works on copies, so Cancel leaves the entry untouched.
  std::u16string name = entry->Name, address = entry->Address;
  if (!EditAddress(name, address, nullptr)) return;
  entry->Name = name;
  entry->Address = address;
  // A new name can change the sort order or clash with another entry, so the row has to be looked
  // up again afterwards.
  NormalizeAddressList(FEntries);
  ShowEntries(0, true);
  const int at = IndexOf(entry);
  FList->SelectOnly(at < 0 ? 0 : at);
  ShowEntries();
}

void TEditAddrBookForm::DeleteEntries() {
  const std::vector<int> selected = FList->SelectedIndexes();
  if (selected.empty() || FEntries.empty()) return;
  if (ShowOptionalMessage(Txt(txtOptDeleteAddresses), mkConfirm, omDeleteAddresses) != idYes) return;
  // The last one deleted is the lowest position (deleted from the end).
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) FEntries.erase(FEntries.begin() + *it);
  // The indexes are in rising order, so front() is the lowest. Deleting rows 2 and 4 of six
  // selects row 2 afterwards, which is the former row 3.
  const int position = selected.front();
  ShowEntries(position, true);
  if (!FEntries.empty()) {
    FList->SelectOnly(std::min(position, static_cast<int>(FEntries.size()) - 1));
    ShowEntries();
  }
}

void TEditAddrBookForm::ImportFromBook() {
  // The book being edited is one of those listed, so a single book means there is no other to
  // import from.
  if (ListAddressBooks().size() <= 1) {
    InfoMsg(Txt(txtNoOtherAddressBook));
    return;
  }
  TEnvAddressList chosen;
  if (!ChooseBookAddresses(FBookPath, chosen, true)) return;
  for (auto& e : chosen) FEntries.push_back(std::move(e));
  // Imported entries equal to existing ones are dropped here, and those with a clashing name get a
  // number.
  NormalizeAddressList(FEntries);
  ShowEntries(0, true);
}

void TEditAddrBookForm::ImportFromCsv() {
  std::string filter = Txt(txtCsvFilter);
  const size_t bar = filter.find('|');
  TFileDialogRequest request;
  request.Title = Txt(txtOpenCsvFile);
  request.Types = {{filter.substr(0, bar), bar == std::string::npos ? "*.csv" : filter.substr(bar + 1)}};
  request.PathMustExist = true;
  request.FileMustExist = true;
  const TFileDialogResult result = RunFileDialog(request, {});
  if (!result.Ok || result.Files.empty()) return;
  TEnvAddressList imported;
  if (!ImportCsvAddresses(result.Files[0], imported)) return;
  // Counts what the import delivered, including entries that normalising then drops as duplicates.
  const int32_t count = static_cast<int32_t>(imported.size());
  for (auto& e : imported) FEntries.push_back(std::move(e));
  NormalizeAddressList(FEntries);
  ShowEntries(0, true);
  InfoMsgFmtInt(Txt(txtImportedAddresses), count);
}

TEnvAddressList TEditAddrBookForm::TakeSelected() {
  TEnvAddressList out;
  for (int i : FList->SelectedIndexes())
    if (i < static_cast<int>(FEntries.size())) out.push_back(std::move(FEntries[static_cast<size_t>(i)]));
  // The empty slots go after the loop, because erasing inside it would shift the remaining
  // indexes. From here on the rows no longer match the entries, so this is for a form that has
  // closed.
  FEntries.erase(std::remove(FEntries.begin(), FEntries.end(), nullptr), FEntries.end());
  return out;
}

void EditAddressBook(const std::string& path) {
  TEditAddrBookForm form(nullptr, false, true, path, std::string());
  // Leaving the form without OK discards the changes, as they exist only in its list.
  if (form.ShowModal() != mrOk) return;
  (void)SaveAddressBook(path, form.Entries());
}

bool ChooseBookAddresses(const std::string& excluded, TEnvAddressList& result, bool multiple) {
  // Cleared first, so that a cancelled choice leaves the caller an empty list.
  result.clear();
  TEditAddrBookForm form(nullptr, true, multiple, EnvelopeOptions.LastAddrBook, excluded);
  if (form.ShowModal() != mrOk) return false;
  result = form.TakeSelected();
  if (result.empty()) return false;
  // Remembers the book for the next choice. The entry's name is remembered only for a single
  // address, as the form can preselect just one name.
  EnvelopeOptions.LastAddrBook = form.BookPath();
  if (result.size() == 1) EnvelopeOptions.LastAddr = result[0]->Name;
  return true;
}
