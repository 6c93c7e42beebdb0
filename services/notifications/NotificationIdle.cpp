#include "services/notifications/NotificationIdle.h"

#include <filesystem>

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

}  // namespace

void NotificationIdlePass(uint32_t msSinceFirstIdle) {
  AutoUpdateIdleStep(StandardSchemeSize());
  ProofingQueueIdleStep();
  if (msSinceFirstIdle > kFlushAfterMs) FlushPendingNotifications();
  RunNotificationAction();
}

void InstallNotificationIdleSteps() {
  TNotificationIdleSteps steps;
  steps.IdlePass = NotificationIdlePass;
  steps.TimerStep = StepNotificationBlink;
  SetNotificationIdleSteps(steps);
}
