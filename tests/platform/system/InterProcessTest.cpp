#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/input/App.h"
#include "platform/system/InterProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st{};
  lstat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// Runs a call on another thread while this one serves the message loop.
template <typename F>
auto WhileServing(F call) {
  auto done = std::async(std::launch::async, call);
  while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) Application->ProcessMessages();
  return done.get();
}

TEST(PrivateFolder, IsMadeClosedAndRefusedWhenNotOurs) {
  TTempFolders tmp;
  const std::string made = tmp.Path("runtime/k");
  EXPECT_TRUE(EnsurePrivateFolder(made));
  EXPECT_EQ(ModeOf(made), 0700u);
  const std::string open = tmp.Path("open");
  fs::create_directory(open);
  chmod(open.c_str(), 0777);
  EXPECT_TRUE(EnsurePrivateFolder(open));
  EXPECT_EQ(ModeOf(open), 0700u);
  const std::string link = tmp.Path("link");
  fs::create_directory_symlink(made, link);
  EXPECT_FALSE(EnsurePrivateFolder(link));
  WriteFileBytes(tmp.Path("file"), "x");
  EXPECT_FALSE(EnsurePrivateFolder(tmp.Path("file")));
  EXPECT_FALSE(EnsurePrivateFolder(tmp.Path("missing/parent")));
}

TEST(FileLock, ExclusiveAndSharedHoldersExcludeEachOther) {
  TTempFolders tmp;
  const std::string path = tmp.Path("runtime/a.lock");
  TFileLock first(path), second(path), third(path);
  ASSERT_TRUE(first.Lock(true, false));
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_FALSE(second.Lock(false, false));
  first.Lock(false, false);  // down to shared
  EXPECT_TRUE(second.Lock(false, false));
  EXPECT_FALSE(third.Lock(true, false));
  first.Unlock();
  second.Unlock();
  EXPECT_TRUE(third.Lock(true, false));
  // A link is not followed.
  fs::create_symlink(path, tmp.Path("runtime/b.lock"));
  TFileLock viaLink(tmp.Path("runtime/b.lock"));
  EXPECT_FALSE(viaLink.Lock(false, false));
}

TEST(LocalServer, AnswersEachRequestInTheMessageLoop) {
  TTempFolders tmp;
  const std::string path = tmp.Path("runtime/s1");
  TLocalServer server;
  ASSERT_TRUE(server.Listen(path, [](const std::string& r) { return "re:" + r; }));
  EXPECT_TRUE(server.Listening());
  for (const std::string& request : {std::string(), std::string("ping"), std::string(300000, 'x')}) {
    std::string answer;
    EXPECT_EQ(WhileServing([&] { return LocalCall(path, request, answer, 5000); }), TLocalCallResult::lcAnswered);
    EXPECT_EQ(answer, "re:" + request);
  }
  EXPECT_TRUE(WhileServing([&] { return LocalSocketListening(path); }));
  server.Close();
  EXPECT_FALSE(fs::exists(path));
  std::string answer;
  EXPECT_EQ(LocalCall(path, "ping", answer, 1000), TLocalCallResult::lcNobody);
  EXPECT_FALSE(LocalSocketListening(path));
}

TEST(LocalServer, NoAnswerIsAFailure) {
  TTempFolders tmp;
  const std::string path = tmp.Path("runtime/s2");
  TLocalServer server;
  ASSERT_TRUE(server.Listen(path, [](const std::string&) -> std::string { throw std::runtime_error("x"); }));
  std::string answer;
  EXPECT_EQ(WhileServing([&] { return LocalCall(path, "ping", answer, 5000); }), TLocalCallResult::lcFailed);
  // Nobody serves the loop: the call gives up after its time-out.
  EXPECT_EQ(LocalCall(path, "ping", answer, 200), TLocalCallResult::lcFailed);
  Application->ProcessMessages();  // drop the waiting connection
}

// A frame longer than the limit is refused without reading it.
TEST(LocalServer, RefusesOversizedFrames) {
  TTempFolders tmp;
  const std::string path = tmp.Path("runtime/s3");
  std::atomic<int> handled{0};
  TLocalServer server;
  ASSERT_TRUE(server.Listen(path, [&](const std::string&) {
    ++handled;
    return std::string("ok");
  }));
  const bool answered = WhileServing([&] {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return true;
    const uint32_t huge = kMaxLocalFrame + 1;
    send(fd, &huge, 4, MSG_NOSIGNAL);
    char b;
    const bool got = recv(fd, &b, 1, 0) > 0;
    close(fd);
    return got;
  });
  EXPECT_FALSE(answered);
  EXPECT_EQ(handled, 0);
  std::string answer;
  EXPECT_EQ(LocalCall(path, std::string(kMaxLocalFrame + 1, 'x'), answer, 1000), TLocalCallResult::lcFailed);
}

int ConnectRaw(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Requests are gathered without blocking: silent connections and requests
// that arrive in pieces hold up nobody, and at most a bounded number of
// connections wait at once.
TEST(LocalServer, SilentAndSlowConnectionsHoldUpNobody) {
  TTempFolders tmp;
  const std::string path = tmp.Path("runtime/s5");
  TLocalServer server;
  ASSERT_TRUE(server.Listen(path, [](const std::string& r) { return "re:" + r; }));
  std::vector<int> silent;
  for (int i = 0; i < 40; ++i) {
    const int fd = ConnectRaw(path);
    ASSERT_GE(fd, 0);
    silent.push_back(fd);
    if (i % 8 == 7) server.ServeWaiting();  // the backlog is short
  }
  server.ServeWaiting();
  EXPECT_LE(server.PendingConnections(), 32u);
  // The first ones were dropped to make room.
  char b;
  EXPECT_EQ(recv(silent[0], &b, 1, MSG_DONTWAIT), 0);

  // A request in two pieces, served in between: answered once it is whole.
  const int slow = ConnectRaw(path);
  ASSERT_GE(slow, 0);
  send(slow, "\x04\0\0\0pi", 6, MSG_NOSIGNAL);
  server.ServeWaiting();
  Application->ProcessMessages();
  send(slow, "ng", 2, MSG_NOSIGNAL);
  // A real call gets through at once although dozens of peers stay silent.
  std::string answer;
  EXPECT_EQ(WhileServing([&] { return LocalCall(path, "hello", answer, 1500); }), TLocalCallResult::lcAnswered);
  EXPECT_EQ(answer, "re:hello");
  char got[11] = {};
  ASSERT_EQ(recv(slow, got, sizeof got, MSG_WAITALL), 11);
  EXPECT_EQ(std::string(got + 4, 7), "re:ping");
  close(slow);
  for (int fd : silent) close(fd);
}

// A socket whose path is too long for a socket address is reached through
// its folder, by the server and by callers alike.
TEST(LocalServer, PathsTooLongForAnAddressStillWork) {
  TTempFolders tmp;
  const std::string folder = tmp.Path("runtime/") + std::string(70, 'f') + "/" + std::string(70, 'g');
  fs::create_directories(folder);
  const std::string path = folder + "/main-1";
  ASSERT_GT(path.size(), sizeof(sockaddr_un{}.sun_path));
  TLocalServer server;
  ASSERT_TRUE(server.Listen(path, [](const std::string& r) { return "re:" + r; }));
  EXPECT_TRUE(fs::is_socket(path));
  std::string answer;
  EXPECT_EQ(WhileServing([&] { return LocalCall(path, "ping", answer, 5000); }), TLocalCallResult::lcAnswered);
  EXPECT_EQ(answer, "re:ping");
  EXPECT_TRUE(WhileServing([&] { return LocalSocketListening(path); }));
  EXPECT_EQ(ListLocalSockets(folder, "main-"), std::vector<std::string>{path});
  server.Close();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(LocalCall(path, "ping", answer, 1000), TLocalCallResult::lcNobody);
}

TEST(LocalServer, ReplacesOnlyStaleSockets) {
  TTempFolders tmp;
  const std::string dir = tmp.Path("runtime/");
  // A socket whose process ended: bound, never closed by its owner.
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, (dir + "kdr-1").c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
  }
  std::string answer;
  EXPECT_EQ(LocalCall(dir + "kdr-1", "x", answer, 500), TLocalCallResult::lcNobody);
  TLocalServer live;
  ASSERT_TRUE(live.Listen(dir + "kdr-2", [](const std::string&) { return std::string("2"); }));
  TLocalServer again;
  EXPECT_FALSE(WhileServing([&] { return again.Listen(dir + "kdr-2", nullptr); }));  // in use
  WriteFileBytes(dir + "kdr-3", "not a socket");
  EXPECT_FALSE(again.Listen(dir + "kdr-3", nullptr));
  EXPECT_EQ(ListLocalSockets(dir, "kdr-"), (std::vector<std::string>{dir + "kdr-1", dir + "kdr-2"}));
  RemoveStaleLocalSocket(dir + "kdr-1");
  WhileServing([&] {
    RemoveStaleLocalSocket(dir + "kdr-2");  // live: stays
    return 0;
  });
  EXPECT_EQ(ListLocalSockets(dir, "kdr-"), (std::vector<std::string>{dir + "kdr-2"}));
  EXPECT_TRUE(again.Listen(dir + "kdr-1", nullptr));
}

// A process of another user gets no answer, even through an open folder.
TEST(LocalServer, RefusesPeersOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TTempFolders tmp;
  const std::string dir = tmp.Path("shared");
  fs::create_directory(dir);
  chmod(tmp.Root().c_str(), 0755);
  chmod(dir.c_str(), 0777);
  const std::string path = dir + "/s";
  TLocalServer server;
  ASSERT_TRUE(server.Listen(path, [](const std::string&) { return std::string("secret"); }));
  chmod(path.c_str(), 0777);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    // The server hangs up without reading ...
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(4);
    const char frame[8] = {4, 0, 0, 0, 'p', 'i', 'n', 'g'};
    send(fd, frame, sizeof frame, MSG_NOSIGNAL);
    char b;
    if (recv(fd, &b, 1, 0) > 0) _exit(1);
    close(fd);
    // ... and the client does not talk to a server of another user.
    std::string answer;
    _exit(LocalCall(path, "ping", answer, 3000) == TLocalCallResult::lcAnswered ? 2 : 0);
  }
  int status = 0;
  WhileServing([&] { return waitpid(pid, &status, 0); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
