// The Install as Portable / Non-Portable dialog driven through its pages on
// temporary program and data trees, for both kinds of running copy, and the
// Factory Settings dialog.
#include "services/install/InstallDialog.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <atomic>

#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/files/Processes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/InstanceHandOver.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Folders.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "services/install/FactorySettings.h"
#include "services/install/InstallCopy.h"
#include "tests/support/FakeRunningCopy.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedSeam.h"

namespace installdialogtest {

namespace {

namespace fs = std::filesystem;

// Drives the install dialog and the Factory Settings dialog through real modal loops and checks
// the files, messages and shell requests they leave. A test chooses the kind of running copy with
// RunFrom, writes its program and data trees, begins a message box script and hands a list of
// steps to Run. A modal driver carries out those steps while the dialog is open, and the test
// examines the result after it closes. The message script has to be set before the dialog runs,
// since its answers are taken in order during the steps.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// The import styles file is a global option that some tests change, so it is saved after the base
// setup and put back before the base teardown.
struct InstallDialogTest : TFolderFixture {
  std::string SavedImportStyles;
  void SetUp() override {
    TFolderFixture::SetUp();
    SavedImportStyles = GeneralOptions.ImportStylesFile;
  }
  void TearDown() override {
    GeneralOptions.ImportStylesFile = SavedImportStyles;
    TFolderFixture::TearDown();
  }

  // Runs the dialog; each step gets the dialog while its loop runs.
  TModalResult Run(std::vector<std::function<void(TInstallToForm2&)>> steps) {
    // ShowModal does not return until the dialog closes, so the steps are queued beforehand and
    // run from inside its loop. Each step finds the dialog among the open forms, because the form
    // is created only after the queue is filled.
    TModalDriver driver;
    for (auto& step : steps)
      driver.Then([step] {
        TInstallToForm2* dialog = FindOpenForm<TInstallToForm2>();
        ASSERT_NE(dialog, nullptr);
        step(*dialog);
      });
    TInstallToForm2 dialog(nullptr);
    const TModalResult result = dialog.ShowModal();
    // A dialog that closes too early would leave steps undone; this turns that into a failure. The
    // last step must therefore close the dialog or lead to its closing.
    EXPECT_TRUE(driver.Done());
    return result;
  }
  // The same OK button serves both pages: it reads "&Next >" on the first and "Install" on the
  // second, so InstallTo presses it too.
  static std::function<void(TInstallToForm2&)> Next() {
    return [](TInstallToForm2& d) { Press(d, dbkOK); };
  }
  static std::function<void(TInstallToForm2&)> InstallTo(const std::string& dest) {
    // The destination is captured by value, because the returned function runs later, when the
    // argument may be gone.
    return [dest](TInstallToForm2& d) {
      d.Destination()->SetCaption(dest);
      Press(d, dbkOK);
    };
  }
  static std::function<void(TInstallToForm2&)> Cancel() {
    return [](TInstallToForm2& d) { d.SetModalResult(mrCancel); };
  }
};

// An installed copy makes a portable one: program, user data, system data
// and the current settings in the destination, its folder shown.
TEST_F(InstallDialogTest, InstalledCopyMakesAPortableCopy) {
  RunFrom(false);
  WriteFile(Folders.Path("program/kdr"), "program");
  WriteFile(GetProgramFolder(4) + "Templates/Normal.rtf", "normal");
  WriteFile(GetProgramFolder(3) + "kdr.dat", "sysdata");
  // This option is set in memory only. Finding it in the new Kestrane.ini later shows that the
  // current settings were written and not merely an old file copied.
  GeneralOptions.ImportStylesFile = "/somewhere/styles.rtf";
  const std::string dest = Folders.Path("usb/Kestrane");
  std::string intro, caption, okCaption, start;
  auto& script = TMessageBoxScript::Instance();
  // The first OK confirms the destination, the second closes the message that reports success.
  script.Begin({idOK, idOK});
  const TModalResult result = Run({[&](TInstallToForm2& d) {
                                     caption = d.Caption();
                                     intro = d.Intro()->Caption();
                                     okCaption = d.DlgButtons()->Button(dbkOK)->Caption();
                                     Press(d, dbkOK);
                                     // Read right after the page changes and before InstallTo
                                     // replaces it, so this is the destination the dialog
                                     // suggests.
                                     start = d.Destination()->Caption();
                                     EXPECT_EQ(d.DlgButtons()->Button(dbkOK)->Caption(), "Install");
                                     EXPECT_TRUE(d.BrowseButton()->Visible());
                                   },
                                   InstallTo(dest + "/")});
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(caption, "Install as Portable");
  EXPECT_EQ(okCaption, "&Next >");
  EXPECT_EQ(intro.rfind("A portable copy of Kestrane stores all its files", 0), 0u) << intro;
  EXPECT_EQ(start, Folders.Path("home/Kestrane"));
  ASSERT_EQ(script.Shown().size(), 2u);
  // The path was typed with a closing slash, and the message shows it without one, so the question
  // already uses the normalised destination.
  EXPECT_EQ(script.Shown()[0].Text, "Kestrane will be installed to " + dest + ".");
  EXPECT_NE(script.Shown()[1].Text.find(dest + "/kdr"), std::string::npos) << script.Shown()[1].Text;
  EXPECT_EQ(ReadAll(dest + "/kdr"), "program");
  EXPECT_EQ(ReadAll(dest + "/Templates/Normal.rtf"), "normal");
  EXPECT_EQ(ReadAll(dest + "/kdr.dat"), "sysdata");
  EXPECT_NE(ReadAll(dest + "/Kestrane.ini").find("ImportStylesFile=/somewhere/styles.rtf"), std::string::npos);
  const auto& requests = TShellScript::Instance().Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().Action, TShellAction::saShowItem);
  EXPECT_EQ(requests.back().Target, dest + "/kdr");
}

// A portable copy on a removable medium makes an installed one: its files
// go to the installed copy's user data folder, "kdr.dat" to its data
// folder, the program to the destination; the settings are written with
// every path in full, and desktop entries start the new program.
TEST_F(InstallDialogTest, PortableCopyMakesAnInstalledCopy) {
  const std::string drive = Folders.Path("media");
  fs::create_directories(drive);
  // The running copy is portable and lies on a removable medium whose root is the media folder;
  // paths below that root can be stored relative to it.
  RunFrom(true, true, drive);
  WriteFile(Folders.Path("program/kdr"), "program");
  WriteFile(Folders.Path("program/kdr.dat"), "sysdata");
  // The old settings file holds the short form of the path. If it were copied unchanged, the
  // installed copy would keep a path that depends on the medium.
  WriteFile(Folders.Path("program/Kestrane.ini"), "[General]\r\nImportStylesFile=%%/docs/styles.rtf\r\n");
  WriteFile(Folders.Path("program/Templates/Normal.rtf"), "normal");
  WriteFile(Folders.Path("program/Temp/~Kst1.tmp"), "temp");
  // A path on the medium, outside the portable folder.
  GeneralOptions.ImportStylesFile = Folders.Path("media/docs/styles.rtf");
  // Confirms the starting point: with the medium's root at media, the path media/docs/styles.rtf
  // is shortened to "%%/docs/styles.rtf". Without this the checks for full paths below would prove
  // nothing.
  ASSERT_EQ(EncodePortablePath(GeneralOptions.ImportStylesFile), "%%/docs/styles.rtf");
  const std::string dest = Folders.Path("home/.local/opt/Kestrane");
  std::string caption, start;
  auto& script = TMessageBoxScript::Instance();
  script.Begin({idOK, idOK});
  const TModalResult result = Run({[&](TInstallToForm2& d) {
                                     caption = d.Caption();
                                     Press(d, dbkOK);
                                     start = d.Destination()->Caption();
                                   },
                                   InstallTo(dest)});
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(caption, "Install as Non-Portable");
  // Unlike the portable copy, whose suggestion lies in the home folder, an installed copy is
  // offered a place in the program files folder.
  EXPECT_EQ(start, ProgramFilesFolder() + "/Kestrane");
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[1].Text.rfind("A non-portable copy of Kestrane has been successfully installed", 0), 0u);
  const std::string data = Folders.Path("documents/Kestrane/");
  EXPECT_EQ(TInstallToForm2::InstalledDataFolder(), data);
  EXPECT_EQ(ReadAll(dest + "/kdr"), "program");
  EXPECT_EQ(ReadAll(Folders.Path("data/Kestrane/kdr.dat")), "sysdata");
  EXPECT_EQ(ReadAll(data + "Templates/Normal.rtf"), "normal");
  // Temporary files are left out altogether, while kdr.dat is absent here because it went to the
  // system data folder.
  EXPECT_FALSE(fs::exists(data + "Temp"));
  EXPECT_FALSE(fs::exists(data + "kdr.dat"));
  const std::string settings = ReadAll(data + "Kestrane.ini");
  EXPECT_NE(settings.find("ImportStylesFile=" + Folders.Path("media/docs/styles.rtf")), std::string::npos) << settings;
  // No shortened path may remain anywhere in the file, not only in the one option checked above.
  EXPECT_EQ(settings.find("%%"), std::string::npos) << settings;
  EXPECT_NE(ReadAll(Folders.Path("desktop/Kestrane Word Processor.desktop")).find(dest + "/kdr"), std::string::npos);
  EXPECT_NE(ReadAll(dest + "/Install.log").find("File Copy: " + dest + "/kdr"), std::string::npos);
}

// A file that cannot be written, answered Abort: the dialog ends
// cancelled, the files copied before stay and nothing is finished.
TEST_F(InstallDialogTest, AbortOnACopyErrorCancelsAndKeepsWhatWasCopied) {
  RunFrom(false);
  WriteFile(Folders.Path("program/kdr"), "program");
  WriteFile(GetProgramFolder(4) + "Templates/Normal.rtf", "normal");
  const std::string dest = Folders.Path("usb/Kestrane");
  // A folder with a file in it where the template is to go.
  WriteFile(dest + "/Templates/Normal.rtf/blocked", "");
  auto& script = TMessageBoxScript::Instance();
  // OK confirms the destination, then Abort answers the error on the template.
  script.Begin({idOK, idAbort});
  EXPECT_EQ(Run({Next(), InstallTo(dest)}), mrCancel);
  ASSERT_EQ(script.Shown().size(), 2u);
  EXPECT_EQ(script.Shown()[1].Text, "Error writing file \"" + dest + "/Templates/Normal.rtf\".");
  EXPECT_EQ(script.Shown()[1].Buttons, uint32_t{mbAbort | mbRetry | mbIgnore});
  // The program is copied before the user data, so it is already in place when the template fails.
  // The settings file and the request to show the folder belong to the finish, which an aborted
  // copy does not reach.
  EXPECT_EQ(ReadAll(dest + "/kdr"), "program");
  EXPECT_FALSE(fs::exists(dest + "/Kestrane.ini"));
  for (const TShellRequest& r : TShellScript::Instance().Requests()) EXPECT_NE(r.Action, TShellAction::saShowItem);
}

// The user data folder the system data file of the installed copy records
// is used when it exists.
TEST_F(InstallDialogTest, InstalledDataFolderFollowsTheRecordedFolder) {
  RunFrom(true);
  EXPECT_EQ(TInstallToForm2::InstalledSystemDataFolder(), Folders.Path("data/Kestrane/"));
  const std::string recorded = Folders.Path("elsewhere/My Kestrane");
  TSysData data(TInstallToForm2::InstalledSystemDataFolder() + "kdr.dat");
  data.WriteTag(sdUserFolder, recorded);
  // The folder has to exist before StampAndSave writes kdr.dat into it; the object itself can be
  // made and filled earlier.
  fs::create_directories(TInstallToForm2::InstalledSystemDataFolder());
  data.StampAndSave();
  // The recorded folder is used only if it exists. Until it is created the default in the
  // documents folder is returned, so a stale record does no harm.
  EXPECT_EQ(TInstallToForm2::InstalledDataFolder(), Folders.Path("documents/Kestrane/")) << "not there yet";
  fs::create_directories(recorded);
  // The folder was recorded without a closing slash and comes back with one, so a file name can be
  // added directly.
  EXPECT_EQ(TInstallToForm2::InstalledDataFolder(), recorded + "/");
}

// Destinations refused before anything is copied: the dialog stays on its
// page with a message, and nothing is made.
TEST_F(InstallDialogTest, BadDestinationsAreRefusedAndTheDialogStays) {
  struct TCase {
    const char* Name;
    bool Portable;
    std::string Typed;
    std::string Says;
  };
  WriteFile(Folders.Path("program/kdr"), "program");
  // An ordinary file that the last case uses as a parent folder, which makes creating the
  // destination fail.
  WriteFile(Folders.Path("file"), "a file where a folder is to be");
  const TCase cases[] = {
      {"inside the program files folder", false, ProgramFilesFolder() + "/Portable",
       "A portable copy cannot be installed to this folder."},
      {"the running copy's own folder", true, Folders.Path("program"), "This is the folder of the running copy"},
      {"inside the folder copied", true, Folders.Path("program/sub"), "A copy cannot be installed into the folder"},
      {"inside the user data copied", false, Folders.Path("documents/Kestrane/Portable"),
       "A copy cannot be installed into the folder"},
      {"a folder that cannot be made", false, Folders.Path("file/Kestrane"), "Cannot create folder"},
  };
  auto& script = TMessageBoxScript::Instance();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RunFrom(c.Portable);
    // Two answers are ready because a refusal may come before or after the confirmation; only the
    // last box shown is compared with the expected text.
    script.Begin({idOK, idOK});
    // The running copy's own folder exists from the start and the other destinations do not, so
    // the state before is compared with the state after.
    const bool existed = fs::exists(c.Typed);
    int32_t page = -1;
    // The third step can run only if the dialog is still open after the refusal. It notes the
    // page, 1 being the one with the destination, and then closes the dialog.
    const TModalResult result = Run({Next(), InstallTo(c.Typed), [&](TInstallToForm2& d) {
                                       page = d.Page();
                                       d.SetModalResult(mrCancel);
                                     }});
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(page, 1);
    ASSERT_FALSE(script.Shown().empty());
    EXPECT_NE(script.Shown().back().Text.find(c.Says), std::string::npos) << script.Shown().back().Text;
    EXPECT_EQ(fs::exists(c.Typed), existed);
    // The program must be intact after each case, above all where the destination is its own
    // folder and a copy would write over its source.
    EXPECT_EQ(ReadAll(Folders.Path("program/kdr")), "program");
  }
}

TEST_F(InstallDialogTest, AnotherRunningCopyIsAskedToCloseFirst) {
  RunFrom(false);
  TFakeRunningCopy first("main-901"), second("main-902");
  ASSERT_GE(CountInstanceWindows(), 2);
  auto& script = TMessageBoxScript::Instance();
  script.Begin({idOK});
  const std::string dest = Folders.Path("usb/Kestrane");
  EXPECT_EQ(Run({Next(), InstallTo(dest), Cancel()}), mrCancel);
  // Only one box appears: the request to close the others comes in place of the confirmation, so a
  // single answer is scripted.
  ASSERT_EQ(script.Shown().size(), 1u);
  EXPECT_EQ(script.Shown()[0].Text, "Please close other running instances of Kestrane.");
  EXPECT_FALSE(fs::exists(dest));
}

// The Install button's question answered Cancel keeps the dialog where it
// was and copies nothing.
TEST_F(InstallDialogTest, CancelledConfirmationCopiesNothing) {
  RunFrom(false);
  WriteFile(Folders.Path("program/kdr"), "program");
  auto& script = TMessageBoxScript::Instance();
  script.Begin({idCancel});
  const std::string dest = Folders.Path("usb/Kestrane");
  // Starts at a value that is no page, so the check below fails if the last step did not run.
  int32_t page = -1;
  EXPECT_EQ(Run({Next(), InstallTo(dest),
                 [&](TInstallToForm2& d) {
                   page = d.Page();
                   d.SetModalResult(mrCancel);
                 }}),
            mrCancel);
  EXPECT_EQ(page, 1);
  EXPECT_FALSE(fs::exists(dest));
}

// ---------------------------------------------------------------- Factory Settings

struct FactorySettingsTest : TFolderFixture {
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    // The program to start next is kept outside the fixture and would carry over, so it is cleared
    // before and after each test.
    ClearPendingProgram();
  }
  void TearDown() override {
    ClearPendingProgram();
    TFolderFixture::TearDown();
  }
  TModalResult Run(std::function<void(TFactSettingsForm&)> step) {
    TModalDriver driver;
    driver.Then([step] {
      TFactSettingsForm* dialog = FindOpenForm<TFactSettingsForm>();
      ASSERT_NE(dialog, nullptr);
      step(*dialog);
      // Closes the dialog only if the step left it open, so mrOk means that the button did not end
      // it, and another result comes from the dialog itself.
      if (dialog->ModalResult() == mrNone) dialog->SetModalResult(mrOk);
    });
    TFactSettingsForm dialog(nullptr);
    return dialog.ShowModal();
  }
};

// The first press starts a test copy that neither reads nor writes the
// settings; with one running, the second press brings it to the front.
TEST_F(FactorySettingsTest, TestCopyStartsOnceThenComesToTheFront) {
  auto& shell = TShellScript::Instance();
  Run([](TFactSettingsForm& d) { SimulateClick(d.TestCopyButton(), 3, 3); });
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].Action, TShellAction::saStartProgram);
  EXPECT_EQ(shell.Requests()[0].Target, Folders.Path("program/kdr"));
  EXPECT_EQ(shell.Requests()[0].Arguments, (std::vector<std::string>{"-dls", "-dss"}));
  // From here on a running copy answers the dialog's messages; it stands for the test copy started
  // by the first press.
  TFakeRunningCopy testCopy("main-903");
  Run([](TFactSettingsForm& d) { SimulateClick(d.TestCopyButton(), 3, 3); });
  EXPECT_EQ(shell.Requests().size(), 1u) << "no second copy";
  // The running copy is first asked whether it is a test copy and only then told to restore its
  // window, so an ordinary instance is not mistaken for one.
  EXPECT_EQ(testCopy.Codes(), (std::vector<uint32_t>{irIsTestCopy, irRestore}));
}

// The switch needs two things: no other instance running and a Yes to the question. The three
// rounds fail the first, fail the second and meet both; the last part then checks what the caller
// does with the Yes.
TEST_F(FactorySettingsTest, SwitchingRestartsOnFactorySettingsOnlyWhenAloneAndConfirmed) {
  auto& script = TMessageBoxScript::Instance();
  const auto press = [](TFactSettingsForm& d) { SimulateClick(d.SwitchButton(), 3, 3); };
  {
    TFakeRunningCopy first("main-904"), second("main-905");
    script.Begin({idOK});
    EXPECT_EQ(Run(press), mrOk);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Text, "Please close other running instances of Kestrane.");
    // With other instances open the dialog stops before its question, so no restart may be noted.
    EXPECT_TRUE(PendingProgram().Program.empty());
  }
  script.Begin({idNo});
  // This mrOk comes from Run, which closed the dialog after the step: answering No leaves it open.
  EXPECT_EQ(Run(press), mrOk);
  EXPECT_EQ(script.Shown()[0].Text, "Are you sure that you want to switch to factory settings of Kestrane?");
  script.Begin({idYes});
  EXPECT_EQ(Run(press), mrYes);
  // The command's side: the restart with the settings file to write anew.
  TModalDriver driver;
  driver.Then([] { SimulateClick(FindOpenForm<TFactSettingsForm>()->SwitchButton(), 3, 3); });
  script.Begin({idYes});
  EXPECT_TRUE(RunFactorySettingsDialog());
  EXPECT_EQ(PendingProgram().Program, Folders.Path("program/kdr"));
  // The restart shares "-dls" with the test copy but has "-sfn" and the settings path where the
  // test copy has "-dss". The program is only noted here as pending; nothing in this test starts
  // it.
  EXPECT_EQ(PendingProgram().Arguments, (std::vector<std::string>{"-dls", "-sfn", SettingsFilePath()}));
}

}  // namespace

}  // namespace installdialogtest
