// Tools > AutoCorrect... over a document with its prompt, and the
// AutoCorrect Options dialog, in the running program: the prompt's answers
// decide what stays, the run undoes as one step and is saved with its
// formats; a replacement added in the dialog is used by typing at once and
// is in the settings file after exit; so are a smart-space rule changed in
// the "Rules..." dialog and a language rule of "More Options...".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/proofing/AutocorrectOptionsDialog.h"
#include "ui/proofing/AutocorrectPrompt.h"
#include "ui/proofing/AutocorrectRulesDialog.h"

namespace autocorrectdialogstest {

namespace {

void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

// Answers the run's prompt from inside it, as a user would: each time it
// asks, Look (when given) sees it first, then the next answer is clicked.
// Lives until the run is over; Answers holds those not given.
class TPromptAnswers {
 public:
  TPromptAnswers(TModalDriver& driver, std::vector<int32_t> answers,
                 std::function<void(TAutocorrectForm&)> look = nullptr)
      : Answers(std::move(answers)), FDriver(driver), FLook(std::move(look)) {
    FDriver.Then([this] { Step(); });
  }
  std::vector<int32_t> Answers;

 private:
  void Step() {
    TAutocorrectForm* prompt = FindOpenForm<TAutocorrectForm>();
    if (!prompt || !prompt->Asking()) return FDriver.Then([this] { Step(); });
    if (FLook) FLook(*prompt);
    SimulateClick(prompt->Button(Answers.front()), 3, 3);
    Answers.erase(Answers.begin());
    if (!Answers.empty()) FDriver.Then([this] { Step(); });
  }
  TModalDriver& FDriver;
  std::function<void(TAutocorrectForm&)> FLook;
};

TEST(AutoCorrectDialogs, TheRunAsksAndOneUndoTakesItBack) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/run.rtf");
  WriteFileBytes(path, MakeRtf({"We saw teh cat.", "Then teh dog came 1st."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const std::string before = kdr.DocText(*doc);
    // The prompt is answered as a user would: Accept All on the first
    // replacement, Accept on the ordinal.
    std::vector<std::string> questions;
    bool otherWindowsDisabled = false;
    TModalDriver driver;
    TPromptAnswers prompt(driver, {aaAcceptAll, aaAccept}, [&](TAutocorrectForm& form) {
      questions.push_back(form.Question()->Caption());
      otherWindowsDisabled = !kdr.Main().Enabled();
    });
    kdr.Answer({1});
    ASSERT_TRUE(kdr.ClickMenu(cmdAutocorrect));
    kdr.Idle();
    ASSERT_TRUE(prompt.Answers.empty()) << "the prompt did not ask twice";
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], "Replace\n\"teh\" with\n\"the\"");
    EXPECT_EQ(questions[1], "Format ordinals with superscript");
    EXPECT_TRUE(otherWindowsDisabled);
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "AutoCorrect complete.\r3 change(s) made.");
    // The windows are back and the prompt is gone.
    EXPECT_TRUE(kdr.Main().Enabled());
    EXPECT_FALSE(FindOpenForm<TAutocorrectForm>()->Visible());
    EXPECT_EQ(kdr.DocText(*doc), "We saw the cat.\r\nThen the dog came 1st.");

    kdr.Key('S', ssCtrl);
    kdr.Idle();
    EXPECT_EQ(kdr.ReadDocumentText(path), "We saw the cat.\r\nThen the dog came 1st.");
    EXPECT_NE(ReadFileBytes(path).find("\\super"), std::string::npos) << "the ordinal is saved as superscript";
    // One Undo takes back all three.
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(*doc), before);
  }));
}

// AutoCorrect All on the first question of a long paragraph: every later
// correction is made without a question, the paragraph comes out whole
// and one Undo puts back the text as it was.
TEST(AutoCorrectDialogs, AutoCorrectAllOverALongParagraph) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/long.rtf");
  const int units = 250;
  std::string typed = "So ", corrected = "So ";
  for (int i = 0; i < units; ++i) {
    typed += "teh cat and teh dog, ";
    corrected += "the cat and the dog, ";
  }
  typed += "end.";
  corrected += "end.";
  WriteFileBytes(path, MakeRtf({"First teh line.", typed}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const std::string before = kdr.DocText(*doc);
    int asked = 0;
    TModalDriver driver;
    TPromptAnswers prompt(driver, {aaAutoAll}, [&](TAutocorrectForm&) { ++asked; });
    kdr.Answer({1});
    ASSERT_TRUE(kdr.ClickMenu(cmdAutocorrect));
    kdr.Idle();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "AutoCorrect complete.\r" + std::to_string(2 * units + 1) + " change(s) made.");
    EXPECT_TRUE(kdr.Main().Enabled());
    EXPECT_EQ(kdr.DocText(*doc), "First the line.\r\n" + corrected);
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(*doc), before);
  }));
}

// Accept All on a replacement, then a question at the end of a long
// paragraph after many corrections made without one: when the prompt asks,
// the paragraph is laid out on its page with the correction selected and
// the caret in view.
TEST(AutoCorrectDialogs, AQuestionAfterSilentCorrectionsShowsItsCorrection) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/later.rtf");
  std::string typed = "So ", corrected = "So ";
  for (int i = 0; i < 250; ++i) {
    typed += "teh cat and teh dog, ";
    corrected += "the cat and the dog, ";
  }
  WriteFileBytes(path, MakeRtf({"First teh line.", typed + "the 1st end."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    const std::string before = kdr.DocText(*doc);
    std::string textAsked;
    bool placed = false, selected = false, inView = false;
    int asked = 0;
    TModalDriver driver;
    TPromptAnswers prompt(driver, {aaAcceptAll, aaAccept}, [&](TAutocorrectForm&) {
      if (++asked != 2) return;
      textAsked = kdr.DocText(*doc);
      const TPar* par = DocCore(*doc).GetPar(1);
      placed = par->IsPlaced() && par->GetLineCount() > 1;
      selected = DocSelection(*doc).HasSelection() && DocSelection(*doc).Selection->GetItem(0)->Start.Pos.Par == 1;
      inView = DocSelection(*doc).IsCaretRectInView();
    });
    kdr.Answer({1});
    ASSERT_TRUE(kdr.ClickMenu(cmdAutocorrect));
    kdr.Idle();
    ASSERT_TRUE(prompt.Answers.empty());
    EXPECT_EQ(textAsked, "First the line.\r\n" + corrected + "the 1st end.");
    EXPECT_TRUE(placed);
    EXPECT_TRUE(selected);
    EXPECT_TRUE(inView);
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text, "AutoCorrect complete.\r502 change(s) made.");
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(kdr.DocText(*doc), before);
  }));
}

TEST(AutoCorrectDialogs, AReplacementAddedInTheOptionsIsTypedAndSaved) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    kdr.Command(cmdNew);
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    bool opened = false;
    TModalDriver driver;
    driver.Then([&] {
      TAutocorrectOptionsForm* form = TAutocorrectOptionsForm::Running();
      ASSERT_NE(form, nullptr);
      opened = true;
      EXPECT_EQ(form->Caption().rfind("AutoCorrect Options: ", 0), 0u) << form->Caption();
      form->RplcEdt()->SetFocus();
      for (char c : std::string("kst")) SimulateKey(form->RplcEdt(), static_cast<uint16_t>(toupper(c)), 0, char16_t(c));
      form->WithEdt()->SetText("Kestrane");
      EXPECT_TRUE(form->Btn("AddBtn")->Enabled());
      EXPECT_FALSE(form->Btn("RplcBtn")->Enabled());
      SimulateClick(form->Btn("AddBtn"), 3, 3);
      EXPECT_FALSE(form->Btn("AddBtn")->Enabled()) << "the key is in the list now";
      EXPECT_TRUE(form->Btn("RestoreBtn")->Enabled());
      // User-added entries come first.
      ASSERT_FALSE(form->DisplayedEntries().empty());
      EXPECT_EQ(form->DisplayedEntries().front(), u"kst\tKestrane");
      Press(*form, dbkOK);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdAutocorrectOptions));
    kdr.Idle();
    ASSERT_TRUE(opened) << "the dialog did not open";
    kdr.Type("We use kst ");
    EXPECT_EQ(kdr.DocText(*doc), "We use Kestrane ");
    kdr.Answer({7});
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  // After exit the settings file holds it, and the next start uses it.
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TIniFile ini(SettingsFilePath(), TIniFile::imRead);
    ini.SelectSection("Autocorrect\\9");
    EXPECT_NE(ini.ReadValue("RplcTxt", "").find("kst\tKestrane"), std::string::npos);
    kdr.Command(cmdNew);
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Type("kst ");
    EXPECT_EQ(kdr.DocText(*doc), "Kestrane ");
  }));
}

TEST(AutoCorrectDialogs, CancelPutsTheListBack) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    kdr.Command(cmdNew);
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TModalDriver driver;
    driver.Then([&] {
      TAutocorrectOptionsForm* form = TAutocorrectOptionsForm::Running();
      ASSERT_NE(form, nullptr);
      form->RplcEdt()->SetText("kst");
      form->WithEdt()->SetText("Kestrane");
      SimulateClick(form->Btn("AddBtn"), 3, 3);
      // "teh" is a built-in key: typing it offers Replace, not Add.
      form->RplcEdt()->SetText("teh");
      form->WithEdt()->SetText("THE");
      EXPECT_FALSE(form->Btn("AddBtn")->Enabled());
      EXPECT_TRUE(form->Btn("RplcBtn")->Enabled());
      SimulateClick(form->Btn("RplcBtn"), 3, 3);
      SimulateClick(form->Check("RplcChkBx"), 3, 3);
      Press(*form, dbkCancel);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdAutocorrectOptions));
    kdr.Idle();
    kdr.Type("We kst teh ");
    EXPECT_EQ(kdr.DocText(*doc), "We kst the ");
  }));
}

TEST(AutoCorrectDialogs, ASmartSpaceRuleChangedInItsDialogIsTypedAndSaved) {
  TTempFolders tmp;
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    kdr.Command(cmdNew);
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    bool changed = false;
    TModalDriver driver;
    driver.Then([&] {
      TAutocorrectOptionsForm* form = TAutocorrectOptionsForm::Running();
      ASSERT_NE(form, nullptr);
      EXPECT_TRUE(form->Btn("RulesBtn")->Enabled());
      SimulateClick(form->Btn("RulesBtn"), 3, 3);
    });
    driver.Then([&] {
      TAutocorrectRulesForm* rules = FindOpenForm<TAutocorrectRulesForm>();
      ASSERT_NE(rules, nullptr);
      EXPECT_EQ(rules->Caption(), "Smart Space Management");
      // A space before the closing quote: it joins the BEFORE edit.
      EXPECT_EQ(rules->REdt()->Text().find("\xE2\x80\x9D"), std::string::npos);
      TAutocorrectRulesForm::AppendChar(rules->REdt(), u'\u201D');
      changed = true;
      Press(*rules, dbkOK);
    });
    driver.Then([&] { Press(*TAutocorrectOptionsForm::Running(), dbkOK); });
    ASSERT_TRUE(kdr.ClickMenu(cmdAutocorrectOptions));
    kdr.Idle();
    ASSERT_TRUE(changed) << "the rules dialog did not open";
    kdr.Type("He said \"so\"");
    EXPECT_EQ(kdr.DocText(*doc), "He said \xE2\x80\x9Cso\xC2\xA0\xE2\x80\x9D");
    kdr.Answer({7});
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    TIniFile ini(SettingsFilePath(), TIniFile::imRead);
    ini.SelectSection("Autocorrect\\9");
    EXPECT_EQ(ini.ReadValue("SR", ""), "\xE2\x80\x9D");
  }));
}

TEST(AutoCorrectDialogs, FrenchMoreOptionsSwitchOnTheThousandsRule) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/fr.rtf");
  WriteFileBytes(path, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\lang1036 Il y a\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    kdr.Key(VK_END, ssCtrl);
    kdr.Type(" 12345 ");
    EXPECT_EQ(kdr.DocText(*doc), "Il y a 12345 ") << "off by default";
    bool ticked = false;
    TModalDriver driver;
    driver.Then([&] {
      TAutocorrectOptionsForm* form = TAutocorrectOptionsForm::Running();
      ASSERT_NE(form, nullptr);
      ASSERT_TRUE(form->Btn("MoreOptBtn")->Visible());
      SimulateClick(form->Btn("MoreOptBtn"), 3, 3);
    });
    driver.Then([&] {
      TLangSpecificFlagsForm* flags = FindOpenForm<TLangSpecificFlagsForm>();
      ASSERT_NE(flags, nullptr);
      ASSERT_EQ(flags->List()->Count(), 3);
      flags->List()->ToggleItem(1);
      ticked = true;
      Press(*flags, dbkOK);
    });
    driver.Then([&] { Press(*TAutocorrectOptionsForm::Running(), dbkOK); });
    ASSERT_TRUE(kdr.ClickMenu(cmdAutocorrectOptions));
    kdr.Idle();
    ASSERT_TRUE(ticked) << "More Options did not open";
    kdr.Type("67890 ");
    EXPECT_EQ(kdr.DocText(*doc),
              "Il y a 12345 67\xC2\xA0"
              "890 ");
    kdr.Answer({7});
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  // The French flags (all rules on now) are in the settings file.
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession&) {
    TIniFile ini(SettingsFilePath(), TIniFile::imRead);
    ini.SelectSection("Autocorrect\\12");
    EXPECT_EQ(ini.ReadValue("Flags", ""), std::to_string(0x7FFFFFFF));
  }));
}

}  // namespace

}  // namespace autocorrectdialogstest
