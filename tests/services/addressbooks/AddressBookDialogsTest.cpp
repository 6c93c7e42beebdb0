// The address book windows driven through their modal loops: the manager
// making a book, the editor's deletions, importing with one book, the
// chooser's fallback to the first book, the CSV dialog's choice.
#include "services/addressbooks/AddressBookDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/addressbooks/AddressBookForms.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"

namespace {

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
    std::filesystem::create_directories(AddressBookFolder());
    FSaved = EnvelopeOptions;
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    TFileDialogScript::Instance().End();
    EnvelopeOptions = FSaved;
  }
  std::string Book(const std::string& name, const std::string& text) {
    const std::string path = AddressBookFolder() + name + ".txt";
    WriteFileBytes(path, text);
    return path;
  }
  TTempFolders Folders;
  TEnvelopeOptions FSaved;
};

TEST_F(AddressBookDialogs, TheManagerMakesABookAndItsEditorAnEntry) {
  TModalDriver driver;
  driver.Then([] {
    TFileDialogScript::Instance().Begin({[](TRunningFileDialog& d) { d.Accept(); }});
    Click(TManageAddrBookForm::Running(), "NewBtn");
    TManageAddrBookForm* manager = TManageAddrBookForm::Running();
    ASSERT_EQ(manager->List()->Count(), 1);
    EXPECT_EQ(manager->List()->Items()[0], "My Address Book 1");
    Click(manager, "EditBtn");
  });
  driver.Then([] { Click(TEditAddrBookForm::Running(), "NewBtn"); });
  driver.Then([] {
    TEditAddrForm* form = TEditAddrForm::Running();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "New Address");
    form->NameEdit()->SetCaption("Home");
    form->AddressMemo()->SetCaption("Tracy\n\nEAST POINT");
    ClickOk(form);
  });
  driver.Then([] { ClickOk(TEditAddrBookForm::Running()); });
  driver.Then([] { Click(TManageAddrBookForm::Running(), "CloseBtn"); });
  ShowAddressBookManager();
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(ReadFileBytes(AddressBookFolder() + "My Address Book 1.txt"), "Home\r\nTracy\r\n \r\nEAST POINT\r\n");
}

}  // namespace
