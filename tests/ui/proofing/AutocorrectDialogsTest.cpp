// The AutoCorrect Options dialog: which list buttons are enabled for what
// is typed, the display order and Save following it, the key's length, and
// Cancel putting every change back; the smart-space rules and the
// language's own options opened from it; the AutoCorrect prompt's blink.
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "ui/proofing/AutocorrectOptionsDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "document/editing/autocorrect/AutoCorrectService.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/core/CharClasses.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/autocorrect/AutocorrectTyping.h"
#include "proofing/autocorrect/ReplacementListFile.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/proofing/AutocorrectPrompt.h"
#include "ui/proofing/AutocorrectRulesDialog.h"
#include "ui/dialogs/settings/CheckListBox.h"

namespace {

// Drives the AutoCorrect dialogs and the correction prompt as a user would, with scripted clicks,
// keys and message box answers, and checks the settings and text they leave. Some tests call a
// form's methods directly; others queue steps in a TModalDriver, since the call that shows a
// dialog returns only once a step has closed it. The settings are process-wide, so the fixture
// saves two flag words, sets known values that the tests compare as literals, and puts the old
// ones back. Tests that need the shared language options create the manager themselves, and
// TearDown frees it.
class AutocorrectDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InstallAutocorrect();
    // Read after InstallAutocorrect, so what TearDown puts back is the value as it stood once the
    // install had run.
    FFlags = AutocorrectSettings.Flags;
    FFlagsDOn = GeneralOptions.FlagsDOn;
    AutocorrectSettings.Flags = 0x1BFF;
    // The bits below the top one are all on, which includes 0x20000, the "user-added first" order
    // that the list test relies on and later clears.
    GeneralOptions.FlagsDOn = 0x7FFFFFFF;
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    AutocorrectSettings.Flags = FFlags;
    GeneralOptions.FlagsDOn = FFlagsDOn;
    // The service is unset before the manager is freed, so none is installed while the language
    // options go away. Freeing the manager also keeps one test's edits out of the next.
    SetAutoCorrectService(nullptr);
    FreeAutocorrectManager();
  }
  TTempFolders Folders;

 private:
  uint32_t FFlags = 0, FFlagsDOn = 0;
};

}  // namespace

TEST_F(AutocorrectDialogs, ListButtonsFollowWhatIsTyped) {
  TAutocorrectOptionsForm form(nullptr);
  form.Setup(1033);
  TButton* add = form.Btn("AddBtn");
  TButton* replace = form.Btn("RplcBtn");
  TButton* restore = form.Btn("RestoreBtn");
  EXPECT_FALSE(restore->Enabled()) << "nothing added or deleted yet";
  // Keys match without regard to case ("TEH" finds "teh"), but the replacement is compared
  // exactly, so "teh" with "THE" counts as a change. A known key with a new replacement offers
  // Replace, an unknown key offers Add, and the same pair offers neither. An empty key, a control
  // character or a tab blocks both; the tab is what divides key and replacement in an entry.
  const struct {
    const char* Key;
    const char* With;
    bool Add, Replace;
  } cases[] = {
      {"", "x", false, false},          {"teh", "the", false, false}, {"teh", "THE", false, true},
      {"TEH", "x", false, true},        {"kst", "Kestrane", true, false}, {"kst", "a\x01", false, false},
      {"k\tst", "Kestrane", false, false},
  };
  // The rows share one form and only type, never add, so "kst" is still an unknown key when the
  // later rows use it.
  for (const auto& c : cases) {
    form.RplcEdt()->SetText(c.Key);
    form.WithEdt()->SetText(c.With);
    EXPECT_EQ(add->Enabled(), c.Add) << c.Key << " " << c.With;
    EXPECT_EQ(replace->Enabled(), c.Replace) << c.Key << " " << c.With;
  }
  // A key longer than 32 characters cannot be typed.
  form.RplcEdt()->SetText("");
  form.RplcEdt()->SetFocus();
  // The keys are sent one by one because the limit is on typing: 33 are pressed and 32 characters
  // stay.
  for (int i = 0; i < 33; ++i) SimulateKey(form.RplcEdt(), 'A', 0, u'a');
  EXPECT_EQ(form.RplcEdt()->Text().size(), 32u);

  // Added: the user's entries come first, Restore is offered, and Save
  // writes the display order.
  form.RplcEdt()->SetText("zzz");
  form.WithEdt()->SetText("sleep");
  form.AddEntry();
  form.RplcEdt()->SetText("kst");
  form.WithEdt()->SetText("Kestrane");
  form.AddEntry();
  EXPECT_TRUE(restore->Enabled());
  EXPECT_EQ(form.UserAddedCount(), 2);
  const std::vector<std::u16string> shown = form.DisplayedEntries();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], u"kst\tKestrane");
  EXPECT_EQ(shown[1], u"zzz\tsleep");
  const std::string path = Folders.Path("list.txt");
  form.SaveList(path);
  // Reading the saved file back must give the displayed entries in the same order, not just the
  // same set.
  EXPECT_EQ(LoadReplacementListFile(path).Entries, shown);
  // Without "user-added first" the list order comes back.
  GeneralOptions.FlagsDOn &= ~0x20000u;
  // The flag was changed behind the form's back, so the list has to be rebuilt before the new
  // order shows. "zzz" then falls to the end by list order, and "kst" is no longer in front.
  form.RebuildList(0);
  EXPECT_NE(form.DisplayedEntries().front(), u"kst\tKestrane");
  EXPECT_EQ(form.DisplayedEntries().back(), u"zzz\tsleep");

  // Deleting the additions leaves nothing to restore.
  for (const char* key : {"kst", "zzz"}) {
    // FindReplacement gives an index into the list's own order, which can differ from the
    // displayed one. The entry's text is therefore looked up in the display to get the row to
    // select.
    const int32_t entry = form.Options().FindReplacement(Utf8ToUtf16(key));
    const auto all = form.Options().Replacements();
    const std::vector<std::u16string> display = form.DisplayedEntries();
    const auto at = std::find(display.begin(), display.end(), all[static_cast<size_t>(entry)]);
    form.RplcLstBx()->SetItemIndex(static_cast<int>(at - display.begin()));
    // ListClick stands in for the user's click on the row; DeleteEntry then works on that
    // selection.
    form.ListClick();
    EXPECT_TRUE(form.Btn("DelBtn")->Enabled());
    form.DeleteEntry();
  }
  // With both additions gone the list equals the one the form opened with, so Restore goes off
  // again.
  EXPECT_FALSE(restore->Enabled());
}

TEST_F(AutocorrectDialogs, LoadingAListWithBadLinesTellsOnceAndKeepsTheGoodOnes) {
  TAutocorrectOptionsForm form(nullptr);
  form.Setup(1033);
  const std::vector<std::u16string> before = form.Options().Replacements();
  const std::string empty = Folders.Path("junk.txt");
  // The length is given explicitly: 2 control bytes, the 6 characters of "no tab" and 2 line ends
  // make 10. No line holds a tab, so the file yields no entry.
  WriteFileBytes(empty, std::string("\x01\x02no tab\n\n", 10));
  // The answer is queued before the call that shows the message, because the box is answered from
  // the script while LoadList is still running.
  TMessageBoxScript::Instance().Push(idOK);
  form.LoadList(empty);
  EXPECT_EQ(form.Options().Replacements(), before) << "a file without entries changes nothing";
  const std::string good = Folders.Path("good.txt");
  WriteFileBytes(good, "kst\tKestrane\r\nbad line\r\nabc\tdef\r\n");
  TMessageBoxScript::Instance().Push(idOK);
  form.LoadList(good);
  // Loading replaces the list instead of adding to it, and sorts it: "abc" comes first although
  // the file names "kst" first.
  EXPECT_EQ(form.Options().Replacements(), (std::vector<std::u16string>{u"abc\tdef", u"kst\tKestrane"}));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  // The second message counts the skipped lines; only "bad line" lacks a tab, hence 1.
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[1].Text.find("1 line(s)"), std::string::npos);
  EXPECT_TRUE(form.Btn("RestoreBtn")->Enabled());
}

TEST_F(AutocorrectDialogs, CancelPutsEveryChangeBack) {
  CreateAutocorrectManager();
  // A reference into the manager, so the checks after the dialog read what it really left there.
  // The values to compare with are copied beforehand.
  TAutocorrectLangOptions& live = AutocorrectManager()->GetLangOptions(1033);
  const std::vector<std::u16string> before = live.Replacements();
  const uint8_t quotes = live.Quotes;
  const std::vector<std::u16string> exts = AutocorrectSettings.FileExts;
  TModalDriver driver;
  driver.Then([&] {
    TAutocorrectOptionsForm* form = TAutocorrectOptionsForm::Running();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->RplcEdt()->Text(), "wrod") << "the word of the spelling menu";
    form->WithEdt()->SetText("word");
    form->AddEntry();
    SimulateClick(form->Check("AsYouTypeChkBx"), 3, 3);
    SimulateClick(form->Quote(2), 3, 3);
    // These two changes bypass the form's controls and go straight to the global settings while
    // the dialog is open. Cancel has to undo them as well, so it must restore saved values and not
    // merely ignore its own controls. The toggle takes FlagsDOn from 0x7FFFFFFF to 0x7FFDFFFF.
    AutocorrectSettings.FileExts.push_back(u"xyz");
    GeneralOptions.FlagsDOn ^= 0x20000;
    SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  EXPECT_FALSE(ShowAutocorrectOptions(1033, u"wrod"));
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(live.Replacements(), before);
  EXPECT_EQ(live.Quotes, quotes);
  EXPECT_EQ(AutocorrectSettings.Flags, 0x1BFFu);
  EXPECT_EQ(AutocorrectSettings.FileExts, exts);
  EXPECT_EQ(GeneralOptions.FlagsDOn, 0x7FFFFFFFu);
}

TEST_F(AutocorrectDialogs, RulesDialogListsTheCharactersThatTakeASpace) {
  CreateAutocorrectManager();
  TAutocorrectLangOptions& live = AutocorrectManager()->GetLangOptions(1033);
  const TAutocorrectLangOptions before = live;
  // The test proves that "," enters the set, which means something only if it is not there at the
  // start.
  ASSERT_FALSE(live.InNoSpaceAfter(u','));
  TModalDriver driver;
  std::string listed;
  // Options dialog > Rules...: "," leaves the AFTER edit, the double space
  // is switched off; OK in both.
  driver.Then([&] {
    TAutocorrectOptionsForm* form = TAutocorrectOptionsForm::Running();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->Btn("MoreOptBtn")->Visible()) << "English has no rules of its own";
    // This click opens the rules dialog inside the options dialog, and the next queued step runs
    // while that inner dialog is open.
    SimulateClick(form->Btn("RulesBtn"), 3, 3);
  });
  driver.Then([&] {
    TAutocorrectRulesForm* rules = FindOpenForm<TAutocorrectRulesForm>();
    ASSERT_NE(rules, nullptr);
    listed = rules->LEdt()->Text();
    EXPECT_FALSE(rules->Box("ThinNbspBox1")->Visible()) << "thin spaces are French";
    std::u16string text = Utf8ToUtf16(listed);
    // Only the commas go; the spaces between the characters may stay doubled, as they carry no
    // meaning in the edit.
    text.erase(std::remove(text.begin(), text.end(), u','), text.end());
    rules->LEdt()->SetText(Utf16ToUtf8(text));
    SimulateClick(rules->Box("TwoSpacesBox"), 3, 3);
    SimulateClick(rules->DlgButtons()->Button(dbkOK), 3, 3);
  });
  // With the rules dialog closed the options dialog is on top again, and its own OK is needed for
  // the call to return true.
  driver.Then([&] { SimulateClick(TAutocorrectOptionsForm::Running()->DlgButtons()->Button(dbkOK), 3, 3); });
  EXPECT_TRUE(ShowAutocorrectOptions(1033, u""));
  EXPECT_TRUE(driver.Done());
  // The edit listed the characters that take a space after them, not the
  // set: "," and "." but not "(" or "$".
  EXPECT_NE(listed.find(", ."), std::string::npos) << listed;
  EXPECT_EQ(listed.find('('), std::string::npos) << listed;
  EXPECT_EQ(listed.find('$'), std::string::npos) << listed;
  // The edit shows the characters that do take a space, while the options store those that do not.
  // Taking "," out of the edit therefore puts it into the stored set.
  EXPECT_TRUE(live.InNoSpaceAfter(u','));
  EXPECT_EQ(live.NoSpaceBefore, before.NoSpaceBefore);
  EXPECT_EQ(live.Flags2, before.Flags2 & ~af2DoubleSpace);

  // Cancel in the rules dialog changes nothing; Cancel of the options
  // dialog puts back what its rules dialog changed.
  const TAutocorrectLangOptions now = live;
  // In the first pass the rules dialog is cancelled; in the second it is accepted and only the
  // options dialog is cancelled. Both have to end in the state held in "now".
  for (bool cancelRules : {true, false}) {
    TModalDriver again;
    again.Then([&] { SimulateClick(TAutocorrectOptionsForm::Running()->Btn("RulesBtn"), 3, 3); });
    again.Then([&] {
      TAutocorrectRulesForm* rules = FindOpenForm<TAutocorrectRulesForm>();
      ASSERT_NE(rules, nullptr);
      rules->REdt()->SetText("");
      rules->LEdt()->SetText("");
      SimulateClick(rules->Box("NbspBox"), 3, 3);
      SimulateClick(rules->DlgButtons()->Button(cancelRules ? dbkCancel : dbkOK), 3, 3);
    });
    again.Then([&] {
      if (!cancelRules) {
        // OK in the rules dialog writes to the live options at once, while the options dialog is
        // still open. With the edits emptied no character takes a space, so "!" is in the set
        // until the outer Cancel.
        EXPECT_TRUE(live.InNoSpaceAfter(u'!'));
        EXPECT_FALSE(live.Flags2 & af2NoBreakSpaces);
      } else {
        EXPECT_EQ(live.NoSpaceAfter, now.NoSpaceAfter);
      }
      SimulateClick(TAutocorrectOptionsForm::Running()->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    EXPECT_FALSE(ShowAutocorrectOptions(1033, u""));
    EXPECT_TRUE(again.Done());
    EXPECT_EQ(live.NoSpaceAfter, now.NoSpaceAfter) << cancelRules;
    EXPECT_EQ(live.NoSpaceBefore, now.NoSpaceBefore) << cancelRules;
    EXPECT_EQ(live.Flags2, now.Flags2) << cancelRules;
  }
}

TEST_F(AutocorrectDialogs, RulesDialogShowsThinSpacesForFrenchOnly) {
  CreateAutocorrectManager();
  TAutocorrectLangOptions& fr = AutocorrectManager()->GetLangOptions(1036);
  TAutocorrectRulesForm form(nullptr);
  form.Setup(fr);
  EXPECT_TRUE(form.Box("ThinNbspBox2")->Visible());
  EXPECT_TRUE(form.Box("ThinNbspBox2")->Enabled());
  // French puts a space inside guillemets: "«" is listed in AFTER.
  EXPECT_NE(form.LEdt()->Text().find("\xC2\xAB"), std::string::npos);
  // Clicking toggles the box: this click turns it off and disables the thin space boxes, and the
  // second one below turns it on again, so the pair leaves its flag as it was.
  SimulateClick(form.Box("NbspBox"), 3, 3);
  EXPECT_FALSE(form.Box("ThinNbspBox2")->Enabled()) << "the thin spaces follow the non-breaking box";
  SimulateClick(form.Box("NbspBox"), 3, 3);
  SimulateClick(form.Box("ThinNbspBox3"), 3, 3);
  form.Apply(fr);
  // Only the third thin space box was changed for good, so its bit is the single addition to 0x1F.
  EXPECT_EQ(fr.Flags2, 0x1F | af2ThinBeforeColon);
  // Characters picked into an edit are appended once, after a space.
  form.LEdt()->SetText("");
  TAutocorrectRulesForm::AppendChar(form.LEdt(), u'(');
  TAutocorrectRulesForm::AppendChar(form.LEdt(), u'[');
  // "(" is already in the edit and is skipped: the text goes from "(" to "( [" and stays there.
  TAutocorrectRulesForm::AppendChar(form.LEdt(), u'(');
  EXPECT_EQ(form.LEdt()->Text(), "( [");
}

TEST_F(AutocorrectDialogs, MoreOptionsEditTheLanguagesOwnRules) {
  CreateAutocorrectManager();
  TAutocorrectLangOptions& fr = AutocorrectManager()->GetLangOptions(1036);
  // All low 31 bits except bit 1, which is why the boxes below start as on, off, on.
  ASSERT_EQ(fr.Flags, 0x7FFFFFFDu);
  // Cancel has to come first. It restores 0x7FFFFFFD, so the second pass finds the same boxes;
  // after an OK the flags would start at 0x7FFFFFFE.
  for (bool ok : {false, true}) {
    TModalDriver driver;
    driver.Then([&] {
      TAutocorrectOptionsForm* form = TAutocorrectOptionsForm::Running();
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->Btn("MoreOptBtn")->Visible());
      SimulateClick(form->Btn("MoreOptBtn"), 3, 3);
    });
    driver.Then([&] {
      TLangSpecificFlagsForm* flags = FindOpenForm<TLangSpecificFlagsForm>();
      ASSERT_NE(flags, nullptr);
      EXPECT_EQ(flags->Caption(), "AutoCorrect - Additional Options");
      TCheckListBox* list = flags->List();
      ASSERT_EQ(list->Count(), 3);
      EXPECT_EQ(list->Items()[1], "Separate thousands with spaces");
      EXPECT_TRUE(list->Checked(0));
      EXPECT_FALSE(list->Checked(1));
      EXPECT_TRUE(list->Checked(2));
      list->ToggleItem(0);
      list->ToggleItem(1);
      SimulateClick(flags->DlgButtons()->Button(dbkOK), 3, 3);
    });
    driver.Then([&] {
      // Bit 0 was switched off and bit 1 on, so the last digit goes from D (1101) to E (1110). The
      // inner OK has already written this, though the outer dialog is still open.
      EXPECT_EQ(fr.Flags, 0x7FFFFFFEu) << "bits 0 and 1 follow the boxes, the others stay";
      SimulateClick(TAutocorrectOptionsForm::Running()->DlgButtons()->Button(ok ? dbkOK : dbkCancel), 3, 3);
    });
    EXPECT_EQ(ShowAutocorrectOptions(1036, u""), ok);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(fr.Flags, ok ? 0x7FFFFFFEu : 0x7FFFFFFDu) << ok;
  }
}

TEST_F(AutocorrectDialogs, ThePromptBlinksOnTheClockAndShowsTheCorrectionWhenAnswered) {
  TManualClock clock;
  // The clock is global and the manual one is local to this test, so the old one is kept to be put
  // back.
  TClock* old = SetClock(&clock);
  TTestDoc t("see teh cat");
  TDoc& doc = t.Doc();
  DocState(doc).Window = new TFakeDocWindow;
  DocCore(doc).SetMode(mfNoWindow, false);
  TFakeDocHost host;
  TFakeViewService view;
  AutocorrectSettings.Flags = acReplaceText;
  TAutocorrectPromptHost prompts;
  struct {
    std::vector<std::string> Texts;
  } seen;
  TModalDriver driver;
  // Ticks of 200 ms: the correction goes at the 6th and comes back at the
  // 7th; the answer comes while it is away.
  std::function<void()> watch = [&] {
    TAutocorrectForm* prompt = FindOpenForm<TAutocorrectForm>();
    // The prompt may not be up or asking yet; the step then queues itself again and looks once
    // more on the next turn.
    if (!prompt || !prompt->Asking()) return driver.Then(watch);
    for (int tick = 1; tick <= 7; ++tick) {
      clock.Advance(TAutocorrectForm::BlinkPeriodMs);
      Application->ProcessMessages();
      // The document text is recorded after each tick, so Texts[5] belongs to tick 6.
      seen.Texts.push_back(t.Describe(0));
    }
    // Tick 7 set the count back to 0, so at most six more ticks are needed until the correction is
    // hidden again.
    for (int tick = 1; tick <= 6 && !prompt->CorrectionHidden(); ++tick) {
      clock.Advance(TAutocorrectForm::BlinkPeriodMs);
      Application->ProcessMessages();
    }
    EXPECT_TRUE(prompt->CorrectionHidden());
    SimulateClick(prompt->Button(aaAccept), 3, 3);
  };
  driver.Then(watch);
  TMessageBoxScript::Instance().Push(idOK);
  const TAutoCorrectRunResult result = AutoCorrectDocument(doc, prompts);
  // Put back before the ASSERT below, which would leave the test at once on failure with the
  // global clock still pointing at a local object.
  SetClock(old);
  EXPECT_EQ(result.Changes, 1);
  ASSERT_EQ(seen.Texts.size(), 7u);
  EXPECT_EQ(seen.Texts[4], "see the cat");
  EXPECT_EQ(seen.Texts[5], "see teh cat") << "blinked away at 6";
  EXPECT_EQ(seen.Texts[6], "see the cat") << "back at 0";
  // Answered while blinked away: the correction is there, and stays.
  EXPECT_EQ(t.Describe(0), "see the cat");
  // The answered prompt is only hidden: it can still be found in the form list.
  EXPECT_FALSE(FindOpenForm<TAutocorrectForm>()->Visible());
  // One Undo must take back the whole correction, so the blinking may not leave undo steps of its
  // own.
  DocUndo(doc).Undo();
  EXPECT_EQ(t.Describe(0), "see teh cat");
}
