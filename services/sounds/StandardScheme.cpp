/*
 * Fetches the standard scheme into the user data folder and makes it the current one. The download
 * goes to a temporary name beside the target, is checked against the checksum from the update
 * list, and only then takes the final name, so a broken or partial file never stands where the
 * scheme is looked for. The manager's settings change last, after the rename has succeeded.
 */
#include "services/sounds/StandardScheme.h"

#include <filesystem>

#include "foundation/TextIds.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/HttpStream.h"
#include "services/download/HttpDownload.h"
#include "services/notifications/Notifications.h"
#include "services/sounds/DataPlugin.h"
#include "services/sounds/SoundManager.h"
#include "services/update/UpdateList.h"

bool KeepVerifiedScheme(const std::string& path, const std::string& expectedSha256) {
  // An empty checksum matches nothing, so the file is then deleted too.
  if (!expectedSha256.empty() && FileSha256Hex(path) == expectedSha256) return true;
  std::error_code error;
  // The error code form does not throw; a file that cannot be deleted still gives false.
  std::filesystem::remove(path, error);
  return false;
}

bool DownloadStandardScheme(bool force) {
  const std::string target = UserDataPath(StandardSchemeName);
  const std::string expected = NewsData().SchemeSha256;
  if (!force) {
    if (FileExists(target) || expected.empty()) return false;
    if (ShowMessageBox(Txt(txtDownloadStandardScheme), mkConfirm, mbYesNo) != idYes) return false;
  }
  const std::string part = target + ".part";
  TDownloadRequest request;
  request.Scheme = "https";
  request.Host = ProgramWebHost();
  request.Path = "download/sounds/Standard.ksn";
  request.Destination = part;
  request.Flags = dfProgressInStatusBar;
  request.ProgressText = Txt(txtDownloadingSoundScheme);
  request.MaxBytes = static_cast<int64_t>(MaxDataPluginBytes);
  if (!DownloadFile(request)) return false;
  if (!KeepVerifiedScheme(part, expected)) {
    ShowMessageBox(Txt(txtSoundSchemeDamaged), mkError, mbOK);
    return false;
  }
  std::error_code error;
  std::filesystem::rename(part, target, error);
  if (error) return false;
  if (TSoundManager* manager = GetSoundManager()) {
    // A bare name, which is looked for in the user data folder, where the file now is.
    manager->Settings.SchemeFile = StandardSchemeName;
    manager->Settings.DisabledEvents.clear();
    manager->LoadScheme();
  }
  WithdrawNotifications(nkSchemeUpdated);
  return true;
}
