// The Backup Files and Delete Backup Files dialogs on a temporary backup
// folder: the settings change only on OK, lowering the kept copies or
// toggling subfolders removes copies only after a Yes, a new folder is
// taken at once, and the deletion dialog sends the chosen documents'
// copies (and nothing else) to the trash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/files/backup/BackupCopies.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/settings/BackupFilesDialogs.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/dialogs/settings/SystemFolderDialog.h"

namespace backupfilesdialogstest {

namespace {

namespace fs = std::filesystem;

void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// Queues the drive function and then calls show, which blocks until the dialog closes. The form is
// still alive after drive has pressed a button, so its result can be read there. References are
// captured, which works because show returns before they go out of scope.
template <class TFormClass>
bool RunDialog(const std::function<bool()>& show, const std::function<void(TFormClass&)>& drive) {
  TModalDriver driver;
  driver.Then([&] {
    TFormClass* form = FindOpenForm<TFormClass>();
    ASSERT_NE(form, nullptr);
    drive(*form);
    // A failed expectation must not leave the loop running.
    if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
  });
  const bool ok = show();
  // Without this check a dialog that never opened would go unnoticed, since none of the
  // expectations in drive would have run.
  EXPECT_TRUE(driver.Done());
  return ok;
}

void Choose(TComboBox* box, int index) {
  box->SetItemIndex(index);
  if (box->OnChange) box->OnChange(box);
}

// Two records take part: Options is the one handed to the dialog and changed on OK, while the
// global LoadSaveOptions holds the folder that a change of folder replaces at once. Saved is
// copied at construction, before SetUp overwrites the global.
struct BackupFilesDialogs : ::testing::Test {
  TTempFolders Temp;
  TLoadSaveOptions Saved = LoadSaveOptions;
  std::string Folder;
  TLoadSaveOptions Options;

  void SetUp() override {
    Folder = Temp.Path("Backup/");
    fs::create_directories(Folder);
    LoadSaveOptions.BackupFolder = Folder;
    LoadSaveOptions.Flags = lsBackups;
    LoadSaveOptions.BackupMaxFiles = 2;  // 3 copies
    LoadSaveOptions.BackupMinDiff = 2;   // 5 minutes
    LoadSaveOptions.BackupAutoRemoveAfter = 120;
    Options = LoadSaveOptions;
    // The script starts without answers. A test pushes one before each box it expects; a box
    // without an answer counts as unexpected and fails the test in TearDown.
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    EXPECT_EQ(TMessageBoxScript::Instance().Unexpected(), 0);
    TMessageBoxScript::Instance().End();
    LoadSaveOptions = Saved;
  }

  void Write(const std::string& relative) {
    const std::string path = Folder + relative;
    fs::create_directories(fs::path(path).parent_path());
    WriteFileBytes(path, "copy");
  }
  // Three copies of Letter.rtf and two of Notes.rtf in two subfolders, and
  // one file that is not a backup.
  void Fill() {
    for (const char* name : {"Letter 24-03-05 1407.rtf", "Letter 24-03-06 0900.rtf", "Letter 24-03-07 1000.rtf"})
      Write(std::string("a/") + name);
    for (const char* name : {"Notes 24-03-05 1407.rtf", "Notes 24-03-06 0900.rtf"}) Write(std::string("b/") + name);
    Write("readme.txt");
  }
  // Gives paths relative to Folder, such as "a/Letter 24-03-05 1407.rtf"; cutting at its length
  // works because Folder ends with a slash. Directory order is unspecified, hence the sort. The
  // iterator does not enter linked folders, so their files are not counted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(Folder))
      if (e.is_regular_file()) names.push_back(e.path().string().substr(Folder.size()));
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Run(const std::function<void(TBackupFilesForm&)>& drive) {
    return RunDialog<TBackupFilesForm>([&] { return ShowBackupFilesDialog(Options); }, drive);
  }
};

TEST_F(BackupFilesDialogs, ShowsTheOptionsAndChangesThemOnlyOnOk) {
  Fill();
  EXPECT_FALSE(Run([](TBackupFilesForm& f) {
    EXPECT_EQ(f.Caption(), "Backup Files");
    EXPECT_TRUE(f.BackupChkBx()->Checked());
    EXPECT_TRUE(f.IntervalCmbBx()->Enabled());
    EXPECT_EQ(f.IntervalCmbBx()->Count(), 17);
    EXPECT_EQ(f.IntervalCmbBx()->Items().Strings(2), "5 minutes");
    EXPECT_EQ(f.IntervalCmbBx()->Items().Strings(16), "24 hours");
    EXPECT_EQ(f.FileNumLimitCmbBx()->Count(), 10);
    EXPECT_EQ(f.FileNumLimitCmbBx()->Items().Strings(2), "3");
    EXPECT_EQ(f.FileNumLimitCmbBx()->Items().Strings(9), "Max");
    EXPECT_EQ(f.LocatEdt()->Text(), f.Options().BackupFolder);
    EXPECT_TRUE(f.LocatEdt()->ReadOnly());
    // rfind with position 0 tests for a prefix, so the size written after the colon is not
    // checked.
    EXPECT_EQ(f.SizeLbl()->Caption().rfind("Disk space currently used by the backups: ", 0), 0u)
        << f.SizeLbl()->Caption();
    EXPECT_TRUE(f.DelBtn()->Enabled()) << "the folder holds files";
    EXPECT_FALSE(f.AutoRmvEdt()->Enabled());
    // Unticks the box that lsBackups had ticked. The interval is then changed too, so Cancel has
    // two edits to throw away.
    SimulateClick(f.BackupChkBx(), 3, 3);
    EXPECT_FALSE(f.IntervalCmbBx()->Enabled());
    Choose(f.IntervalCmbBx(), 5);
    Press(f, dbkCancel);
  }));
  EXPECT_TRUE(Options.Flags & lsBackups) << "Cancel keeps the options";
  EXPECT_EQ(Options.BackupMinDiff, 2);

  ASSERT_TRUE(Run([](TBackupFilesForm& f) {
    SimulateClick(f.BackupChkBx(), 3, 3);
    Choose(f.IntervalCmbBx(), 16);
    Choose(f.FileNumLimitCmbBx(), 9);  // raising: no question
    SimulateClick(f.AutoRmvBx(), 3, 3);
    EXPECT_TRUE(f.AutoRmvEdt()->Enabled());
    f.AutoRmvEdt()->SetText("30");
    Press(f, dbkOK);
  }));
  EXPECT_FALSE(Options.Flags & lsBackups);
  EXPECT_TRUE(Options.Flags & lsRemoveOldBackups);
  EXPECT_EQ(Options.BackupMinDiff, 16);
  EXPECT_EQ(Options.BackupMaxFiles, 9);
  EXPECT_EQ(Options.BackupAutoRemoveAfter, 30);
  EXPECT_EQ(Files().size(), 6u) << "nothing was removed";
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
}

TEST_F(BackupFilesDialogs, OpenedFromTheSuggestionBackupsAreTickedAtOnce) {
  Options.Flags = 0;
  // This global ticks the box although Options.Flags is 0. Opening the dialog uses it up, even
  // when it ends with Cancel, so the second run below starts unticked.
  BackupsSuggested = true;
  EXPECT_FALSE(Run([](TBackupFilesForm& f) {
    EXPECT_TRUE(f.BackupChkBx()->Checked());
    EXPECT_TRUE(f.IntervalCmbBx()->Enabled());
    Press(f, dbkCancel);
  }));
  EXPECT_FALSE(BackupsSuggested) << "only the next dialog";
  EXPECT_EQ(Options.Flags, 0u);
  ASSERT_TRUE(Run([](TBackupFilesForm& f) {
    EXPECT_FALSE(f.BackupChkBx()->Checked());
    SimulateClick(f.BackupChkBx(), 3, 3);
    Press(f, dbkOK);
  }));
  EXPECT_EQ(Options.Flags, lsBackups);
}

TEST_F(BackupFilesDialogs, AnInvalidAgeKeepsTheDialogOpenOnlyWhileRemovalIsOn) {
  EXPECT_TRUE(Run([](TBackupFilesForm& f) {
    SimulateClick(f.AutoRmvBx(), 3, 3);
    f.AutoRmvEdt()->SetText("0");
    // Each refused OK shows one warning, so one answer is pushed before each press; it must be
    // there before the box opens.
    TMessageBoxScript::Instance().Push(idOK);  // the invalid-value warning
    Press(f, dbkOK);
    EXPECT_EQ(f.ModalResult(), mrNone) << "0 days is refused";
    f.AutoRmvEdt()->SetText("3651");
    TMessageBoxScript::Instance().Push(idOK);
    Press(f, dbkOK);
    EXPECT_EQ(f.ModalResult(), mrNone);
    SimulateClick(f.AutoRmvBx(), 3, 3);  // removal off: the value no longer matters
    Press(f, dbkOK);
  }));
  EXPECT_FALSE(Options.Flags & lsRemoveOldBackups);
  // The edit still held 3651 when OK was accepted. With removal off it is neither checked nor
  // stored, so the 120 from SetUp remains.
  EXPECT_EQ(Options.BackupAutoRemoveAfter, 120);
}

TEST_F(BackupFilesDialogs, LoweringTheKeptCopiesRemovesTheOldestOnlyAfterYes) {
  Fill();
  ASSERT_TRUE(Run([&](TBackupFilesForm& f) {
    TMessageBoxScript::Instance().Push(idCancel);
    // The kept copies are the index plus one, so index 0 means one copy and index 2 the three from
    // SetUp.
    Choose(f.FileNumLimitCmbBx(), 0);  // 1 copy
    EXPECT_EQ(f.FileNumLimitCmbBx()->ItemIndex(), 2) << "Cancel puts the number back";
    EXPECT_EQ(Files().size(), 6u);
    TMessageBoxScript::Instance().Push(idYes);
    Choose(f.FileNumLimitCmbBx(), 1);  // 2 copies
    EXPECT_FALSE(f.SepFldrChkBx()->Checked());
    Press(f, dbkOK);
  }));
  const auto& shown = TMessageBoxScript::Instance().Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].Text.find("about to remove excess backup files"), std::string::npos) << shown[0].Text;
  EXPECT_EQ(Options.BackupMaxFiles, 1);
  // The limit counts per document, not per folder tree. Letter.rtf had three copies and loses its
  // oldest, 24-03-05; Notes.rtf had exactly two and keeps both, and readme.txt is not counted.
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"a/Letter 24-03-06 0900.rtf", "a/Letter 24-03-07 1000.rtf",
                                      "b/Notes 24-03-05 1407.rtf", "b/Notes 24-03-06 0900.rtf", "readme.txt"}));
}

TEST_F(BackupFilesDialogs, TogglingSubfoldersAsksAndRemovesOnlyBackups) {
  Fill();
  Options.Flags |= lsBackupSubfolders;
  ASSERT_TRUE(Run([&](TBackupFilesForm& f) {
    EXPECT_TRUE(f.SepFldrChkBx()->Checked());
    TMessageBoxScript::Instance().Push(idCancel);
    SimulateClick(f.SepFldrChkBx(), 3, 3);
    EXPECT_TRUE(f.SepFldrChkBx()->Checked()) << "Cancel leaves the option";
    EXPECT_EQ(Files().size(), 6u);
    TMessageBoxScript::Instance().Push(idYes);
    // Yes removes the five copies, since turning subfolders off changes where copies belong. The
    // earlier Cancel left both the tick and the six files as they were.
    SimulateClick(f.SepFldrChkBx(), 3, 3);
    EXPECT_FALSE(f.SepFldrChkBx()->Checked());
    Press(f, dbkOK);
  }));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[1].Text.find("remove all current backup files"), std::string::npos);
  EXPECT_FALSE(Options.Flags & lsBackupSubfolders);
  EXPECT_EQ(Files(), (std::vector<std::string>{"readme.txt"})) << "a file that is not a backup stays";

  // With an empty folder the option changes without a question; with one
  // kept copy it cannot be set at all.
  ASSERT_TRUE(Run([&](TBackupFilesForm& f) {
    // The last file is deleted while the dialog is open, so the clicks that follow must look at
    // the folder as it is now, not as it was when the dialog opened.
    fs::remove(Folder + "readme.txt");
    SimulateClick(f.SepFldrChkBx(), 3, 3);
    EXPECT_TRUE(f.SepFldrChkBx()->Checked());
    Choose(f.FileNumLimitCmbBx(), 0);
    EXPECT_FALSE(f.SepFldrChkBx()->Enabled());
    EXPECT_FALSE(f.SepFldrChkBx()->Checked());
    EXPECT_FALSE(f.DelBtn()->Enabled());
    Press(f, dbkOK);
  }));
  // Still the two boxes of the first run: neither the subfolder box nor the lower number asked
  // anything without copies to remove.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
}

TEST_F(BackupFilesDialogs, ANewFolderIsTakenAtOnceAndCancelBecomesClose) {
  const std::string other = Temp.Path("Other/");
  fs::create_directories(other);
  WriteFileBytes(other + "mine.txt", "x");
  TShellScript& shell = TShellScript::Instance();
  // The script stands in for the system's folder picker: an answer and a folder are pushed before
  // each click on the choose button.
  shell.Begin();
  ASSERT_TRUE(Run([&](TBackupFilesForm& f) {
    // A folder holding files asks first; Cancel keeps the old one.
    shell.PushAnswer(true);
    shell.PushFolder(other);
    TMessageBoxScript::Instance().Push(idCancel);
    f.ChooseFldrBtnClick();
    // The global record is checked because the folder is taken before the dialog ends. After the
    // Yes it changes at once, and as that can no longer be cancelled, the button then reads Close.
    EXPECT_EQ(LoadSaveOptions.BackupFolder, Folder);
    EXPECT_EQ(f.DlgButtons()->Button(dbkCancel)->Caption(), "Cancel");
    shell.PushAnswer(true);
    shell.PushFolder(other);
    TMessageBoxScript::Instance().Push(idYes);
    f.ChooseFldrBtnClick();
    EXPECT_EQ(LoadSaveOptions.BackupFolder, other);
    EXPECT_EQ(f.LocatEdt()->Text(), other);
    EXPECT_EQ(f.DlgButtons()->Button(dbkCancel)->Caption(), "Close");
    // The same button as Cancel, but after the folder change Run returns true, and Options
    // receives the folder as well.
    Press(f, dbkCancel);
  }));
  shell.End();
  EXPECT_EQ(Options.BackupFolder, other) << "Close ends the dialog as OK does";
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("is not empty"), std::string::npos);
  EXPECT_TRUE(fs::exists(other + "mine.txt"));
}

// A folder change with copies in the old folder asks what becomes of them:
// Cancel keeps the old folder, Move takes them along, Leave leaves them.
TEST_F(BackupFilesDialogs, TheCopiesOfTheOldFolderStayOrMoveAsTheUserChooses) {
  Fill();
  const std::vector<std::string> before = Files();
  const std::string other = Temp.Path("Other/");
  const std::string third = Temp.Path("Third/");
  fs::create_directories(other);
  fs::create_directories(third);
  TShellScript& shell = TShellScript::Instance();
  shell.Begin();
  // Prepares the reply to the folder dialog that opens on top of the settings dialog. The step
  // copies action and ok, because they are gone by the time it runs, and the driver is handed out
  // so that it lives through the click.
  auto answer = [](int action, bool ok) {
    TModalDriver* driver = new TModalDriver;
    driver->Then([=] {
      TChangeSysFolderForm* form = FindOpenForm<TChangeSysFolderForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), Txt(txtChangingBackupFolder));
      form->ActionButton(action)->SetChecked(true);
      form->SetModalResult(ok ? mrOk : mrCancel);
    });
    return std::unique_ptr<TModalDriver>(driver);
  };
  ASSERT_TRUE(Run([&](TBackupFilesForm& f) {
    shell.PushAnswer(true);
    shell.PushFolder(other);
    {
      // The driver has to exist before ChooseFldrBtnClick, which returns after the inner dialog
      // has closed. The braces end it before the next one is made. Here Move is ticked but the
      // dialog is cancelled, so nothing may change.
      const auto driver = answer(2, false);
      f.ChooseFldrBtnClick();
      EXPECT_TRUE(driver->Done());
    }
    EXPECT_EQ(LoadSaveOptions.BackupFolder, Folder);
    EXPECT_EQ(Files(), before);

    shell.PushAnswer(true);
    shell.PushFolder(other);
    {
      const auto driver = answer(2, true);
      f.ChooseFldrBtnClick();
      EXPECT_TRUE(driver->Done());
    }
    EXPECT_EQ(LoadSaveOptions.BackupFolder, other);
    // Files() still lists the old folder, since Folder is not updated. It is empty because Move
    // takes the whole content along, readme.txt included, as the checks below show.
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(fs::exists(other + "a/Letter 24-03-05 1407.rtf"));
    EXPECT_TRUE(fs::exists(other + "readme.txt"));

    // Leaving them: the copies stay where they are.
    shell.PushAnswer(true);
    shell.PushFolder(third);
    {
      const auto driver = answer(0, true);
      f.ChooseFldrBtnClick();
      EXPECT_TRUE(driver->Done());
    }
    EXPECT_EQ(LoadSaveOptions.BackupFolder, third);
    // By now other is the current backup folder, so leaving the copies means that they remain
    // there and third stays empty.
    EXPECT_TRUE(fs::exists(other + "a/Letter 24-03-05 1407.rtf"));
    EXPECT_TRUE(fs::is_empty(third));
    Press(f, dbkCancel);
  }));
  shell.End();
}

// ---------------------------------------------------------------- deleting

bool RunDelete(const std::function<void(TDelBackupFilesForm&)>& drive) {
  // The dialog takes no arguments. It works on the global backup folder, which SetUp has pointed
  // at the temporary one, and not on the fixture's Options record.
  return RunDialog<TDelBackupFilesForm>([] { return ShowDeleteBackupFilesDialog(); }, drive);
}

TEST_F(BackupFilesDialogs, DeletingSendsOnlyTheTickedDocumentsCopiesToTheTrash) {
  Fill();
  // A link to a folder outside is never followed.
  const std::string outside = Temp.Path("Outside/");
  fs::create_directories(outside);
  WriteFileBytes(outside + "Letter 24-03-09 1200.rtf", "keep");
  // The linked folder holds a file named like a copy of Letter.rtf. If the link were followed,
  // ticking Letter.rtf below would delete it as well, and the last check would fail.
  fs::create_directory_symlink(outside, Folder + "link");

  EXPECT_FALSE(RunDelete([](TDelBackupFilesForm& f) {
    EXPECT_EQ(f.Caption(), "Delete Backup Files");
    EXPECT_EQ(f.DlgButtons()->Button(dbkOK)->Caption(), "Delete");
    // One row per document, not per copy: the three Letter and two Notes files shrink to two rows
    // named without their time stamps, and readme.txt gets none.
    ASSERT_EQ(f.ChkLstBx()->Count(), 2);
    EXPECT_EQ(f.ChkLstBx()->Items().Strings(0), "Letter.rtf");
    EXPECT_EQ(f.ChkLstBx()->Items().Strings(1), "Notes.rtf");
    EXPECT_FALSE(f.ChkLstBx()->Checked(0));
    TMessageBoxScript::Instance().Push(idOK);
    Press(f, dbkOK);
    EXPECT_EQ(f.ModalResult(), mrNone) << "nothing ticked: the dialog stays";
    Press(f, dbkCancel);
  }));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "Please specify documents whose backup files you want to delete.");
  EXPECT_EQ(Files().size(), 6u);

  EXPECT_TRUE(RunDelete([](TDelBackupFilesForm& f) {
    f.ChkLstBx()->ToggleItem(0);
    Press(f, dbkOK);
  }));
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"b/Notes 24-03-05 1407.rtf", "b/Notes 24-03-06 0900.rtf", "readme.txt"}));
  EXPECT_TRUE(fs::exists(outside + "Letter 24-03-09 1200.rtf"));
}

TEST_F(BackupFilesDialogs, TheDeleteButtonOfTheSettingsDialogRunsTheDeletionOnItsFolder) {
  Fill();
  // One driver carries three steps because the dialogs nest: the first opens the deletion dialog
  // from the settings dialog, the second answers it, and the third finds the settings dialog
  // again. RunDialog has a single step, so ShowBackupFilesDialog is called directly.
  TModalDriver driver;
  driver.Then([] {
    TBackupFilesForm* f = FindOpenForm<TBackupFilesForm>();
    ASSERT_NE(f, nullptr);
    SimulateClick(f->DelBtn(), 3, 3);
  });
  driver.Then([] {
    TDelBackupFilesForm* d = FindOpenForm<TDelBackupFilesForm>();
    ASSERT_NE(d, nullptr);
    d->ChkLstBx()->ToggleItem(0);
    d->ChkLstBx()->ToggleItem(1);
    Press(*d, dbkOK);
  });
  driver.Then([] {
    TBackupFilesForm* f = FindOpenForm<TBackupFilesForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->DelBtn()->Enabled()) << "readme.txt is still there";
    Press(*f, dbkCancel);
  });
  EXPECT_FALSE(ShowBackupFilesDialog(Options));
  EXPECT_TRUE(driver.Done());
  // The copies are gone although the settings dialog was cancelled: deleting takes effect by
  // itself and does not wait for OK.
  EXPECT_EQ(Files(), (std::vector<std::string>{"readme.txt"}));
}

}  // namespace

}  // namespace backupfilesdialogstest
