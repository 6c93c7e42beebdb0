/*
 * Checks the writing target dialog without showing it: a form is built on a document, its controls
 * are set and its button handler is called directly. The form starts from the document's own
 * target, or from the last choices in the general options when there is none. OK writes to both
 * places, so each new form in a test sees what the previous one stored.
 */
#include "ui/commands/forms/WritingTarget.h"

#include <gtest/gtest.h>

#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestDocBuilder.h"
#include "ui/commands/statusbar/StatusBar.h"

namespace {

class WritingTarget : public ::testing::Test {
 protected:
  // The general options are global and the dialog changes them, so each test starts from the same
  // values.
  void SetUp() override {
    GeneralOptions.WritingTarget = 500;
    GeneralOptions.WritingTargetType = 2;
  }
  // Runs the dialog's OK handling with the given settings.
  static bool Ok(TTargetForm& form, bool checked, int32_t amount, int unit) {
    form.ChkBx()->SetChecked(checked);
    form.ChkBxClick();
    form.Edt()->SetValue(amount);
    form.CmbBx()->SetItemIndex(unit);
    // The result is set before the handler runs, as a pressed OK button would have it. The handler
    // refuses by setting it back, which is why the result is compared afterwards.
    form.SetModalResult(mrOk);
    form.DlgButtonClick(&form);
    return form.ModalResult() == mrOk;
  }
  TTestDoc T{"one two three four five"};
};

}  // namespace

TEST_F(WritingTarget, ADocumentWithoutTargetShowsTheLastChoices) {
  // These values differ from those of SetUp, so the form must have read the options at its
  // construction.
  GeneralOptions.WritingTarget = 750;
  GeneralOptions.WritingTargetType = 1;
  TTargetForm form(nullptr, T.Doc());
  EXPECT_FALSE(form.ChkBx()->Checked());
  EXPECT_FALSE(form.Edt()->Enabled());
  EXPECT_FALSE(form.CmbBx()->Enabled());
  EXPECT_EQ(form.Edt()->Value(), 750);
  EXPECT_EQ(form.CmbBx()->ItemIndex(), 1);
  EXPECT_EQ(form.CmbBx()->Count(), 3);
  EXPECT_EQ(form.Caption(), "Writing Target");
}

TEST_F(WritingTarget, SettingChangingAndClearingTheTarget) {
  TDoc& doc = T.Doc();
  {
    TTargetForm form(nullptr, doc);
    ASSERT_TRUE(Ok(form, true, 1000, 2));
  }
  // A new target starts at the document's present word count.
  EXPECT_EQ(DocInfo(doc).WritingTargetAmount, 1000);
  // Unit 2 counts words, and the fixture text has five.
  EXPECT_EQ(DocInfo(doc).WritingTargetBase, 5);
  EXPECT_EQ(DocInfo(doc).WritingTargetProgress, 0);
  EXPECT_EQ(GeneralOptions.WritingTarget, 1000);
  // Raising the amount keeps the progress made.
  DocInfo(doc).WritingTargetProgress = 12;
  {
    TTargetForm form(nullptr, doc);
    EXPECT_TRUE(form.ChkBx()->Checked());
    EXPECT_EQ(form.Edt()->Value(), 1000);
    // The unit is the same as before, so just the amount changes.
    ASSERT_TRUE(Ok(form, true, 2000, 2));
  }
  EXPECT_EQ(DocInfo(doc).WritingTargetProgress, 12);
  EXPECT_EQ(DocInfo(doc).WritingTargetBase, 5);
  // Another unit starts again with a new base.
  {
    TTargetForm form(nullptr, doc);
    ASSERT_TRUE(Ok(form, true, 2000, 1));
  }
  EXPECT_EQ(DocInfo(doc).WritingTargetProgress, 0);
  // Unit 1 counts characters with spaces: 19 letters and 4 spaces make 23.
  EXPECT_EQ(DocInfo(doc).WritingTargetBase, 23);
  EXPECT_EQ(GeneralOptions.WritingTargetType, 1);
  // Clearing the box removes the target.
  {
    TTargetForm form(nullptr, doc);
    // The amount of 2000 is ignored with the box cleared; a stored amount of 0 means no target.
    ASSERT_TRUE(Ok(form, false, 2000, 1));
  }
  EXPECT_EQ(DocInfo(doc).WritingTargetAmount, 0);
  TStatusFacts facts;
  facts.HasDocument = true;
  facts.TargetAmount = DocInfo(doc).WritingTargetAmount;
  EXPECT_EQ(StatusFieldText(sbTarget, facts), "");
}

TEST_F(WritingTarget, AnAmountOutOfRangeKeepsTheDialogOpen) {
  TTargetForm form(nullptr, T.Doc());
  form.ChkBx()->SetChecked(true);
  form.ChkBxClick();
  form.Edt()->SetText("5");
  TMessageBoxScript::Instance().Push(idOK);
  form.SetModalResult(mrOk);
  form.DlgButtonClick(&form);
  // mrNone is what keeps a modal form running, and the document must still be without a target.
  EXPECT_EQ(form.ModalResult(), mrNone);
  EXPECT_EQ(DocInfo(T.Doc()).WritingTargetAmount, 0);
}
