// The backup dialogs in the running program: File > Backup Options...
// switches backups on, two saves leave a copy of the earlier text in the
// backup folder, the Options dialog's "Backup Files..." button reaches the
// same dialog, its "Delete Backup Files..." removes the document's copies
// from the disk, and a new backup folder takes the copies along when asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/files/backup/BackupCopies.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/options/OptionsDialog.h"
#include "ui/dialogs/settings/BackupFilesDialogs.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/dialogs/settings/SystemFolderDialog.h"

namespace backupfilestest {

namespace {

namespace fs = std::filesystem;

// Clicks the dialog button through simulated mouse input, three pixels inside its corner, instead
// of calling its handler directly.
void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// The backup copies below the folder, full paths.
std::vector<std::string> BackupsIn(const std::string& folder) {
  // The walk covers subfolders too and keeps only regular files whose name, extension included,
  // passes IsBackupDateSuffix. The paths come in the order of the directory walk, which the
  // standard leaves unspecified.
  std::vector<std::string> paths;
  // recursive_directory_iterator throws on a missing path, so an unset or not yet created folder
  // counts as holding no copies.
  if (folder.empty() || !fs::exists(folder)) return paths;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && IsBackupDateSuffix(e.path().filename().string())) paths.push_back(e.path().string());
  return paths;
}

// Opens the settings file afresh at each call, so the value is the one on disk and not the one in
// LoadSaveOptions. A missing key reads as an empty string.
std::string IniValue(const char* section, const char* key) {
  TIniFile ini(SettingsFilePath(), TIniFile::imRead);
  ini.SelectSection(section);
  return ini.ReadValue(key, "");
}

TEST(BackupFiles, SavingTwiceKeepsACopyThatTheDialogsShowAndDelete) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"First draft."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    ASSERT_TRUE(kdr.MenuEnabled(cmdBackupOptions));

    // File > Backup Options...: backups on, every minute.
    TModalDriver driver;
    // The steps are queued before the menu command that opens the dialog, and each looks up its
    // form itself because the form does not exist yet. A failed ASSERT inside a step leaves only
    // that lambda, not the test.
    driver.Then([] {
      TBackupFilesForm* form = FindOpenForm<TBackupFilesForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_FALSE(form->DelBtn()->Enabled()) << "no backups yet";
      EXPECT_TRUE(form->ViewBtn()->Enabled());
      // A click toggles the box, so it is clicked only when unchecked; otherwise the step would
      // switch backups off.
      if (!form->BackupChkBx()->Checked()) SimulateClick(form->BackupChkBx(), 3, 3);
      form->IntervalCmbBx()->SetItemIndex(0);
      // The handler is called by hand, so the step does not depend on SetItemIndex raising the
      // change event.
      form->IntervalCmbBx()->OnChange(form->IntervalCmbBx());
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdBackupOptions));
    kdr.Idle();
    ASSERT_TRUE(driver.Done()) << "the dialog did not open";
    ASSERT_NE(LoadSaveOptions.Flags & lsBackups, 0u);
    EXPECT_EQ(LoadSaveOptions.BackupMinDiff, 0);
    // The starting values are the opposite of what is expected (bit clear, interval not 0), so the
    // checks below cannot pass on untouched variables.
    int32_t flags = 0, interval = -1;
    ASSERT_TRUE(ParseSettingsInteger(IniValue("LoadSave", "Flags"), flags));
    ASSERT_TRUE(ParseSettingsInteger(IniValue("LoadSave", "Backup_MinDiff"), interval));
    EXPECT_NE(static_cast<uint32_t>(flags) & lsBackups, 0u) << "kept in the settings file at once";
    EXPECT_EQ(interval, 0);

    // Two saves: the first keeps the file as it was before.
    const std::string folder = LoadSaveOptions.BackupFolder;
    // The caret goes to the end first, so that the typed text is appended to "First draft." and
    // the final text can be compared as a whole.
    kdr.Key(0x23, ssCtrl);  // Ctrl+End
    kdr.Type(" Second.");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    kdr.Type(" Third.");
    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.ReadDocumentText(path), "First draft. Second. Third.");
    const std::vector<std::string> copies = BackupsIn(folder);
    ASSERT_FALSE(copies.empty()) << folder;
    // The copy holds the text from before the first save; by the second save the file already
    // reads "First draft. Second."
    EXPECT_EQ(kdr.ReadDocumentText(copies.front()), "First draft.");

    // Options > Load/Save > "Backup Files..." > "Delete Backup Files...".
    TModalDriver options;
    // One driver walks the nested dialogs in order: Options, Backup Files, Delete, then Backup
    // Files and Options again as each inner dialog closes.
    options.Then([] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      form->Categories()->SetItemIndex(3);
      // The selection handler is run explicitly after the index is set, so that the page with the
      // backup button is reached.
      if (form->Categories()->OnSelect) form->Categories()->OnSelect(form->Categories());
      TControl* button = form->Control("BackupBtn");
      ASSERT_TRUE(button && button->Enabled());
      SimulateClick(button, 3, 3);
    });
    options.Then([] {
      TBackupFilesForm* form = FindOpenForm<TBackupFilesForm>();
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->BackupChkBx()->Checked());
      ASSERT_TRUE(form->DelBtn()->Enabled());
      SimulateClick(form->DelBtn(), 3, 3);
    });
    options.Then([] {
      TDelBackupFilesForm* form = FindOpenForm<TDelBackupFilesForm>();
      ASSERT_NE(form, nullptr);
      ASSERT_EQ(form->ChkLstBx()->Count(), 1);
      // The list shows the document's own name, without the date that the copy's file name
      // carries.
      EXPECT_EQ(form->ChkLstBx()->Items().Strings(0), "note.rtf");
      form->ChkLstBx()->ToggleItem(0);
      Press(*form, dbkOK);
    });
    options.Then([] {
      TBackupFilesForm* form = FindOpenForm<TBackupFilesForm>();
      ASSERT_NE(form, nullptr);
      // The dialog stayed open during the deletion, so this shows that its button follows the
      // folder's new state.
      EXPECT_FALSE(form->DelBtn()->Enabled());
      Press(*form, dbkOK);
    });
    options.Then([] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOptions));
    kdr.Idle();
    ASSERT_TRUE(options.Done());
    EXPECT_TRUE(BackupsIn(folder).empty());
    EXPECT_NE(LoadSaveOptions.Flags & lsBackups, 0u);
    EXPECT_EQ(kdr.ReadDocumentText(path), "First draft. Second. Third.");
    EXPECT_TRUE(kdr.Shown().empty());
  }));
}

}  // namespace

// Backup Options > "Choose Folder": the copies already made move along to
// the new folder when the user says so.
TEST(BackupFiles, ANewBackupFolderTakesTheCopiesAlongWhenAsked) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  // The trailing slash lets file names be appended directly, and the folder setting is later
  // compared with this exact string.
  const std::string target = tmp.Path("documents/new backups/");
  fs::create_directories(target);
  WriteFileBytes(path, MakeRtf({"Text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    // Taken as a copy, because the setting changes during the test while the old location is still
    // needed at the end.
    std::string old = LoadSaveOptions.BackupFolder;
    ASSERT_FALSE(old.empty());
    if (old.back() != '/') old += '/';
    fs::create_directories(old);
    // A copy placed by hand, with a date and time before the extension, stands for an earlier
    // backup, so no document has to be saved first.
    WriteFileBytes(old + "note 24-03-05 1407.rtf", MakeRtf({"Earlier text."}));
    // The shell's answers are queued before the dialog opens, since a real folder chooser would
    // wait for a user.
    TShellScript::Instance().Begin();
    TShellScript::Instance().PushAnswer(true);
    TShellScript::Instance().PushFolder(target);
    TModalDriver driver;
    driver.Then([] {
      TBackupFilesForm* form = FindOpenForm<TBackupFilesForm>();
      ASSERT_NE(form, nullptr);
      TButton* choose = form->Find<TButton>("ChooseFldrBtn");
      ASSERT_NE(choose, nullptr);
      SimulateClick(choose, 3, 3);
    });
    driver.Then([] {
      TChangeSysFolderForm* form = FindOpenForm<TChangeSysFolderForm>();
      ASSERT_NE(form, nullptr);
      // The question starts on Ignore with overwriting off and greyed.
      EXPECT_EQ(form->Caption(), "Changing Backup Folder");
      EXPECT_TRUE(form->ActionButton(0)->Checked());
      EXPECT_FALSE(form->Overwrite()->Checked());
      EXPECT_FALSE(form->Overwrite()->Enabled());
      SimulateClick(form->ActionButton(2), 3, 3);  // move
      // Choosing to move makes overwriting available; it is left off, as the target folder was
      // created empty.
      EXPECT_TRUE(form->Overwrite()->Enabled());
      Press(*form, dbkOK);
    });
    // Closing the question leads back to the backup dialog, which needs its own OK before the menu
    // command is finished.
    driver.Then([] {
      TBackupFilesForm* form = FindOpenForm<TBackupFilesForm>();
      ASSERT_NE(form, nullptr);
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdBackupOptions));
    kdr.Idle();
    // EXPECT and not ASSERT, so that a failure here still reaches End() and the shared script is
    // closed.
    EXPECT_TRUE(driver.Done());
    TShellScript::Instance().End();
    EXPECT_EQ(LoadSaveOptions.BackupFolder, target);
    // Absence from the old folder together with the readable text in the new one tells a move from
    // a plain copy.
    EXPECT_FALSE(fs::exists(old + "note 24-03-05 1407.rtf"));
    EXPECT_EQ(kdr.ReadDocumentText(target + "note 24-03-05 1407.rtf"), "Earlier text.");
  }));
}

}  // namespace backupfilestest
