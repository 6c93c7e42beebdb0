#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/startup/InstanceHandOver.h"
#include "platform/input/App.h"
#include "platform/system/InterProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ScopedSeam.h"

namespace fs = std::filesystem;

namespace {

// The program as a separate process, headless, with every folder of its
// user inside the test's tree.
class TKdr {
 public:
  TKdr(const TTempFolders& tmp, std::vector<std::string> args, const std::string& cwd = std::string()) {
    // Absolute before the child changes its folder: the build folder may be
    // given relative to this one.
    const std::string exe = fs::absolute(BuildDir() + "/app/kdr").lexically_normal().string();
    EXPECT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    Pid = fork();
    if (Pid == 0) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      UseFoldersAsEnvironment(tmp);
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
  }
  ~TKdr() {
    if (Pid > 0 && !Ended) {
      kill(Pid, SIGKILL);
      waitpid(Pid, &Status, 0);
    }
  }
  // Waits for the end, serving this process's message loop meanwhile;
  // false when it did not end in time.
  bool WaitForEnd(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Ended && std::chrono::steady_clock::now() < until) {
      Ended = waitpid(Pid, &Status, WNOHANG) == Pid;
      if (!Ended) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return Ended;
  }
  bool Running() { return !Ended && waitpid(Pid, &Status, WNOHANG) == 0; }
  bool EndedCleanly() const { return Ended && WIFEXITED(Status) && WEXITSTATUS(Status) == 0; }
  void Terminate() { kill(Pid, SIGTERM); }

  pid_t Pid = -1;
  int Status = 0;
  bool Ended = false;
};

std::vector<std::string> MainWindowSockets() { return ListLocalSockets(InstanceFolder(), "main-"); }

bool WaitForSockets(size_t count, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (MainWindowSockets().size() != count) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Any settings file in the test's tree ("" none).
std::string SettingsFilePathIn(const TTempFolders& tmp) {
  for (const auto& e : fs::recursive_directory_iterator(tmp.Root()))
    if (e.path().filename() == "Kestrane.ini") return e.path().string();
  return {};
}
bool SettingsFileWritten(const TTempFolders& tmp) { return !SettingsFilePathIn(tmp).empty(); }

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The program starts headless, shows its main window and ends cleanly when
// asked to end.
TEST(KdrProgram, StartsAndEndsCleanly) {
  TTempFolders tmp;
  TKdr kdr(tmp, {});
  ASSERT_TRUE(WaitForSockets(1, 10000)) << "the main window did not appear";
  EXPECT_TRUE(kdr.Running()) << "the program ended by itself";
  kdr.Terminate();
  ASSERT_TRUE(kdr.WaitForEnd(10000)) << "the program did not end when asked";
  EXPECT_TRUE(kdr.EndedCleanly()) << "status " << kdr.Status;
  EXPECT_TRUE(MainWindowSockets().empty());
}

// This process plays the running copy: a second start hands its files to
// it, in command-line order and as absolute paths, and ends with 0.
class TRecorder : public TInstanceRequestHandler {
 public:
  int64_t HandleInstanceRequest(uint32_t code, const std::string& path) override {
    Log.push_back(path.empty() ? std::to_string(code) : std::to_string(code) + ":" + path);
    // Pings are answered, and every file is taken.
    return code == irPing || code == irOpenFile || code == irPrintFile ? 1 : 0;
  }
  std::vector<std::string> Log;
};

TEST(KdrProgram, SecondStartHandsItsFilesToTheRunningCopy) {
  TTempFolders tmp;
  TRecorder receiver;
  const TScopedSeam handler(SetInstanceRequestHandler, GetInstanceRequestHandler, &receiver);
  TFileLock instance(InstanceFolder() + "instance.lock");
  ASSERT_TRUE(instance.Lock(false, false));
  ASSERT_TRUE(StartInstanceListener());
  fs::create_directories(tmp.Path("documents/sub"));
  TKdr second(tmp, {"/d/one.rtf", "sub/two words.rtf", "-n"}, tmp.Path("documents"));
  const bool ended = second.WaitForEnd(20000);
  StopInstanceListener();
  ASSERT_TRUE(ended) << "the second copy did not end";
  EXPECT_TRUE(second.EndedCleanly()) << "status " << second.Status;
  EXPECT_EQ(receiver.Log, (std::vector<std::string>{"1", "1", "0", "2:/d/one.rtf",
                                                    "2:" + tmp.Path("documents/sub/two words.rtf")}));
  EXPECT_FALSE(SettingsFileWritten(tmp));
}

// Two real copies: the second hands over to the first and ends; the first
// keeps running until it is asked to end.
TEST(KdrProgram, SecondCopyEndsWhileTheFirstRuns) {
  TTempFolders tmp;
  TKdr first(tmp, {"-dss"});
  ASSERT_TRUE(WaitForSockets(1, 10000)) << "the first copy's main window did not appear";
  TKdr second(tmp, {"/d/a.rtf"});
  ASSERT_TRUE(second.WaitForEnd(20000)) << "the second copy did not end";
  EXPECT_TRUE(second.EndedCleanly()) << "status " << second.Status;
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(MainWindowSockets().size(), 1u);
  first.Terminate();
  ASSERT_TRUE(first.WaitForEnd(10000));
  EXPECT_TRUE(first.EndedCleanly());
}

// The running copy takes a print request (it prints the way its Print
// command does): the second copy hands the file over and ends with 0.
TEST(KdrProgram, APrintRequestIsHandedToTheRunningCopy) {
  TTempFolders tmp;
  const std::string file = tmp.Path("documents/print me.rtf");
  WriteFileBytes(file, "{\\rtf1 Print me.\\par}");
  TKdr first(tmp, {"-dss"});
  ASSERT_TRUE(WaitForSockets(1, 10000)) << "the first copy's main window did not appear";
  TKdr second(tmp, {"-p", file});
  ASSERT_TRUE(second.WaitForEnd(20000)) << "the second copy did not end";
  EXPECT_TRUE(second.EndedCleanly()) << "status " << second.Status;
  EXPECT_TRUE(first.Running());
  first.Terminate();
  ASSERT_TRUE(first.WaitForEnd(10000));
}

// A run writes its settings file when it ends, a run with "dss" does not.
TEST(KdrProgram, DontSaveSettingsWritesNoSettingsFile) {
  for (const bool dss : {true, false}) {
    TTempFolders tmp;
    TKdr kdr(tmp, dss ? std::vector<std::string>{"-dss"} : std::vector<std::string>{});
    ASSERT_TRUE(WaitForSockets(1, 10000));
    kdr.Terminate();
    ASSERT_TRUE(kdr.WaitForEnd(10000));
    EXPECT_TRUE(kdr.EndedCleanly());
    EXPECT_EQ(SettingsFileWritten(tmp), !dss) << (dss ? "with -dss" : "without -dss");
  }
}

// The user's hot keys are written once, in the one [General] section, and
// read back by the next run.
TEST(KdrProgram, TheHotKeyOverridesAreWrittenOnceAndKept) {
  TTempFolders tmp;
  auto run = [&tmp] {
    TKdr kdr(tmp, {});
    ASSERT_TRUE(WaitForSockets(1, 10000));
    kdr.Terminate();
    ASSERT_TRUE(kdr.WaitForEnd(10000));
  };
  run();
  const std::string path = SettingsFilePathIn(tmp);
  ASSERT_FALSE(path.empty());
  // Ctrl+K, F for "Save document" (180).
  const std::string overrides = "HotKeyOverridesEx=b400000001000000044b4600";
  std::string text = ReadFileBytes(path);
  const size_t at = text.find("HotKeyOverridesEx=");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, text.find('\r', at) - at, overrides);
  WriteFileBytes(path, text);
  run();
  text = ReadFileBytes(path);
  EXPECT_EQ(Occurrences(text, "[General]"), 1u) << text.substr(0, 400);
  EXPECT_EQ(Occurrences(text, "HotKeyOverridesEx="), 1u);
  EXPECT_EQ(Occurrences(text, overrides), 1u);
}

}  // namespace
