#include "services/ServicesSetup.h"

#include <cctype>
#include <string>

#include "foundation/seams/DownloadService.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/startup/Startup.h"
#include "services/download/HttpDownload.h"
#include "services/help/HelpManager.h"
#include "services/install/InstallStamp.h"
#include "services/notifications/Notifications.h"
#include "services/update/UpdateCheck.h"

namespace {

// The web host the program downloads from and opens help and news on is a
// setting ("WebHost" of section "General"); the built-in value is its
// default.
class TServiceSettings : public TSettingsClient {
 public:
  void SettingsLoaded(TSettingsStorage& store) override {
    store.SelectSection("General");
    const std::string host = store.ReadValue("WebHost", kBuiltInHost);
    SetProgramWebHost(IsHostName(host) ? host : kBuiltInHost);
    LoadNotificationLists(store);
  }
  void WriteSettings(TSettingsStorage& store) override {
    SaveNotificationLists(store);
    store.SelectSection("General");
    if (ProgramWebHost() != kBuiltInHost) store.WriteValue("WebHost", ProgramWebHost());
  }

  std::string kBuiltInHost = ProgramWebHost();

 private:
  // Letters, digits, dots, hyphens and a port: nothing that could change
  // what an address means.
  static bool IsHostName(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':')) return false;
    return true;
  }
};

}  // namespace

void RegisterServices() {
  static TServiceSettings settings;
  RegisterSettingsClient(TSettingsSlot::General, &settings);
  SetStartupRoutine(srDownloadSupport, [] {
    InstallDownloadService();
    InstallSetupProgramCheck();
  });
  SetStartupRoutine(srNotifications, InitNotifications);
  InstallHelpService();
  TProgramHooks& h = ProgramHooks();
  h.SyncInstalledPublicFiles = SyncInstalledPublicFiles;
  h.ReadUpdateList = ReadUpdateList;
}
