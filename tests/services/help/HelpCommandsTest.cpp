// The Help menu's web pages: every one is an https address of the
// program's site or channels, and ids without a page open nothing.
#include "services/help/HelpCommands.h"

#include <gtest/gtest.h>

#include "foundation/seams/DownloadService.h"

namespace {

TEST(HelpCommands, EveryWebPageIsAnHttpsAddressAndIdsWithoutOneHaveNone) {
  const std::string oldHost = ProgramWebHost();
  SetProgramWebHost("kestrane.test");
  EXPECT_EQ(HelpWebPageOf(101120), "https://kestrane.test/");
  EXPECT_EQ(HelpWebPageOf(100090), "https://kestrane.test/support/");
  for (int32_t id : {100090, 101120, 101121, 101122, 101123, 101124, 101125})
    EXPECT_EQ(HelpWebPageOf(id).rfind("https://", 0), 0u) << id;
  for (int32_t id : {100000, 100070, 101119, 101126, 101200}) EXPECT_EQ(HelpWebPageOf(id), "") << id;
  SetProgramWebHost(oldHost);
}

}  // namespace
