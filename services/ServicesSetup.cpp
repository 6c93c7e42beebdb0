/*
 * Connects the services to the rest of the program by registering a settings client, start-up
 * routines, hooks and the status bar's service object. The registered objects are function-local
 * statics, because the receivers are handed their addresses and need them after the registration
 * has returned. The web host is shared state: the built-in value is captured first, loading may
 * replace the current one, and writing compares the two.
 */
#include "services/ServicesSetup.h"

#include <cctype>
#include <string>

#include "foundation/seams/DownloadService.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/startup/Startup.h"
#include "services/download/HttpDownload.h"
#include "services/download/ProofingModules.h"
#include "services/help/HelpManager.h"
#include "services/install/InstallStamp.h"
#include "services/notifications/NotificationIdle.h"
#include "services/notifications/NotificationStrip.h"
#include "services/notifications/Notifications.h"
#include "services/sounds/SoundSetup.h"
#include "services/update/UpdateCheck.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "platform/base/SysUtils.h"
#include "ui/commands/statusbar/StatusBarServices.h"
#include "ui/proofing/findpane/FindPanel.h"

namespace {

// The static takes the host in force at the first call. That call must come before settings are
// loaded, or a configured host would pass for the built-in one and would no longer be written.
const std::string& BuiltInHost() {
  static const std::string host = ProgramWebHost();
  return host;
}

// Letters, digits, dots, hyphens and a port: nothing that could change
// what an address means.
bool IsHostName(const std::string& host) {
  // 253 is the length limit of a DNS name in text form. "host:8080" passes the test below;
  // "host/path" fails at the slash.
  if (host.empty() || host.size() > 253) return false;
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':')) return false;
  return true;
}

class TServiceSettings : public TSettingsClient {
 public:
  void SettingsLoaded(TSettingsStorage& store) override { LoadServiceSettings(store); }
  void WriteSettings(TSettingsStorage& store) override { WriteServiceSettings(store); }
};

// The status bar's notification field and its spelling field.
class TServicesForStatusBar : public TStatusBarServices {
 public:
  // The leading "::" picks the free function of the same name; without it the method would call
  // itself.
  int32_t NotificationIndicator() override { return ::NotificationIndicator(); }
  bool NotificationBlinkOff() override { return ::NotificationBlinkOff(); }
  void ShowNotificationStrip(const TRect& indicator) override {
    // The anchor is set first, so that the strip is shown with the field's current rectangle.
    SetNotificationAnchor(indicator);
    ::ShowNotificationStrip();
  }
  bool GoToNextSpellingIssue() override { return GetSpellcheckManager().GoToNextSpellingIssue(); }
};

}  // namespace

void LoadServiceSettings(TSettingsStorage& store) {
  const std::string& builtIn = BuiltInHost();
  store.SelectSection("General");
  const std::string host = store.ReadValue("WebHost", builtIn);
  // A refused value falls back to the built-in host, not to the host that was set before the load.
  SetProgramWebHost(IsHostName(host) ? host : builtIn);
  LoadNotificationLists(store);
}

void WriteServiceSettings(TSettingsStorage& store) {
  SaveNotificationLists(store);
  // Selected after the lists are saved, so the host goes to "General" whichever section they used.
  store.SelectSection("General");
  // The default is not written, so such settings follow the built-in host.
  if (ProgramWebHost() != BuiltInHost()) store.WriteValue("WebHost", ProgramWebHost());
}

// Captures the built-in host before the settings client is registered, since loading through that
// client can change the host.
void RegisterServices() {
  (void)BuiltInHost();
  static TServiceSettings settings;
  RegisterSettingsClient(TSettingsSlot::General, &settings);
  // These three run when the start-up table reaches its download step; the help service and the
  // status bar parts below are installed at once.
  SetStartupRoutine(srDownloadSupport, [] {
    InstallDownloadService();
    InstallSetupProgramCheck();
    InstallProofingModuleDownloader();
  });
  SetStartupRoutine(srNotifications, InitNotifications);
  InstallHelpService();
  static TServicesForStatusBar statusBar;
  SetStatusBarServices(&statusBar);
  InstallNotificationIdleSteps();
  InstallNotificationStripWindow();
  // Link 1100 of the missing-fonts entry.
  SetFontFragmentFinder([](const std::string& font) { (void)ShowFontFragments(Utf8ToUtf16(font)); });
  TProgramHooks& h = ProgramHooks();
  h.SyncInstalledPublicFiles = SyncInstalledPublicFiles;
  h.ReadUpdateList = ReadUpdateList;
  // The sound manager, its settings and the Sounds dialog.
  RegisterSoundParts();
}
