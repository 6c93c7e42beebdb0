// A streamed web download: the body of one HTTPS GET read block by block,
// so that the caller can show progress, stop after any block and resume a
// cut transfer with a range request.  Only https addresses open, and
// redirects are followed only to https addresses.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class THttpStream {
 public:
  virtual ~THttpStream() = default;
  // The body's length as the server declared it; -1 when it declared none.
  virtual int64_t ContentLength() = 0;
  // Asks for the body from offset on; false when the server cannot resume
  // there, or its body is no longer the one first sent (the stream is then
  // unusable and the caller starts again from byte 0).
  virtual bool SetPosition(int64_t offset) = 0;
  // What tells this body from a changed one (its entity tag or date);
  // empty when the server gave neither.
  virtual std::string Validator() { return std::string(); }
  // Up to size bytes of the body: their count, 0 at the body's end, -1 when
  // the transfer failed or stalled for longer than the stream's time limit.
  virtual int64_t Read(char* buffer, int64_t size) = 0;
};

// Opens the address (null when it is not https, does not connect, or the
// server answers with a status other than 2xx).  Redirects are followed up
// to five times, each only to an https address.  stallMs limits every wait
// for data.  Works on any thread; the stream stays on the thread that
// opened it.
std::unique_ptr<THttpStream> OpenHttpStream(const std::string& url, const std::string& agent, int32_t stallMs);

// While set, only loopback hosts (127.0.0.1, ::1, localhost) open, on the
// first request and on every redirect: test programs stay off the network.
void RestrictHttpToLoopback(bool on);

// Certificate authorities trusted besides the system's (PEM; empty: none).
// Tests trust their own private authority this way.
void TrustExtraCertificateAuthority(const std::string& pem);

// The SHA-256 of a file's bytes as 64 lower-case hexadecimal digits; empty
// when the file cannot be read.
std::string FileSha256Hex(const std::string& path);
