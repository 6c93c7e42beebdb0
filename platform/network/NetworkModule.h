// The web code lives in a module of its own (kdr-network.so beside the
// program), loaded the first time a command fetches something, so that
// the toolkit's network libraries cost nothing at start.  This is the
// module's one entry point; the program reaches it through WebFetch.h and
// HttpStream.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/system/HttpStream.h"
#include "platform/system/WebFetch.h"

// Raised whenever the entries' signatures change: a module of another
// build is not used.
constexpr int32_t kNetworkModuleVersion = 1;

// What the program's settings for the web are at the time of a call.
struct TNetworkPolicy {
  bool LoopbackOnly = false;          // RestrictHttpToLoopback
  std::string ExtraAuthorities;       // TrustExtraCertificateAuthority (PEM)
};

struct TNetworkModule {
  int32_t Version;
  TWebFetchResult (*FetchWebFile)(const std::string& url, const std::string& targetPath, size_t maxBytes,
                                  int32_t timeoutMs);
  std::unique_ptr<THttpStream> (*OpenHttpStream)(const std::string& url, const std::string& agent, int32_t stallMs,
                                                 const TNetworkPolicy& policy);
};

#define KST_NETWORK_MODULE_FILE "kdr-network.so"
#define KST_NETWORK_MODULE_ENTRY "KstNetworkModule"
extern "C" const TNetworkModule* KstNetworkModule();
