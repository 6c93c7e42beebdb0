// Where the installer and the word processor find what an installation
// shares with every user: both ask the same routine, the installer allowed
// to make the folder, the word processor only to find it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/system/Folders.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The routine's answer for a user who is not root (root may write
// anywhere), asked in a child process.
std::string AskAsUser(bool make) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    const std::string answer = SharedDataFolder(make);
    const ssize_t written = ::write(pipeFds[1], answer.data(), answer.size());
    ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string answer;
  char buf[512];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "child failed";
}

}  // namespace

TEST(SharedDataFolder, InstallerAndWordProcessorAgree) {
  TTempFolders folders;
  // Every user may pass through the tree; "common" is this table's to set.
  for (const std::string& d : {folders.Root(), folders.Path("documents")}) {
    fs::create_directories(d);
    fs::permissions(d, fs::perms::all, fs::perm_options::replace);
  }
  const std::string common = folders.Path("common/Kestrane/");
  const std::string documents = folders.Path("documents/Kestrane/");
  enum TSetup { Writable, FileInTheWay, ReadOnlyAbsent, ReadOnlyPresent, ReadOnlyInstalled };
  struct TCase {
    TSetup Setup;
    const char* What;
    std::string Expected;
  };
  const TCase cases[] = {
      {Writable, "the common folder can be made", common},
      {FileInTheWay, "a file holds the name", documents},
      {ReadOnlyAbsent, "read-only, no folder of ours", documents},
      {ReadOnlyPresent, "read-only, an empty folder of ours", documents},
      {ReadOnlyInstalled, "read-only, an installation for everyone", common},
  };
  for (const TCase& c : cases) {
    fs::remove_all(folders.Path("common"));
    fs::create_directories(folders.Path("common"));
    fs::permissions(folders.Path("common"), fs::perms::all, fs::perm_options::replace);
    if (c.Setup == FileInTheWay) WriteFileBytes(folders.Path("common/Kestrane"), "in the way");
    if (c.Setup == ReadOnlyPresent || c.Setup == ReadOnlyInstalled) fs::create_directories(common + "Hidden");
    if (c.Setup == ReadOnlyInstalled) WriteFileBytes(common + "Hidden/install_stamp", "12345678");
    if (c.Setup >= ReadOnlyAbsent) {
      const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
      for (const std::string& d : {folders.Path("common"), common, common + "Hidden"})
        if (fs::is_directory(d)) fs::permissions(d, readOnly, fs::perm_options::replace);
      if (fs::exists(common + "Hidden/install_stamp"))
        fs::permissions(common + "Hidden/install_stamp", readOnly, fs::perm_options::replace);
    }
    // Before an installation the word processor finds nothing to make.
    if (c.Setup == Writable) {
      EXPECT_EQ(AskAsUser(false), documents) << c.What;
    }
    const std::string installer = AskAsUser(true);
    EXPECT_EQ(installer, c.Expected) << c.What;
    EXPECT_EQ(AskAsUser(false), installer) << c.What;
    if (c.Setup >= ReadOnlyAbsent) fs::permissions(folders.Path("common"), fs::perms::owner_all, fs::perm_options::add);
    if (fs::is_directory(common)) fs::permissions(common, fs::perms::owner_all, fs::perm_options::add);
    if (fs::is_directory(common + "Hidden"))
      fs::permissions(common + "Hidden", fs::perms::owner_all, fs::perm_options::add);
  }
}
