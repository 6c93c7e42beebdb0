#include "services/notifications/NotificationIdle.h"

#include <filesystem>

#include "document/files/backup/BackupCopies.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/managers/FontManager.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/system/Folders.h"
#include "services/download/ProofingModules.h"
#include "services/notifications/Notifications.h"
#include "services/sounds/SoundManager.h"
#include "services/update/UpdateCheck.h"
#include "ui/commands/mainwindow/IdleSteps.h"

namespace {

// Queued entries wait this long after the first idle pass.
constexpr uint32_t kFlushAfterMs = 3000;

bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The installed "Standard" scheme's size; -1 when another scheme is in use
// or the file cannot be measured.
int64_t StandardSchemeSize() {
  const TSoundManager* sounds = GetSoundManager();
  if (!sounds) return -1;
  const std::filesystem::path scheme(sounds->Settings.SchemeFile);
  if (!SameTextAscii(scheme.filename().string(), "Standard.ksn")) return -1;
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(scheme, error);
  return error ? -1 : static_cast<int64_t>(size);
}

bool StandardSchemeInUse() {
  const TSoundManager* sounds = GetSoundManager();
  return sounds &&
         SameTextAscii(std::filesystem::path(sounds->Settings.SchemeFile).filename().string(), "Standard.ksn");
}

// Files the program could not open with full access, named once in a
// notification with the program's folder and file, which security
// software may have to let through.
void PostDeniedFiles() {
  std::vector<std::string>& denied = GetDocDispatcher().DeniedFiles;
  if (denied.empty()) return;
  if (CanPostNotification(nkAccessDenied, NotificationOptionalMessage(nkAccessDenied))) {
    std::string list;
    for (const std::string& file : denied) list += (list.empty() ? "" : "\r") + file;
    const std::string program = ProgramPath();
    PostNotification(nkAccessDenied, Format(Txt(txtOptAccessDenied), {list, FolderOf(program), program}));
  }
  denied.clear();
}

// Fonts the open documents use that this system lacks, once the active
// document is laid out (its paragraphs note their fonts as they are).
void UpdateMissingFonts() {
  if (!IsOptionalMessageEnabled(NotificationOptionalMessage(nkFontsMissing))) return;
  if (const TDoc* active = GetActiveDoc(); active && !DocCore(*active).Mode(mfPaginationComplete)) return;
  std::vector<int32_t> open;
  for (const TDoc* doc : GetDocDispatcher().OpenDocuments()) open.push_back(DocState(*doc).Serial);
  std::vector<std::string> missing;
  for (const std::u16string& font : UnavailableFontsInUse(open)) missing.push_back(Utf16ToUtf8(font));
  UpdateMissingFontsNotification(missing);
}

}  // namespace

void NotificationStateIdleStep() {
  // A test copy run on default settings offers nothing; what went wrong
  // with the user's files and fonts is told all the same.
  if (!SettingsSwitches().DontLoad) {
    UpdateNotification(nkBackupsOff, NotificationOptionalMessage(nkBackupsOff),
                       (LoadSaveOptions.Flags & lsBackups) != 0);
    UpdateNotification(nkSchemeAvailable, NotificationOptionalMessage(nkSchemeAvailable), StandardSchemeInUse());
  }
  PostDeniedFiles();
  UpdateMissingFonts();
}

void NotificationIdlePass(uint32_t msSinceFirstIdle) {
  AutoUpdateIdleStep(StandardSchemeSize());
  NotificationStateIdleStep();
  ProofingQueueIdleStep();
  if (msSinceFirstIdle > kFlushAfterMs) FlushPendingNotifications();
  RunNotificationAction();
}

void InstallNotificationIdleSteps() {
  TNotificationIdleSteps steps;
  steps.IdlePass = NotificationIdlePass;
  steps.TimerStep = StepNotificationBlink;
  steps.TimerWanted = [] { return NotificationBlinkCounter() > 0; };
  SetNotificationIdleSteps(steps);
}
