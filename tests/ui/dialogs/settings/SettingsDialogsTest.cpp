/*
 * Drives the settings dialogs as a user would, then checks both the controls and the values left
 * behind. Some tests build a form on the stack and call its methods directly. Others call a modal
 * Show function, and for those a TModalDriver step has to be queued first, because the call
 * returns only once that step has closed the form. Tests that expect a message box give
 * TMessageBoxScript the answer beforehand and read the text or the count from Shown() afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/text/TextEditing.h"
#include "document/files/templates/DocumentTemplates.h"
#include "foundation/files/DocFormatIds.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocState.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/LangManager.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FolderFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/dialogs/settings/CheckListBox.h"
#include "ui/dialogs/settings/DocFormatsDialog.h"
#include "ui/dialogs/settings/ProgramDialogs.h"
#include "ui/dialogs/settings/SmallSettingsDialogs.h"

namespace settingsdialogstest {

namespace {

// Looks the button up by its kind and clicks just inside its top left corner. The callers use it
// as the last action of a driver step, where the click ends the modal dialog.
void Press(TStdDlgForm& form, uint8_t kind) { SimulateClick(form.DlgButtons()->Button(kind), 3, 3); }

TEST(DefaultZoomDialog, TheButtonsTheBoxAndTheTypedPercentage) {
  struct TCase {
    const char* Name;
    int32_t Start;
    std::function<void(TDefZoomForm&)> Drive;
    // The value the caller's variable must hold after OK.
    int32_t Stored;
  };
  // A negative value selects one of the fixed buttons, 0 means no default zoom and a positive
  // value is a percentage. Unticking at -4 stores 0, while ticking at 0 starts from 100.
  const TCase cases[] = {
      {"two pages", 100, [](TDefZoomForm& f) { SimulateClick(f.ButtonOf(-4), 3, 3); }, -4},
      {"unticked", -4, [](TDefZoomForm& f) { SimulateClick(f.Always(), 3, 3); }, 0},
      {"ticked from nothing", 0, [](TDefZoomForm& f) { SimulateClick(f.Always(), 3, 3); }, 100},
      {"typed", 0,
       [](TDefZoomForm& f) {
         // With a start value of 0 the edit is disabled, so the box is ticked before 150 is typed
         // over the initial 100.
         SimulateClick(f.Always(), 3, 3);
         f.Edit()->SetText("150");
       },
       150},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int32_t zoom = c.Start;
    TModalDriver driver;
    // Queued before the dialog is shown, since nothing after the Show call runs until the form has
    // closed.
    driver.Then([&] {
      TDefZoomForm* f = FindOpenForm<TDefZoomForm>();
      ASSERT_NE(f, nullptr);
      c.Drive(*f);
      Press(*f, dbkOK);
    });
    ASSERT_TRUE(ShowDefaultZoomDialog(zoom));
    EXPECT_EQ(zoom, c.Stored);
  }
  // The controls follow the value: a negative value leaves the edit blank.
  TDefZoomForm form(nullptr, -1);
  EXPECT_TRUE(form.Always()->Checked());
  EXPECT_TRUE(form.ButtonOf(-1)->Checked());
  EXPECT_TRUE(form.Edit()->Blank());
  // Zero is the off state: the edit and the buttons are both disabled.
  TDefZoomForm off(nullptr, 0);
  EXPECT_FALSE(off.Edit()->Enabled());
  EXPECT_FALSE(off.ButtonOf(200)->Enabled());
}

TEST(DefaultZoomDialog, AnInvalidPercentageKeepsTheDialogOpen) {
  TMessageBoxScript::Instance().Begin({idOK});
  TDefZoomForm form(nullptr, 100);
  form.Edit()->SetText("5");
  // No modal loop runs here, so the result a click on OK would bring is set by hand. The handler
  // must put it back to mrNone when it refuses the 5, which is what keeps a dialog open.
  form.SetModalResult(mrOk);
  form.DlgButtonClick(form.DlgButtons()->Button(dbkOK));
  EXPECT_EQ(form.ModalResult(), mrNone);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
}

TEST(FontSizesDialog, AddingRemovingAndTheBuiltInList) {
  TFontSizesForm form(nullptr, DefaultFontSizes());
  EXPECT_FALSE(form.DefaultButton()->Enabled());
  form.Edit()->SetText("10.5");
  form.Add();
  // Sizes are kept in half points and in ascending order. Typing 10.5 gives 21, which lands
  // between 20 and 22, and row 0 shows the stored 16 as "8".
  const std::vector<int32_t> expected{16, 18, 20, 21, 22, 24, 28, 32, 36, 40, 44, 48, 52, 56, 72, 96, 144};
  EXPECT_EQ(form.Sizes, expected);
  EXPECT_EQ(form.List()->Items()[form.List()->ItemIndex()], "10.5");
  EXPECT_EQ(form.List()->Items()[0], "8");
  EXPECT_TRUE(form.DefaultButton()->Enabled());
  // A size already listed is selected, not added again.
  form.Edit()->SetText("10");
  form.Add();
  EXPECT_EQ(form.Sizes.size(), expected.size());
  // 10 points is stored as 20, which is the third entry after 16 and 18, hence row 2.
  EXPECT_EQ(form.List()->ItemIndex(), 2);
  form.RestoreDefault();
  EXPECT_EQ(form.Sizes, DefaultFontSizes());
  EXPECT_FALSE(form.DefaultButton()->Enabled());

  // The last size cannot go.
  TMessageBoxScript::Instance().Begin({idOK});
  // A single entry of 24 half points, that is 12 points, so Remove would empty the list.
  TFontSizesForm one(nullptr, {24});
  one.List()->SetItemIndex(0);
  one.Remove();
  EXPECT_EQ(one.Sizes, std::vector<int32_t>{24});
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "Font sizes must include at least one item.");
}

TEST(OptionalMessagesDialog, TheOrderTheTextsAndTheAssumedAnswers) {
  TOptionalStates states{};
  // Bit 0x80 marks a message as switched off, and the low bits hold the answer assumed in its
  // place. A state of 0 means that the message is still asked.
  states[8] = 0x80 | biOK;  // an OK-only notice switched off
  TOptionalMsgForm form(nullptr, states);
  ASSERT_EQ(form.List()->Count(), 49);
  // Rows do not follow the message numbers: row 1 shows message 45 and row 4 shows message 8.
  // States are indexed by message number, so a row has to go through IdOfRow first.
  const uint8_t first[] = {0, 45, 3, 4, 8, 1, 2, 44};
  for (int row = 0; row < 8; ++row) EXPECT_EQ(TOptionalMsgForm::IdOfRow(row), first[row]);
  EXPECT_EQ(TOptionalMsgForm::IdOfRow(48), 43);
  for (int row = 0; row < 49; ++row) {
    const std::string text = form.List()->Items()[row];
    // Every message has to fit on one row, so line breaks and unfilled %s placeholders must be
    // gone from the list text.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << row;
    EXPECT_EQ(text.find("%s"), std::string::npos) << row;
  }
  EXPECT_FALSE(form.List()->Checked(4)) << "message 8 is switched off";
  EXPECT_TRUE(form.List()->Checked(3));

  // Unticking the Safe Copies question (Yes/No) assumes "Yes".
  const int safeCopies = 3;
  ASSERT_EQ(TOptionalMsgForm::IdOfRow(safeCopies), 4);
  form.List()->ToggleItem(safeCopies);
  EXPECT_EQ(form.States[4], 0x80 | biYes);
  EXPECT_TRUE(form.AnswerLabel()->Visible());
  ASSERT_EQ(form.Answers()->Count(), 2);
  EXPECT_EQ(form.Answers()->Items()[0], "Yes");
  EXPECT_EQ(form.Answers()->ItemIndex(), 0);
  form.Answers()->SetItemIndex(1);
  // The change event is raised by hand to stand in for a user's pick. It rewrites the stored state
  // from 0x80 | biYes to 0x80 | biNo, and the message stays switched off.
  form.Answers()->OnChange(form.Answers());
  EXPECT_EQ(form.States[4], 0x80 | biNo);
  // Ticking it again asks again, without an answer.
  form.List()->ToggleItem(safeCopies);
  EXPECT_EQ(form.States[4], 0);
  EXPECT_FALSE(form.Answers()->Visible());
  // A switched-off notice with OK only offers no answer.
  form.List()->SetItemIndex(4);
  form.SelectionChange();
  EXPECT_FALSE(form.Answers()->Visible());
}

// Used by the template test, whose expected message contains the path of the templates folder.
class SettingsDialogsFolders : public TFolderFixture {
 protected:
  void SetUp() override {
    TFolderFixture::SetUp();
    RunFrom(false);
  }
};

TEST_F(SettingsDialogsFolders, ADeletedTemplateIsNamedWithItsFullPathAndKept) {
  TDefDocTemplates templates;
  templates.DefDocFmt = dfDocx;
  templates.Templates[1] = u"Letters/Gone.doc";
  TMessageBoxScript::Instance().Begin({idOK});
  TModalDriver driver;
  driver.Then([&] {
    TDocFmtAssocForm* f = FindOpenForm<TDocFmtAssocForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DefaultFormat()->Items()[f->DefaultFormat()->ItemIndex()], "MS Word DOCX");
    f->Formats()->SetItemIndex(1);
    f->ShowFormat();
    EXPECT_EQ(f->Template()->Text(), "Letters/Gone.doc");
    // The default format is changed before Cancel on purpose. If the dialog wrote straight into
    // the caller's record, the dfDocx check at the end would fail.
    f->DefaultFormat()->SetItemIndex(0);
    f->DefaultFormat()->OnChange(f->DefaultFormat());
    Press(*f, dbkCancel);
  });
  EXPECT_FALSE(ShowDocFormatsDialog(templates));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "Cannot open file \"" + GetTemplatesFolder() + "Letters/Gone.doc\".");
  EXPECT_EQ(templates.Templates[1], u"Letters/Gone.doc");
  EXPECT_EQ(templates.DefDocFmt, dfDocx) << "Cancel keeps the record";
}

TEST(StatusBarDialog, TicksChangeTheBarAtOnceCancelPutsThemBackNotificationsStay) {
  // The panel mask is a global shared with other tests, so it is saved here and put back at the
  // end.
  const uint32_t saved = ViewOptions.SBarPanels3;
  constexpr uint32_t words = 1u << 9;
  // The base mask has bit 9 clear, so the Words bit is added to give the first toggle something to
  // remove.
  ViewOptions.SBarPanels3 = 0x1FC075 | words;
  {
    // The inner scope destroys the form before the saved mask is restored.
    TCustomizeStatusBarForm form(nullptr);
    ASSERT_EQ(form.Items()->Count(), kStatusBarItemCount);
    EXPECT_EQ(form.Items()->Items()[9], "Words");
    form.Items()->ToggleItem(9);
    EXPECT_EQ(ViewOptions.SBarPanels3 & words, 0u) << "gone while the dialog is open";
    // Item 20 cannot be unticked: after the toggle it is still checked and its bit is still in the
    // mask.
    form.Items()->ToggleItem(20);
    EXPECT_TRUE(form.Items()->Checked(20));
    EXPECT_NE(ViewOptions.SBarPanels3 & kAlwaysShownStatusItem, 0u);
    form.SetModalResult(mrCancel);
    form.DlgButtonClick(form.DlgButtons()->Button(dbkCancel));
    EXPECT_NE(ViewOptions.SBarPanels3 & words, 0u) << "Cancel brings it back";
  }
  ViewOptions.SBarPanels3 = saved;
}

TEST(DefaultLanguageDialog, UntickedSetsNoneAndLeavesTheRecentLanguages) {
  TTestDoc t{"text"};
  // The operation takes the address of the language identifier; 1031 is German.
  int32_t german = 1031;
  DocState(t.Doc()).DoOperation(ocSetDefaultLanguage, &german, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(TypingStateOf(t.Doc()).DefaultLanguage, german);
  TLangManager* languages = GetLangManager();
  // Captured after the document's language is set, so that only the dialog can cause a difference.
  // Comparing the entries one by one also catches a change of order.
  std::vector<void*> recent;
  for (int i = 0; i < languages->Recent.Count(); ++i) recent.push_back(languages->Recent[i]);
  TModalDriver driver;
  driver.Then([&] {
    TDefLangForm* f = FindOpenForm<TDefLangForm>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Associate()->Checked());
    EXPECT_EQ(f->Chosen(), german);
    // Unticking disables the language list, and OK then stores 0 instead of the language still
    // chosen in it.
    SimulateClick(f->Associate(), 3, 3);
    EXPECT_FALSE(f->Languages()->Enabled());
    Press(*f, dbkOK);
  });
  ASSERT_TRUE(ShowDefaultLanguageDialog(t.Doc()));
  EXPECT_EQ(TypingStateOf(t.Doc()).DefaultLanguage, 0);
  std::vector<void*> after;
  for (int i = 0; i < languages->Recent.Count(); ++i) after.push_back(languages->Recent[i]);
  EXPECT_EQ(after, recent);
}

}  // namespace

}  // namespace settingsdialogstest
