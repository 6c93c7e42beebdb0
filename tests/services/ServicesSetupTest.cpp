// The web host is a setting whose default is the built-in host, and the
// news lists of the notifications live beside it.
#include "services/ServicesSetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "foundation/seams/DownloadService.h"
#include "foundation/settings/SettingsStorage.h"
#include "services/notifications/Notifications.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ServicesSetupTest, WebHostSettingWithTheBuiltInHostAsDefault) {
  TTempFolders folders;
  const std::string builtIn = ProgramWebHost();
  const std::string path = folders.Path("Kestrane.ini");
  struct TCase {
    const char* Value;  // null: no key
    std::string Host;
  };
  const TCase cases[] = {
      {nullptr, builtIn},
      {"mirror.example:8443", "mirror.example:8443"},
      {"evil.example/path?x=", builtIn},
      {"a b", builtIn},
  };
  for (const TCase& c : cases) {
    {
      std::ofstream out(path, std::ios::binary);
      out << "[General]\n" << (c.Value ? std::string("WebHost=") + c.Value + "\n" : "") << "Notif1=n1||n2\n";
    }
    TIniFile store(path, TIniFile::imRead);
    LoadServiceSettings(store);
    EXPECT_EQ(ProgramWebHost(), c.Host) << (c.Value ? c.Value : "(none)");
    EXPECT_EQ(SeenNewsList(), (std::vector<std::string>{"n1", "n2"}));
  }
  // Written only when it differs from the built-in host.
  for (const std::string& host : {builtIn, std::string("mirror.example")}) {
    SetProgramWebHost(host);
    {
      TIniFile store(path, TIniFile::imWrite);
      WriteServiceSettings(store);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("WebHost=mirror.example") != std::string::npos, host != builtIn) << text;
    EXPECT_NE(text.find("Notif1=n1||n2"), std::string::npos) << text;
  }
  SetProgramWebHost(builtIn);
  InitNotifications();
}

}  // namespace
