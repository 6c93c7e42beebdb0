/*
 * Drives two modal password dialogs, one for opening and one for saving, through queued steps and
 * scripted message box answers. Each test queues its steps before calling Execute, because the
 * call returns only once the dialog closes, and the steps do their work while it is open. A
 * rejected entry leaves the dialog open for the next step, so one Execute call can take several
 * steps. Remembered passwords and the ReuseEncPass option outlive a dialog, so the fixture resets
 * both around every test.
 */
#include "document/files/security/PasswordForms.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "document/files/security/EncryptedDocuments.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"

namespace passwordformstest {

namespace {

std::vector<std::string> Shown() {
  std::vector<std::string> texts;
  // Keeping just the texts lets one vector comparison check the wording, number and order of the
  // boxes.
  for (const TShownMessage& m : TMessageBoxScript::Instance().Shown()) texts.push_back(m.Text);
  return texts;
}

struct PasswordForms : ::testing::Test {
  TModalDriver Driver;
  void SetUp() override {
    ForgetRememberedPasswords();
    LoadSaveOptions.ReuseEncPass = 0;
  }
  void TearDown() override {
    // A step still queued here means a dialog closed earlier than the test planned, or never
    // opened.
    EXPECT_TRUE(Driver.Done());
    TMessageBoxScript::Instance().End();
    ForgetRememberedPasswords();
    LoadSaveOptions.ReuseEncPass = 0;
  }
};

TEST_F(PasswordForms, OpeningAsksForAPasswordThatIsNotBlank) {
  TMessageBoxScript::Instance().Begin({idOK});
  Driver.Then([] {
    TEncPswdForOpeningForm* dialog = FindOpenForm<TEncPswdForOpeningForm>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption(), "Specify Password");
    // Hidden, with a button that shows it.
    EXPECT_TRUE(dialog->Edt()->Hidden());
    EXPECT_EQ(dialog->Edt()->MaxLength(), 64);
    dialog->ShowBtn()->OnClick(dialog->ShowBtn());
    EXPECT_FALSE(dialog->Edt()->Hidden());
    // A blank password keeps the dialog open.
    dialog->DlgButtonClick(dialog->Edt());
    EXPECT_EQ(dialog->ModalResult(), mrNone);
  });
  // The blank entry left the same dialog open, so this step continues in it and ends the Execute
  // call below.
  Driver.Then([] {
    TEncPswdForOpeningForm* dialog = FindOpenForm<TEncPswdForOpeningForm>();
    ASSERT_NE(dialog, nullptr);
    dialog->Edt()->SetCaption("Open Sesame");
    dialog->MemChkBx()->SetChecked(true);
    dialog->DlgButtonClick(dialog->Edt());
  });
  TSecretText password;
  ASSERT_TRUE(TEncPswdForOpeningForm::Execute(password));
  EXPECT_EQ(password.View(), "Open Sesame");
  EXPECT_EQ(Shown(), std::vector<std::string>{"This value cannot be blank."});
  // The box keeps the password for the other encrypted documents of this run.
  EXPECT_EQ(LoadSaveOptions.ReuseEncPass, 1);

  // Cancel gives nothing and changes nothing.
  Driver.Then([] { FindOpenForm<TEncPswdForOpeningForm>()->SetModalResult(mrCancel); });
  EXPECT_FALSE(TEncPswdForOpeningForm::Execute(password));
  EXPECT_EQ(LoadSaveOptions.ReuseEncPass, 1);
}

TEST_F(PasswordForms, SavingChecksBothEntriesInOrder) {
  struct TStep {
    const char* First;
    const char* Second;
    const char* Message;  // nullptr: accepted
    // "short77" has 7 characters, one below the minimum, and "longenough" differs from the first
    // entry only in case.
    bool Cleared;         // both entries are cleared
  };
  const TStep steps[] = {
      {"", "", "This value cannot be blank.", false},
      {"short77", "short77", "The password cannot be shorter than 8 characters.", true},
      {"LongEnough", "", "Please reenter password.", false},
      {"LongEnough", "longenough", "Both password entries must match.", true},
      {"LongEnough", "LongEnough", nullptr, false},
  };
  // One answer for each rejected step: four of the five rows carry a message.
  std::deque<int32_t> answers;
  for (const TStep& s : steps)
    if (s.Message) answers.push_back(idOK);
  TMessageBoxScript::Instance().Begin(answers);
  // The step is captured by value, so the queued lambda doesn't depend on the loop variable.
  for (const TStep& s : steps)
    Driver.Then([s] {
      TEncPswdForSavingForm* dialog = FindOpenForm<TEncPswdForSavingForm>();
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->Edt()->Hidden() && dialog->Edt2()->Hidden());
      dialog->Edt()->SetCaption(s.First);
      dialog->Edt2()->SetCaption(s.Second);
      // Ticked only with the accepted pair, which is what sets ReuseEncPass to 2 below.
      if (!s.Message) dialog->MemChkBx()->SetChecked(true);
      dialog->DlgButtonClick(dialog->Edt());
      if (!s.Message) return;
      EXPECT_EQ(dialog->ModalResult(), mrNone) << s.Message;
      // The first row clears nothing, yet its entry is empty because it was typed empty; hence the
      // second condition. "LongEnough" with a blank second entry must stay.
      EXPECT_EQ(dialog->Edt()->Caption().empty(), s.Cleared || !*s.First) << s.Message;
    });
  TSecretText password;
  ASSERT_TRUE(TEncPswdForSavingForm::Execute(password));
  EXPECT_EQ(password.View(), "LongEnough");
  std::vector<std::string> expected;
  for (const TStep& s : steps)
    if (s.Message) expected.push_back(s.Message);
  EXPECT_EQ(Shown(), expected);
  // Ticked, the password is suggested the next time.
  EXPECT_EQ(LoadSaveOptions.ReuseEncPass, 2);
  Driver.Then([] {
    TEncPswdForSavingForm* dialog = FindOpenForm<TEncPswdForSavingForm>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Edt()->Caption(), "LongEnough");
    EXPECT_EQ(dialog->Edt2()->Caption(), "LongEnough");
    dialog->SetModalResult(mrCancel);
  });
  EXPECT_FALSE(TEncPswdForSavingForm::Execute(password));
}

}  // namespace

}  // namespace passwordformstest
