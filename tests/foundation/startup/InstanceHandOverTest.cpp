#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "foundation/startup/CommandLine.h"
#include "foundation/startup/InstanceHandOver.h"
#include "platform/input/App.h"
#include "platform/system/Folders.h"
#include "platform/system/InterProcess.h"
#include "tests/support/FakeRunningCopy.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ScopedSeam.h"

namespace {

// The running copy's main window as a test sees it: every request is
// recorded as "<code>" or "<code>:<path>".
class TRecordingHandler : public TInstanceRequestHandler {
 public:
  int64_t HandleInstanceRequest(uint32_t code, const std::string& path) override {
    Log.push_back(path.empty() ? std::to_string(code) : std::to_string(code) + ":" + path);
    if (code == irPing) return PingAnswer;
    if (code == irIsTestCopy) return TestCopy ? 1 : 0;
    if (code == irOpenFile || code == irPrintFile) return path == Refuse ? 0 : 1;
    return 0;
  }
  std::vector<std::string> Log;
  int64_t PingAnswer = 1;
  bool TestCopy = false;
  std::string Refuse;  // the file it does not take
};

// Runs a call on another thread while this one serves the message loop.
template <typename F>
auto WhileServing(F call) {
  auto done = std::async(std::launch::async, call);
  while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) Application->ProcessMessages();
  return done.get();
}

// This test process plays the copy that already runs; the copy that starts
// is simulated by the same process holding its own instance lock.
class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Listener.Start("900"));
    // The running copy holds the instance lock ...
    RunningCopyLock = std::make_unique<TFileLock>(InstanceFolder() + "instance.lock");
    ASSERT_TRUE(RunningCopyLock->Lock(false, false));
    // ... so the starting copy finds it.
    AcquireInstanceLock();
    ASSERT_TRUE(InstanceExisted());
  }
  void TearDown() override {
    Listener.Stop();
    ReleaseInstanceLock();
    ParseCommandLine({"kdr"});
  }
  bool Run(std::vector<std::string> args, uint32_t flagsDOff = 0) {
    args.insert(args.begin(), "kdr");
    ParseCommandLine(args);
    return WhileServing([=] { return HandOverToRunningInstance(flagsDOff); });
  }

  TTempFolders Tmp;
  TRecordingHandler Receiver;
  TInstanceListener Listener{Receiver};
  std::unique_ptr<TFileLock> RunningCopyLock;
};

TEST_F(HandOver, OpenRequestsFollowTheRestoreInCommandLineOrder) {
  EXPECT_TRUE(Run({"/d/one.rtf", "/d/two words.rtf"}));
  EXPECT_EQ(Receiver.Log, (std::vector<std::string>{"1", "1", "0", "2:/d/one.rtf", "2:/d/two words.rtf"}));
}

TEST_F(HandOver, PrintRequestsForPrintStarts) {
  EXPECT_TRUE(Run({"-p", "/d/a.rtf"}));
  EXPECT_EQ(Receiver.Log, (std::vector<std::string>{"1", "1", "0", "3:/d/a.rtf"}));
}

// Paths are not limited in length.
TEST_F(HandOver, LongPathsTravelWhole) {
  const std::string path = "/d/" + std::string(3000, 'x') + ".rtf";
  EXPECT_TRUE(Run({path}));
  EXPECT_EQ(Receiver.Log.back(), "2:" + path);
}

// A file the running copy refuses is reported back and stays with the
// starting copy, which then opens it itself; the others were handed over.
TEST_F(HandOver, RefusedFilesStayWithTheStartingCopy) {
  Receiver.Refuse = "/d/two.rtf";
  EXPECT_FALSE(Run({"/d/one.rtf", "/d/two.rtf", "/d/three.rtf"}));
  EXPECT_EQ(Receiver.Log, (std::vector<std::string>{"1", "1", "0", "2:/d/one.rtf", "2:/d/two.rtf", "2:/d/three.rtf"}));
  EXPECT_EQ(CommandLineFiles(), std::vector<std::string>{"/d/two.rtf"});
  EXPECT_EQ(StartMode(), smOpen);
}

// Connections that never send anything neither freeze the running copy
// nor make a real second start give up on it.
TEST_F(HandOver, SilentConnectionsDoNotDelayARealHandOver) {
  std::vector<int> silent;
  for (int i = 0; i < 8; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, Listener.Path().c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    if (i % 2) send(fd, "\x08\0", 2, MSG_NOSIGNAL);  // half a length, then nothing
    silent.push_back(fd);
  }
  Application->ProcessMessages();
  EXPECT_TRUE(Run({"/d/a.rtf"}));
  EXPECT_EQ(Receiver.Log, (std::vector<std::string>{"1", "1", "0", "2:/d/a.rtf"}));
  for (int fd : silent) close(fd);
}

// A runtime folder whose path is too long for a socket address still gives
// one copy: the running copy is found and takes the files.
TEST_F(HandOver, ALongRuntimeFolderStillFindsTheRunningCopy) {
  Listener.Stop();
  ReleaseInstanceLock();
  RunningCopyLock.reset();
  const std::string deep = Tmp.Path("runtime/") + std::string(60, 'r') + "/" + std::string(60, 'u');
  std::filesystem::create_directories(deep);
  SetSpecialFolderOverride(TSpecialFolder::sfRuntime, deep);
  ASSERT_GT(InstanceFolder().size(), 110u);
  ASSERT_TRUE(Listener.Start("902"));
  TFileLock running(InstanceFolder() + "instance.lock");
  ASSERT_TRUE(running.Lock(false, false));
  AcquireInstanceLock();
  ASSERT_TRUE(InstanceExisted());
  EXPECT_TRUE(Run({"/d/a.rtf"}));
  EXPECT_EQ(Receiver.Log, (std::vector<std::string>{"1", "1", "0", "2:/d/a.rtf"}));
  Listener.Stop();
  EXPECT_TRUE(ListLocalSockets(InstanceFolder(), "main-").empty());
}

TEST_F(HandOver, NoFilesOnlyRestoresUnlessEveryStartWantsAWindow) {
  EXPECT_TRUE(Run({}));
  EXPECT_EQ(Receiver.Log, (std::vector<std::string>{"1", "1", "0"}));
  Receiver.Log.clear();
  EXPECT_FALSE(Run({}, kNewWindowEveryStart));
  EXPECT_TRUE(Receiver.Log.empty());
}

TEST_F(HandOver, CopiesThatRunByThemselves) {
  const std::vector<std::vector<std::string>> cases = {
      {"-dls", "/d/a.rtf"},                // factory settings
      {"-sfn", "/s/k.ini", "/d/a.rtf"},    // settings of its own
      {"-p", "-npd", "/d/a.rtf"},          // prints without the dialog
      {"-pt", "/d/a.rtf", "Laser"},        // prints to a named printer
  };
  for (const auto& args : cases) {
    EXPECT_FALSE(Run(args)) << args[0];
    EXPECT_TRUE(Receiver.Log.empty()) << args[0];
  }
}

TEST_F(HandOver, OnlyCopyHandsNothingOver) {
  ReleaseInstanceLock();
  RunningCopyLock.reset();
  AcquireInstanceLock();
  EXPECT_FALSE(InstanceExisted());
  EXPECT_FALSE(Run({"/d/a.rtf"}));
  EXPECT_TRUE(Receiver.Log.empty());
}

// A copy that does not accept requests (busy printing, shutting down) is
// asked for about three seconds; then this copy starts by itself.
TEST_F(HandOver, ACopyThatDoesNotAnswerIsGivenUpAfterThreeSeconds) {
  TScopedManualClock clock;
  Receiver.PingAnswer = 0;
  EXPECT_FALSE(Run({"/d/a.rtf"}));
  EXPECT_EQ(Receiver.Log, std::vector<std::string>(31, "1"));
  EXPECT_EQ(clock.Clock.Now, 1000u + 3000u);
}

// A copy that hangs (takes the connection, never answers) is given up after
// a few seconds as well.
TEST_F(HandOver, AHungCopyIsGivenUpToo) {
  TScopedManualClock clock;  // the pauses between pings take no time here
  Listener.Stop();
  TFakeRunningCopy hung("main-901", 1, true);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Run({"/d/a.rtf"}));
  // A hang guard only (each ping waits on the hung copy's socket): far above
  // a real run; the pings counted below are the check.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(hung.Codes().size(), 31u);
}

// Copies started together wait for the one handing over, at most about
// five seconds, and then hand over regardless.
TEST_F(HandOver, WaitsForAnotherHandOverThenGoesOn) {
  TScopedManualClock clock;
  TFileLock other(InstanceFolder() + "handover.lock");
  ASSERT_TRUE(other.Lock(true, false));
  EXPECT_TRUE(Run({"/d/a.rtf"}));
  EXPECT_EQ(clock.Clock.Now, 1000u + 5100u);
  EXPECT_EQ(Receiver.Log.back(), "2:/d/a.rtf");
}

TEST_F(HandOver, FindsCopiesAndSkipsEndedOnes) {
  // A copy that ended without closing its socket.
  const std::string stale = InstanceFolder() + "main-1";
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, stale.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
  }
  EXPECT_EQ(ListLocalSockets(InstanceFolder(), "main-").size(), 2u);
  // Nobody is a test copy: every socket is asked, and the ended one goes.
  EXPECT_TRUE(WhileServing([] { return FindInstanceWindow(3); }).empty());
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_FALSE(WhileServing([] { return FindInstanceWindow(0); }).empty());
  Receiver.TestCopy = true;
  EXPECT_FALSE(WhileServing([] { return FindInstanceWindow(3); }).empty());
  EXPECT_EQ(WhileServing([] { return CountInstanceWindows(); }), 1);
  Listener.Stop();
  EXPECT_EQ(CountInstanceWindows(), 0);
  EXPECT_TRUE(FindInstanceWindow(0).empty());
}

// This copy's own main window is asked directly: the thread that serves its
// socket is the one asking.
TEST_F(HandOver, OwnWindowIsAskedDirectly) {
  Listener.Stop();
  TRecordingHandler own;
  own.TestCopy = true;
  const TScopedSeam handler(SetInstanceRequestHandler, GetInstanceRequestHandler, &own);
  ASSERT_TRUE(StartInstanceListener());
  EXPECT_TRUE(InstanceListenerActive());
  const TInstanceWindow found = FindInstanceWindow(3);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(SendInstanceRequest(found, irIsTestCopy), 1);
  EXPECT_EQ(SendInstanceRequest(found, irOpenFile, "/d/x.rtf"), 1);
  EXPECT_EQ(own.Log, (std::vector<std::string>{"6", "6", "2:/d/x.rtf"}));
  EXPECT_EQ(CountInstanceWindows(), 1);
  StopInstanceListener();
  EXPECT_FALSE(InstanceListenerActive());
  EXPECT_EQ(CountInstanceWindows(), 0);
}

// The first copy is alone and keeps its lock shared for later copies.
TEST(InstanceLock, IsHeldSharedWhileTheCopyRuns) {
  TTempFolders tmp;
  TFileLock other(InstanceFolder() + "instance.lock");
  AcquireInstanceLock();
  EXPECT_FALSE(InstanceExisted());
  // The first copy now holds its lock shared: the second sees it ...
  EXPECT_FALSE(other.Lock(true, false));
  EXPECT_TRUE(other.Lock(false, false));
  other.Unlock();
  ReleaseInstanceLock();
  // ... and once it ended, nobody holds it.
  EXPECT_TRUE(other.Lock(true, false));
}

TEST(InstanceLock, NoPrivateFolderMeansAlone) {
  TTempFolders tmp;
  const std::string runtime = tmp.Path("runtime");
  std::filesystem::remove_all(runtime);
  WriteFileBytes(runtime, "a file where the runtime folder should be");
  EXPECT_EQ(InstanceFolder(), "");
  AcquireInstanceLock();
  EXPECT_FALSE(InstanceExisted());
  EXPECT_FALSE(StartInstanceListener());
  ReleaseInstanceLock();
}

}  // namespace
