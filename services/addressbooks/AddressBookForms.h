// The forms behind the address book windows (AddressBookDialogs.h), for
// the tests that drive them.
#pragma once
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "platform/controls/ListBox.h"
#include "services/addressbooks/AddressBook.h"

class TButton;
class TCheckListBox;
class TComboBox;
class TEdit;
class TMemo;
class TPopupMenu;

// A list box that may hold several selected items: Ctrl+click toggles one,
// Shift+click takes a range, Ctrl+A takes all.
class TAddrListBox : public TListBox {
 public:
  using TListBox::TListBox;
  const char* ClassName() const override { return "TAddrListBox"; }
  static void Register();
  bool Multiple = false;
  bool Selected(int index) const;
  int SelCount() const;
  std::vector<int> SelectedIndexes() const;
  // Selects one item alone (-1: none) and makes it the current one.
  void SelectOnly(int index);
  void SetSelected(int index, bool on);
  void SelectAll();
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;

 protected:
  void DrawItem(int index, const TRect& rect, uint32_t state) override;

 private:
  std::vector<bool> FSelected;
  int FAnchor = -1;
};

class TManageAddrBookForm : public TFormEx {
 public:
  explicit TManageAddrBookForm(TComponent* owner);
  const char* ClassName() const override { return "TManageAddrBookForm"; }
  // Lists the books again, keeping the selected name (or selecting
  // select); creates the folder when missing.
  void Refresh(const std::string& select = std::string());
  void NewBook();
  void EditBook();
  void DeleteBook();
  std::string SelectedBook() const;
  TListBox* List() const { return FList; }
  TButton* EditButton() const { return FEdit; }
  TButton* DeleteButton() const { return FDelete; }

 private:
  TEdit* FFolder;
  TListBox* FList;
  TButton *FEdit, *FDelete;
  std::vector<std::string> FBooks;
};

class TEditAddrForm : public TStdDlgForm {
 public:
  TEditAddrForm(TComponent* owner, const std::u16string& name, const std::u16string& address, bool withBook);
  const char* ClassName() const override { return "TEditAddrForm"; }
  void DlgButtonClick(TControl* sender) override;
  void RefreshBooks();
  std::u16string Name() const;
  // The address as stored: empty lines inside it hold one blank.
  std::u16string Address() const;
  std::string ChosenBook() const;
  TEdit* NameEdit() const { return FName; }
  TMemo* AddressMemo() const { return FAddress; }
  TComboBox* BookBox() const { return FBook; }

 private:
  bool FWithBook;
  TEdit* FName;
  TMemo* FAddress;
  TComboBox* FBook;
  std::vector<std::string> FBooks;
};

class TEditAddrBookForm : public TStdDlgForm {
 public:
  TEditAddrBookForm(TComponent* owner, bool chooseMode, bool multiple, const std::string& book,
                    const std::string& excluded);
  const char* ClassName() const override { return "TEditAddrBookForm"; }
  void FillBooks();
  void LoadBook(const std::string& path);
  void ShowEntries(int select = 0, bool rebuild = false);
  void SelectByName(const std::u16string& name);
  void NewEntry();
  void ModifyEntry();
  void DeleteEntries();
  void ImportFromBook();
  void ImportFromCsv();
  // The selected entries, taken out of the form's list.
  TEnvAddressList TakeSelected();
  const TEnvAddressList& Entries() const { return FEntries; }
  const std::string& BookPath() const { return FBookPath; }
  TComboBox* BookBox() const { return FBookBox; }
  TAddrListBox* List() const { return FList; }
  TMemo* Memo() const { return FMemo; }

 private:
  std::vector<std::string> ListedBooks() const;
  int IndexOf(const TEnvAddress* entry) const;
  bool FChooseMode, FMultiple;
  std::string FBookPath, FExcluded;
  std::vector<std::string> FBooks;
  TEnvAddressList FEntries;
  bool FUpdating = false;
  TComboBox* FBookBox;
  TAddrListBox* FList;
  TMemo* FMemo;
  TButton *FNew, *FModify, *FDelete, *FImport;
  TPopupMenu* FImportMenu = nullptr;
};

// The CSV import dialog over the rows of a file (the header first).
class TImportCSVForm : public TStdDlgForm {
 public:
  TImportCSVForm(TComponent* owner, std::vector<std::vector<std::u16string>> rows);
  const char* ClassName() const override { return "TImportCSVForm"; }
  void DlgButtonClick(TControl* sender) override;
  // Ticks as the user would.
  void Tick(int index, bool on);
  void Arrange();
  TEnvAddressList Entries() const;
  const std::vector<int32_t>& ChosenFields() const;
  const std::string& Pattern() const;
  TMemo* Sample() const { return FSample; }

 private:
  struct TState;
  std::shared_ptr<TState> FState;
  TMemo* FSample;
};
