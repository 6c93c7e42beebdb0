/*
 * Exercises the setup steps beneath the wizard: picking and making folders, parsing switches,
 * keeping Install.log and Update.log, and writing registry values and desktop entries. The
 * fixtures derive from TInstallerTest, whose Path() and Target() give the locations that results
 * are compared with. The steps share State(): tests put MainDir there before calls whose result
 * depends on it, and folder and shortcut creation leave their lines in its InstallLog. The
 * UpdateLog tests call plain functions that get their input as arguments.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "installer/setup/SetupFolders.h"
#include "installer/setup/SetupRecords.h"
#include "installer/setup/SetupState.h"
#include "platform/system/Folders.h"
#include "platform/system/InterProcess.h"
#include "platform/system/Registry.h"
#include "tests/installer/InstallerFixture.h"

using namespace installer;
namespace fs = std::filesystem;

struct SetupFolders : TInstallerTest {};

TEST_F(SetupFolders, DestinationsBecomeFoldersToInstallTo) {
  const std::string programs = ProgramFilesFolder();
  EXPECT_EQ(programs, Path("home/.local/opt"));
  struct TCase {
    std::string Typed, Expected;
  };
  // Blanks have to go before the slash: in "  /apps/writer/  " the "/" is last only once the
  // blanks are gone. Empty and relative input falls back to the default folder, while the root and
  // the program files folder gain "/Kestrane" so that the files do not land loose in them.
  const TCase cases[] = {
      {"  /apps/writer/  ", "/apps/writer"},
      {"/apps/writer", "/apps/writer"},
      {"/apps/writer//", "/apps/writer/"},  // one trailing "/" goes
      {"", programs + "/Kestrane"},
      {"   ", programs + "/Kestrane"},
      {"relative/folder", programs + "/Kestrane"},
      {"/", "/Kestrane"},
      {programs, programs + "/Kestrane"},
      {programs + "/", programs + "/Kestrane"},
      {programs + "/Other", programs + "/Other"},
  };
  // The quotes keep an empty or blank input visible in a failure message.
  for (const TCase& c : cases) EXPECT_EQ(NormalizeDestination(c.Typed), c.Expected) << "'" << c.Typed << "'";
}

TEST_F(SetupFolders, CommandLineSwitches) {
  struct TCase {
    // Needs at least one entry, because a failing check prints Args[0].
    std::vector<std::string> Args;
    bool Silent, HasFolder;
    std::string Folder;
  };
  // A switch starts with "-" or "/" and its letter may have either case; "S" without a prefix is
  // ignored. The folder is kept as typed, so "/d /apps/writer/ " keeps its blanks and slash, and a
  // bare "-d" counts as a folder that is empty.
  const TCase cases[] = {
      {{"-S", "-D/apps/writer"}, true, true, "/apps/writer"},
      {{"/s", "/d /apps/writer/ "}, true, true, " /apps/writer/ "},
      {{"-silent"}, true, false, ""},
      {{"-D/first", "-D/second"}, false, true, "/first"},  // the first one wins
      {{"-d"}, false, true, ""},
      {{"-x", "S", "D/apps"}, false, false, ""},
      {{"-dC:\\apps"}, false, true, "C:\\apps"},
  };
  for (const TCase& c : cases) {
    const TSetupCommandLine line = ParseSetupCommandLine(c.Args);
    EXPECT_EQ(line.Silent, c.Silent) << c.Args[0];
    EXPECT_EQ(line.HasFolder, c.HasFolder) << c.Args[0];
    EXPECT_EQ(line.Folder, c.Folder) << c.Args[0];
  }
}

TEST_F(SetupFolders, FolderKindsOfNormalAndPortableInstallations) {
  // MainDir shows in the results only once Portable is set below; the normal folders lie under the
  // common and user data folders.
  State().MainDir = Target();
  EXPECT_EQ(GetFolder(0), Path("common/Kestrane/"));
  EXPECT_EQ(GetFolder(1), Path("common/Kestrane/Hidden/"));
  EXPECT_EQ(GetFolder(2), Path("common/Kestrane/Public/"));
  EXPECT_EQ(GetFolder(3), Path("data/Kestrane/"));
  // GetFolder has to make the folder as well as name it.
  EXPECT_TRUE(fs::is_directory(Path("common/Kestrane/Public")));
  State().Portable = true;
  for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(GetFolder(kind), Target() + "/");
}

// When the common data folder cannot be used (no write access for a
// per-user installation without root; here a file is in the way), the
// shared data go to the documents folder.
TEST_F(SetupFolders, SharedDataFallBackToTheDocumentsFolder) {
  // A file with the name of the folder stops Public from being made below it even for root, so
  // this half of the test works for any user.
  WriteFileBytes(Path("common/Kestrane"), "not a folder");
  EXPECT_EQ(GetFolder(2), Path("documents/Kestrane/Public/"));
  EXPECT_TRUE(fs::is_directory(Path("documents/Kestrane/Public")));
  if (::geteuid() == 0) return;  // root may write anywhere
  // Must go first, or the file and not the missing write access would cause the fallback.
  fs::remove(Path("common/Kestrane"));
  // Read and execute without write: the folder can be entered, but nothing can be made in it.
  fs::permissions(Path("common"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(GetFolder(1), Path("documents/Kestrane/Hidden/"));
  // Gives write access back, so that entries in the folder can be made and deleted again.
  fs::permissions(Path("common"), fs::perms::owner_all);
}

struct InstallLog : TInstallerTest {};

// A re-installation keeps the old lines and adds no line twice; folders
// that exist are not made again.
TEST_F(InstallLog, ReinstallationKeepsOldLinesWithoutDuplicates) {
  // One call logs each missing folder on the way, outermost first, and the trailing "/" does not
  // reach the log.
  ASSERT_TRUE(MakeDirWithLog(Target() + "/Sub/"));
  EXPECT_EQ(State().InstallLog.Lines(), (std::vector<std::string>{"Made Dir: " + Path("apps"), "Made Dir: " + Target(),
                                                                  "Made Dir: " + Target() + "/Sub"}));
  State().InstallLog.Add("File Copy: " + Target() + "/kdr");
  ASSERT_TRUE(State().InstallLog.SaveToFile(Target() + "/Install.log"));
  // 12 is the ten characters of "Made Dir: " plus the two of the line end "\r\n".
  EXPECT_EQ(ReadFileBytes(Target() + "/Install.log").substr(0, 12 + Path("apps").size()),
            "Made Dir: " + Path("apps") + "\r\n");

  // Clearing and loading stands for a second run that starts from the saved log.
  State().InstallLog.Clear();
  ASSERT_TRUE(State().InstallLog.LoadFromFile(Target() + "/Install.log"));
  ASSERT_TRUE(MakeDirWithLog(Target() + "/Sub"));
  ASSERT_TRUE(MakeDirWithLog(Target() + "/New"));
  State().InstallLog.Add("File Copy: " + Target() + "/kdr");
  // Suspend calls nest: after two of them one Resume is not enough, so the line added between the
  // two Resume calls is dropped as well.
  State().InstallLog.Suspend();
  State().InstallLog.Suspend();
  State().InstallLog.Add("File Copy: suspended");
  State().InstallLog.Resume();
  State().InstallLog.Add("File Copy: still suspended");
  State().InstallLog.Resume();
  // Loaded lines keep their places. Sub exists and adds nothing, New goes to the end, and the
  // repeated kdr line stays where it was, ahead of New.
  EXPECT_EQ(
      State().InstallLog.Lines(),
      (std::vector<std::string>{"Made Dir: " + Path("apps"), "Made Dir: " + Target(), "Made Dir: " + Target() + "/Sub",
                                "File Copy: " + Target() + "/kdr", "Made Dir: " + Target() + "/New"}));
}

TEST_F(InstallLog, AFileOrLinkWhereAFolderGoesIsNotTakenForIt) {
  fs::create_directories(Path("elsewhere"));
  fs::create_directories(Target());
  // The link leads to a real folder, so a check that follows links would accept it.
  fs::create_directory_symlink(Path("elsewhere"), Target() + "/Link");
  WriteFileBytes(Target() + "/File", "x");
  EXPECT_FALSE(MakeDirWithLog(Target() + "/Link/Sub"));
  EXPECT_FALSE(MakeDirWithLog(Target() + "/File/Sub"));
  // A false result is not enough: nothing may have been made through the link either.
  EXPECT_FALSE(fs::exists(Path("elsewhere/Sub")));
}

// The header is "*" and two hex digits for each of the eight bytes of the double. 1.0 is
// 3FF0000000000000, and with the lowest byte first that reads 000000000000F03F.
TEST(UpdateLog, HeaderIsTheDateTimeBytesInMemoryOrder) {
  EXPECT_EQ(UpdateLogHeader(1.0), "*000000000000F03F");
  EXPECT_EQ(UpdateLogHeader(0.0), "*0000000000000000");
}

TEST(UpdateLog, MergingBlocks) {
  const std::string h1 = UpdateLogHeader(1.0), h2 = UpdateLogHeader(2.0), h3 = UpdateLogHeader(3.0);
  struct TCase {
    const char* What;
    std::vector<std::string> Existing, Lines, Expected;
  };
  // A block is a header and the files below it. Files installed again leave their old block, a
  // header left without files goes, and the new block is appended with its lines sorted. In the
  // third case "/p/a" moves from h2 to h3, so h2 disappears while h1 keeps "/p/old".
  const TCase cases[] = {
      {"first installation", {}, {"/p/b\t!", "/p/a"}, {h3, "/p/a", "/p/b\t!"}},
      {"the same files again: only the new block stays",
       {h1, "/p/a", "/p/b\t!", ""},
       {"/p/a", "/p/b\t!"},
       {h3, "/p/a", "/p/b\t!"}},
      {"other files stay under their header", {h1, "/p/old", h2, "/p/a"}, {"/p/a"}, {h1, "/p/old", h3, "/p/a"}},
      {"the later of two adjacent headers goes",
       {h1, "/p/x", h2, "/p/a", h2, "/p/y"},
       {"/p/a"},
       {h1, "/p/x", h2, "/p/y", h3, "/p/a"}},
      {"empty lines go", {"", h1, "", "/p/x", ""}, {"/p/a"}, {h1, "/p/x", h3, "/p/a"}},
  };
  // 3.0 is the time of the new block and has to match h3 in the expected lines.
  for (const TCase& c : cases) EXPECT_EQ(MergeUpdateLog(c.Existing, c.Lines, 3.0), c.Expected) << c.What;
}

struct SetupRecords : TInstallerTest {
  static constexpr auto HKCU = TRegistryRoot::HKEY_CURRENT_USER;
  static constexpr auto HKLM = TRegistryRoot::HKEY_LOCAL_MACHINE;
  static std::string Value(TRegistryRoot root, const char* key, const char* name) {
    std::string v;
    return RegReadString(root, key, name, v) ? v : "<none>";
  }
  std::string MenuAll() const { return Path("common/applications/Kestrane Word Processor.desktop"); }
  std::string MenuUser() const { return Path("data/applications/Kestrane Word Processor.desktop"); }
  std::string DesktopUser() const {
    return GetSpecialFolder(TSpecialFolder::sfDesktop) + "Kestrane Word Processor.desktop";
  }
};

TEST_F(SetupRecords, RegistryValuesReadBackAsChoices) {
  TInstallChoices c, back;
  // Both flags start true, so the checks below show that the call clears them when there is
  // nothing to read.
  bool hasDir = true, hasLang = true;
  EXPECT_FALSE(ReadPreviousInstallation(back, hasDir, hasLang));
  EXPECT_FALSE(hasDir || hasLang);
  c.MainDir = "/apps/writer";
  c.InstallToAll = false;
  c.DesktopShortcut = true;
  c.Launch = false;
  c.UiLang = "zht";
  // One call fills both the user's install key, which is read back here, and the machine's
  // uninstall key.
  WriteRegistry(c, "Kestrane Word Processor");
  ASSERT_TRUE(ReadPreviousInstallation(back, hasDir, hasLang));
  EXPECT_TRUE(hasDir && hasLang);
  EXPECT_EQ(back.MainDir, "/apps/writer");
  EXPECT_EQ(back.UiLang, "zht");
  EXPECT_FALSE(back.InstallToAll);
  EXPECT_TRUE(back.DesktopShortcut);
  EXPECT_FALSE(back.Launch);
  // The program path is quoted because a switch follows it: without quotes a blank in the folder
  // would split the path. DisplayIcon is a path alone and has none.
  EXPECT_EQ(Value(HKLM, kUninstallKey, "UninstallString"), "\"/apps/writer/kdr\" -ui");
  EXPECT_EQ(Value(HKLM, kUninstallKey, "DisplayIcon"), "/apps/writer/kdr");
  EXPECT_EQ(Value(HKLM, kUninstallKey, "DisplayVersion"), "4.4.5.6");
  EXPECT_EQ(Value(HKLM, kUninstallKey, "EstimatedSize"), "3072");
  // Values that are missing are true.
  RegDeleteValue(HKCU, kInstallKey, "INSTALLTOALL");
  // back still holds false for InstallToAll from the first read, so a true result shows that the
  // missing value was really set.
  ASSERT_TRUE(ReadPreviousInstallation(back, hasDir, hasLang));
  EXPECT_TRUE(back.InstallToAll);
}

// Paths reach the desktop entry quoted so that no character in them can
// change what is started.
TEST_F(SetupRecords, DesktopEntryQuotesItsProgram) {
  const std::string link = Path("links/k.desktop");
  // Exec is escaped twice, once for the quoted argument and once for the entry's string value. A
  // quote therefore gets two backslashes before it and one backslash becomes four, while "%" is
  // doubled because it starts a field code. In Name and Comment a raw line break would begin a new
  // line of the entry, so it is written as \n.
  ASSERT_TRUE(CreateShortcut(link, "/opt/a \"b\" $HOME `x` 100%\\y/kdr", "/opt/a dir\\", "Name\nX", "Says\thi"));
  const std::string entry = ReadFileBytes(link);
  EXPECT_NE(entry.find("Exec=\"/opt/a \\\\\"b\\\\\" \\\\$HOME \\\\`x\\\\` 100%%\\\\\\\\y/kdr\"\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("Path=/opt/a dir\\\\\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Name=Name\\nX\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Comment=Says\\thi\n"), std::string::npos) << entry;
  EXPECT_EQ(State().InstallLog.Lines().back(), "File Copy: " + link);
}

// Clearing "for anyone" on a re-installation removes the entry for anyone
// and makes the user's own; the desktop entry only when asked for.
TEST_F(SetupRecords, ShortcutsFollowTheScope) {
  State().MainDir = Target();
  CreateShortcuts(true, true, "Kestrane Word Processor", "desc");
  EXPECT_TRUE(fs::exists(MenuAll()));
  EXPECT_FALSE(fs::exists(MenuUser()));
  EXPECT_TRUE(fs::exists(DesktopUser()));
  EXPECT_NE(ReadFileBytes(MenuAll()).find("Exec=\"" + Target() + "/kdr\"\n"), std::string::npos);

  // Removed by hand, so that the check after the second call shows that the call did not make it
  // again.
  fs::remove(DesktopUser());
  CreateShortcuts(false, false, "Kestrane Word Processor", "desc");
  EXPECT_FALSE(fs::exists(MenuAll()));
  EXPECT_TRUE(fs::exists(MenuUser()));
  EXPECT_FALSE(fs::exists(DesktopUser()));
}

// The program menu for anyone cannot be written (a per-user installation
// without root; here a file is in the way): the user's own menu gets it.
TEST_F(SetupRecords, ShortcutForAnyoneFallsBackToTheUsersMenu) {
  State().MainDir = Target();
  // Blocks the shared menu for root too, as nothing can be made below a file.
  WriteFileBytes(Path("common/applications"), "not a folder");
  CreateShortcuts(true, false, "Kestrane Word Processor", "desc");
  EXPECT_TRUE(fs::exists(MenuUser()));
}

TEST_F(SetupRecords, RunningProgramIsSeenByItsInstanceLock) {
  EXPECT_FALSE(IsProgramRunning());
  // The folder name carries the effective user id, so the lock of one user does not stand for
  // another's.
  const std::string folder = GetSpecialFolder(TSpecialFolder::sfRuntime) + "kestrane-" + std::to_string(::geteuid());
  ASSERT_TRUE(EnsurePrivateFolder(folder));
  {
    // The lock ends with this block, and the last check relies on that.
    TFileLock running(folder + "/instance.lock");
    ASSERT_TRUE(running.Lock(false, true));  // a running copy holds it shared
    EXPECT_TRUE(IsProgramRunning());
  }
  EXPECT_FALSE(IsProgramRunning());
}
