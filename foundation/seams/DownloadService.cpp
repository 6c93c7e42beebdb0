/*
 * Chooses the downloader on each request, falling back to the null one while none is registered,
 * and stores the web host.
 */
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/SeamRegistry.h"

namespace {
TNullDownloadService gNullDownloads;
TDownloadService* gDownloads = nullptr;
// One shared string: references handed out earlier see a later change.
std::string& WebHost() {
  static std::string host = "www.kestrane.org";
  return host;
}
}  // namespace

TDownloadService& GetDownloadService() { return gDownloads ? *gDownloads : gNullDownloads; }
void SetDownloadService(TDownloadService* service) { gDownloads = service; }
KST_SEAM("DownloadService", [] { return !gDownloads || gDownloads == &gNullDownloads; });
const std::string& ProgramWebHost() { return WebHost(); }
void SetProgramWebHost(const std::string& host) { WebHost() = host; }
