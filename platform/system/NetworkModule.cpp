/*
 * Forwards web requests to a separately loaded network library, so the program runs without it and
 * requests then fail in the ordinary way. The two setters store process-wide settings, which
 * OpenHttpStream gathers into a policy for each stream it opens. File hashing is done here with Qt
 * and does not need the library.
 */
#include "platform/network/NetworkModule.h"

#include <dlfcn.h>

#include <QCryptographicHash>
#include <QFile>
#include <atomic>
#include <filesystem>
#include <mutex>

namespace {

std::atomic<bool> gLoopbackOnly{false};
std::mutex gLock;
std::string gExtraAuthorities;

// The module beside the running program, loaded once and kept; null when
// it is missing or of another build.
const TNetworkModule* Module() {
  // Initialised once, even with several threads calling; a failed load is remembered too and not
  // tried again in this run.
  static const TNetworkModule* const module = [] () -> const TNetworkModule* {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return nullptr;
    const std::string file = (program.parent_path() / KST_NETWORK_MODULE_FILE).string();
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) return nullptr;
    const auto entry = reinterpret_cast<const TNetworkModule* (*)()>(dlsym(library, KST_NETWORK_MODULE_ENTRY));
    const TNetworkModule* found = entry ? entry() : nullptr;
    return found && found->Version == kNetworkModuleVersion ? found : nullptr;
  }();
  return module;
}

}  // namespace

TWebFetchResult FetchWebFile(const std::string& url, const std::string& targetPath, size_t maxBytes,
                             int32_t timeoutMs) {
  const TNetworkModule* module = Module();
  return module ? module->FetchWebFile(url, targetPath, maxBytes, timeoutMs) : TWebFetchResult::wfFailed;
}

std::unique_ptr<THttpStream> OpenHttpStream(const std::string& url, const std::string& agent, int32_t stallMs) {
  const TNetworkModule* module = Module();
  if (!module) return nullptr;
  TNetworkPolicy policy;
  policy.LoopbackOnly = gLoopbackOnly;
  {
    // The lock covers only the copy, so a slow connection does not hold up the setter.
    const std::lock_guard lock(gLock);
    policy.ExtraAuthorities = gExtraAuthorities;
  }
  return module->OpenHttpStream(url, agent, stallMs, policy);
}

void RestrictHttpToLoopback(bool on) { gLoopbackOnly = on; }

void TrustExtraCertificateAuthority(const std::string& pem) {
  const std::lock_guard lock(gLock);
  // Replaces the earlier text instead of adding to it.
  gExtraAuthorities = pem;
}

std::string FileSha256Hex(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::string();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Reads the file through to its end; a read error gives an empty result, not the hash of a part.
  if (!hash.addData(&file)) return std::string();
  return hash.result().toHex().toStdString();
}
