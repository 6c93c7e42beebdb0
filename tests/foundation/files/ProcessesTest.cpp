/*
 * Covers starting a program as this one ends, and removing an installation. A program is first
 * made pending, by a restart or directly, and LaunchPendingProgram then hands it to the desktop,
 * where a script records the request and supplies the answer. The uninstall tests build an
 * installed copy with files, registry keys and an Install.log that also names things outside it,
 * then run UninstallCleanup with scripted answers. What stays matters as much as what goes: the
 * log is followed only within narrow limits.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/startup/CommandLine.h"
#include "foundation/files/FileAssociations.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/files/Processes.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/Folders.h"
#include "platform/system/Registry.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FakeRunningCopy.h"
#include "tests/support/FolderFixture.h"

namespace processestest {

namespace fs = std::filesystem;

namespace {

constexpr auto HKCU = TRegistryRoot::HKEY_CURRENT_USER;
constexpr auto HKLM = TRegistryRoot::HKEY_LOCAL_MACHINE;
constexpr auto HKCR = TRegistryRoot::HKEY_CLASSES_ROOT;
const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrane Word Processor";

// Approves every program and notes which ones it was asked about, so a test can see that the
// launch really consulted it.
class TTrustingCheck : public TDownloadedProgramCheck {
 public:
  bool MayStart(const std::string& program) override {
    Asked.push_back(program);
    return true;
  }
  std::vector<std::string> Asked;
};

// The pending program, the command line and the registered check outlive a single test, so they
// are put back on the way in or out.
struct Processes : TFolderFixture {
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    ClearPendingProgram();
  }
  void TearDown() override {
    ClearPendingProgram();
    // The check is a local object of the test that registered it and is gone by now, so its
    // address must not stay registered.
    SetDownloadedProgramCheck(nullptr);
    // Leaves a command line without documents or switches, so that a later restart does not pick
    // up those of this test.
    ParseCommandLine({"kdr"});
    TFolderFixture::TearDown();
  }
  TMessageBoxScript& Boxes() { return TMessageBoxScript::Instance(); }
  std::string Program() { return Folders.Path("program/"); }
};

TEST_F(Processes, RestartStartsTheProgramWithItsDocumentsAndSwitches) {
  // The command line has to be parsed before the restart is scheduled, because the restart takes
  // its arguments from there.
  ParseCommandLine({"kdr", "/d/a.rtf", "-dss", "-uilp", "de"});
  ScheduleRestart();
  TShellScript::Instance().PushAnswer(true);
  EXPECT_TRUE(LaunchPendingProgram());
  const auto& requests = TShellScript::Instance().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Action, TShellAction::saStartProgram);
  EXPECT_EQ(requests[0].Target, Program() + "kdr");
  // The arguments keep their order and stay separate strings, "-uilp" and its value "de" included.
  // The program name is the target and is not repeated among them.
  EXPECT_EQ(requests[0].Arguments, (std::vector<std::string>{"/d/a.rtf", "-dss", "-uilp", "de"}));
}

TEST_F(Processes, NothingPendingStartsNothing) {
  EXPECT_FALSE(LaunchPendingProgram());
  EXPECT_TRUE(TShellScript::Instance().Requests().empty());
}

// A downloaded program starts only when the update service vouches for it.
TEST_F(Processes, DownloadedProgramsNeedTheirCheck) {
  // The last argument marks the program as downloaded. No check is registered yet, and a missing
  // check means no, so nothing reaches the desktop.
  SetPendingProgram("/tmp/x/Setup", {"-S"}, true);
  EXPECT_FALSE(LaunchPendingProgram());
  EXPECT_TRUE(TShellScript::Instance().Requests().empty());
  TTrustingCheck check;
  SetDownloadedProgramCheck(&check);
  TShellScript::Instance().PushAnswer(true);
  // The refused program is still pending: it is not set again, and registering the check is enough
  // for this launch to start it.
  EXPECT_TRUE(LaunchPendingProgram());
  // One entry, with the exact path, shows that the check was asked once and about the program that
  // was started.
  EXPECT_EQ(check.Asked, std::vector<std::string>{"/tmp/x/Setup"});
  EXPECT_EQ(TShellScript::Instance().Requests().size(), 1u);
}

TEST_F(Processes, RestartQuestionAndOtherRunningCopies) {
  Boxes().Begin({idCancel});
  EXPECT_FALSE(PromptRestart());
  // Declining must leave nothing pending, or the program would still restart when it ends.
  EXPECT_TRUE(PendingProgram().Program.empty());

  Boxes().Begin({idOK});
  EXPECT_TRUE(PromptRestart());
  EXPECT_EQ(PendingProgram().Program, Program() + "kdr");
  ASSERT_EQ(Boxes().Shown().size(), 1u);
  EXPECT_EQ(Boxes().Shown()[0].Text, Txt(txtRestartNeeded));
  // Cleared so that the empty pending program at the end is the result of the second prompt and
  // not a leftover of the first.
  ClearPendingProgram();

  // Two copies run: the user is asked to close the other one, and cancels.
  TFakeRunningCopy one("main-101"), two("main-102");
  // The first OK accepts the restart and the second claims the other copy is closed. It still
  // runs, so the same question returns and is cancelled: three boxes in all.
  Boxes().Begin({idOK, idOK, idCancel});
  EXPECT_FALSE(PromptRestart());
  ASSERT_EQ(Boxes().Shown().size(), 3u);
  EXPECT_EQ(Boxes().Shown()[1].Text, Txt(txtCloseOtherInstances));
  EXPECT_TRUE(PendingProgram().Program.empty());
}

// Sets up a complete installation for each test, together with files and links that a careless
// cleanup would destroy.
struct Uninstall : Processes {
  void SetUp() override {
    Processes::SetUp();
    const std::string p = Program();
    // Data/Keep is missing from the log below, as is its mine.txt; they play the part of things
    // the user added.
    for (const char* d : {"Data/Sub", "Data/Keep", "Empty"}) fs::create_directories(p + d);
    for (const char* f : {"kdr", "Data/a.txt", "Data/Keep/mine.txt"}) WriteFileBytes(p + f, "x");
    fs::create_directories(Folders.Path("elsewhere"));
    for (const char* f : {"outside.txt", "elsewhere/victim.txt"}) WriteFileBytes(Folders.Path(f), "keep me");
    // The link lies inside the program folder but leads out of it, so comparing the start of the
    // path is not enough to keep victim.txt.
    fs::create_directory_symlink(Folders.Path("elsewhere"), p + "Link");
    // The first lines name what was really installed. The others try to get out: by a full path,
    // by "..", through the link and by a relative path, and one line is of no known kind. The
    // program folder is written without its trailing slash, hence the shortened string.
    WriteFileBytes(p + "Install.log",
                   "Made Dir: " + p.substr(0, p.size() - 1) + "\n" +
                   "Made Dir: " + p + "Data\n" + "Made Dir: " + p + "Data/Sub\n" + "Made Dir: " + p + "Empty\n" +
                   "File Copy: " + p + "kdr\n" + "File Copy: " + p + "Data/a.txt\n" +
                   "File Copy: " + Folders.Path("outside.txt") + "\n" +
                   "File Copy: " + p + "../outside.txt\n" + "File Copy: " + p + "Data/../../outside.txt\n" +
                   "File Copy: " + p + "Link/victim.txt\n" + "Made Dir: " + p + "Link\n" +
                   "File Copy: Data/a.txt\n" + "Something else\n");
    // The common folder must exist before the reset, or kind 0 would mean the documents folder and
    // shared.txt would be written there.
    fs::create_directories(Folders.Path("common/Kestrane"));
    ResetProgramFolders();
    WriteFileBytes(GetProgramFolder(0) + "shared.txt", "x");
    RegWriteString(HKCU, "Software\\Kestrane Word Processor\\Install", "Folder", p);
    RegWriteString(HKLM, kUninstallKey, "DisplayName", "Kestrane Word Processor");
    RegisterFileAssociations(false);
  }
  // Looks at the entry itself. Plain exists follows links, and would report on the target of
  // program/Link instead of the link.
  bool Exists(const std::string& relative) { return fs::exists(fs::symlink_status(Folders.Path(relative))); }
  // Samples a program file, the log, the uninstall key and the association key, so a cleanup that
  // stopped halfway shows up. It cannot be used once a test has removed the log itself.
  bool NothingRemoved() {
    return Exists("program/kdr") && Exists("program/Install.log") && RegKeyExists(HKLM, kUninstallKey) &&
           RegKeyExists(HKCR, "Kestrane.Document");
  }
};

TEST_F(Uninstall, RemovesOnlyWhatTheLogNamesInsideTheProgramFolder) {
  // Yes answers the confirmation, and OK closes the final message.
  Boxes().Begin({idYes, idOK});
  UninstallCleanup();
  EXPECT_FALSE(Exists("program/kdr"));
  EXPECT_FALSE(Exists("program/Data/a.txt"));
  EXPECT_FALSE(Exists("program/Data/Sub"));
  EXPECT_FALSE(Exists("program/Empty"));
  EXPECT_FALSE(Exists("program/Install.log"));
  // A folder holding files the log does not name stays, and so do its parents.
  EXPECT_TRUE(Exists("program/Data/Keep/mine.txt"));
  // The first log line names this folder as made by the installation, but mine.txt and the link
  // are still in it.
  EXPECT_TRUE(Exists("program"));
  // Nothing outside, nothing through a link, no relative path.
  EXPECT_EQ(ReadFileBytes(Folders.Path("outside.txt")), "keep me");
  EXPECT_EQ(ReadFileBytes(Folders.Path("elsewhere/victim.txt")), "keep me");
  // The log lists Link as a folder it made, yet a link is neither removed as a folder nor entered.
  EXPECT_TRUE(Exists("program/Link"));
  EXPECT_FALSE(fs::exists(Folders.Path("common/Kestrane/shared.txt")));
  EXPECT_FALSE(RegKeyExists(HKCU, "Software\\Kestrane Word Processor"));
  EXPECT_FALSE(RegKeyExists(HKLM, kUninstallKey));
  EXPECT_FALSE(RegKeyExists(HKCR, "Kestrane.Document"));
  EXPECT_FALSE(fs::exists(DesktopEntryPath()));
  ASSERT_EQ(Boxes().Shown().size(), 2u);
  EXPECT_EQ(Boxes().Shown()[0].Text, Txt(txtConfirmUninstall));
  EXPECT_NE(Boxes().Shown()[1].Text.find("Uninstallation complete."), std::string::npos);
  EXPECT_NE(Boxes().Shown()[1].Text.find(GetProgramFolder(4)), std::string::npos);
}

// The launchers Install.log lists go when they start this very program;
// the log is outside input, so nothing else it names outside the program
// folder is touched.
TEST_F(Uninstall, RemovesTheListedLaunchersOfThisProgramOnly) {
  const std::string menu = Folders.Path("data/applications/");
  const std::string desktop = GetSpecialFolder(TSpecialFolder::sfDesktop);
  const std::string commonMenu = Folders.Path("common/applications/");
  for (const std::string& d : {menu, desktop, commonMenu, Folders.Path("elsewhere/")}) fs::create_directories(d);
  // Builds a minimal desktop entry in which only the command differs from row to row.
  const auto entry = [](const std::string& exec) {
    return "[Desktop Entry]\nType=Application\nName=Kestrane Word Processor\nExec=" + exec + "\n";
  };
  const std::string ours = entry("\"" + Program() + "kdr\"");
  struct TLauncher {
    std::string Path;
    std::string Content;
    bool Goes;
  };
  // Goes tells whether the cleanup should delete the file. The first three rows show that a quoted
  // command and an unquoted one with "%F" both count as this program. In the last row the matching
  // command stands in another group, and the [Desktop Entry] group, whose command decides, starts
  // something else.
  const TLauncher launchers[] = {
      {menu + "Kestrane Word Processor.desktop", ours, true},
      {desktop + "Kestrane Word Processor.desktop", ours, true},
      {commonMenu + "Kestrane Word Processor.desktop", entry(Program() + "kdr %F"), true},
      // Another program's entry, another copy of the word processor, a
      // look-alike prefix, a file that is no desktop entry, one outside
      // the launcher folders and one in a folder below them.
      {menu + "other.desktop", entry("/usr/bin/other"), false},
      {desktop + "Old Kestrane.desktop", entry("\"" + Folders.Path("old/kdr") + "\""), false},
      {desktop + "Prefix.desktop", entry("\"" + Program() + "kdr-evil\""), false},
      {desktop + "notes.txt", ours, false},
      {Folders.Path("elsewhere/Kestrane Word Processor.desktop"), ours, false},
      {menu + "sub/Kestrane Word Processor.desktop", ours, false},
      {desktop + "Other Group.desktop", "[Other]\nExec=\"" + Program() + "kdr\"\n[Desktop Entry]\nExec=x\n", false},
  };
  // Folders the installation made (listed before what they hold): the
  // menu folder once empty goes, an empty folder elsewhere stays.
  fs::create_directories(Folders.Path("emptied"));
  // The two folders are added ahead of the launchers, so a cleanup working strictly from top to
  // bottom would find the common menu folder still full and leave it.
  std::string log = ReadFileBytes(Program() + "Install.log") + "Made Dir: " + Folders.Path("emptied") +
                    "\nMade Dir: " + Folders.Path("common/applications") + "\n";
  for (const TLauncher& l : launchers) {
    fs::create_directories(fs::path(l.Path).parent_path());
    WriteFileBytes(l.Path, l.Content);
    log += "File Copy: " + l.Path + "\n";
  }
  // A link in the desktop folder to a launcher of ours elsewhere: the link
  // is not followed and stays.
  fs::create_symlink(Folders.Path("elsewhere/Kestrane Word Processor.desktop"), desktop + "Link.desktop");
  log += "File Copy: " + desktop + "Link.desktop\n";
  WriteFileBytes(Program() + "Install.log", log);

  Boxes().Begin({idYes, idOK});
  UninstallCleanup();
  // Every launcher is named in the log, so the outcome depends on its place and content alone.
  for (const TLauncher& l : launchers) EXPECT_EQ(fs::exists(l.Path), !l.Goes) << l.Path;
  EXPECT_TRUE(fs::is_symlink(desktop + "Link.desktop"));
  EXPECT_FALSE(fs::exists(commonMenu));
  EXPECT_TRUE(fs::exists(Folders.Path("emptied")));
  // The menu folder still holds the other program's entry, and the log does not claim to have made
  // it.
  EXPECT_TRUE(fs::exists(menu));
}

// With the documents fallback the shared folder is the user's data
// folder: only the installation's parts of it go, the user's files stay.
TEST_F(Uninstall, TheDocumentsFallbackKeepsTheUsersFiles) {
  // Without the common folder, kind 0 falls back to the documents folder, which is also the user
  // data folder of kind 4. The rest of the test means nothing unless the two agree, hence the
  // assertion.
  fs::remove_all(Folders.Path("common/Kestrane"));
  ResetProgramFolders();
  const std::string shared = GetProgramFolder(0);
  ASSERT_EQ(shared, GetProgramFolder(4));
  // Templates/Letters exists twice, below Public and directly in the shared folder. The file name
  // is the same in both, so only the place tells the installation's template from the user's.
  for (const char* d : {"Hidden", "Public/Templates/Letters", "Templates/Letters"}) fs::create_directories(shared + d);
  WriteFileBytes(shared + "Hidden/install_stamp", "12345678");
  WriteFileBytes(shared + "Public/Templates/Letters/a.rtf", "{\\rtf1 a}");
  WriteFileBytes(shared + "Update.log", "*0000000000000000\n");
  WriteFileBytes(shared + "Templates/Letters/a.rtf", "{\\rtf1 mine}");
  Boxes().Begin({idYes, idOK});
  UninstallCleanup();
  EXPECT_FALSE(fs::exists(shared + "Hidden"));
  EXPECT_FALSE(fs::exists(shared + "Public"));
  EXPECT_FALSE(fs::exists(shared + "Update.log"));
  EXPECT_EQ(ReadFileBytes(shared + "Templates/Letters/a.rtf"), "{\\rtf1 mine}");
}

// A log of a hundred thousand hostile lines is read through and followed
// nowhere; a log too large to be an installation's is not read at all.
TEST_F(Uninstall, HugeLogsAreNotFollowed) {
  std::string log = ReadFileBytes(Program() + "Install.log");
  const std::string victim = Folders.Path("outside.txt");
  // Even rounds claim the victim as a folder and odd ones as a file, 50,000 lines of each kind.
  for (int i = 0; i < 100000; ++i) log += (i % 2 ? "File Copy: " : "Made Dir: ") + victim + "\n";
  WriteFileBytes(Program() + "Install.log", log);
  Boxes().Begin({idYes, idOK});
  UninstallCleanup();
  EXPECT_EQ(ReadFileBytes(victim), "keep me");
  // The true lines at the top of the log are still obeyed, however much follows them.
  EXPECT_FALSE(Exists("program/kdr"));

  // The first cleanup deleted the program file, so it is put back for the second log to name.
  WriteFileBytes(Program() + "kdr", "x");
  // The first line is valid and would remove the program file if it were read. The 17 << 20 line
  // breaks, 17 MiB, make the log too large for that.
  WriteFileBytes(Program() + "Install.log", "File Copy: " + Program() + "kdr\n" + std::string(17 << 20, '\n'));
  Boxes().Begin({idYes, idOK});
  UninstallCleanup();
  ASSERT_EQ(Boxes().Shown().size(), 2u);
  EXPECT_EQ(Boxes().Shown()[1].Kind, mkError);
  EXPECT_TRUE(Exists("program/kdr"));
}

TEST_F(Uninstall, AnEmptiedProgramFolderGoesToo) {
  // Keep and Link are the two things that held the program folder in place; without them it
  // empties, and its own log line lets it go.
  fs::remove_all(Program() + "Data/Keep");
  fs::remove(Program() + "Link");
  Boxes().Begin({idYes, idOK});
  UninstallCleanup();
  EXPECT_FALSE(Exists("program"));
}

TEST_F(Uninstall, StopsWhenAskedOrWhenSomethingIsMissing) {
  Boxes().Begin({idNo});
  UninstallCleanup();
  EXPECT_TRUE(NothingRemoved());

  {
    // The other copy is found before the user is asked to confirm, so a single box appears. The
    // block ends its life, which lets the next part get past this check.
    TFakeRunningCopy other("main-77");
    Boxes().Begin({idOK});
    UninstallCleanup();
    ASSERT_EQ(Boxes().Shown().size(), 1u);
    EXPECT_EQ(Boxes().Shown()[0].Text, Txt(txtRunningInstancesCloseFirst));
    EXPECT_TRUE(NothingRemoved());
  }

  // The user agrees, and only then is the log found missing. The error names it, and files and
  // registry keys stay, so the cleanup reads the log before it removes anything.
  fs::remove(Program() + "Install.log");
  Boxes().Begin({idYes, idOK});
  UninstallCleanup();
  ASSERT_EQ(Boxes().Shown().size(), 2u);
  EXPECT_EQ(Boxes().Shown()[1].Kind, mkError);
  EXPECT_NE(Boxes().Shown()[1].Text.find(Program() + "Install.log"), std::string::npos);
  EXPECT_TRUE(Exists("program/kdr"));
  EXPECT_TRUE(RegKeyExists(HKLM, kUninstallKey));
}

}  // namespace

}  // namespace processestest
