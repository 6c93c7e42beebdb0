// Another running copy of the program as the hand-over sees it: a socket in
// the instance folder served on a thread of its own, answering every
// request with a fixed value and recording the request codes.  A hung copy
// (Silent) reads the requests and never answers.
#pragma once
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/startup/InstanceHandOver.h"

class TFakeRunningCopy {
 public:
  explicit TFakeRunningCopy(const std::string& name, int64_t answer = 1, bool silent = false)
      : FAnswer(answer), FSilent(silent) {
    Path = InstanceFolder() + name;
    FFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, Path.c_str(), sizeof addr.sun_path - 1);
    if (bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(FFd, 8) != 0) return;
    FThread = std::thread([this] { Serve(); });
  }
  ~TFakeRunningCopy() {
    FStop = true;
    shutdown(FFd, SHUT_RDWR);
    if (FThread.joinable()) FThread.join();
    close(FFd);
    unlink(Path.c_str());
  }
  std::vector<uint32_t> Codes() {
    std::lock_guard<std::mutex> g(FLock);
    return FCodes;
  }
  std::string Path;

 private:
  void Serve() {
    while (!FStop) {
      const int c = accept(FFd, nullptr, nullptr);
      if (c < 0) return;
      uint8_t head[4];
      if (recv(c, head, 4, MSG_WAITALL) == 4) {
        const uint32_t n = head[0] | (head[1] << 8) | (head[2] << 16) | (uint32_t(head[3]) << 24);
        std::string body(n < 65536 ? n : 0, '\0');
        if (n >= 4 && n < 65536 && recv(c, body.data(), n, MSG_WAITALL) == static_cast<ssize_t>(n)) {
          {
            std::lock_guard<std::mutex> g(FLock);
            FCodes.push_back(uint8_t(body[0]) | (uint8_t(body[1]) << 8));
          }
          if (FSilent) {
            char b;
            recv(c, &b, 1, 0);  // until the sender gives up
            close(c);
            continue;
          }
          uint8_t answer[12] = {8, 0, 0, 0};
          for (int i = 0; i < 8; ++i) answer[4 + i] = uint8_t(static_cast<uint64_t>(FAnswer) >> (8 * i));
          send(c, answer, sizeof answer, MSG_NOSIGNAL);
        }
      }
      close(c);
    }
  }
  int64_t FAnswer;
  bool FSilent;
  int FFd = -1;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  std::mutex FLock;
  std::vector<uint32_t> FCodes;
};
