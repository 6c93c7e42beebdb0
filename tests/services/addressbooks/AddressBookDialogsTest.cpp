// The address book windows driven through their modal loops: the manager
// making a book, the editor's deletions, importing with one book, the
// chooser's fallback to the first book, the CSV dialog's choice.
#include "services/addressbooks/AddressBookDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/addressbooks/AddressBookForms.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"

namespace {

// A failed ASSERT leaves only this helper, not the step that called it, so the name in the message
// tells which click went wrong.
void Click(TForm* form, const char* name) {
  ASSERT_NE(form, nullptr) << name;
  TButton* button = form->Find<TButton>(name);
  ASSERT_NE(button, nullptr) << name;
  SimulateClick(button, 3, 3);
}

void ClickOk(TStdDlgForm* form) {
  ASSERT_NE(form, nullptr);
  SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
}

class AddressBookDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's folders are kept once found: this test's tree.
    ResetProgramFolders();
    std::filesystem::create_directories(AddressBookFolder());
    // The dialogs write their last choices into this global, so it is copied here and put back in
    // TearDown.
    FSaved = EnvelopeOptions;
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    // Ended here for every test, though only the one that makes a new book begins a file dialog
    // script.
    TFileDialogScript::Instance().End();
    EnvelopeOptions = FSaved;
    // Forgets the paths into this test's tree, so that a later test does not go on using them.
    // Folders, being a member, is destroyed only after TearDown.
    ResetProgramFolders();
  }
  // The name given here is what the windows show as the book's name, without folder or extension.
  std::string Book(const std::string& name, const std::string& text) {
    const std::string path = AddressBookFolder() + name + ".txt";
    WriteFileBytes(path, text);
    return path;
  }
  TTempFolders Folders;
  TEnvelopeOptions FSaved;
};

// The steps follow the windows inwards and out again: manager, editor, entry, editor, manager.
// They are queued first because ShowAddressBookManager does not return until its window closes.
TEST_F(AddressBookDialogs, TheManagerMakesABookAndItsEditorAnEntry) {
  TModalDriver driver;
  driver.Then([] {
    // Accepts the file dialog as it opens, so the name checked below is the one the program
    // proposed.
    TFileDialogScript::Instance().Begin({[](TRunningFileDialog& d) { d.Accept(); }});
    Click(FindOpenForm<TManageAddrBookForm>(), "NewBtn");
    TManageAddrBookForm* manager = FindOpenForm<TManageAddrBookForm>();
    ASSERT_EQ(manager->List()->Count(), 1);
    EXPECT_EQ(manager->List()->Items()[0], "My Address Book 1");
    // Last in its step, because the click opens the editor and the next step works on that window.
    Click(manager, "EditBtn");
  });
  driver.Then([] { Click(FindOpenForm<TEditAddrBookForm>(), "NewBtn"); });
  driver.Then([] {
    TEditAddrForm* form = FindOpenForm<TEditAddrForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "New Address");
    form->NameEdit()->SetCaption("Home");
    form->AddressMemo()->SetCaption("Tracy\n\nEAST POINT");
    ClickOk(form);
  });
  driver.Then([] { ClickOk(FindOpenForm<TEditAddrBookForm>()); });
  driver.Then([] { Click(FindOpenForm<TManageAddrBookForm>(), "CloseBtn"); });
  ShowAddressBookManager();
  EXPECT_TRUE(driver.Done());
  // The empty line typed in the address is stored as a line of one blank, since a truly empty line
  // separates entries.
  EXPECT_EQ(ReadFileBytes(AddressBookFolder() + "My Address Book 1.txt"), "Home\r\nTracy\r\n \r\nEAST POINT\r\n");
}

}  // namespace

namespace {

// Five entries of a name and one address line, in the layout the save writes, so files can be
// compared byte for byte.
const char* const kFive = "A\r\n1\r\n\r\nB\r\n2\r\n\r\nC\r\n3\r\n\r\nD\r\n4\r\n\r\nE\r\n5\r\n";

TEST_F(AddressBookDialogs, DeletingTheSecondAndFourthOfFiveSelectsTheFormerThird) {
  const std::string path = Book("Five", kFive);
  TModalDriver driver;
  driver.Then([] {
    TEditAddrBookForm* editor = FindOpenForm<TEditAddrBookForm>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Caption(), "Edit Address Book - Five");
    // The box for choosing a book is hidden while one given book is edited.
    EXPECT_FALSE(editor->BookBox()->Showing());
    TAddrListBox* list = editor->List();
    ASSERT_EQ(list->Count(), 5);
    // Ctrl+click adds to the selection.
    SimulateClick(list, 5, list->ItemRect(1).Top + 2);
    SimulateClick(list, 5, list->ItemRect(3).Top + 2, ssCtrl);
    EXPECT_EQ(list->SelectedIndexes(), (std::vector<int>{1, 3}));
    // The answer must be waiting before the click, because the question comes up during it.
    TMessageBoxScript::Instance().Push(idYes);
    SimulateClick(editor->Find<TButton>("DelBtn"), 3, 3);
    ASSERT_EQ(list->Count(), 3);
    // With indexes 1 and 3 gone, A, C and E remain. C moves from index 2 to 1, the place of the
    // first deleted entry, and is selected there.
    EXPECT_EQ(list->SelectedIndexes(), (std::vector<int>{1}));
    EXPECT_EQ(list->Items()[1], "C");
    EXPECT_EQ(editor->Memo()->Caption(), "3");
    ClickOk(editor);
  });
  EditAddressBook(path);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(ReadFileBytes(path), "A\r\n1\r\n\r\nC\r\n3\r\n\r\nE\r\n5\r\n");
}

TEST_F(AddressBookDialogs, ImportingFromAnotherBookNeedsASecondBook) {
  const std::string path = Book("Only", kFive);
  TModalDriver driver;
  driver.Then([] {
    TEditAddrBookForm* editor = FindOpenForm<TEditAddrBookForm>();
    ASSERT_NE(editor, nullptr);
    TMessageBoxScript::Instance().Push(idOK);
    editor->ImportFromBook();
    ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("No other Kestrane Address Book"), std::string::npos);
    EXPECT_EQ(editor->Entries().size(), 5u);
    // Cancel leaves the file as it was, which the comparison after the dialog confirms.
    SimulateClick(editor->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  EditAddressBook(path);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(ReadFileBytes(path), kFive);
}

TEST_F(AddressBookDialogs, TheChooserFallsBackToTheFirstBookAndRemembersTheChoice) {
  Book("Alpha", "Ann\r\nAnn Lee\r\n");
  // Two entries, so that the step can pick one that is not the first.
  const std::string beta = Book("Beta", "Bob\r\nBob Ray\r\n\r\nCid\r\nCid Moe\r\n");
  // The book chosen last was deleted.
  EnvelopeOptions.LastAddrBook = AddressBookFolder() + "Gone.txt";
  TModalDriver driver;
  driver.Then([&] {
    TEditAddrBookForm* chooser = FindOpenForm<TEditAddrBookForm>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->Caption(), "Choose Address From Address Book");
    EXPECT_EQ(chooser->BookBox()->Caption(), "Alpha");
    EXPECT_EQ(chooser->List()->Items()[0], "Ann");
    // Another book, then its second entry.
    chooser->BookBox()->SetItemIndex(1);
    // The change handler is called by hand after the index is set, standing in for a user's
    // choice; the list must then hold Beta's entries.
    chooser->BookBox()->OnChange(chooser->BookBox());
    ASSERT_EQ(chooser->List()->Count(), 2);
    SimulateClick(chooser->List(), 5, chooser->List()->ItemRect(1).Top + 2);
    EXPECT_EQ(chooser->Memo()->Caption(), "Cid Moe");
    ClickOk(chooser);
  });
  TEnvAddressList chosen;
  ASSERT_TRUE(ChooseBookAddresses(std::string(), chosen, false));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]->Address, u"Cid Moe");
  // Accepting stores both the path of the book and the name of the entry, replacing the path of
  // the deleted book.
  EXPECT_EQ(EnvelopeOptions.LastAddrBook, beta);
  EXPECT_EQ(EnvelopeOptions.LastAddr, u"Cid");
}

// A refused OK leaves the form open, so one step can try three times: without a name, with an
// address of line breaks only, and with both filled in. Only the last try closes it.
TEST_F(AddressBookDialogs, AnEmptyNameOrAddressIsRefused) {
  TModalDriver driver;
  driver.Then([] {
    TEditAddrForm* form = FindOpenForm<TEditAddrForm>();
    ASSERT_NE(form, nullptr);
    form->AddressMemo()->SetCaption("Street 1");
    TMessageBoxScript::Instance().Push(idOK);
    ClickOk(form);
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
    form->NameEdit()->SetCaption("Home");
    form->AddressMemo()->SetCaption("\n\n");
    TMessageBoxScript::Instance().Push(idOK);
    ClickOk(form);
    // The count runs on from the first refusal, so 2 means one new message.
    EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
    form->AddressMemo()->SetCaption("Street 1\n\nTown");
    ClickOk(form);
  });
  std::u16string name, address;
  ASSERT_TRUE(EditAddress(name, address, nullptr));
  EXPECT_EQ(name, u"Home");
  // The memo's single line feeds come back as CR LF, and the empty middle line as one blank.
  EXPECT_EQ(address, u"Street 1\r\n \r\nTown");
}

TEST_F(AddressBookDialogs, CsvImportOffersThePresetAndStoresTheChoice) {
  const std::string csv = Folders.Path("contacts.csv");
  // The quotes keep the comma inside the name, so "Lee, Ann" is one field.
  WriteFileBytes(csv,
                 "Name,E-mail,Home Street,Home City,Home Postal Code,Home State,Home Country/Region\r\n"
                 "\"Lee, Ann\",ann@example.com,1 Elm St,Springfield,12345,IL,USA\r\n");
  TModalDriver driver;
  driver.Then([] {
    TImportCSVForm* form = FindOpenForm<TImportCSVForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Pattern(), "011223");
    EXPECT_EQ(form->Sample()->Caption(), "Lee, Ann\n1 Elm St Springfield\n12345 IL\nUSA");
    // Unticking the country rebuilds the pattern.
    form->Tick(6, false);
    EXPECT_EQ(form->Pattern(), "01123");
    ClickOk(form);
  });
  TEnvAddressList entries;
  ASSERT_TRUE(ImportCsvAddresses(csv, entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->Name, u"Lee, Ann");
  EXPECT_EQ(entries[0]->Address, u"Lee, Ann\r\n1 Elm St Springfield\r\n12345\r\nIL");
  // Five names for the five digits of the template: the ticked columns alone are remembered.
  EXPECT_EQ(EnvelopeOptions.CSVNames.size(), 5u);
  EXPECT_EQ(EnvelopeOptions.CSVTemplate, "01123");

  // A file of one column: the message, no dialog.
  WriteFileBytes(csv, "Name\r\nAnn\r\n");
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_FALSE(ImportCsvAddresses(csv, entries));
  // The good import above showed no message, so this one is the first in the list.
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("\"contacts.csv\" because it is not a valid CSV"),
            std::string::npos);
}

}  // namespace
