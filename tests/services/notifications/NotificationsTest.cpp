// Notifications queued, shown and dismissed, with the blinking on the
// injectable clock.
#include "foundation/CommandIds.h"
#include "services/notifications/Notifications.h"

#include <gtest/gtest.h>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/controls/HyperBox.h"
#include "foundation/seams/HelpService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "platform/system/Shell.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestSeams.h"
#include "services/notifications/NotificationIdle.h"
#include "services/notifications/NotificationStrip.h"
#include "services/sounds/SoundManager.h"
#include "document/files/backup/BackupCopies.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/system/Folders.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestSupport.h"

namespace notificationstest {

namespace {

// Follows a notification from posting to dismissal. An entry is pending at first; a flush moves it
// to the shown list, where unseen entries bring a sound and the blinking, driven here by a manual
// clock. Several links work in two steps: HandleNotificationLink takes the click, and
// RunNotificationAction then carries out the action that was put off. The lists are global, so the
// fixture resets them before and after a test. Recording services and the scripts for message
// boxes and the shell catch what would otherwise reach the user.
struct TRecordingSounds : TSoundService {
  std::vector<uint32_t> Events;
  void FireSoundEvent(uint32_t id) override { Events.push_back(id); }
  void SuspendSounds() override {}
  void ResumeSounds() override {}
};

struct TRecordingHelp : THelpService {
  std::vector<uint32_t> Ids;
  void ShowContextHelp(uint32_t id) override { Ids.push_back(id); }
};

// Base of the tests here. Values of the options are copied while the fixture is constructed,
// before SetUp or the test body can change them, and TearDown writes the copies back.
struct NotificationsTest : ::testing::Test {
  TScopedManualClock Clock;
  TRecordingSounds Sounds;
  // Declared after Sounds because it holds its address: members are destroyed in reverse order, so
  // the recorder outlives the seam.
  TScopedSeam<TSoundService> SoundSeam{SetSoundService, GetSoundService, &Sounds};
  std::array<uint8_t, kOptionalMessageCount> OldStates = OptionalMessageStates();
  uint32_t OldFlags = GeneralOptions.Flags;

  void SetUp() override { InitNotifications(); }
  // Ends both scripts even for tests that began neither, since an ASSERT that fails leaves the
  // test body early and would skip any clean-up there.
  void TearDown() override {
    InitNotifications();
    OptionalMessageStates() = OldStates;
    GeneralOptions.Flags = OldFlags;
    TMessageBoxScript::Instance().End();
    TShellScript::Instance().End();
  }
  // The kinds in the order of the shown list, repeats included, so that a test can compare order
  // and count in one step.
  static std::vector<uint8_t> ShownKinds() {
    std::vector<uint8_t> kinds;
    for (const auto& e : ShownNotifications()) kinds.push_back(e->Kind);
    return kinds;
  }
  // Posts a news entry and fills it through the returned pointer. The entry is still pending then;
  // Seen has to be set before the flush, which goes by it for the sound and the place in the list.
  static TNotification* News(const std::string& id, bool seen) {
    TNotification* e = PostNotification(nkNews, "item " + id);
    e->NewsId = id;
    e->NewsUrl = "https://kestrane.test/" + id;
    e->Seen = seen;
    return e;
  }
};

// Two unseen entries in one flush give one sound event, 900, and one run of blinking: 14 phases of
// 500 ms, 7 seconds in all.
TEST_F(NotificationsTest, FlushPlaysOneSoundAndBlinksFourteenHalfSeconds) {
  PostNotification(nkUpdateFailed, "");
  PostNotification(nkNewVersion, "4.4.7.1");
  EXPECT_EQ(NotificationIndicator(), 0);  // pending entries are not shown yet
  FlushPendingNotifications();
  EXPECT_EQ(Sounds.Events, std::vector<uint32_t>{900});
  EXPECT_TRUE(PendingNotifications().empty());
  // The indicator is 0 with nothing shown, 1 when the shown entries are all seen and 2 while one
  // is unseen.
  EXPECT_EQ(NotificationIndicator(), 2);
  EXPECT_EQ(NotificationBlinkCounter(), 14);
  // One millisecond short of a phase, so the step must change nothing. The first round of the loop
  // then steps at 999 ms, which still counts as one phase, not two.
  Clock.Clock.Advance(499);
  StepNotificationBlink();
  EXPECT_FALSE(NotificationBlinkOff());
  for (int phase = 1; phase <= 14; ++phase) {
    Clock.Clock.Advance(500);
    StepNotificationBlink();
    // Odd phases are dark and even ones lit: off at 1, 3 and so on to 13, on at 2 to 14. The
    // blinking thus ends with the indicator visible.
    EXPECT_EQ(NotificationBlinkOff(), phase % 2 == 1 && phase < 14) << phase;
  }
  EXPECT_EQ(NotificationBlinkCounter(), 0);
}

// An entry already seen when flushed is shown quietly. The second half mixes both sorts: the seen
// one is posted last, yet must not land behind the unseen one.
TEST_F(NotificationsTest, SeenEntriesGoAfterTheLastSeenAndPlayNoSound) {
  News("a", true);
  FlushPendingNotifications();
  EXPECT_TRUE(Sounds.Events.empty());
  EXPECT_EQ(NotificationIndicator(), 1);
  EXPECT_EQ(NotificationBlinkCounter(), 0);
  PostNotification(nkUpdateFailed, "");
  News("b", true);
  FlushPendingNotifications();
  // The strip shows the list from its end: the unseen entry comes first.
  ASSERT_EQ(ShownNotifications().size(), 3u);
  // Posted as a, update failure, b; the list becomes a, b, update failure, because b is put in
  // right after a, the last seen entry.
  EXPECT_EQ(ShownNotifications()[0]->NewsId, "a");
  EXPECT_EQ(ShownNotifications()[1]->NewsId, "b");
  EXPECT_EQ(ShownNotifications()[2]->Kind, nkUpdateFailed);
}

// Builds the text first for one entry, then for two, as the line that dismisses all and the
// separator, character 17, make sense only with something to divide.
TEST_F(NotificationsTest, StripTextHasDismissAllAndSeparatorsOnlyForSeveralEntries) {
  PostNotification(nkUpdateFailed, "");
  FlushPendingNotifications();
  std::u16string text = BuildNotificationHyperText();
  EXPECT_EQ(text.find(u"Dismiss all for now"), std::u16string::npos);
  EXPECT_EQ(text.find(char16_t{17}), std::u16string::npos);
  EXPECT_NE(text.find(u"Automatically check for updates"), std::u16string::npos);
  EXPECT_NE(text.find(u"Dismiss for now"), std::u16string::npos);
  EXPECT_EQ(text.find(u"Do not show again"), std::u16string::npos);  // kind 2 has no optional message
  // The news entry makes it two entries and is also the one that brings "Do not show again", which
  // the first cannot have.
  News("n", false);
  FlushPendingNotifications();
  text = BuildNotificationHyperText();
  EXPECT_NE(text.find(u"Dismiss all for now"), std::u16string::npos);
  EXPECT_NE(text.find(char16_t{17}), std::u16string::npos);
  EXPECT_NE(text.find(u"Do not show again"), std::u16string::npos);
  // The auto-check line follows only the first entry of kinds 0 to 2.
  const size_t first = text.find(u"Automatically check");
  // The search starts one past the first hit, so finding nothing proves that the line occurs once.
  EXPECT_EQ(text.find(u"Automatically check", first + 1), std::u16string::npos);
  // Text from outside cannot carry mark-up.
  InitNotifications();
  // The literal is split after \x02 because a hex escape takes in all hex digits that follow:
  // unsplit, \x02500 would be read as a single character. The expected text below is split for the
  // same reason.
  PostNotification(nkAccessDenied, std::string("x\x01\x02"
                                               "500\x03link\x01"));
  FlushPendingNotifications();
  EXPECT_EQ(BuildNotificationHyperText().find(u"\x01\x02"
                                              u"500"),
            std::u16string::npos);
}

// Two ways for the strip to go away: dismissing one entry removes just that one and leaves the
// other unseen, while closing the strip by losing activation marks what is left as seen.
TEST_F(NotificationsTest, ClosingElsewhereMarksSeenWhileDismissKeepsOthersUnseen) {
  News("a", false);
  News("b", false);
  FlushPendingNotifications();
  ShowNotificationStrip();
  EXPECT_EQ(NotificationBlinkCounter(), 0);
  // Entries are named by serial, not by position, so a link still means the same entry when the
  // list has shifted. The click closes the strip at once; the strip comes back when the action is
  // run.
  HandleNotificationLink(nlDismiss, ShownNotifications()[1]->Serial);
  EXPECT_FALSE(NotificationStripOpen());
  RunNotificationAction();
  EXPECT_TRUE(NotificationStripOpen());  // reopened with the other entry
  ASSERT_EQ(ShownNotifications().size(), 1u);
  EXPECT_FALSE(ShownNotifications()[0]->Seen);
  // A dismissed news item counts as seen although its entry is gone; "a" is not in the list yet.
  EXPECT_EQ(SeenNewsList(), std::vector<std::string>{"b"});
  CloseNotificationStrip(false);  // lost activation
  EXPECT_TRUE(ShownNotifications()[0]->Seen);
  EXPECT_EQ(NotificationIndicator(), 1);
  // The list grows in the order in which items became seen, b before a, not in the order of
  // posting.
  EXPECT_EQ(SeenNewsList(), (std::vector<std::string>{"b", "a"}));
}

// "Do not show again" has two effects: for news it stores the id of that one item, for another
// kind it switches off the optional message, which takes all entries of the kind along.
TEST_F(NotificationsTest, NeverAgainStoresTheNewsIdOrSwitchesTheMessageOff) {
  News("n7", false);
  PostNotification(nkSchemeUpdated, "");
  FlushPendingNotifications();
  ShowNotificationStrip();
  HandleNotificationLink(nlNeverAgain, ShownNotifications()[0]->Serial);
  RunNotificationAction();
  EXPECT_EQ(NeverNewsList(), std::vector<std::string>{"n7"});
  ASSERT_EQ(ShownKinds(), std::vector<uint8_t>{nkSchemeUpdated});
  // Another entry of the same optional message arrives; both go at once.
  PostNotification(nkSchemeUpdated, "");
  FlushPendingNotifications();
  // The answer must be scripted before the action runs, as the action shows a message box. The
  // entries themselves are gone as soon as the link is handled, before that box.
  TMessageBoxScript::Instance().Begin({idOK});
  HandleNotificationLink(nlNeverAgain, ShownNotifications()[0]->Serial);
  EXPECT_TRUE(ShownNotifications().empty());
  RunNotificationAction();
  EXPECT_EQ(OptionalMessageStates()[47], 0x82);
  EXPECT_FALSE(IsOptionalMessageEnabled(47));
  // Two entries were removed, but the user is told once.
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("You have just disabled"), std::string::npos);
}

// The last argument of UpdateNotification tells whether the state is in order: false posts the
// entry, true withdraws it. After a withdrawal, false posts nothing more in the same run.
TEST_F(NotificationsTest, UpdatedKindIsShownOncePerRunAndWithdrawnForGood) {
  UpdateNotification(nkBackupsOff, 8, false);
  FlushPendingNotifications();
  EXPECT_EQ(ShownKinds(), std::vector<uint8_t>{nkBackupsOff});
  UpdateNotification(nkBackupsOff, 8, true);  // the tool was switched on
  EXPECT_TRUE(ShownNotifications().empty());
  UpdateNotification(nkBackupsOff, 8, false);  // and off again
  EXPECT_TRUE(PendingNotifications().empty());
  // Withdrawing by key leaves the other languages' entries.
  PostNotification(nkProofingMissing, "")->Key = 1031;
  PostNotification(nkProofingMissing, "")->Key = 1036;
  // With a key only the entry of that language goes; without one, as in the strip tests below, the
  // whole kind is withdrawn.
  WithdrawNotifications(nkProofingMissing, 1031u);
  ASSERT_EQ(PendingNotifications().size(), 1u);
  EXPECT_EQ(PendingNotifications()[0]->Key, 1036u);
}

// Both news links are clicked, but only the https address may reach the shell; the file address
// must leave no request. These links act at once, without RunNotificationAction.
TEST_F(NotificationsTest, LinksOpenOnlyWebNewsAndPassHelpContexts) {
  TRecordingHelp help;
  TScopedSeam<THelpService> helpSeam(SetHelpService, GetHelpService, &help);
  TShellScript::Instance().Begin();
  News("web", false);
  TNotification* local = News("local", false);
  local->NewsUrl = "file:///etc/passwd";
  FlushPendingNotifications();
  HandleNotificationLink(nlOpenNews, ShownNotifications()[0]->Serial);
  HandleNotificationLink(nlOpenNews, ShownNotifications()[1]->Serial);
  ASSERT_EQ(TShellScript::Instance().Requests().size(), 1u);
  EXPECT_EQ(TShellScript::Instance().Requests()[0].Target, "https://kestrane.test/web");
  // For a help link the number passed is the help context itself, not the serial of an entry.
  HandleNotificationLink(nlHelp, 225500);
  EXPECT_EQ(help.Ids, std::vector<uint32_t>{225500});
}

// The bit 0x10 is cleared first so that the toggle starts from a known state. The box in the text
// is character 8 when clear and 9 when ticked.
TEST_F(NotificationsTest, AutoCheckLinkTogglesTheOption) {
  PostNotification(nkNewVersion, "4.4.7.1");
  FlushPendingNotifications();
  GeneralOptions.Flags &= ~0x10u;
  ShowNotificationStrip();
  EXPECT_NE(BuildNotificationHyperText().find(char16_t{8}), std::u16string::npos);  // box clear
  // The option belongs to no entry, so 0 is passed where other links pass a serial.
  HandleNotificationLink(nlToggleAutoCheck, 0);
  RunNotificationAction();
  EXPECT_TRUE(GeneralOptions.Flags & 0x10u);
  EXPECT_NE(NotificationStripText().find(char16_t{9}), std::u16string::npos);  // box ticked
}

// One entry of each of three kinds: the language key 1031 comes out as "German", "||" in news
// becomes a line break, and the fonts, given out of order, are listed by name.
TEST_F(NotificationsTest, KindTextsNameLanguagesBreakNewsLinesAndListMissingFonts) {
  PostNotification(nkProofingMissing, "")->Key = 1031;
  PostNotification(nkNews, "first||second")->NewsId = "n";
  PostNotification(nkFontsMissing, "")->Fonts = {"Zeta Sans", "Alpha Serif"};
  FlushPendingNotifications();
  const std::u16string text = BuildNotificationHyperText();
  EXPECT_NE(text.find(u"German"), std::u16string::npos);
  EXPECT_EQ(text.find(u"1031"), std::u16string::npos);
  EXPECT_EQ(text.find(u"||"), std::u16string::npos);
  EXPECT_NE(text.find(u"first\rsecond"), std::u16string::npos);
  // The fonts in name order, each a link and a web-search picture link.
  const size_t alpha = text.find(u"Alpha Serif"), zeta = text.find(u"Zeta Sans");
  ASSERT_NE(alpha, std::u16string::npos);
  EXPECT_LT(alpha, zeta);
  EXPECT_NE(text.find(u"\x12"
                      u"22\x12"),
            std::u16string::npos);
  // The number in a font link is an index into the sorted list: 0 is "Alpha Serif" and 1 "Zeta
  // Sans", the reverse of the order they were given in. An index past the end, such as 7, gives an
  // empty string.
  EXPECT_EQ(NotificationLinkData(nlShowFontFragments, 0), "Alpha Serif");
  EXPECT_EQ(NotificationLinkHint(nlSearchFont, NotificationLinkData(nlSearchFont, 1)),
            "Search for the \"Zeta Sans\" font on the Web");
  EXPECT_EQ(NotificationLinkData(nlSearchFont, 7), "");
}

// Kind 9 follows the missing fonts: a changed list replaces the entry, an
// entry listing only fonts announced before comes already seen, and fonts
// the user dismissed are not reported again.
TEST_F(NotificationsTest, MissingFontsEntryFollowsTheListAndDismissedFontsStayAway) {
  // The steps build on each other within one run, so their order matters: which fonts count as
  // known depends on the steps before.
  struct TStep {
    const char* Name;
    std::vector<std::string> Missing;
    bool DismissFirst;                // "Dismiss for now" on the shown entry before the step
    std::vector<std::string> Listed;  // the kind 9 entry's fonts (empty: none)
    bool Seen;
    bool Replaced;  // a new entry (else the one before stays)
  };
  // "Zeta" alone is a changed list, hence a new entry, but it was announced in the first step,
  // hence already seen. "Alpha" is still known after a step with none missing. The last step
  // leaves out "Beta" too: the dismissed entry listed only "Alpha", but "Beta" had been announced
  // in the fourth step.
  const TStep steps[] = {
      {"first fonts, in name order", {"Zeta", "Alpha", "Zeta"}, false, {"Alpha", "Zeta"}, false, true},
      {"the same list again", {"Alpha", "Zeta"}, false, {"Alpha", "Zeta"}, false, false},
      {"a font fewer: known fonts only", {"Zeta"}, false, {"Zeta"}, true, true},
      {"a new font", {"Zeta", "Beta"}, false, {"Beta", "Zeta"}, false, true},
      {"none missing", {}, false, {}, false, true},
      {"known fonts again", {"Alpha"}, false, {"Alpha"}, true, true},
      {"dismissed, the same fonts", {"Alpha"}, true, {}, false, true},
      {"dismissed fonts and a new one", {"Alpha", "Beta", "Gamma"}, false, {"Gamma"}, false, true},
  };
  // The serial of the last entry found. It is kept over steps without an entry, so an entry that
  // comes back must carry a new serial and not its old one.
  uint32_t serial = 0;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Name);
    if (step.DismissFirst)
      for (const auto& e : ShownNotifications())
        if (e->Kind == nkFontsMissing) {
          HandleNotificationLink(nlDismiss, e->Serial);
          RunNotificationAction();
          // Running the action takes the entry out of the list being walked, so the loop must stop
          // here.
          break;
        }
    UpdateMissingFontsNotification(step.Missing);
    FlushPendingNotifications();
    const TNotification* entry = nullptr;
    int entries = 0;
    for (const auto& e : ShownNotifications())
      if (e->Kind == nkFontsMissing) {
        entry = e.get();
        ++entries;
      }
    // A replaced entry has to go when its successor comes; two entries of this kind side by side
    // would be a failure.
    EXPECT_LE(entries, 1);
    if (step.Listed.empty()) {
      EXPECT_EQ(entry, nullptr);
      EXPECT_TRUE(ReportedMissingFonts().empty());
      // With no entry there is nothing to compare, so Seen and Replaced of such steps are not
      // read.
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Fonts, step.Listed);
    EXPECT_EQ(ReportedMissingFonts(), step.Listed);
    EXPECT_EQ(entry->Seen, step.Seen);
    EXPECT_EQ(entry->Serial != serial, step.Replaced);
    serial = entry->Serial;
  }
}

struct TRecordingCommands : TCommandExecutor {
  std::vector<TCommandId> Ran;
  // The manager of command families asks this to find who runs a command; ids other than these two
  // are left to others.
  bool Handles(TCommandId id) const override { return id == cmdBackupOptions || id == cmdSounds; }
  void Execute(TCommandId id, const void*) override { Ran.push_back(id); }
};

// The two callbacks are plain functions without captured state, so they record into globals, which
// the test clears before each case.
std::vector<uint32_t> gProofingAsked;
bool RecordProofing(uint32_t language) {
  gProofingAsked.push_back(language);
  return true;
}
std::vector<std::string> gFontsShown;
void RecordFont(const std::string& font) { gFontsShown.push_back(font); }

// The idle pass posts the entries of lasting states once per run: the
// backup tool off (kind 3), the "Standard" scheme not in use (kind 7);
// a state that is not there withdraws the kind for the rest of the run.
TEST_F(NotificationsTest, TheIdlePassPostsBackupsOffAndTheStandardSchemeOncePerRun) {
  // The fixture does not save LoadSaveOptions, so the test keeps the flags itself and puts them
  // back at its end.
  const uint32_t oldLoadSave = LoadSaveOptions.Flags;
  TSoundManager sounds(nullptr);
  SetSoundManager(&sounds);
  // The scheme counts as "Standard" by its file name regardless of case, as STANDARD.KSN shows; an
  // empty name counts as another scheme, so the offer is posted.
  struct TCase {
    const char* Name;
    bool Backups;
    const char* Scheme;
    std::vector<uint8_t> Posted;
  } cases[] = {
      {"backups off, another scheme", false, "/sounds/Mine.ksn", {nkBackupsOff, nkSchemeAvailable}},
      {"backups on, the Standard scheme", true, "/sounds/STANDARD.KSN", {}},
      {"backups on, no scheme", true, "", {nkSchemeAvailable}},
  };
  for (const TCase& c : cases) {
    InitNotifications();
    LoadSaveOptions.Flags = c.Backups ? oldLoadSave | lsBackups : oldLoadSave & ~lsBackups;
    sounds.Settings.SchemeFile = c.Scheme;
    NotificationStateIdleStep();
    // The second pass finds the same state and must add nothing: the lists compared below would
    // otherwise hold a kind twice.
    NotificationStateIdleStep();
    std::vector<uint8_t> posted;
    for (const auto& e : PendingNotifications()) posted.push_back(e->Kind);
    EXPECT_EQ(posted, c.Posted) << c.Name;
  }
  // Withdrawn once, a kind stays away even when its state comes back.
  InitNotifications();
  LoadSaveOptions.Flags = oldLoadSave | lsBackups;
  NotificationStateIdleStep();
  // The pass before saw backups on and so withdrew the kind; switching them off now comes too late
  // for this run.
  LoadSaveOptions.Flags = oldLoadSave & ~lsBackups;
  NotificationStateIdleStep();
  // Looks for the one kind instead of an empty list, because the scheme is still empty from the
  // last case and its offer may be pending.
  for (const auto& e : PendingNotifications()) EXPECT_NE(e->Kind, nkBackupsOff);
  // A test copy on default settings offers nothing.
  InitNotifications();
  // Backups are still off and the scheme is still empty, so both entries would be due; only
  // DontLoad holds them back.
  SettingsSwitches().DontLoad = true;
  NotificationStateIdleStep();
  SettingsSwitches().DontLoad = false;
  EXPECT_TRUE(PendingNotifications().empty());
  // The manager is a local object, so the global pointer to it has to be cleared before the test
  // returns. An ASSERT added above would skip this line when it fails.
  SetSoundManager(nullptr);
  LoadSaveOptions.Flags = oldLoadSave;
}

// Files opened without full access are named once, each on a line of its
// own with the program's folder and file, and the list is emptied.
TEST_F(NotificationsTest, DeniedFilesArePostedOnceWithTheProgramToAllow) {
  // A reference to the dispatcher's own list: filling it acts as the refused files would, and the
  // idle pass empties it through the same object.
  std::vector<std::string>& denied = GetDocDispatcher().DeniedFiles;
  denied = {"/docs/a.rtf", "/docs/b.rtf"};
  NotificationStateIdleStep();
  EXPECT_TRUE(denied.empty());
  const TNotification* entry = nullptr;
  // The same pass may post other kinds as well, so the entry is picked by its kind and not by
  // position.
  for (const auto& e : PendingNotifications())
    if (e->Kind == nkAccessDenied) entry = e.get();
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->Text.find("/docs/a.rtf\r/docs/b.rtf"), std::string::npos) << entry->Text;
  EXPECT_NE(entry->Text.find(ProgramPath()), std::string::npos);
  FlushPendingNotifications();
  const std::u16string strip = BuildNotificationHyperText();
  // U+240D is the visible sign for a carriage return; finding it would mean that the line ends had
  // been turned into printed characters.
  EXPECT_EQ(strip.find(u"\u240D"), std::u16string::npos) << "line ends break the line";
  // Later denials are not posted again in this run, but the list empties.
  denied = {"/docs/c.rtf"};
  NotificationStateIdleStep();
  EXPECT_TRUE(denied.empty());
  EXPECT_TRUE(PendingNotifications().empty());
}

// Clicks a link with and without the part that serves it. The backup and download links use up
// their entry when they succeed; a missing part gives the message and keeps the entry; font links
// keep it in either case, as there may be more fonts to look at.
TEST_F(NotificationsTest, LinksRunTheirActionOrSayItIsUnavailableAndKeepTheEntry) {
  TRecordingCommands commands;
  InstallCommandFamilies();
  AddCommandFamilyPart(TCommandFamily::File, &commands);
  struct TCase {
    const char* Name;
    uint8_t Kind;
    int32_t Code;
    bool Registered;  // the subsystem behind the action is there
    bool EntryStays;
    bool Unavailable;
  };
  const TCase cases[] = {
      {"backup options", nkBackupsOff, nlBackupOptions, true, false, false},
      {"proofing download", nkProofingMissing, nlDownloadProofing, true, false, false},
      {"proofing download missing", nkProofingMissing, nlDownloadProofing, false, true, true},
      {"font fragments", nkFontsMissing, nlShowFontFragments, true, true, false},
      {"font fragments missing", nkFontsMissing, nlShowFontFragments, false, true, true},
      {"font search", nkFontsMissing, nlSearchFont, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    InitNotifications();
    commands.Ran.clear();
    gProofingAsked.clear();
    gFontsShown.clear();
    // Passing null takes the callback away again, so a case without its part is not served by the
    // one left from the case before.
    SetProofingModuleDownloader(c.Registered ? RecordProofing : nullptr);
    SetFontFragmentFinder(c.Registered ? RecordFont : nullptr);
    TMessageBoxScript::Instance().Begin({idOK});
    TShellScript::Instance().Begin();
    TNotification* e = PostNotification(c.Kind, "");
    e->Key = 1036;
    e->Fonts = {"Old Font"};
    FlushPendingNotifications();
    ShowNotificationStrip();
    // Font links carry the index of the font, here 0 for the only one, while the others carry the
    // serial. The entry is still read through e after the flush, so flushing must move it and not
    // make a new one.
    const uint32_t data = c.Kind == nkFontsMissing ? 0 : e->Serial;
    HandleNotificationLink(c.Code, data);
    RunNotificationAction();
    EXPECT_EQ(!ShownNotifications().empty(), c.EntryStays);
    // The test for an empty list comes first, because a case without a message box has no element
    // 0 to read.
    const bool toldUnavailable =
        !TMessageBoxScript::Instance().Shown().empty() &&
        TMessageBoxScript::Instance().Shown()[0].Text.find("currently unavailable") != std::string::npos;
    EXPECT_EQ(toldUnavailable, c.Unavailable);
    if (c.Code == nlBackupOptions) {
      // The id is written as a number, so a change of the constant's value shows up here.
      EXPECT_EQ(commands.Ran, std::vector<TCommandId>{123});
    }
    if (c.Code == nlDownloadProofing && c.Registered) {
      EXPECT_EQ(gProofingAsked, std::vector<uint32_t>{1036});
    }
    if (c.Code == nlShowFontFragments && c.Registered) {
      EXPECT_EQ(gFontsShown, std::vector<std::string>{"Old Font"});
    }
    if (c.Code == nlSearchFont) {
      ASSERT_EQ(TShellScript::Instance().Requests().size(), 1u);
      // The font name is set between "download" and "font", and blanks become plus signs: "Old
      // Font" gives download+Old+Font+font.
      EXPECT_EQ(TShellScript::Instance().Requests()[0].Target, "https://duckduckgo.com/?q=download+Old+Font+font");
    }
    TMessageBoxScript::Instance().End();
    TShellScript::Instance().End();
  }
  SetProofingModuleDownloader(nullptr);
  SetFontFragmentFinder(nullptr);
  // The list of parts holds the address of a local object, which must be taken out before the
  // object dies.
  RemoveCommandFamilyPart(TCommandFamily::File, &commands);
}

// Adds the real strip window to the base fixture. SetUp runs the base first, so the window is
// installed over fresh lists; TearDown goes the other way and closes the strip while its window
// functions are still installed.
struct NotificationStripTest : NotificationsTest {
  TRect Work = GetMonitorWorkArea(nullptr);
  void SetUp() override {
    NotificationsTest::SetUp();
    InstallNotificationStripWindow();
  }
  void TearDown() override {
    CloseNotificationStrip(true);
    SetNotificationStripWindow(TNotificationStripWindow());
    SetNotificationAnchor(TRect());
    NotificationsTest::TearDown();
  }
};

TEST_F(NotificationStripTest, OpensOverTheIndicatorInsideTheWorkAreaAndEscMarksSeen) {
  PostNotification(nkUpdateFailed, "");
  News("a", false);
  FlushPendingNotifications();
  // An indicator near the right edge: the strip keeps inside the work area.
  const TRect anchor{Work.Right - 20, Work.Bottom - 22, Work.Right - 4, Work.Bottom - 4};
  // The strip is placed when it opens, so the anchor has to be set before. The indicator is 16
  // wide and ends 4 short of the right edge; the strip must lie wholly above it and reach left
  // rather than past its right side.
  SetNotificationAnchor(anchor);
  ShowNotificationStrip();
  TNotificationForm* strip = NotificationStripWindow();
  ASSERT_NE(strip, nullptr);
  EXPECT_LT(strip->Top() + strip->Height(), anchor.Top);
  EXPECT_LE(strip->Left() + strip->Width(), anchor.Right);
  EXPECT_GE(strip->Left(), Work.Left);
  EXPECT_GE(strip->Top(), Work.Top);
  EXPECT_TRUE(strip->Box()->Text == NotificationStripText());
  uint16_t key = VK_ESCAPE;
  strip->KeyDown(key, 0);
  // The window is asked for again instead of using strip, which must not be touched once Esc has
  // closed it.
  EXPECT_EQ(NotificationStripWindow(), nullptr);
  EXPECT_FALSE(NotificationStripOpen());
  EXPECT_EQ(NotificationIndicator(), 1);  // every entry seen
  EXPECT_EQ(SeenNewsList(), std::vector<std::string>{"a"});
}

// A withdrawal while the strip is open has to show at once: with an entry left the text is
// rebuilt, with none left the window closes.
TEST_F(NotificationStripTest, WithdrawnEntriesRebuildTheOpenStrip) {
  PostNotification(nkUpdateFailed, "");
  News("b", false);
  FlushPendingNotifications();
  ShowNotificationStrip();
  ASSERT_NE(NotificationStripWindow(), nullptr);
  WithdrawNotifications(nkUpdateFailed);
  ASSERT_NE(NotificationStripWindow(), nullptr);
  // Fetched after the first withdrawal, and not to be used after the second, when the window that
  // owns the text is gone.
  const std::u16string& shown = NotificationStripWindow()->Box()->Text;
  EXPECT_EQ(shown.find(u"Check for updates failed"), std::u16string::npos);
  EXPECT_NE(shown.find(u"item b"), std::u16string::npos);
  WithdrawNotifications(nkNews);
  EXPECT_EQ(NotificationStripWindow(), nullptr);
}

}  // namespace

}  // namespace notificationstest
