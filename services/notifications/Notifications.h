// The notification strip: entries other parts of the program post, kept in
// a pending queue until the idle handler moves them to the shown list, the
// status-bar indicator with its blinking, the hypertext of the strip and
// its links.  Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TSettingsStorage;

// Kinds of notification.
enum : uint8_t {
  nkNewVersion = 0,
  nkNews = 1,
  nkUpdateFailed = 2,
  nkBackupsOff = 3,
  nkAccessDenied = 4,
  nkHyphenation = 5,
  nkProofingMissing = 6,
  nkSchemeAvailable = 7,
  nkSchemeUpdated = 8,
  nkFontsMissing = 9,
};

// Link codes of the strip.
enum : int32_t {
  nlDismissAll = 100,
  nlDismiss = 200,
  nlNeverAgain = 300,
  nlCheckUpdates = 400,
  nlOpenNews = 500,
  nlHelp = 600,
  nlToggleAutoCheck = 700,
  nlBackupOptions = 800,
  nlDownloadProofing = 900,
  nlDownloadScheme = 1000,
  nlShowFontFragments = 1100,
  nlSearchFont = 1200,
};

struct TNotification {
  uint8_t Kind = 0;
  std::string NewsId;
  std::string NewsUrl;
  std::string Text;  // UTF-8; shown as it is (no mark-up)
  uint8_t OptMsgId = 0;
  uint32_t Key = 0;
  bool Seen = false;
  // The entry's number, which the strip's links carry (never reused).
  uint32_t Serial = 0;
  // Missing fonts only: the fonts the entry lists.
  std::vector<std::string> Fonts;
};

// The optional message that switches a kind off (0: none).
uint8_t NotificationOptionalMessage(uint8_t kind);

void InitNotifications();
TNotification* PostNotification(uint8_t kind, const std::string& text);
void QueueNotification(std::unique_ptr<TNotification> entry);
bool CanPostNotification(uint8_t kind, uint8_t optMsgId);
void UpdateNotification(uint8_t kind, uint8_t optMsgId, bool conditionGone);
void WithdrawNotifications(uint8_t kind, std::optional<uint32_t> key = std::nullopt);
void FlushPendingNotifications();
void DismissNotification(uint32_t serial);
// Missing fonts (kind 9), from the idle handler: the fonts the open
// documents use that this system lacks.  When the list, without the fonts
// the user dismissed, differs from the one reported, the entry is
// withdrawn and, unless the list is empty, posted again (already seen when
// every font in it was announced before).
void UpdateMissingFontsNotification(const std::vector<std::string>& missing);
const std::vector<std::string>& ReportedMissingFonts();

// The shown entries in list order (the strip shows them last first), and
// the pending queue.
const std::vector<std::unique_ptr<TNotification>>& ShownNotifications();
const std::vector<std::unique_ptr<TNotification>>& PendingNotifications();

// The news ids seen and those never to be shown again ("Notif1", "Notif2"
// of section "General", lines joined by "||").
std::vector<std::string>& SeenNewsList();
std::vector<std::string>& NeverNewsList();
void LoadNotificationLists(TSettingsStorage& settings);
void SaveNotificationLists(TSettingsStorage& settings);

// The status bar's indicator: 0 hidden (nothing shown), 1 every entry seen,
// 2 some entry unseen; and whether the blinking has it in its off phase.
int32_t NotificationIndicator();
bool NotificationBlinkOff();
int32_t NotificationBlinkCounter();
// The main window's 100 ms timer: one blink phase every 500 ms or more.
void StepNotificationBlink();

// The strip: its hypertext (the hypertext box's mark-up), whether it is
// open, opening it and closing it (byLink: a link click closed it).
std::u16string BuildNotificationHyperText();
bool NotificationStripOpen();
const std::u16string& NotificationStripText();
void ShowNotificationStrip();
void CloseNotificationStrip(bool byLink);
// The hint of a link (empty for most).
std::string NotificationLinkHint(int32_t code, const std::string& data);
// The text a link's number stands for (a missing font's name for the font
// links; empty for the others).
std::string NotificationLinkData(int32_t code, uint32_t data);

// The strip's window, which opening and closing the strip drive (opening
// an open strip rebuilds it).  The window part registers it; until then
// the strip is its text only.
struct TNotificationStripWindow {
  void (*Open)() = nullptr;
  void (*Close)() = nullptr;
};
void SetNotificationStripWindow(const TNotificationStripWindow& window);

// Actions of the links that other subsystems carry out; until they
// register, such a link says its command is unavailable and its entry
// stays.  Downloading and installing a missing proofing module (true when
// it started), and showing the document fragments set in a font.
using TProofingModuleDownloader = bool (*)(uint32_t language);
void SetProofingModuleDownloader(TProofingModuleDownloader download);
TProofingModuleDownloader ProofingModuleDownloader();  // null: none
using TFontFragmentFinder = void (*)(const std::string& font);
void SetFontFragmentFinder(TFontFragmentFinder find);
// A link click (code and data as the link carries them), and the idle
// handler's step that finishes it.
void HandleNotificationLink(int32_t code, uint32_t data);
void RunNotificationAction();
