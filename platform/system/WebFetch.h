// Fetching a file from the web: an HTTP or HTTPS GET whose body is saved to
// a local file.  Only http and https addresses are fetched, redirects are
// followed only to http or https addresses and at most WebFetchMaxRedirects
// times, the body may hold at most a given number of bytes and the whole
// transfer must end within a given time.  The target file is written only
// when the whole body arrived within those limits with a success status;
// on any failure it is left as it was (not created when it did not exist).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int WebFetchMaxRedirects = 5;

enum class TWebFetchResult {
  wfOk,
  wfBadAddress,   // not an http or https address with a host
  wfBadRedirect,  // a redirect to another scheme, or too many redirects
  wfFailed,       // no connection, a network error or a body cut short
  wfHttpError,    // the server answered with a status other than 2xx
  wfTooLarge,     // the body is longer than the limit
  wfTimedOut,     // the transfer did not end in time
  wfCannotWrite,  // the target file could not be written
};

// Fetches url into targetPath, at most maxBytes within timeoutMs
// milliseconds.  Waits in a local event loop that leaves user input queued;
// needs the application object (without one nothing is fetched).
[[nodiscard]] TWebFetchResult FetchWebFile(const std::string& url, const std::string& targetPath, size_t maxBytes,
                                           int32_t timeoutMs);
