/*
 * Runs the setup wizard as a whole: by clicking a form that is built directly, through RunWizard
 * and RunInstaller, and at the end as the built program. Message box answers are queued with
 * Boxes().Begin before the click that raises the box, and requests to the shell are recorded by
 * TShellScript instead of being watched on the desktop. State() carries over from one run to the
 * next, so tests that repeat an installation call ResetSetupState in between. Results are read
 * from the files, registry values and exit codes left behind.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "installer/setup/SetupFolders.h"
#include "installer/setup/SetupRecords.h"
#include "installer/wizard/MainForm.h"
#include "installer/wizard/SetupProgram.h"
#include "platform/system/Folders.h"
#include "platform/system/InterProcess.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "tests/installer/InstallerFixture.h"
#include "tests/support/ModalDriver.h"

using namespace installer;
namespace fs = std::filesystem;

namespace {
constexpr auto HKCU = TRegistryRoot::HKEY_CURRENT_USER;
constexpr auto HKLM = TRegistryRoot::HKEY_LOCAL_MACHINE;
}  // namespace

struct Wizard : TInstallerTest {
  // The form is given a reference to these files, so they belong to the fixture and outlive the
  // forms made in the tests.
  std::unique_ptr<TAttachedFiles> Files = Attached();

  // Builds the form from switches as a start of the program would, with Silent recorded before the
  // constructor runs. No modal loop is started; the tests click the buttons themselves.
  std::unique_ptr<TMainForm> Form(const std::vector<std::string>& args = {}) {
    const TSetupCommandLine line = ParseSetupCommandLine(args);
    State().Silent = line.Silent;
    return std::make_unique<TMainForm>(*Files, line);
  }
  static bool OnlyPanelShown(TMainForm& f, TPanel* panel) {
    // One comparison covers both directions: the wanted panel must be visible and the other five
    // hidden.
    for (TPanel* p : {f.WPan, f.LPan, f.DPan, f.SPan, f.IPan, f.FPan})
      if (p->Visible() != (p == panel)) return false;
    return true;
  }
  std::string Common(const std::string& relative) const { return Path("common/Kestrane/" + relative); }
  std::string Shortcut() const { return Path("common/applications/Kestrane Word Processor.desktop"); }
  static std::string Value(TRegistryRoot root, const char* key, const char* name) {
    std::string v;
    return RegReadString(root, key, name, v) ? v : "<none>";
  }
  // Hands the lock back through a parameter because ASSERT_TRUE needs a function that returns
  // void. The program counts as running for as long as the caller keeps the pointer. A failed
  // assertion leaves this helper but not the test that called it.
  void MarkProgramRunning(std::unique_ptr<TFileLock>& lock) {
    const std::string folder = GetSpecialFolder(TSpecialFolder::sfRuntime) + "kestrane-" + std::to_string(::geteuid());
    ASSERT_TRUE(EnsurePrivateFolder(folder));
    lock = std::make_unique<TFileLock>(folder + "/instance.lock");
    ASSERT_TRUE(lock->Lock(false, true));
  }
};

// The pages in their order, with what each shows, and an installation
// through them to the start of the word processor.
TEST_F(Wizard, PagesInTheirOrderInstallAndStartTheWordProcessor) {
  auto f = Form();
  EXPECT_EQ(f->CurrentPage(), pgWelcome);
  EXPECT_TRUE(OnlyPanelShown(*f, f->WPan));
  EXPECT_FALSE(f->BBtn->Visible());
  EXPECT_EQ(f->TopLbl->Caption(), "Welcome to the Kestrane Word Processor Setup");
  EXPECT_EQ(f->Caption(), "Kestrane Word Processor - Setup");
  EXPECT_EQ(f->ClientWidth(), 492);
  EXPECT_EQ(f->ClientHeight(), 351);
  EXPECT_EQ(f->LngBx->Count(), kLanguageCount);

  f->NBtn->Click();
  EXPECT_EQ(f->CurrentPage(), pgLicence);
  EXPECT_TRUE(OnlyPanelShown(*f, f->LPan));
  EXPECT_EQ(f->LicMemo->Text(), "The licence text.");
  EXPECT_TRUE(f->LicMemo->ReadOnly());
  EXPECT_TRUE(f->BBtn->Visible() && f->BBtn->Enabled() && f->NBtn->Enabled() && f->CBtn->Enabled());
  // Without the licence accepted there is no way on.
  f->LicBx->SetChecked(false);
  // SetChecked gives the state, and Click then makes the form react to it.
  f->LicBx->Click();
  EXPECT_FALSE(f->NBtn->Enabled());
  // Takes the step directly, past the disabled button, to show that the page change checks the
  // licence itself.
  f->BackNextClick(true);
  EXPECT_EQ(f->CurrentPage(), pgLicence);
  f->LicBx->SetChecked(true);
  f->LicBx->Click();

  f->NBtn->Click();
  EXPECT_EQ(f->CurrentPage(), pgDestination);
  // Without -D and without an earlier installation the default folder is offered.
  EXPECT_EQ(f->DstEdt->Text(), ProgramFilesFolder() + "/Kestrane");
  f->BBtn->Click();
  EXPECT_EQ(f->CurrentPage(), pgLicence);
  f->NBtn->Click();
  // The blanks and the slash must be gone from MainDir after the next click.
  f->DstEdt->SetText("  " + Target() + "/ ");

  f->NBtn->Click();
  EXPECT_EQ(f->CurrentPage(), pgReady);
  EXPECT_EQ(State().MainDir, Target());
  EXPECT_TRUE(f->Inst2AllBx->Visible() && f->DskBx->Visible());
  EXPECT_EQ(f->TopLbl->Caption(), "Ready to Install");

  f->NBtn->Click();  // installs on entering page 4, then shows page 5
  EXPECT_EQ(f->CurrentPage(), pgFinished);
  EXPECT_TRUE(OnlyPanelShown(*f, f->FPan));
  EXPECT_EQ(f->NBtn->Caption(), "&Finish");
  // The files are in place by now, so neither going back nor cancelling is offered.
  EXPECT_FALSE(f->BBtn->Enabled());
  EXPECT_FALSE(f->CBtn->Enabled());
  EXPECT_EQ(ReadFileBytes(Target() + "/kdr"), "#!the word processor");
  EXPECT_EQ(ReadFileBytes(Target() + "/License.txt"), "The licence text.");
  EXPECT_EQ(ReadFileBytes(Common("Public/Templates/Letters/Formal.rtf")), "{\\rtf1 formal}");
  EXPECT_TRUE(fs::exists(Shortcut()));
  EXPECT_TRUE(Boxes().Shown().empty());

  // Finish starts the word processor, with the wizard's language passed on as "-uilp en" and the
  // installation folder as its working folder.
  f->NBtn->Click();
  EXPECT_EQ(f->WizardResult(), mrOk);
  const auto& requests = TShellScript::Instance().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Action, TShellAction::saStartProgram);
  EXPECT_EQ(requests[0].Target, Target() + "/kdr");
  EXPECT_EQ(requests[0].Arguments, (std::vector<std::string>{"-uilp", "en"}));
  EXPECT_EQ(requests[0].Folder, Target());
  const std::string updateLog = ReadFileBytes(Common("Update.log"));
  // 19 is the header's 17 characters, "*" and 16 hex digits, plus "\r\n".
  EXPECT_EQ(updateLog.substr(0, 19), UpdateLogHeader(State().InstallTime) + "\r\n");
  EXPECT_NE(updateLog.find(Common("Public/Clip Library/Images/Signs/Ok.png") + "\t!\r\n"), std::string::npos);
  const std::string stamp = ReadFileBytes(Common("Hidden/install_stamp"));
  ASSERT_EQ(stamp.size(), 8u);
  // The stamp is the eight bytes of InstallTime as they lie in memory, the same value that heads
  // the block in Update.log.
  EXPECT_EQ(std::memcmp(stamp.data(), &State().InstallTime, 8), 0);
}

// A re-installation skips the licence both ways and starts with the
// previous choices and language.
TEST_F(Wizard, ReinstallationSkipsTheLicenceAndKeepsThePreviousChoices) {
  fs::create_directories(Target());
  TInstallChoices previous;
  previous.MainDir = Target();
  // Values missing from the registry read as true, so the false ones here can be seen to come from
  // the previous installation.
  previous.InstallToAll = false;
  previous.DesktopShortcut = false;
  previous.Launch = true;
  previous.UiLang = "fr";
  WriteRegistry(previous, "Kestrane Word Processor");
  // The registry has to be written before this, because the constructor already takes over the
  // previous choices.
  auto f = Form();
  EXPECT_TRUE(f->SkipLicencePage);
  EXPECT_EQ(f->LngBx->ItemIndex(), 3);
  EXPECT_EQ(InstallerLanguage(), 3);
  EXPECT_EQ(f->NBtn->Caption(), "&Suivant >");
  EXPECT_EQ(f->DstEdt->Text(), Target());
  EXPECT_FALSE(f->Inst2AllBx->Checked());
  EXPECT_FALSE(f->DskBx->Checked());
  EXPECT_TRUE(f->FinBx->Checked());
  f->NBtn->Click();
  EXPECT_EQ(f->CurrentPage(), pgDestination);
  f->BBtn->Click();
  EXPECT_EQ(f->CurrentPage(), pgWelcome);

  // Choosing another language changes every text at once.
  f->LngBx->SetItemIndex(0);
  // Index 0 is German. The handler is called here after the index is set.
  f->LanguageChange();
  EXPECT_EQ(f->NBtn->Caption(), "&Weiter >");
  EXPECT_EQ(f->Caption(), "Kestrane Word Processor - Setup");
  EXPECT_EQ(Application->Title, f->Caption());
  EXPECT_EQ(f->WelLbl->Caption(),
            "Dieses Programm installiert Kestrane Textverarbeitung (Version 4.4.5.6) auf Ihrem Computer.");
  EXPECT_EQ(f->TopLbl->Caption(), PageTitle(0));
  // The width of the check box follows its text, so the button beside it has to move with each
  // language to stay 4 pixels away.
  EXPECT_EQ(f->PortIBtn->Left(), f->PortBx->Left() + f->PortBx->Width() + 4);
}

TEST_F(Wizard, PortableCopyChecksOfTheDestination) {
  auto f = Form();
  // A folder that holds a portable copy's settings is updated as portable.
  fs::create_directories(Target());
  // An empty file is enough: its presence marks the portable copy, not its content.
  WriteFileBytes(Target() + "/Kestrane.ini", "");
  f->DstEdt->SetText(Target());
  f->CheckDestination();
  EXPECT_TRUE(f->PortBx->Checked());
  // The folder decides here, so the user cannot clear the box.
  EXPECT_FALSE(f->PortBx->Enabled());
  f->DstEdt->SetText(Path("elsewhere"));
  f->CheckDestination();
  // A folder without the settings file gives the choice back to the user.
  EXPECT_TRUE(f->PortBx->Enabled());

  // No portable copy inside the program files folder.
  f->NBtn->Click();
  f->NBtn->Click();
  f->DstEdt->SetText(ProgramFilesFolder() + "/Portable");
  f->PortBx->SetChecked(true);
  // The answer must be queued before the click that raises the box.
  Boxes().Begin({sbaOK});
  f->NBtn->Click();
  EXPECT_EQ(f->CurrentPage(), pgDestination);
  ASSERT_EQ(Boxes().Shown().size(), 1u);
  EXPECT_EQ(Boxes().Shown()[0].Text, "A portable copy cannot be installed to this folder.");
  // The same folder is accepted once the copy is no longer portable, so the refusal depends on
  // both together.
  f->PortBx->SetChecked(false);
  f->NBtn->Click();
  EXPECT_EQ(f->CurrentPage(), pgReady);
}

TEST_F(Wizard, BrowsingAndThePortableHelpPage) {
  auto f = Form();
  fs::create_directories(Path("chosen"));
  WriteFileBytes(Path("chosen/Kestrane.ini"), "");
  TShellScript::Instance().Begin({true});
  // Supplies the folder that the browse button gets back from the chooser.
  TShellScript::Instance().PushFolder(Path("chosen"));
  f->BwsBtn->Click();
  EXPECT_EQ(f->DstEdt->Text(), Path("chosen"));
  // Browsing runs the same destination check as typing a folder.
  EXPECT_TRUE(f->PortBx->Checked() && !f->PortBx->Enabled());
  f->PortIBtn->Click();
  f->LngBx->SetItemIndex(3);
  f->LanguageChange();
  f->PortIBtn->Click();
  const auto& requests = TShellScript::Instance().Requests();
  // The requests stand in the order of the clicks: the folder chooser, then the help page in
  // English, then the one in French after the language change.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].Action, TShellAction::saChooseFolder);
  EXPECT_EQ(requests[1].Target, "https://www.kestrane.org/en/portable.html");
  EXPECT_EQ(requests[2].Target, "https://www.kestrane.org/fr/portable.html");
}

// Abort on a file that cannot be written ends the wizard with exit code 2;
// what was written is logged for the uninstallation.
TEST_F(Wizard, AbortOnAFileErrorEndsTheWizard) {
  // A folder that is not empty stands where License.txt goes, so writing the file fails even for
  // root.
  fs::create_directories(Target() + "/License.txt/in-the-way");
  auto f = Form({"-D" + Target()});
  // Three clicks lead over the licence and the destination to the ready page; the fourth one,
  // after the answer is queued, installs.
  f->NBtn->Click();
  f->NBtn->Click();
  f->NBtn->Click();
  Boxes().Begin({sbaAbort});
  f->NBtn->Click();
  EXPECT_EQ(f->WizardResult(), mrCancel);
  EXPECT_TRUE(f->CloseAllowed);
  EXPECT_EQ(State().ExitCode, ecFileError);
  EXPECT_TRUE(State().FilesCopied);
  // The file written before the failure is the last one logged, and the file that failed leaves no
  // line.
  EXPECT_EQ(State().InstallLog.Lines().back(), "File Copy: " + Target() + "/kdr-network.so");
  EXPECT_FALSE(fs::exists(Shortcut()));
}

TEST_F(Wizard, TheRunningWordProcessorKeepsTheInstallStepClosed) {
  std::unique_ptr<TFileLock> running;
  // Held until the end of the test, so the program counts as running at the install step.
  MarkProgramRunning(running);
  auto f = Form();
  f->NBtn->Click();
  f->NBtn->Click();
  f->DstEdt->SetText(Target());
  f->NBtn->Click();
  Boxes().Begin({sbaOK});
  f->NBtn->Click();
  EXPECT_EQ(f->CurrentPage(), pgReady);
  ASSERT_EQ(Boxes().Shown().size(), 1u);
  EXPECT_EQ(Boxes().Shown()[0].Text,
            "Please close any running instance(s) of Kestrane Word Processor, then click OK in this dialog.");
  // The check for a running program comes before the first folder is made.
  EXPECT_FALSE(fs::exists(Target()));
}

// Cancel asks before quitting; in the modal loop, Yes ends the wizard and
// nothing is installed.
TEST_F(Wizard, CancelAsksBeforeQuitting) {
  {
    // The block destroys this form before RunWizard makes its own.
    auto f = Form();
    Boxes().Begin({sbaNo});
    EXPECT_FALSE(f->CloseQuery());
    EXPECT_EQ(Boxes().Shown().at(0).Text, "Setup is not complete. Do you wish to quit this setup program?");
  }
  TModalDriver driver;
  // RunWizard returns only after its modal loop ends, so the click on Cancel has to be queued
  // beforehand and finds the form through Instance().
  driver.Then([] {
    TMainForm* form = TMainForm::Instance();
    ASSERT_NE(form, nullptr);
    form->CBtn->Click();
  });
  Boxes().Begin({sbaYes});
  // -D without -S still shows the wizard. Quitting by choice is no error, hence ecDone.
  EXPECT_EQ(RunWizard(*Files, {"-D" + Target()}), ecDone);
  // Shows that the queued step really ran; without it the checks for an untouched system would
  // prove little.
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(Boxes().Shown().size(), 1u);
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_FALSE(RegKeyExists(HKCU, kInstallKey));
}

// -S and -D install silently into the folder given (blanks and one
// trailing "/" removed): files, registry values, desktop entries and logs.
TEST_F(Wizard, SilentInstallationLaysOutEverything) {
  // The first -D wins, as in the parser, and the second folder must not even be made.
  EXPECT_EQ(RunWizard(*Files, {"-S", "-D  " + Target() + "/ ", "-D" + Path("second")}), ecDone);
  EXPECT_TRUE(Boxes().Shown().empty());
  EXPECT_FALSE(fs::exists(Path("second")));
  EXPECT_EQ(ReadFileBytes(Target() + "/kdr"), "#!the word processor");
  // In a normal installation the templates go to the public folder and not beside the program.
  EXPECT_FALSE(fs::exists(Target() + "/Templates"));
  EXPECT_TRUE(fs::exists(Common("Public/Templates/Letters/License.txt")));
  EXPECT_EQ(Value(HKCU, kInstallKey, "MAINDIR"), Target());
  EXPECT_EQ(Value(HKCU, kInstallKey, "UILANG"), "en");
  EXPECT_EQ(Value(HKLM, kUninstallKey, "DisplayName"), "Kestrane Word Processor");
  EXPECT_EQ(Value(HKLM, kUninstallKey, "UninstallString"), "\"" + Target() + "/kdr\" -ui");
  const std::string entry = ReadFileBytes(Shortcut());
  EXPECT_NE(entry.find("Exec=\"" + Target() + "/kdr\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Path=" + Target() + "\n"), std::string::npos) << entry;
  EXPECT_TRUE(fs::exists(GetSpecialFolder(TSpecialFolder::sfDesktop) + "Kestrane Word Processor.desktop"));
  // Install.log names what the uninstallation removes; the public files
  // are not in it.
  const std::string log = ReadFileBytes(Target() + "/Install.log");
  EXPECT_NE(log.find("Made Dir: " + Target() + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("File Copy: " + Target() + "/kdr\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("File Copy: " + Target() + "/kdr-network.so\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("File Copy: " + Shortcut() + "\r\n"), std::string::npos) << log;
  // Searches for the bare name, so neither a file nor a made folder under Public may be logged.
  EXPECT_EQ(log.find("Public"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(Common("Update.log")));
  // Nothing is started after a silent installation.
  EXPECT_TRUE(TShellScript::Instance().Requests().empty());

  // Again: the old lines stay, none twice.
  ResetSetupState();
  // The state in memory was reset, so the old lines can come only from the saved Install.log.
  EXPECT_EQ(RunWizard(*Files, {"-S", "-D" + Target()}), ecDone);
  const std::string again = ReadFileBytes(Target() + "/Install.log");
  EXPECT_EQ(again, log);
  // The first header's "*" is at position 0, so a search from 1 would find a second header. The
  // same files moved to the new block and the old one went.
  EXPECT_EQ(ReadFileBytes(Common("Update.log")).find('*', 1), std::string::npos);  // one block
}

TEST_F(Wizard, SilentPortableInstallationLeavesNothingOutsideItsFolder) {
  fs::create_directories(Target());
  // No switch asks for a portable copy; this file in the destination makes it one. Its content
  // must survive the update, which is checked below.
  WriteFileBytes(Target() + "/Kestrane.ini", "[General]\n");
  EXPECT_EQ(RunWizard(*Files, {"/s", "/d" + Target()}), ecDone);
  EXPECT_EQ(ReadFileBytes(Target() + "/Templates/Letters/Formal.rtf"), "{\\rtf1 formal}");
  EXPECT_EQ(ReadFileBytes(Target() + "/Clip Library/Images/Signs/Ok.png"), "png bytes");
  EXPECT_EQ(ReadFileBytes(Target() + "/Kestrane.ini"), "[General]\n");
  EXPECT_FALSE(fs::exists(Target() + "/Install.log"));
  EXPECT_FALSE(RegKeyExists(HKCU, kInstallKey));
  EXPECT_FALSE(RegKeyExists(HKLM, kUninstallKey));
  EXPECT_FALSE(fs::exists(Path("common/Kestrane")));
  EXPECT_FALSE(fs::exists(Path("data/applications")));
  EXPECT_FALSE(fs::exists(GetSpecialFolder(TSpecialFolder::sfDesktop) + "Kestrane Word Processor.desktop"));
}

TEST_F(Wizard, SilentInstallationEndsWithItsExitCode) {
  {
    // The block releases the lock at its end, so that the next run gets as far as the files.
    std::unique_ptr<TFileLock> running;
    MarkProgramRunning(running);
    EXPECT_EQ(RunWizard(*Files, {"-S", "-D" + Target()}), ecProgramRunning);
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_FALSE(RegKeyExists(HKCU, kInstallKey));
  }
  ResetSetupState();
  // A folder with something in it cannot be replaced by the program file.
  fs::create_directories(Target() + "/kdr/in-the-way");
  EXPECT_EQ(RunWizard(*Files, {"-S", "-D" + Target()}), ecFileError);
  // Silent failures are reported by the exit code alone.
  EXPECT_TRUE(Boxes().Shown().empty());
  // No program written: no uninstall record and no stamp point at it.
  EXPECT_FALSE(RegKeyExists(HKLM, kUninstallKey));
  EXPECT_FALSE(fs::exists(Common("Hidden/install_stamp")));
  // Install.log that cannot be saved leaves an installation that cannot be
  // removed: that is a failure too.
  ResetSetupState();
  // Clears what the last case left, or the blocked kdr and not Install.log would cause the
  // failure.
  fs::remove_all(Target());
  fs::create_directories(Target() + "/Install.log/in-the-way");
  EXPECT_EQ(RunWizard(*Files, {"-S", "-D" + Target()}), ecFileError);
  // The program itself was written, so the exit code comes from the log.
  EXPECT_TRUE(fs::exists(Target() + "/kdr"));
  // A portable copy inside the program files folder cannot be made silently.
  ResetSetupState();
  const std::string portable = ProgramFilesFolder() + "/Portable";
  fs::create_directories(portable);
  WriteFileBytes(portable + "/Kestrane.ini", "");
  // The settings file makes this a portable copy, which may not go below the program files folder.
  EXPECT_EQ(RunWizard(*Files, {"-S", "-D" + portable}), ecFileError);
  EXPECT_FALSE(fs::exists(portable + "/kdr"));
}

// The program refuses a payload it cannot read before it writes anything.
TEST_F(Wizard, ProgramWithoutAReadablePayloadInstallsNothing) {
  Boxes().Begin({sbaOK});
  // Unlike RunWizard, RunInstaller is given no files and has to find the payload itself.
  EXPECT_EQ(RunInstaller({"-D" + Target()}), ecFileError);
  ASSERT_EQ(Boxes().Shown().size(), 1u);
  EXPECT_NE(Boxes().Shown()[0].Text.find("This setup program is damaged"), std::string::npos);
  EXPECT_NE(Boxes().Shown()[0].Text.find("the payload is missing"), std::string::npos);
  // Starts an empty script, so a box shown by the silent run would appear in the list.
  Boxes().Begin();
  EXPECT_EQ(RunInstaller({"-S", "-D" + Target()}), ecFileError);
  EXPECT_TRUE(Boxes().Shown().empty());
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_FALSE(RegKeyExists(HKCU, kInstallKey));
}

// The built installer carries the built word processor and installs it
// byte for byte, without root and only into the folders it is given.
TEST_F(Wizard, BuiltInstallerInstallsTheBuiltWordProcessor) {
  const std::string installer = BuildDir() + "/app/kestrane4en";
  const std::string kdr = BuildDir() + "/app/kdr";
  if (!fs::exists(installer) || !fs::exists(kdr)) GTEST_SKIP() << "kestrane4en is not built";
  // The child gets these folders through its environment, so they have to exist before it starts.
  // The runtime folder is then closed to other users, as XDG_RUNTIME_DIR requires.
  for (const char* d : {"home", "data", "config", "common", "runtime"}) fs::create_directories(Path(d));
  ::chmod(Path("runtime").c_str(), 0700);
  // The environment of the child only: this process keeps its own.
  const std::vector<std::string> env = {"HOME=" + Path("home"),
                                        "XDG_DATA_HOME=" + Path("data"),
                                        "XDG_CONFIG_HOME=" + Path("config"),
                                        "XDG_DATA_DIRS=" + Path("common"),
                                        "XDG_RUNTIME_DIR=" + Path("runtime"),
                                        "QT_QPA_PLATFORM=offscreen"};
  // "-i" makes env start from an empty environment, so none of this process's variables reach the
  // child. The order counts: options first, then the NAME=value pairs, then the program with its
  // switches.
  std::vector<std::string> args = {"-i"};
  args.insert(args.end(), env.begin(), env.end());
  args.insert(args.end(), {installer, "-S", "-D" + Target()});
  ASSERT_TRUE(RunProgramAndWait("/usr/bin/env", args));
  // Compared inside EXPECT_TRUE so that a mismatch does not print two whole programs.
  EXPECT_TRUE(ReadFileBytes(Target() + "/kdr") == ReadFileBytes(kdr));
  EXPECT_TRUE(fs::exists(Target() + "/License.txt"));
  EXPECT_TRUE(fs::exists(Path("common/applications/Kestrane Word Processor.desktop")));
  // The child's registry is a file below its config folder, so the registry of the user who runs
  // the tests is not touched.
  EXPECT_NE(ReadFileBytes(Path("config/Kestrane/registry.ini")).find(Target()), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((Target() + "/kdr").c_str(), &st), 0);
  // Equal bytes do not show that the copy can be started, so the owner's execute bit is checked
  // too.
  EXPECT_TRUE(st.st_mode & S_IXUSR);
}
