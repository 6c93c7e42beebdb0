// A local https server for tests: it listens on 127.0.0.1 on a thread of
// its own and answers every request through the test's handler, which can
// redirect, send partial bodies, declare lengths it does not keep, or stall.
// Nothing leaves the machine.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TTestHttpRequest {
  std::string Method;
  std::string Path;                            // with its query, as sent
  std::map<std::string, std::string> Headers;  // names in lower case
};

struct TTestHttpResponse {
  int32_t Status = 200;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  // The Content-Length sent (-1: the body's size; -2: none).
  int64_t DeclaredLength = -1;
  // Bytes of the body sent (-1: all of it).
  int64_t SendBytes = -1;
  // After the bytes sent, the connection stays open and silent instead of
  // closing.
  bool Stall = false;
};

class TTestHttpsServer {
 public:
  using THandler = std::function<TTestHttpResponse(const TTestHttpRequest&)>;
  // The handler runs on the server's thread.
  TTestHttpsServer(const std::string& certificatePem, const std::string& keyPem, THandler handler);
  ~TTestHttpsServer();
  TTestHttpsServer(const TTestHttpsServer&) = delete;
  TTestHttpsServer& operator=(const TTestHttpsServer&) = delete;
  // "127.0.0.1:port" (0 as port when it could not listen).
  std::string Host() const;
  uint16_t Port() const;
  // The requests served so far.
  std::vector<TTestHttpRequest> Requests() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
