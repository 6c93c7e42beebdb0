/*
 * Runs the real options dialog modally against settings kept in a temporary folder and checks what
 * reaches the live options, the settings file and the host. Each test hands Run a function that
 * works the open form and closes it with a button; the assertions then compare the state before
 * and after. The form edits its own copy of the options, so OK has to carry the changes over and
 * Cancel has to drop them. File dialogs and message boxes are answered from scripts, which must be
 * filled before the action that opens them.
 */
#include "ui/dialogs/options/OptionsDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ReadOnlyFolder.h"
#include "ui/dialogs/options/OptionsTable.h"

namespace {

namespace fs = std::filesystem;

// The boxes ticked (or the lists on their first item) with the settings'
// defaults; every other box of the table is unticked.
const std::set<std::string> kTickedByDefault = {
    "NewDocChkBx",       "ContNumChkBx",         "UpdateFieldsChkBx",  "CheckUpdatesChkBx",  "SpaceDotsChkBx",
    "ParMarksChkBx",     "CenteredDraftChkBx",   "CenteredPrintChkBx", "DimHeadersChkBx",    "TitlePageChkBx",
    "NavToolChkBx",      "HideDocBarChkBx",      "FsMenuChkBx",        "FsToolbarsChkBx",    "FsRulersChkBx",
    "FsScrollBarsChkBx", "FsBoardChkBx",         "FsDocBarChkBx",      "FsStatusBarChkBx",   "WholeWordsChkBx",
    "DragDropChkBx",     "GroupUndoChkBx",       "FormatNoSelChkBx",   "UndoAfterSaveChkBx", "AddressWordsChkBx",
    "FindWordChkBx",     "ListKeysChkBx",        "SmartCutChkBx",      "CtrlClickChkBx",     "InstancesChkBx",
    "FastNavChkBx",      "AdjustPicturesChkBx",  "ClickBulletsChkBx",  "CtrlHomeChkBx",      "SearchToolCmbBx",
    "ClipRtfChkBx",      "ClipHtmlChkBx",        "ClipTextChkBx",      "ClipBitmapChkBx",    "WebImagesChkBx",
    "SuggestNameChkBx",  "SameFolderChkBx",      "CompactRtfChkBx",    "DocBarSaveChkBx",    "AdjustTextChkBx",
    "UnderlineChkBx",    "IgnoreAddressesChkBx", "DoubledWordsChkBx",  "JustifyBreakChkBx",  "JustifyNbspChkBx",
    "ItalicCursorsChkBx"};

// Stands in for the main program. It counts the times options are applied and keeps the latest
// change set, so a test can tell that Cancel applied nothing and that OK asked for the right
// updates.
class FakeOptionsHost : public TOptionsDialogHost {
 public:
  bool FullScreen = false;
  int Applied = 0;
  TOptionsChanges Last;
  bool IsFullScreen() override { return FullScreen; }
  void OptionsApplied(const TOptionsChanges& changes) override {
    ++Applied;
    Last = changes;
  }
};

// The settings, the switches, the host pointer and the file dialog script are all global state.
// SetUp puts each into a known condition and TearDown undoes it, so that tests do not depend on
// their order.
class OptionsDialogTest : public TFolderFixture {
 protected:
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
    TSettingsEnvironment env;
    env.UserName = "Test User";
    // The environment and the switches are set before InitSettingsObjects runs, and TearDown keeps
    // the same order when it restores them.
    SetSettingsEnvironment(env);
    SettingsSwitches() = TSettingsSwitches();
    InitSettingsObjects();
    OptionalMessageStates().fill(0);
    SetOptionsDialogHost(&Host);
    TFileDialogScript::Instance().Begin();
  }
  void TearDown() override {
    TFileDialogScript::Instance().End();
    // The host is a member of this fixture, so the global pointer to it is cleared before the
    // fixture goes away.
    SetOptionsDialogHost(nullptr);
    CloseSettingsStorage();
    SettingsSwitches() = TSettingsSwitches();
    ResetSettingsEnvironment();
    InitSettingsObjects();
    TFolderFixture::TearDown();
  }

  // Runs the dialog on a page; `drive` works the running form and presses
  // a button.  The result is ShowOptionsDialog's.
  bool Run(int page, std::function<void(TOptionsForm6&)> drive) {
    TModalDriver driver;
    driver.Then([&] {
      TOptionsForm6* form = FindOpenForm<TOptionsForm6>();
      ASSERT_NE(form, nullptr);
      drive(*form);
    });
    const bool ok = ShowOptionsDialog(page);
    EXPECT_TRUE(driver.Done());
    return ok;
  }
  static void Press(TOptionsForm6& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

  // The value of a key of the settings file written by SaveSettings.
  uint32_t SavedWord(const char* section, const char* key) {
    // Saving first makes the file reflect the live options, so the value read back is what a later
    // start would load.
    EXPECT_TRUE(SaveSettings(true));
    TIniFile ini(SettingsFilePath(), TIniFile::imRead);
    ini.SelectSection(section);
    int32_t v = 0;
    EXPECT_TRUE(ParseSettingsInteger(ini.ReadValue(key, ""), v)) << section << " " << key;
    // The file value is parsed as signed. The cast keeps its bit pattern, so a word with the top
    // bit set still equals the unsigned live word: -1 becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(v);
  }

  FakeOptionsHost Host;
};

// Walks the option table, so a new row is covered without a new test. A row fails here if its
// control is missing, sits on another page, shows the wrong default, or is stored under the wrong
// bit or key. A new row that is ticked by default also needs its name in kTickedByDefault.
TEST_F(OptionsDialogTest, EveryBoxShowsItsDefaultAndOkStoresTheFlippedBitUnderItsKey) {
  for (const TOptionBit& row : OptionBits()) {
    SCOPED_TRACE(row.Control);
    // The previous row flipped a live bit, so the defaults are restored before this row's default
    // is read.
    InitSettingsObjects();
    const bool defaultBit = (OptionWordIn(LiveOptions(), row.Word) >> row.Bit) & 1u;
    bool shown = false;
    ASSERT_TRUE(Run(row.Page, [&](TOptionsForm6& form) {
      TControl* c = form.Control(row.Control);
      ASSERT_NE(c, nullptr) << "missing from the form";
      ASSERT_TRUE(c->Visible() && c->Parent()->Visible()) << "not on its page";
      if (auto* box = dynamic_cast<TCheckBox*>(c)) {
        shown = box->Checked();
        SimulateClick(box, 3, 3);
      } else {
        // A row may be a two-way list instead of a box. Its first item then counts as ticked, and
        // the flip moves between items 0 and 1, with OnChange called by hand to pass the choice
        // on.
        auto* list = dynamic_cast<TComboBox*>(c);
        ASSERT_NE(list, nullptr);
        shown = list->ItemIndex() == 0;
        list->SetItemIndex(shown ? 1 : 0);
        list->OnChange(list);
      }
      Press(form, dbkOK);
    }));
    EXPECT_EQ(shown, kTickedByDefault.count(row.Control) > 0) << "the default as shown";
    // Some options are stored inverted. With TickedWhenClear true, a default bit of 0 gives 0 !=
    // 1, so the box shows ticked; unticking it then sets the bit to 1.
    EXPECT_EQ(shown, defaultBit != row.TickedWhenClear);
    const uint32_t live = OptionWordIn(LiveOptions(), row.Word);
    EXPECT_EQ((live >> row.Bit) & 1u, defaultBit ? 0u : 1u) << "OK flips the bit";
    // The whole word is compared, not just the flipped bit, so neighbouring options sharing the
    // key are checked as well.
    EXPECT_EQ(SavedWord(OptionWordSection(row.Word), OptionWordKey(row.Word)), live);
  }
}

// Help contexts are 24000 plus the page, hence 24002 for page 2. The last page is remembered even
// when the dialog is cancelled.
TEST_F(OptionsDialogTest, ThePageAndItsHelpContextAndTheLastPageRemembered) {
  uint32_t help = 0;
  Run(2, [&](TOptionsForm6& form) {
    help = form.HelpContext();
    Press(form, dbkCancel);
  });
  EXPECT_EQ(help, 24002u);
  EXPECT_EQ(LastOptionsPage(), 2);
  // A page this program does not have shows the first.
  Run(9, [&](TOptionsForm6& form) {
    // Help is read before the category changes, so it belongs to the fallback page 0. The switch
    // to page 1 that follows is what LastOptionsPage must report, not the 9 that was asked for.
    help = form.HelpContext();
    EXPECT_EQ(form.Page(), 0);
    form.Categories()->SetItemIndex(1);
    form.Categories()->OnSelect(form.Categories());
    Press(form, dbkCancel);
  });
  EXPECT_EQ(help, 24000u);
  EXPECT_EQ(LastOptionsPage(), 1);
}

TEST_F(OptionsDialogTest, AllFourClipboardFormatsOffLeavesThemAllOn) {
  ASSERT_TRUE(Run(2, [&](TOptionsForm6& form) {
    for (const char* name : {"ClipRtfChkBx", "ClipHtmlChkBx", "ClipTextChkBx", "ClipBitmapChkBx"})
      SimulateClick(form.Control(name), 3, 3);
    // A set bit in ClipFmts means the format is off, so four cleared boxes give 15 in the edited
    // copy. OK does not store that value: it turns it into 0, which is all formats on.
    EXPECT_EQ(form.Edit().Edit->ClipFmts & 15, 15u);
    Press(form, dbkOK);
  }));
  EXPECT_EQ(EditOptions.ClipFmts, 0u);
}

TEST_F(OptionsDialogTest, NoHistoriesDisablesTheFiveHistoryBoxes) {
  const char* boxes[] = {"RemoveObsoleteChkBx", "ClearFilesChkBx", "ClearFoldersChkBx", "ClearSearchChkBx",
                         "ClearEbookChkBx"};
  ASSERT_TRUE(Run(0, [&](TOptionsForm6& form) {
    for (const char* name : boxes) EXPECT_TRUE(form.Control(name)->Enabled()) << name;
    // Changing the text alone must update the boxes, with no need to leave the field or press OK.
    form.Find<TUpDownEdit>("HistEdt")->SetText("0");
    for (const char* name : boxes) EXPECT_FALSE(form.Control(name)->Enabled()) << name;
    Press(form, dbkOK);
  }));
  EXPECT_EQ(GeneralOptions.Histories, 0);
}

TEST_F(OptionsDialogTest, AnInvalidNumberKeepsTheDialogOpenAndBlocksSaveToFile) {
  TMessageBoxScript::Instance().Begin({idOK, idOK, idOK});
  bool stayed = false;
  // The dialog opens on page 2 although the number sits on page 0, so the later page check proves
  // that the refusal switched pages.
  Run(2, [&](TOptionsForm6& form) {
    form.Find<TUpDownEdit>("HistEdt")->SetText("45");
    form.SaveToFile();
    EXPECT_EQ(TFileDialogScript::Instance().Runs(), 0) << "no file dialog for invalid options";
    Press(form, dbkOK);
    // The modal result is read right after the click. Still mrNone means that OK did not close the
    // form, and the corrected 12 can then be entered in the same run.
    stayed = form.ModalResult() == mrNone;
    EXPECT_EQ(form.Page(), 0) << "the page with the invalid number is shown";
    form.Find<TUpDownEdit>("HistEdt")->SetText("12");
    Press(form, dbkOK);
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(GeneralOptions.Histories, 12);
}

// Unticking the status bar box sets bit 6 of FS_GUI (value 64) in both passes, so the option is
// stored either way. Only the host's FullScreenChanged flag depends on the mode, as there is
// nothing on screen to rebuild outside full screen.
TEST_F(OptionsDialogTest, FullScreenHideBoxesRebuildOnlyWhileFullScreenIsOn) {
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen);
    InitSettingsObjects();
    Host.FullScreen = fullScreen;
    ASSERT_TRUE(Run(1, [&](TOptionsForm6& form) {
      SimulateClick(form.Control("FsStatusBarChkBx"), 3, 3);
      Press(form, dbkOK);
    }));
    EXPECT_EQ(Host.Last.FullScreenChanged, fullScreen);
    EXPECT_EQ(ViewOptions.FS_GUI & (1u << 6), 1u << 6) << "the status bar stays in full screen";
  }
  // Cancel changes nothing and applies nothing.
  const int applied = Host.Applied;
  const uint32_t before = ViewOptions.FS_GUI;
  Run(1, [&](TOptionsForm6& form) {
    SimulateClick(form.Control("FsMenuChkBx"), 3, 3);
    Press(form, dbkCancel);
  });
  // The count is compared with the one taken before this run, because the two accepted runs above
  // have already raised it.
  EXPECT_EQ(Host.Applied, applied);
  EXPECT_EQ(ViewOptions.FS_GUI, before);
}

TEST_F(OptionsDialogTest, TheApostropheOptionAndHeadingsAskForANewLayout) {
  ASSERT_TRUE(Run(2, [&](TOptionsForm6& form) {
    SimulateClick(form.Control("ApostropheChkBx"), 3, 3);
    auto* headings = form.Find<TComboBox>("ColHCmbBx");
    // Setting the index from code is followed by the handler, so the edited copy receives the 2
    // that OK stores in ColH.
    headings->SetItemIndex(2);
    headings->OnChange(headings);
    Press(form, dbkOK);
  }));
  EXPECT_TRUE(Host.Last.ApostropheChanged);
  EXPECT_TRUE(Host.Last.HeadingsDisabled);
  EXPECT_TRUE(Host.Last.Relayout);
  EXPECT_EQ(EditOptions.ColH, 2);
}

TEST_F(OptionsDialogTest, SaveToFileWritesTheEditedOptionsAndReportsAFolderItCannotWrite) {
  const std::string chosen = Folders.Path("mine.ini");
  // The reply is queued before the form runs, since SaveToFile opens the file dialog itself and
  // waits for an answer.
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    d.SetFileNameText(chosen);
    d.Accept();
  });
  Run(1, [&](TOptionsForm6& form) {
    SimulateClick(form.Control("HideSpaceChkBx"), 3, 3);
    form.SaveToFile();
    // Cancel after saving separates the two destinations: the chosen file has bit 8 of Flags set,
    // while the live options keep it clear.
    Press(form, dbkCancel);
  });
  {
    TIniFile ini(chosen, TIniFile::imRead);
    ini.SelectSection("View");
    int32_t flags = 0;
    ASSERT_TRUE(ParseSettingsInteger(ini.ReadValue("Flags", ""), flags));
    EXPECT_NE(flags & 8, 0) << "the edited copy, not the live options";
  }
  EXPECT_EQ(ViewOptions.Flags & 8u, 0u);

  const std::string locked = Folders.Path("locked/");
  fs::create_directories(locked);
  // The folder is created first and made read-only afterwards. Where the system does not enforce
  // this, for instance for an account that ignores permissions, the rest of the test is skipped.
  TReadOnlyFolder guard(locked);
  if (!guard.Usable()) GTEST_SKIP() << "no folder can be made read-only here";
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    d.SetFileNameText(locked + "mine.ini");
    d.Accept();
  });
  TMessageBoxScript::Instance().Begin({idOK});
  Run(0, [&](TOptionsForm6& form) {
    form.SaveToFile();
    Press(form, dbkCancel);
  });
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "Error writing file \"" + locked + "mine.ini\".");
  // The failed save must not leave an empty or partial file behind.
  EXPECT_FALSE(fs::exists(locked + "mine.ini"));
}

TEST_F(OptionsDialogTest, LoadFromFileRefusesAFileThatIsNotSettingsAndLeavesTheCurrentFile) {
  const std::string current = SettingsFilePath();
  WriteFileBytes(current, "[General]\r\nFntScale=300\r\n");
  const std::string good = Folders.Path("good.ini");
  WriteFileBytes(good, "[General]\r\nFntScale=150\r\n");
  const std::string bad = Folders.Path("notes.ini");
  WriteFileBytes(bad, "Dear diary,\r\nnothing to see here.\r\n");

  // A file without settings and a file that does not exist give the same result, and in both cases
  // the current file has to keep its exact bytes.
  EXPECT_EQ(ReplaceSettingsFile(bad, current), TSettingsReplace::NotSettings);
  EXPECT_EQ(ReplaceSettingsFile(Folders.Path("missing.ini"), current), TSettingsReplace::NotSettings);
  EXPECT_EQ(ReadFileBytes(current), "[General]\r\nFntScale=300\r\n");

  // Through the dialog: the refusal is reported and nothing restarts.
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    d.SetFileNameText(bad);
    d.Accept();
  });
  // Two boxes are expected: the question whether to load and restart, answered with Yes, and then
  // the report that the file was refused.
  TMessageBoxScript::Instance().Begin({idYes, idOK});
  // Starting from true means that the final false can only have come from the form.
  bool restart = true;
  Run(0, [&](TOptionsForm6& form) {
    form.LoadFromFile();
    restart = form.RestartAfterClose();
    Press(form, dbkCancel);
  });
  EXPECT_FALSE(restart);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[1].Text.find("is not a settings file"), std::string::npos);
  // A refused file must leave DontSave clear, as no replacement took place that saving could
  // overwrite.
  EXPECT_FALSE(SettingsSwitches().DontSave);
  EXPECT_EQ(ReadFileBytes(current), "[General]\r\nFntScale=300\r\n");

  // The accepted case comes last because it overwrites the file that the checks above compare
  // against.
  EXPECT_EQ(ReplaceSettingsFile(good, current), TSettingsReplace::Replaced);
  EXPECT_EQ(ReadFileBytes(current), "[General]\r\nFntScale=150\r\n");
}

// The chosen file is valid and readable, so this gets past the check for settings and fails at the
// writing step instead, which needs its own message and must not restart either.
TEST_F(OptionsDialogTest, LoadFromFileReportsACopyThatFailsAndDoesNotRestart) {
  const std::string good = Folders.Path("good.ini");
  WriteFileBytes(good, "[General]\r\nFntScale=150\r\n");
  const std::string locked = Folders.Path("locked/");
  fs::create_directories(locked);
  const std::string target = locked + "Kestrane.ini";
  WriteFileBytes(target, "[General]\r\nFntScale=300\r\n");
  // These switches make the file in the locked folder the current settings file, and so the target
  // of the copy. It is written before the guard is created, while the folder still accepts files.
  SettingsSwitches().FileGiven = true;
  SettingsSwitches().FileName = target;
  TReadOnlyFolder guard(locked);
  if (!guard.Usable()) GTEST_SKIP() << "no folder can be made read-only here";

  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    d.SetFileNameText(good);
    d.Accept();
  });
  TMessageBoxScript::Instance().Begin({idYes, idOK});
  bool restart = true;
  Run(0, [&](TOptionsForm6& form) {
    form.LoadFromFile();
    restart = form.RestartAfterClose();
    Press(form, dbkCancel);
  });
  EXPECT_FALSE(restart);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "Do you want to load the settings from \"" + good + "\", and restart Kestrane?");
  // The message names the target that could not be written, not the file the user picked.
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[1].Text, "Error writing file \"" + target + "\".");
  EXPECT_FALSE(SettingsSwitches().DontSave);
  // The old settings must survive whole: a copy that emptied the target before failing would be
  // caught here.
  EXPECT_EQ(ReadFileBytes(target), "[General]\r\nFntScale=300\r\n");
}

}  // namespace
