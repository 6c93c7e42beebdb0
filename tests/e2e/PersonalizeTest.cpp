// The Quick Personalization wizard in the running program: the first-run
// offer leads through the steps to Finish, which writes the template's new
// size and keeps the colour mode for the next run; Cancel and the close box
// put back what the steps changed, also in the settings file; the parts of
// the window a step talks about blink only while they are shown; the
// sample sentence types itself again and again into a document of the
// wizard's own; spellchecker languages ticked or unticked on Finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/FormatRecords.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/seams/PersonalizeHighlight.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/notifications/Notifications.h"
#include "services/personalize/Personalize.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/MainWindowLayout.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/dialogs/settings/CheckListBox.h"

namespace personalizetest {

namespace fs = std::filesystem;

namespace {

// The form is looked up again on each call, so no step keeps a reference to a wizard that has
// closed. A missing wizard throws, because the function returns a reference and gtest's ASSERT
// macros work just in functions that return void.
TPersonalizeForm2& Wizard() {
  TPersonalizeForm2* form = FindOpenForm<TPersonalizeForm2>();
  if (!form) throw std::runtime_error("the wizard is not open");
  return *form;
}

// Goes through a simulated click, so the button's own handling runs. Once a press has closed the
// wizard, another call to Wizard() throws.
void Press(uint8_t kind) { SimulateClick(Wizard().DlgButtons()->Button(kind), 3, 3); }

// Next until the step with the page id shows.
void NextTo(int page) {
  // At most psCount presses are made, so a page that does not come up ends in the failed check
  // below and not in an endless loop. The search goes forward: a page that lies behind has to be
  // reached with Back(). When the page already shows, nothing is pressed.
  for (int guard = 0; guard < psCount && Wizard().Step() != page; ++guard) Press(dbkOK);
  // A failed ASSERT leaves just this helper; the step that called it goes on.
  ASSERT_EQ(Wizard().Step(), page);
}

// The control has to be showing as well as present, so a click meant for a step that has not been
// reached fails here by name.
void Click(const char* name) {
  TControl* c = Wizard().Control(name);
  ASSERT_NE(c, nullptr) << name;
  ASSERT_TRUE(c->Showing()) << name;
  SimulateClick(c, 3, 3);
}

void Choose(const char* name, int index) {
  auto* box = dynamic_cast<TComboBox*>(Wizard().Control(name));
  ASSERT_NE(box, nullptr) << name;
  // The index is set from code and the change handler is then called by hand, so the choice takes
  // effect as if the user had made it.
  box->SetItemIndex(index);
  if (box->OnChange) box->OnChange(box);
}

// Looks for the text anywhere inside a message, so a message that holds more than the wanted text
// counts too. It tells whether the text came up during the run, not when or how often.
bool WasShown(TKdrSession& kdr, uint16_t text) {
  const std::string wanted = Txt(text);
  return std::any_of(kdr.Shown().begin(), kdr.Shown().end(),
                     [&](const TShownMessage& m) { return m.Text.find(wanted) != std::string::npos; });
}

// Runs the wizard from its menu with the steps; false when it did not open
// or did not run every step.
bool RunWizard(TKdrSession& kdr, const std::vector<std::function<void()>>& steps) {
  // The steps have to be queued before the menu is clicked, since the driver's result is read
  // right after the click and one idle pass.
  TModalDriver driver;
  for (const auto& step : steps) driver.Then(step);
  if (!kdr.ClickMenu(cmdQuickPersonalization)) return false;
  kdr.Idle();
  // The last step has to close the wizard itself, by Finish, Cancel or Close(); a wizard left open
  // makes the result false even when every step ran.
  return driver.Done() && !FindOpenForm<TPersonalizeForm2>();
}

}  // namespace

// Two runs share the same folders: the first makes the choices and finishes, the second starts the
// program again and looks at what reached the disk.
TEST(Personalize, TheFirstRunOfferLeadsToFinishWhichKeepsTheChoices) {
  TTempFolders tmp;
  TKdrRunOptions options;
  options.OfferPersonalization = true;
  // The start-up offer is declined first; the scenario makes it again.
  options.StartupAnswers = {idNo, idOK};
  EXPECT_TRUE(RunKdr(tmp, options, [&](TKdrSession& kdr) {
    // Noted before the offer, so that the sample documents the wizard opens can be told from those
    // that were open already.
    const size_t open = kdr.OpenDocs().size();
    const int32_t untitled = UntitledNameCounter;
    TModalDriver driver;
    driver.Then([&] {
      ASSERT_EQ(Wizard().Step(), psText) << "the document text comes first";
      // Sizes are counted in half points: 22 is 11 pt, and the 24 expected after the choice below
      // is 12 pt.
      EXPECT_EQ(Wizard().TemplateSize(), 22) << "the built-in template's 11 pt";
      Choose("SizeCmbBx", 4);
      EXPECT_EQ(Wizard().ChosenSize(), 24);
      ASSERT_FALSE(Wizard().DemoDocs().empty());
      NextTo(psColors);
      Choose("ColorModeCmbBx", cmDark);
      EXPECT_EQ(GeneralOptions.ColorMode, cmDark) << "the mode changes at once";
      NextTo(psBackups);
      // The OK button leads from step to step and also ends the wizard. On the last step its
      // caption changes to Finish, and the same press then applies the choices.
      EXPECT_EQ(Wizard().DlgButtons()->Button(dbkOK)->Caption(), Txt(txtPzFinish));
      Press(dbkOK);
    });
    // Finish fetches the module of the ticked language, English, from a
    // host that refuses the connection: the connection question (Abort),
    // and nothing is fetched.
    SetProgramWebHost("127.0.0.1:9");
    // The answers are queued before the offer is made, because the questions come up while it
    // runs. They are given in order, so a question added or dropped on this path shifts the ones
    // after it.
    kdr.Answer({idYes, idAbort, idOK});
    kdr.Main().OfferQuickPersonalization();
    kdr.Idle();
    // Stops here when the steps did not run, as the checks below would then say nothing about
    // Finish.
    ASSERT_TRUE(driver.Done());
    EXPECT_EQ(FindOpenForm<TPersonalizeForm2>(), nullptr);
    EXPECT_TRUE(WasShown(kdr, txtPzReady)) << "the first run ends with its message";
    // The message is searched for with host and port, which ties it to the address set above and
    // not to some other failed connection.
    EXPECT_TRUE(std::any_of(kdr.Shown().begin(), kdr.Shown().end(), [](const TShownMessage& m) {
      return m.Text.find("Cannot connect to the remote host 127.0.0.1:9") != std::string::npos;
    }));
    EXPECT_EQ(kdr.OpenDocs().size(), open) << "the sample documents are closed";
    EXPECT_EQ(UntitledNameCounter, untitled);
    EXPECT_EQ(PersonalizeHighlight(), 0);
    EXPECT_EQ(GeneralOptions.ColorMode, cmDark);
    // The window is closed before the second run opens the same settings and template.
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession&) {
    EXPECT_EQ(GeneralOptions.ColorMode, cmDark) << "read back from the settings file";
    // The template is loaded as a document of its own and has to be handed back with
    // FreeTemplateDocument. The size check between the two is an EXPECT, so a wrong size still
    // reaches that call.
    TDoc* normal = LoadTemplateDocument(GetDefaultTemplateName(DefaultDocumentFormat()));
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(DocFormats(*normal).GetCharFormatAt(TTextPos{0, 0})[cpSize], 24) << "the template on disk has 12 pt";
    FreeTemplateDocument(normal);
  }));
}

// Changes a setting on several steps, cancels on the last of them and compares with the values
// noted before the wizard opened. A second run then checks what the settings file holds.
TEST(Personalize, CancelPutsEveryChangeBackAlsoInTheSettingsFile) {
  TTempFolders tmp;
  uint8_t size = 0;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // The vertical ruler is switched on in Print Layout, then the document
    // goes to Draft.
    kdr.Command(cmdHorzRuler);
    kdr.Command(cmdVertRuler);
    kdr.Command(cmdDraftView);
    kdr.Idle();
    // Both are needed for the test to mean anything: in another view the switch to pages would not
    // be seen, and with the horizontal ruler off its return could not be told from no change.
    ASSERT_EQ(DocView(*doc).ViewMode, vmDraft);
    ASSERT_NE(GetOptionsHolder()->CurrentBars[0], 0);
    const uint8_t style = ViewOptions.Toolbars[1];
    size = GetToolbarManager().GetActiveSettings().ButtonSize;
    const uint8_t mode = GeneralOptions.ColorMode;
    const int32_t autoSave = LoadSaveOptions.AutoSave;
    bool changed = false;
    bool pages = false;
    const auto steps = [&] {
      // Read first, before a step changes anything: the document was left in Draft, so Print
      // Layout here is the wizard's own doing.
      pages = DocView(*doc).ViewMode == vmPrintLayout;
      NextTo(psToolbars);
      Click("ClassicBtn");
      EXPECT_EQ(ViewOptions.Toolbars[1], tsClassic);
      NextTo(psButtons);
      Click("LargeBtn");
      EXPECT_EQ(GetToolbarManager().GetActiveSettings().ButtonSize, tbsLarge);
      NextTo(psColors);
      Choose("ColorModeCmbBx", cmDark);
      NextTo(psRulers);
      Click("RulersChkBx");
      // Gathered while the wizard is still open, since Cancel puts the values back. No step here
      // touches AutoSave; the wizard itself holds it at 0 while it runs.
      changed = GetOptionsHolder()->CurrentBars[0] == 0 && GetOptionsHolder()->CurrentBars[1] == 0 &&
                GeneralOptions.ColorMode == cmDark && LoadSaveOptions.AutoSave == 0;
      // The answer has to be waiting before the press, because Cancel asks its question during the
      // click.
      kdr.Answer({idYes});
      Press(dbkCancel);
    };
    ASSERT_TRUE(RunWizard(kdr, {steps}));
    EXPECT_TRUE(changed) << "every choice acted at once";
    EXPECT_TRUE(pages) << "the document shows its pages while the wizard runs";
    EXPECT_EQ(DocView(*doc).ViewMode, vmDraft);
    EXPECT_TRUE(WasShown(kdr, txtPzCancelQuestion));
    // The wizard was opened from the menu here and not by the first-run offer, so the wording
    // about defaults must stay away.
    EXPECT_FALSE(WasShown(kdr, txtPzCancelDefaults)) << "only the first run speaks of default settings";
    EXPECT_EQ(ViewOptions.Toolbars[1], style);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().ButtonSize, size);
    EXPECT_EQ(GeneralOptions.ColorMode, mode);
    EXPECT_NE(GetOptionsHolder()->CurrentBars[0], 0);
    EXPECT_NE(GetOptionsHolder()->CurrentBars[1], 0);
    EXPECT_EQ(LoadSaveOptions.AutoSave, autoSave);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession&) {
    // The toolbar style and the colour mode are compared with fixed values, so a choice of the
    // cancelled wizard that had slipped into the file would show up.
    EXPECT_EQ(ViewOptions.Toolbars[1], tsToolBands);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().ButtonSize, size);
    EXPECT_EQ(GeneralOptions.ColorMode, cmLight);
    EXPECT_NE(GetOptionsHolder()->NormalBars[0], 0) << "the rulers stay on";
  }));
}

// Two steps are needed: the first Close() is answered with No and leaves the wizard open, which
// lets the second step look at it and close it for good.
TEST(Personalize, TheCloseBoxAsksTheCancelQuestion) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    bool stayed = false;
    const auto closeAndStay = [&] {
      NextTo(psToolbars);
      Click("ClassicBtn");
      kdr.Answer({idNo});
      // Calls the form's Close() in place of pressing Cancel, so the question has to come from
      // closing itself.
      Wizard().Close();
    };
    const auto closeAndCancel = [&] {
      // No keeps the wizard open with its choice.
      stayed = FindOpenForm<TPersonalizeForm2>() && ViewOptions.Toolbars[1] == tsClassic;
      kdr.Answer({idYes});
      Wizard().Close();
    };
    ASSERT_TRUE(RunWizard(kdr, {closeAndStay, closeAndCancel}));
    EXPECT_TRUE(stayed);
    // Counted with whole-text equality, because WasShown cannot tell one question from two. Each
    // of the two closes has to ask.
    EXPECT_EQ(std::count_if(kdr.Shown().begin(), kdr.Shown().end(),
                            [](const TShownMessage& m) { return m.Text == Txt(txtPzCancelQuestion); }),
              2);
    EXPECT_EQ(ViewOptions.Toolbars[1], tsToolBands);
  }));
}

TEST(Personalize, OnlyPartsThatAreShownBlink) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    // Set straight in the options before the wizard opens; the idle pass lets the window follow.
    ViewOptions.Toolbars[0] = bmAutoHide;
    kdr.Idle();
    // Put in place before the wizard opens, so the blinking is driven by the ticks below and not
    // by real time.
    TScopedManualClock clock;
    // Ticks a second apart: the highlight bits seen after each.
    auto blinks = [&](uint8_t bit) {
      int on = 0;
      for (int i = 0; i < 4; ++i) {
        clock.Clock.Advance(PersonalizeBlinkMs);
        Wizard().Tick();
        on += (PersonalizeHighlight() & bit) != 0;
      }
      return on;
    };
    const auto steps = [&] {
      for (int page : {psToolbars, psButtons, psAutohide}) {
        NextTo(page);
        EXPECT_EQ(blinks(phToolbar), 0) << "an auto-hiding band does not blink, step " << page;
      }
      // The loop above ended on this step, so this presses nothing and just confirms the place.
      NextTo(psAutohide);
      Click("AutoHideChkBx");
      ASSERT_EQ(ViewOptions.Toolbars[0], bmShown);
      EXPECT_EQ(blinks(phToolbar), 2) << "a shown band blinks";
      // The document bar step comes right before the auto-hide step, so one step back reaches it.
      Wizard().Back();
      ASSERT_EQ(Wizard().Step(), psDocBar);
      EXPECT_EQ(PersonalizeHighlight() & phToolbar, 0) << "leaving a step clears its highlight";
      // The check box toggles, so it is clicked just when the bar is hidden. Either way the bar is
      // shown before its blinking is counted.
      if (!ViewOptions.DocBar[0]) Click("DocBarChkBx");
      kdr.Idle();
      EXPECT_EQ(blinks(phDocBar), 2) << "the shown document bar blinks";
      Click("DocBarChkBx");
      ASSERT_EQ(ViewOptions.DocBar[0], 0);
      // Checked before the next tick: hiding the bar has to put its highlight out at once.
      EXPECT_EQ(PersonalizeHighlight() & phDocBar, 0);
      EXPECT_EQ(blinks(phDocBar), 0) << "a hidden document bar does not";
      kdr.Answer({idYes});
      Press(dbkCancel);
    };
    ASSERT_TRUE(RunWizard(kdr, {steps}));
  }));
}

TEST(Personalize, TheSampleSentenceStartsAgainInADocumentOfItsOwn) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/mine.rtf");
  WriteFileBytes(path, MakeRtf({"My text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* mine = kdr.ActiveDoc();
    ASSERT_NE(mine, nullptr);
    // The counter behind the names of new documents is noted, since the wizard's sample document
    // must not use up a number.
    const int32_t untitled = UntitledNameCounter;
    const std::string sample = Txt(txtPzSample);
    TScopedManualClock clock;
    // The typing delays are random; a fixed seed gives the same ones in every run.
    SetPersonalizeRandomSeed(7);
    std::vector<std::string> texts;
    const auto steps = [&] {
      ASSERT_EQ(Wizard().Step(), psText);
      TDoc* demo = kdr.ActiveDoc();
      ASSERT_NE(demo, mine) << "the sentence types into a document of the wizard's own";
      ASSERT_EQ(Wizard().DemoDocs().size(), 1u);
      // No delay is shorter than 100 ms or longer than 799 ms.
      clock.Clock.Advance(99);
      Wizard().Tick();
      EXPECT_EQ(Wizard().TypingPos(), 0u);
      // A step of 800 ms is longer than the longest delay, so each tick types one letter and
      // texts[i] holds the first i + 1 letters. For a sample of n letters, texts[n - 1] is the
      // whole sentence; the two extra rounds catch the new start, with one letter at n and two at
      // n + 1.
      for (size_t i = 0; i < sample.size() + 2; ++i) {
        clock.Clock.Advance(800);
        Wizard().Tick();
        texts.push_back(kdr.DocText(*demo));
      }
      // An unmodified document gives no reason to ask about saving when the wizard closes it.
      EXPECT_FALSE(DocState(*demo).Modified);
      // Back on the step: the demonstration stopped and its document is empty.
      ASSERT_NE(PersonalizeHighlight() & phTyping, 0);
      Press(dbkOK);
      EXPECT_EQ(Wizard().Step(), psToolbars);
      EXPECT_EQ(PersonalizeHighlight() & phTyping, 0);
      EXPECT_EQ(kdr.DocText(*demo), "");
      kdr.Answer({idYes});
      Press(dbkCancel);
    };
    ASSERT_TRUE(RunWizard(kdr, {steps}));
    // Has to hold before the indexes below are used; a step that broke off early would leave the
    // list too short.
    ASSERT_EQ(texts.size(), sample.size() + 2);
    EXPECT_EQ(texts[sample.size() - 1], sample);
    EXPECT_EQ(texts[sample.size()], sample.substr(0, 1)) << "it starts again at the first letter";
    EXPECT_EQ(texts[sample.size() + 1], sample.substr(0, 2));
    EXPECT_EQ(kdr.DocText(*mine), "My text.");
    EXPECT_EQ(kdr.OpenDocs().size(), 1u) << "closed without questions";
    EXPECT_EQ(UntitledNameCounter, untitled) << "no document number used up";
  }));
}

TEST(Personalize, ASettingsSaveWhileTheWizardRunsWritesTheUsersValues) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    // Both values differ from what the wizard puts in their place, so the user's and the wizard's
    // can be told apart.
    LoadSaveOptions.AutoSave = 7;
    GeneralOptions.SCFlags |= 1u << 7;
    std::string written;
    const auto steps = [&] {
      EXPECT_EQ(LoadSaveOptions.AutoSave, 0);
      EXPECT_EQ(GeneralOptions.SCFlags & (1u << 7), 0u);
      // Saves in the middle of the wizard: the file has to get the user's 7, while the memory goes
      // on holding the wizard's 0.
      ASSERT_TRUE(SaveSettings(false));
      EXPECT_EQ(LoadSaveOptions.AutoSave, 0) << "the wizard's values come back after the save";
      // The file is read while the wizard is still open, so the 7 in it cannot come from the
      // settings that Cancel puts back. A missing key gives an empty string and fails the
      // comparison too.
      TIniFile ini(SettingsFilePath(), TIniFile::imRead);
      ini.SelectSection("LoadSave");
      written = ini.ReadValue("AutoSave", "");
      kdr.Answer({idYes});
      Press(dbkCancel);
    };
    ASSERT_TRUE(RunWizard(kdr, {steps}));
    EXPECT_EQ(written, "7");
    EXPECT_EQ(LoadSaveOptions.AutoSave, 7);
    EXPECT_NE(GeneralOptions.SCFlags & (1u << 7), 0u);
  }));
}

TEST(Personalize, FinishQueuesTickedLanguagesAndAsksBeforeRemovingASpellchecker) {
  TTempFolders tmp;
  // Installed before the program starts, so that the run finds one spellchecker whose language can
  // be unticked.
  InstallEnglishDictionary(tmp);
  // Static, so that the downloader below can add to it without capturing anything. It outlives the
  // test body and is therefore emptied first.
  static std::vector<uint32_t> queued;
  queued.clear();
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    const TProofingModuleDownloader registered = ProofingModuleDownloader();
    SetProofingModuleDownloader([](uint32_t language) {
      queued.push_back(language);
      return true;
    });
    const size_t installed = GetSpellcheckManager().Spellcheckers.size();
    ASSERT_GE(installed, 1u);
    // Turns a language id into its row, as the list follows the order of PersonalizeLanguages. An
    // id that is not there gives the size of the table, one past the last row.
    auto row = [](int32_t language) {
      return static_cast<int>(std::find(PersonalizeLanguages.begin(), PersonalizeLanguages.end(), language) -
                              PersonalizeLanguages.begin());
    };
    const auto steps = [&] {
      TCheckListBox* list = Wizard().Languages();
      ASSERT_TRUE(list->Checked(row(0x0409))) << "the installed spellchecker's language is ticked";
      ASSERT_FALSE(list->Checked(row(0x0407)));
      // One change in each direction: English, which is installed, is unticked and German, which
      // is not ticked, is ticked. Finish then has to ask about the first and queue the second.
      list->SetChecked(row(0x0409), false);
      list->SetChecked(row(0x0407), true);
      NextTo(psBackups);
      kdr.Answer({idNo});
      Press(dbkOK);
    };
    ASSERT_TRUE(RunWizard(kdr, {steps}));
    EXPECT_TRUE(WasShown(kdr, txtPzRemoveSpellcheckers));
    EXPECT_EQ(GetSpellcheckManager().Spellcheckers.size(), installed) << "No keeps it";
    // Looks for the one language and leaves room for others in the queue; the next check makes
    // sure that the unticked one is not among them.
    EXPECT_NE(std::find(queued.begin(), queued.end(), 0x0407u), queued.end()) << "German is queued";
    EXPECT_EQ(std::find(queued.begin(), queued.end(), 0x0409u), queued.end());
    SetProofingModuleDownloader(registered);
  }));
}

}  // namespace personalizetest
