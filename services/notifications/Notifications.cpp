/*
 * Keeps the program's notification entries, builds the hypertext of the strip from them and
 * carries out its links. A posted entry waits in Pending until a flush moves it to Shown, with a
 * sound and a blinking indicator when it is unseen. A link click runs in two halves:
 * HandleNotificationLink notes the action, updates the entries and closes the strip, and
 * RunNotificationAction does the rest on a later idle pass. All state but the registered callbacks
 * sits in one TState, without locking, so the calls belong on one thread.
 */
#include "services/notifications/Notifications.h"

#include <algorithm>

#include "document/files/backup/BackupCopies.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/HelpService.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/startup/InstanceHandOver.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "services/sounds/StandardScheme.h"
#include "services/update/UpdateCheck.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

using TEntries = std::vector<std::unique_ptr<TNotification>>;

constexpr uint32_t kSoundNotification = 900;
// 14 phases of 500 ms make a blink of about seven seconds. The number is even, so the indicator
// ends in the phase it started with.
constexpr int32_t kBlinkPhases = 14;
constexpr uint32_t kBlinkPhaseMs = 500;
constexpr uint32_t kAutoCheckFlag = 0x10;
// These two ids must agree with the table in NotificationOptionalMessage; they select special
// wording and, for proofing, another stored state.
constexpr uint8_t kOptMsgProofing = 40;
constexpr uint8_t kOptMsgFonts = 48;
// Pure red and the hypertext colour reset.
constexpr int32_t kRed = 255;
// The web-search picture of the shared glyph strip.
constexpr int32_t kWebSearchGlyph = 22;
// The commands the links run.

struct TState {
  // A flush puts seen entries ahead of unseen ones. The strip lists from the back, so the unseen
  // ones come out on top.
  TEntries Shown;
  TEntries Pending;
  // Kinds queued, updated or withdrawn since InitNotifications. Dismissing an entry does not take
  // its kind out, so CanPostNotification refuses that kind for the rest of the run.
  std::vector<uint8_t> HandledKinds;
  std::vector<std::string> SeenNews;
  std::vector<std::string> NeverNews;
  uint32_t NextSerial = 1;
  int32_t BlinkCounter = 0;
  uint32_t BlinkTick = 0;
  bool PhaseOff = false;
  bool StripOpen = false;
  // While set, closing the strip leaves the entries' seen marks alone. Showing the strip clears
  // it.
  bool StripClosedByLink = false;
  std::u16string StripText;
  // The clicked link's action, held from the click to the next RunNotificationAction; code 0 means
  // none. The key and the font are copied here because the entry may be freed, or the link texts
  // rebuilt, before the action runs.
  int32_t PendingCode = 0;
  uint32_t PendingData = 0;
  uint8_t PendingOptMsg = 0;
  uint32_t PendingKey = 0;
  std::string PendingFont;
  // The texts the font links stand for, by their link number (rebuilt
  // with the strip's text).
  std::vector<std::string> LinkTexts;
  // Missing fonts: those reported now, those announced since the program
  // started, and those the user dismissed (not reported again this run).
  std::vector<std::string> ReportedFonts;
  std::vector<std::string> AnnouncedFonts;
  std::vector<std::string> DismissedFonts;
};

// Built on the first call, so code that runs during static initialization also finds it ready.
TState& S() {
  static TState state;
  return state;
}

// These three callbacks are registered from outside and may be null, so each use tests them first.
// InitNotifications does not reset them.
TNotificationStripWindow gStripWindow;
TProofingModuleDownloader gProofingDownloader = nullptr;
TFontFragmentFinder gFontFinder = nullptr;

void OpenStripWindow() {
  if (gStripWindow.Open) gStripWindow.Open();
}

void AddHandledKind(uint8_t kind) {
  auto& kinds = S().HandledKinds;
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
}

// Empty ids are dropped, so a news item without an id is not remembered.
void AddUnique(std::vector<std::string>& list, const std::string& id) {
  if (!id.empty() && std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// Null when the entry has been withdrawn or dismissed. The pointer is good only until the entry is
// erased from Shown.
TNotification* FindShown(uint32_t serial) {
  for (auto& e : S().Shown)
    if (e->Serial == serial) return e.get();
  return nullptr;
}

void MarkUiDirty() { GetMainWindowService().MarkUiDirty(); }

// Does not escape: meant for numbers and for link captions, which are escaped when the link is
// made. Text that goes straight into the mark-up needs Plain, or its characters could act as
// codes.
std::u16string U(const std::string& s) { return Utf8ToUtf16(s); }
std::u16string Plain(const std::string& s) { return EscapeHyperText(Utf8ToUtf16(s)); }
std::u16string Color(int32_t value) {
  return std::u16string(1, hbTextColor) + U(std::to_string(value)) + std::u16string(1, hbTextColor);
}
// Two colour codes with no number between them return to the default colour.
std::u16string ColorReset() { return std::u16string{hbTextColor, hbTextColor}; }
std::u16string Break() { return std::u16string(1, hbBreak); }
std::u16string Right(const std::u16string& s) { return std::u16string(1, hbRight) + s + std::u16string(1, hbRight); }

// A poster's text: its line ends break the line.
std::u16string PosterText(const std::string& text) {
  std::u16string out;
  size_t start = 0;
  // The loop runs one step past the last character to add the final piece. "a\r\nb" gives "a", one
  // break and "b", because the "\n" after a "\r" is skipped.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    out += Plain(text.substr(start, i - start));
    if (i < text.size()) {
      out += Break();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    start = i + 1;
  }
  return out;
}

// A news item's text: "||" stands for a line break.
std::u16string NewsText(const std::string& text) {
  // The template is filled in before the split, so a "||" in the template breaks the line too.
  const std::string item = Format(Txt(txtNotifNewsItem), {text});
  std::u16string out;
  for (size_t start = 0;;) {
    const size_t end = item.find("||", start);
    out += Plain(item.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    out += Break();
    start = end + 2;
  }
}

std::string LanguageLabel(uint32_t id) { return LanguageName(id); }

// A link whose action's subsystem is not in the program yet.
void ReportUnavailable() {
  ShowMessageBox(Format(Txt(txtCommandUnavailableBecause), {Txt(txtCmdReasonNotAvailable)}), mkInformation, mbOK);
}

// The search address for a font: blanks become "+", other characters that
// could change the address are escaped.
std::string FontSearchAddress(const std::string& font) {
  std::string query;
  static const char* kHex = "0123456789ABCDEF";
  for (unsigned char c : font) {
    // Works byte by byte on UTF-8: "A+B é" becomes "A%2BB+%C3%A9".
    if (c == ' ')
      query += '+';
    else if (std::isalnum(c) || c == '-' || c == '_' || c == '.')
      query += static_cast<char>(c);
    else
      query += std::string{'%', kHex[c >> 4], kHex[c & 15]};
  }
  return Format(Txt(txtNotifFontSearchAddress), {query});
}

// The kind's own text after the poster's.
std::u16string KindText(const TNotification& e) {
  // Links carry the entry's serial rather than its position, so a click still finds the right
  // entry after others have gone.
  const uint32_t data = e.Serial;
  switch (e.Kind) {
    case nkNewVersion: {
      // Split at "%s" by hand, so that the version can be wrapped in bold and red mark-up while
      // the text around it is escaped. Without a "%s" the version follows the text.
      const std::string text = Txt(txtNotifNewVersion);
      const size_t at = text.find("%s");
      const std::string before = at == std::string::npos ? text : text.substr(0, at);
      const std::string after = at == std::string::npos ? std::string() : text.substr(at + 2);
      return Plain(before) + std::u16string(1, hbBold) + Color(kRed) + Plain(e.Text) + ColorReset() +
             std::u16string(1, hbBold) + Plain(after) + Break() + Break() +
             MakeHyperLink(nlCheckUpdates, U(Txt(txtNotifDetails)));
    }
    case nkNews:
      return NewsText(e.Text) + Break() + Break() +
             MakeHyperLink2(nlOpenNews, static_cast<int32_t>(data), U(Txt(txtNotifDetails)));
    case nkUpdateFailed: return Plain(Txt(txtNotifCheckFailed));
    case nkBackupsOff:
      return Plain(Txt(txtNotifBackupsOff)) + Break() + Break() +
             MakeHyperLink2(nlBackupOptions, static_cast<int32_t>(data), U(Txt(txtNotifEnableBackups)));
    case nkProofingMissing:
      return Plain(Format(Txt(txtNotifProofingMissing), {LanguageLabel(e.Key)})) + Break() + Break() +
             MakeHyperLink2(nlDownloadProofing, static_cast<int32_t>(data), U(Txt(txtNotifDownloadNow)));
    case nkSchemeAvailable:
    case nkSchemeUpdated:
      return Plain(Txt(e.Kind == nkSchemeAvailable ? txtOptStandardSchemeAvailable : txtOptStandardSchemeUpdated)) +
             Break() + Break() +
             MakeHyperLink2(nlDownloadScheme, static_cast<int32_t>(data), U(Txt(txtNotifDownloadNow)));
    case nkFontsMissing: {
      std::u16string text = Plain(Txt(txtOptFontsUnavailable));
      std::vector<std::string> fonts = e.Fonts;
      std::sort(fonts.begin(), fonts.end());
      for (const std::string& font : fonts) {
        // A link holds numbers only, so the font's name is stored and its index goes into the
        // link: the first font of a rebuilt text gets 0, the next 1.
        const int32_t index = static_cast<int32_t>(S().LinkTexts.size());
        S().LinkTexts.push_back(font);
        // The picture link is mark-up, so built here (MakeHyperLink2 escapes).
        const std::u16string picture = std::u16string{hbLink, hbIdStart} +
                                       U(std::to_string(nlSearchFont) + ":" + std::to_string(index)) +
                                       std::u16string{hbIdEnd, hbGlyph} + U(std::to_string(kWebSearchGlyph)) +
                                       std::u16string{hbGlyph, hbLink};
        text += Break() + std::u16string(1, hbIndent2) + MakeHyperLink2(nlShowFontFragments, index, U(font)) +
                std::u16string(1, hbNoBreakSpace) + picture + std::u16string(1, hbIndent2);
      }
      return text + Break() + Break() + Plain(Txt(txtNotifFontsSubstituted)) + Break() + Break() +
             MakeHyperLink(nlHelp, U(Txt(txtNotifFontHelp)));
    }
    // Other kinds, such as denied files, consist of the poster's text alone.
    default: return std::u16string();
  }
}

std::u16string NeverAgainText(uint8_t optMsg) {
  if (optMsg == kOptMsgProofing) return U(Txt(txtNotifNoProofingSuggest));
  if (optMsg == kOptMsgFonts) return U(Txt(txtNotifNoFontReports));
  return U(Txt(txtNotifNeverAgain));
}

void FreeEntry(TEntries& list, size_t index) { list.erase(list.begin() + static_cast<std::ptrdiff_t>(index)); }

// Dismissing every shown entry that matches.
template <typename Match>
void DismissWhere(Match match) {
  // Runs from the back because each dismissal erases an element; the indexes still to visit stay
  // valid.
  auto& shown = S().Shown;
  for (size_t i = shown.size(); i-- > 0;)
    if (match(*shown[i])) DismissNotification(shown[i]->Serial);
}

bool IsWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
}

// The store may give the "||" of a value back as line breaks: both split.
std::vector<std::string> SplitPipes(std::string text) {
  // "a\r\nb" becomes "a||||b"; the empty piece in the middle is skipped below, which leaves "a"
  // and "b".
  for (size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string::npos;) text.replace(at, 1, "||");
  std::vector<std::string> out;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("||", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// SplitPipes gets the same list back only if no id contains "||" or a line break.
std::string JoinPipes(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : "||") + s;
  return out;
}

}  // namespace

KST_SEAM("NotificationStripWindow", [] { return gStripWindow.Open == nullptr; });
KST_SEAM("ProofingModuleDownloader", [] { return gProofingDownloader == nullptr; });
KST_SEAM("FontFragmentFinder", [] { return gFontFinder == nullptr; });

uint8_t NotificationOptionalMessage(uint8_t kind) {
  // Indexed by kind: kind 3 gives 8, kind 9 gives 48. A 0 means no optional message, so such an
  // entry gets a "never again" link only when it is news. Extend the table and the limit below
  // together when a kind is added.
  static const uint8_t kTable[10] = {0, 0, 0, 8, 45, 21, 40, 46, 47, 48};
  return kind < 10 ? kTable[kind] : 0;
}

// Also empties the news lists, so LoadNotificationLists has to come after it.
void InitNotifications() { S() = TState(); }

// The list owns the entry. The caller may fill in further fields through the pointer, but should
// do so at once, since withdrawing or dismissing the entry frees it.
TNotification* PostNotification(uint8_t kind, const std::string& text) {
  auto entry = std::make_unique<TNotification>();
  entry->Kind = kind;
  entry->Text = text;
  TNotification* result = entry.get();
  QueueNotification(std::move(entry));
  return result;
}

void QueueNotification(std::unique_ptr<TNotification> entry) {
  // The serial is assigned here, replacing any the caller had set.
  entry->Serial = S().NextSerial++;
  AddHandledKind(entry->Kind);
  S().Pending.push_back(std::move(entry));
}

bool CanPostNotification(uint8_t kind, uint8_t optMsgId) {
  const auto& kinds = S().HandledKinds;
  return std::find(kinds.begin(), kinds.end(), kind) == kinds.end() && IsOptionalMessageEnabled(optMsgId);
}

void UpdateNotification(uint8_t kind, uint8_t optMsgId, bool conditionGone) {
  if (conditionGone)
    WithdrawNotifications(kind);
  else if (CanPostNotification(kind, optMsgId))
    PostNotification(kind, std::string());
  // Marked in every case. If the first call finds the condition gone or the message disabled,
  // nothing is posted by this route later in the run, even if that changes.
  AddHandledKind(kind);
}

// Without a key, all entries of the kind go; with one, only those whose Key equals it. Both lists
// are searched, so an entry still waiting is removed as well.
void WithdrawNotifications(uint8_t kind, std::optional<uint32_t> key) {
  const auto matches = [&](const TNotification& e) { return e.Kind == kind && (!key || e.Key == *key); };
  bool changed = false;
  for (auto* list : {&S().Shown, &S().Pending}) {
    for (size_t i = list->size(); i-- > 0;) {
      if (!matches(*(*list)[i])) continue;
      FreeEntry(*list, i);
      if (list == &S().Shown) {
        changed = true;
        // The blink belongs to the indicator as a whole, so removing one shown entry ends it for
        // the others too.
        S().BlinkCounter = 0;
        S().PhaseOff = false;
        MarkUiDirty();
      }
    }
  }
  // An open strip must not keep links to entries that are gone.
  if (changed && S().StripOpen) {
    if (S().Shown.empty()) {
      CloseNotificationStrip(true);
    } else {
      // The strip stays open and the window is laid out again with the new text.
      S().StripText = BuildNotificationHyperText();
      OpenStripWindow();
    }
  }
  AddHandledKind(kind);
}

void FlushPendingNotifications() {
  TState& s = S();
  if (s.Pending.empty()) return;
  bool unseen = false;
  for (auto& entry : s.Pending) {
    // Set here from the kind, so a value the poster gave does not last.
    entry->OptMsgId = NotificationOptionalMessage(entry->Kind);
    if (entry->Seen) {
      // Directly after the last seen entry (at the front when none is).
      size_t at = 0;
      for (size_t i = s.Shown.size(); i-- > 0;)
        if (s.Shown[i]->Seen) {
          at = i + 1;
          break;
        }
      // With a seen A and an unseen B shown, a seen C lands between them: A, C, B.
      s.Shown.insert(s.Shown.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    } else {
      unseen = true;
      s.Shown.push_back(std::move(entry));
    }
  }
  s.Pending.clear();
  if (unseen) {
    // One sound and one blink for the whole flush, however many unseen entries it brought.
    FireSoundEvent(kSoundNotification);
    s.PhaseOff = false;
    s.BlinkCounter = kBlinkPhases;
    s.BlinkTick = GetTickCount();
  }
  MarkUiDirty();
  if (s.StripOpen) {
    // Closed as if by a link, so entries the user may not have read are not marked seen. Showing
    // the strip again also ends the blink just started.
    CloseNotificationStrip(true);
    ShowNotificationStrip();
  }
}

// Covers shown entries only; an unknown serial does nothing. The strip's text is not rebuilt here,
// which is left to the caller.
void DismissNotification(uint32_t serial) {
  auto& shown = S().Shown;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i]->Serial != serial) continue;
    if (shown[i]->Kind == nkNews) AddUnique(S().SeenNews, shown[i]->NewsId);
    // Takes in the fonts announced so far, not just this entry's. The next
    // UpdateMissingFontsNotification filters them out, and only fonts not yet announced can bring
    // the entry back.
    if (shown[i]->Kind == nkFontsMissing)
      for (const std::string& font : S().AnnouncedFonts) AddUnique(S().DismissedFonts, font);
    FreeEntry(shown, i);
    return;
  }
}

void UpdateMissingFontsNotification(const std::vector<std::string>& missing) {
  TState& s = S();
  std::vector<std::string> fonts;
  for (const std::string& font : missing)
    if (std::find(s.DismissedFonts.begin(), s.DismissedFonts.end(), font) == s.DismissedFonts.end())
      AddUnique(fonts, font);
  // Sorted so that the comparison does not depend on the order in which the documents name the
  // fonts.
  std::sort(fonts.begin(), fonts.end());
  // This runs on idle passes; without the early return the entry would be withdrawn and posted
  // anew each time.
  if (fonts == s.ReportedFonts) return;
  WithdrawNotifications(nkFontsMissing);
  s.ReportedFonts = fonts;
  if (fonts.empty()) return;
  TNotification* entry = PostNotification(nkFontsMissing, std::string());
  entry->Fonts = fonts;
  // With A and B announced, a change to A alone is posted as seen, without sound or blink, while A
  // and C is posted as unseen. The fonts join the announced list only afterwards, or each entry
  // would count as seen.
  entry->Seen = std::all_of(fonts.begin(), fonts.end(), [&s](const std::string& font) {
    return std::find(s.AnnouncedFonts.begin(), s.AnnouncedFonts.end(), font) != s.AnnouncedFonts.end();
  });
  for (const std::string& font : fonts) AddUnique(s.AnnouncedFonts, font);
}

const std::vector<std::string>& ReportedMissingFonts() { return S().ReportedFonts; }

const std::vector<std::unique_ptr<TNotification>>& ShownNotifications() { return S().Shown; }
const std::vector<std::unique_ptr<TNotification>>& PendingNotifications() { return S().Pending; }
std::vector<std::string>& SeenNewsList() { return S().SeenNews; }
std::vector<std::string>& NeverNewsList() { return S().NeverNews; }

void LoadNotificationLists(TSettingsStorage& settings) {
  settings.SelectSection("General");
  S().SeenNews = SplitPipes(settings.ReadString("Notif1"));
  S().NeverNews = SplitPipes(settings.ReadString("Notif2"));
}

void SaveNotificationLists(TSettingsStorage& settings) {
  settings.SelectSection("General");
  settings.WriteStringIfNotEmpty("Notif1", JoinPipes(S().SeenNews));
  settings.WriteStringIfNotEmpty("Notif2", JoinPipes(S().NeverNews));
}

// 0 for no entries, 1 when all are seen, 2 when at least one is unseen.
int32_t NotificationIndicator() {
  const auto& shown = S().Shown;
  if (shown.empty()) return 0;
  return std::all_of(shown.begin(), shown.end(), [](const auto& e) { return e->Seen; }) ? 1 : 2;
}

bool NotificationBlinkOff() { return S().BlinkCounter > 0 && S().PhaseOff; }
int32_t NotificationBlinkCounter() { return S().BlinkCounter; }

void StepNotificationBlink() {
  TState& s = S();
  if (s.BlinkCounter <= 0) return;
  const uint32_t now = GetTickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
  // 512 ms, enough for a step. A late call advances one phase only and does not catch up.
  if (now - s.BlinkTick < kBlinkPhaseMs) return;
  s.BlinkTick = now;
  s.PhaseOff = !s.PhaseOff;
  --s.BlinkCounter;
  MarkUiDirty();
}

std::u16string BuildNotificationHyperText() {
  const auto& shown = S().Shown;
  // Emptied because KindText fills it again; font links from an earlier text no longer count.
  S().LinkTexts.clear();
  std::u16string text;
  const bool several = shown.size() > 1;
  if (several) text += Right(MakeHyperLink(nlDismissAll, U(Txt(txtNotifDismissAll))));
  bool autoCheckShown = false;
  for (size_t i = shown.size(); i-- > 0;) {
    const TNotification& e = *shown[i];
    if (several) text += Break() + std::u16string(1, hbRule);
    text += (e.Seen ? ColorReset() : Color(kRed)) + u"\u25CF" + ColorReset() + std::u16string(1, hbNoBreakSpace);
    // News and new-version texts are left out here because KindText places them inside its own
    // wording.
    if (e.Kind != nkNews && e.Kind != nkNewVersion) text += PosterText(e.Text);
    text += KindText(e);
    // The check box appears once, under the topmost entry whose kind is nkUpdateFailed or lower.
    if (!autoCheckShown && e.Kind <= nkUpdateFailed) {
      autoCheckShown = true;
      const bool on = GeneralOptions.Flags & kAutoCheckFlag;
      text += Break() + Break() +
              // The link's text is the check box itself (mark-up, so built here).
              std::u16string{hbLink, hbIdStart} + U(std::to_string(nlToggleAutoCheck)) +
              std::u16string{hbIdEnd, on ? hbChecked : hbUnchecked, hbLink} +
              Plain(" " + std::string(Txt(txtNotifAutoCheck)));
    }
    text += Break() + Right(MakeHyperLink2(nlDismiss, static_cast<int32_t>(e.Serial), U(Txt(txtNotifDismiss))));
    if (e.Kind == nkNews || e.OptMsgId != 0)
      text += Break() + Right(MakeHyperLink2(nlNeverAgain, static_cast<int32_t>(e.Serial), NeverAgainText(e.OptMsgId)));
  }
  return text;
}

bool NotificationStripOpen() { return S().StripOpen; }
const std::u16string& NotificationStripText() { return S().StripText; }

// Does nothing without shown entries. Opening ends the blink but marks nothing seen; that happens
// on closing.
void ShowNotificationStrip() {
  TState& s = S();
  if (s.Shown.empty()) return;
  s.PhaseOff = false;
  s.BlinkCounter = 0;
  s.StripText = BuildNotificationHyperText();
  s.StripOpen = true;
  s.StripClosedByLink = false;
  OpenStripWindow();
}

void CloseNotificationStrip(bool byLink) {
  TState& s = S();
  if (!s.StripOpen) return;
  if (!byLink && !s.StripClosedByLink)
    for (auto& e : s.Shown) {
      e->Seen = true;
      if (e->Kind == nkNews) AddUnique(s.SeenNews, e->NewsId);
    }
  // Cleared before the window is closed, so a call that comes back from the closing window returns
  // at the test above.
  s.StripOpen = false;
  s.StripText.clear();
  if (gStripWindow.Close) gStripWindow.Close();
  MarkUiDirty();
}

void SetNotificationStripWindow(const TNotificationStripWindow& window) { gStripWindow = window; }

std::string NotificationLinkData(int32_t code, uint32_t data) {
  if (code != nlShowFontFragments && code != nlSearchFont) return std::string();
  const auto& texts = S().LinkTexts;
  // An index past the end gives an empty text. The list outlives the closing of the strip, so a
  // click can still be resolved.
  return data < texts.size() ? texts[data] : std::string();
}

void SetProofingModuleDownloader(TProofingModuleDownloader download) { gProofingDownloader = download; }
TProofingModuleDownloader ProofingModuleDownloader() { return gProofingDownloader; }
void SetFontFragmentFinder(TFontFragmentFinder find) { gFontFinder = find; }

std::string NotificationLinkHint(int32_t code, const std::string& data) {
  if (code == nlShowFontFragments) return Format(Txt(txtNotifShowFontFragments), {data});
  if (code == nlSearchFont) return Format(Txt(txtNotifSearchFont), {data});
  return std::string();
}

void HandleNotificationLink(int32_t code, uint32_t data) {
  TState& s = S();
  s.PendingCode = code;
  s.PendingData = data;
  s.PendingOptMsg = 0;
  switch (code) {
    case nlDismissAll:
      while (!s.Shown.empty()) DismissNotification(s.Shown.back()->Serial);
      break;
    case nlDismiss:
    case nlBackupOptions:
      DismissNotification(data);
      s.StripClosedByLink = true;
      break;
    case nlDownloadProofing:
      // Without a downloader the entry stays (the action says why).
      if (const TNotification* e = FindShown(data)) {
        // The key is copied first, because dismissing the entry frees what e points to.
        s.PendingKey = e->Key;
        if (gProofingDownloader) DismissNotification(data);
      } else {
        // The entry has gone since the strip was built, so the action is cancelled.
        s.PendingCode = 0;
      }
      s.StripClosedByLink = true;
      break;
    case nlDownloadScheme:
      // With other instances open the entry stays, since the action then asks the user to close
      // them first.
      if (CountInstanceWindows() <= 1) DismissNotification(data);
      s.StripClosedByLink = true;
      break;
    case nlShowFontFragments:
    case nlSearchFont:
      s.PendingFont = NotificationLinkData(code, data);
      // The search opens at once; RunNotificationAction has nothing further to do for this code.
      if (code == nlSearchFont && !s.PendingFont.empty()) OpenHyperlink(FontSearchAddress(s.PendingFont));
      break;
    case nlNeverAgain: {
      const TNotification* e = FindShown(data);
      if (!e) break;
      s.PendingOptMsg = e->OptMsgId;
      if (e->OptMsgId == 0) {
        AddUnique(s.NeverNews, e->NewsId);
        DismissNotification(data);
      } else {
        // Copied because the dismissals below free e, and the comparison goes on after that.
        const uint8_t id = e->OptMsgId;
        DismissWhere([id](const TNotification& n) { return n.OptMsgId == id; });
      }
      s.StripClosedByLink = true;
      break;
    }
    case nlOpenNews: {
      // The address comes from the update list: only web addresses open.
      const TNotification* e = FindShown(data);
      if (e && IsWebAddress(e->NewsUrl)) OpenHyperlink(e->NewsUrl);
      break;
    }
    case nlHelp: GetHelpService().ShowContextHelp(data); break;
    case nlToggleAutoCheck: s.StripClosedByLink = true; break;
    default: break;
  }
  // Closing by link leaves the seen marks of the remaining entries as they are.
  CloseNotificationStrip(true);
}

void RunNotificationAction() {
  TState& s = S();
  const int32_t code = s.PendingCode;
  if (code == 0) return;
  // Cleared before the action runs. Message boxes and commands may let idle passes through, and a
  // code still set would start the action twice.
  s.PendingCode = 0;
  switch (code) {
    case nlDismiss: ShowNotificationStrip(); break;
    case nlNeverAgain:
      // For a news item this is 0, so no state is stored and no message appears; the remaining
      // entries are simply shown again.
      if (s.PendingOptMsg != 0 && s.PendingOptMsg < kOptionalMessageCount) {
        OptionalMessageStates()[s.PendingOptMsg] = s.PendingOptMsg == kOptMsgProofing ? 0x81 : 0x82;
        ShowMessageBox(Txt(txtOptionalMessageDisabled), mkInformation, mbOK);
      }
      ShowNotificationStrip();
      break;
    case nlCheckUpdates: CheckForUpdates(); break;
    case nlBackupOptions:
      // Set only while the command runs, so the same command started in another way does not see
      // it.
      BackupsSuggested = true;
      ExecuteCommand(cmdBackupOptions);
      BackupsSuggested = false;
      break;
    case nlDownloadProofing:
      if (gProofingDownloader)
        (void)gProofingDownloader(s.PendingKey);
      else
        ReportUnavailable();
      break;
    case nlDownloadScheme:
      // Counted again, since an instance may have started or closed after the click.
      if (CountInstanceWindows() < 2) {
        if (DownloadStandardScheme(true)) ExecuteCommand(cmdSounds);
      } else {
        ShowMessageBox(Txt(txtCloseOtherInstances), mkInformation, mbOK);
      }
      break;
    case nlShowFontFragments:
      if (gFontFinder && !s.PendingFont.empty())
        gFontFinder(s.PendingFont);
      else
        ReportUnavailable();
      break;
    case nlToggleAutoCheck:
      // Flips the one bit: 0x13 becomes 0x03, and the next click restores it. Showing the strip
      // again redraws the check box in its new state.
      GeneralOptions.Flags ^= kAutoCheckFlag;
      ShowNotificationStrip();
      break;
    default: break;
  }
  MarkUiDirty();
}
