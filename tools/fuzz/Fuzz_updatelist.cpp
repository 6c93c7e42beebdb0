// Feeds arbitrary bytes to the reader of the update list: it must read the
// list or refuse it with its error, and what it reads must stay within the
// input's own texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "services/update/UpdateList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> seen = {"a", "b"}, never = {"c"};
  TUpdateListContext context;
  context.Today = 46000;
  context.UiLang = "fr";
  context.SeenNews = &seen;
  context.NeverNews = &never;
  TNewsData news;
  try {
    ParseUpdateList(bytes, context, news);
    if (news.Newer != (news.NewestVersion.size() > 0 && !news.WhatsNew.empty())) std::abort();
    if (news.UpdateSha256.size() != 0 && news.UpdateSha256.size() != 64) std::abort();
  } catch (const EBadUpdateList&) {
  }
  return 0;
}
