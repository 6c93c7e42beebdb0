// A second start hands its files to the running copy, whatever their
// names hold: the running window opens them, and the second copy ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"

namespace {

// Starts the built program with the arguments, with the test's folders as
// its user's; its process id.
pid_t StartKdr(const TTempFolders& tmp, std::vector<std::string> args) {
  const std::string exe = std::filesystem::absolute(BuildDir() + "/app/kdr").lexically_normal().string();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    UseFoldersAsEnvironment(tmp);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

TEST(HandOver, AFileNameWithALineBreakGoesToTheRunningCopy) {
  TTempFolders tmp;
  const std::vector<std::string> names = {tmp.Path("documents/two\nlines.rtf"),
                                          tmp.Path("documents/tab\tand \x01 control.rtf")};
  for (const std::string& name : names) WriteFileBytes(name, MakeRtf({"Handed over."}));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    for (const std::string& name : names) {
      const pid_t second = StartKdr(tmp, {name});
      ASSERT_GT(second, 0);
      int status = -1;
      const bool ended = kdr.WaitFor([&] { return waitpid(second, &status, WNOHANG) == second; }, 30000);
      if (!ended) {
        kill(second, SIGKILL);
        waitpid(second, &status, 0);
      }
      ASSERT_TRUE(ended) << "the second copy kept running";
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      // This window opens the file.
      auto opened = [&] {
        for (TDoc* doc : kdr.OpenDocs())
          if (DocFiles(*doc).FilePath == name) return doc;
        return static_cast<TDoc*>(nullptr);
      };
      ASSERT_TRUE(kdr.WaitFor([&] { return opened() != nullptr; })) << name;
      EXPECT_EQ(kdr.DocText(*opened()), "Handed over.");
    }
  }));
}

}  // namespace
