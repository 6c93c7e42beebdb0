/*
 * Plugs the platform's web download into the HTML reader; every result but wfOk counts as a failed
 * fetch.
 */
#include "filters/html/HtmlWebFetcher.h"

#include "filters/html/HtmlReader.h"
#include "platform/system/WebFetch.h"

namespace {

class TWebPictureFetcher : public THtmlWebFetcher {
 public:
  bool Fetch(const std::string& url, const std::string& targetPath, size_t maxBytes, int32_t timeoutMs) override {
    return FetchWebFile(url, targetPath, maxBytes, timeoutMs) == TWebFetchResult::wfOk;
  }
};

}  // namespace

void RegisterHtmlWebFetcher() {
  // Static, so the lent pointer outlives this call.
  static TWebPictureFetcher fetcher;
  SetHtmlWebFetcher(&fetcher);
}
