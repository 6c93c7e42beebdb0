/*
 * Drives the string-list editor and the single-string prompt through their open dialogs, clicking
 * buttons and setting texts. Execute does not return until its dialog closes, so a test first
 * queues its steps with the modal driver, along with answers for message boxes and file dialogs,
 * and only then calls Execute, during which they run. What follows Execute checks the returned
 * flag, the caller's list or string and the messages shown. Steps and answers are used up in the
 * order they were queued, so that order is part of each scenario.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/controls/AdvComboBox.h"
#include "foundation/forms/StrEditForms.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/input/Keys.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ModalDriver.h"

namespace {

// Copied into a vector so that one EXPECT_EQ compares content, order and length together and
// prints both lists on a mismatch.
std::vector<std::string> Strings(const TStringList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

TStringList MakeList(std::initializer_list<const char*> items) {
  TStringList l;
  for (const char* s : items) l.Add(s);
  return l;
}

struct StrLstEditTest : ::testing::Test {
  TModalDriver Driver;
  TTempFolders Temp;
  // Looked up again at each call, because the form is open only while the static Execute runs and
  // no pointer to it can be taken beforehand.
  TStrLstEditForm* Dlg() { return FindOpenForm<TStrLstEditForm>(); }
  void Click(TControl* b) { SimulateClick(b, 3, 3); }
  // Button 0 is the accepting one: when nothing holds the dialog open, clicking it makes Execute
  // return true.
  void Ok() { Click(Dlg()->DlgButtons()->Button(0)); }
  // The file dialog script is a singleton, so it is ended after each test, even one that never
  // began it, to keep leftover steps out of the next.
  void TearDown() override { TFileDialogScript::Instance().End(); }
};

// Follows one list through the edits: "fig" enters at index 1 of apple, pear, plum; Down moves to
// "pear" at 2; deleting that leaves "plum" at 2; deleting "plum" moves the selection back to 1.
TEST_F(StrLstEditTest, AddDeleteAndDeleteAllKeepTheListSorted) {
  TStringList list = MakeList({"pear", "apple", "plum"});
  TMessageBoxScript::Instance().Push(6);  // Yes to "delete all"
  Driver.Then([&] {
    // A failed ASSERT leaves only this lambda, not the test, so the checks after Execute still
    // run.
    ASSERT_NE(Dlg(), nullptr);
    EXPECT_EQ(Dlg()->Caption(), "Fruit");
    EXPECT_EQ(Dlg()->MainLbl()->Caption(), "&Fruit:");
    EXPECT_EQ(Strings(Dlg()->WorkingCopy()), (std::vector<std::string>{"apple", "pear", "plum"}));
    EXPECT_EQ(Dlg()->StrLstBx()->ItemIndex(), -1);
    EXPECT_FALSE(Dlg()->AddBtn()->Enabled());
    EXPECT_TRUE(Dlg()->DeleteAllBtn()->Enabled());
    EXPECT_FALSE(Dlg()->LoadBtn()->Visible());

    Dlg()->StrEdt()->SetText("fig");
    EXPECT_TRUE(Dlg()->AddBtn()->Enabled());
    // Add and Delete exclude each other here: a typed text that is not in the list can be added,
    // one that is in it can be deleted.
    EXPECT_FALSE(Dlg()->DeleteBtn()->Enabled());
    Click(Dlg()->AddBtn());
    EXPECT_EQ(Strings(Dlg()->StrLstBx()->Items()), (std::vector<std::string>{"apple", "fig", "pear", "plum"}));
    EXPECT_EQ(Dlg()->StrLstBx()->ItemIndex(), 1);
    EXPECT_FALSE(Dlg()->AddBtn()->Enabled());  // now in the list
    EXPECT_TRUE(Dlg()->DeleteBtn()->Enabled());

    // The edit's Down key moves through the list and the edit follows.
    SimulateKey(Dlg()->StrEdt(), VK_DOWN);
    EXPECT_EQ(Dlg()->StrEdt()->Text(), "pear");
    Click(Dlg()->DeleteBtn());
    EXPECT_EQ(Strings(Dlg()->WorkingCopy()), (std::vector<std::string>{"apple", "fig", "plum"}));
    EXPECT_EQ(Dlg()->StrLstBx()->ItemIndex(), 2);  // the same index
    Dlg()->StrEdt()->SetText("plum");
    Click(Dlg()->DeleteBtn());  // the last one: the selection goes to the new last
    EXPECT_EQ(Dlg()->StrLstBx()->ItemIndex(), 1);
    Click(Dlg()->DeleteAllBtn());
    EXPECT_EQ(Dlg()->WorkingCopy().Count(), 0);
    EXPECT_FALSE(Dlg()->DeleteAllBtn()->Enabled());
    // Text left in the edit that is not in the list would bring up a question on closing, and only
    // one message box answer was queued.
    Dlg()->StrEdt()->SetText("");
    Ok();
  });
  EXPECT_TRUE(TStrLstEditForm::Execute(list, nullptr, "Fruit", "&Fruit:", 0, false));
  // The caller's list is updated on acceptance; until then the edits are seen in WorkingCopy.
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "Are you sure that you want to delete all items in this list?");
}

// Three presses of OK meet three questions: No keeps the dialog open, Yes reaches the accept
// callback, which refuses at accepts = 1, and the last Yes reaches it again at accepts = 2 and
// closes.
TEST_F(StrLstEditTest, ClosingWithATypedTextNotAddedAsksFirst) {
  TStringList list = MakeList({"a"});
  TMessageBoxScript::Instance().Push(7);  // No: stay
  TMessageBoxScript::Instance().Push(6);  // Yes: close without it
  TMessageBoxScript::Instance().Push(6);  // asked again after the refused accept
  StrLstEditPresetText() = "kiwi";
  int accepts = 0;
  Driver.Then([&] {
    EXPECT_EQ(Dlg()->StrEdt()->Text(), "kiwi");  // the preset text
    Ok();
  });
  Driver.Then([&] {
    ASSERT_NE(Dlg(), nullptr);  // still open
    Ok();
  });
  Driver.Then([&] { Ok(); });  // the accept callback refused once
  EXPECT_TRUE(TStrLstEditForm::Execute(list, nullptr, "T", "L", 0, false, nullptr, [&] { return ++accepts > 1; }));
  // The preset serves one Execute and is cleared by it, so a later dialog does not open with
  // "kiwi".
  EXPECT_TRUE(StrLstEditPresetText().empty());
  // Closing with Yes drops the typed text instead of adding it.
  EXPECT_EQ(Strings(list), (std::vector<std::string>{"a"}));
  EXPECT_EQ(accepts, 2);
  const auto& shown = TMessageBoxScript::Instance().Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[0].Text.find("\"kiwi\""), std::string::npos);
}

TEST_F(StrLstEditTest, LoadDropsBlankRejectedAndRepeatedLinesAndSaveWritesTheList) {
  const std::string file = Temp.Path("words.txt");
  // Eight lines shrink to three: the two empty ones go, "bad word" fails the filter because of its
  // space, and the second "b" and "a" are repeats. The rest is sorted.
  WriteFileBytes(file, "b\n\na\nb\n\nc\nbad word\na\n");
  TStringList list;
  TFileDialogScript& files = TFileDialogScript::Instance();
  files.Begin();
  files.Push([&](TRunningFileDialog& d) {
    d.SetFileNameText(file);
    d.Accept();
  });
  std::string proposed;
  // Second in the queue, so it answers Save. The proposed name is read before it is overwritten,
  // as it is the value under test.
  files.Push([&](TRunningFileDialog& d) {
    proposed = d.FileNameText();
    d.SetFileNameText(Temp.Path("out.txt"));
    d.Accept();
  });
  Driver.Then([&] {
    EXPECT_TRUE(Dlg()->LoadBtn()->Visible());
    Click(Dlg()->LoadBtn());
    EXPECT_EQ(Strings(Dlg()->WorkingCopy()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Strings(Dlg()->StrLstBx()->Items()), (std::vector<std::string>{"a", "b", "c"}));
    Click(Dlg()->SaveBtn());
    Ok();
  });
  const auto noBlanks = [](const std::string& s) { return s.find(' ') == std::string::npos; };
  // The caption doubles as the proposed file name, and its colon and question mark, which not
  // every file system accepts, are left out: "My: list?" gives "My list.txt".
  EXPECT_TRUE(TStrLstEditForm::Execute(list, nullptr, "My: list?", "L", 0, true, noBlanks));
  EXPECT_EQ(proposed, "My list.txt");
  EXPECT_EQ(ReadFileBytes(Temp.Path("out.txt")), "a\nb\nc\n");
  EXPECT_EQ(Strings(list), (std::vector<std::string>{"a", "b", "c"}));
}

// With a list of choices passed to Execute, the combo takes the place of the edit, and Add depends
// on whether the chosen value is already listed.
TEST_F(StrLstEditTest, PredefinedValuesAreChosenFromTheCombo) {
  TStringList list = MakeList({".doc"});
  const TStringList choices = MakeList({".doc", ".rtf", ".txt"});
  Driver.Then([&] {
    TAdvComboBox* combo = Dlg()->PredefCmbBx();
    EXPECT_TRUE(combo->Visible());
    EXPECT_FALSE(Dlg()->StrEdt()->Visible());
    EXPECT_FALSE(Dlg()->AddBtn()->Enabled());  // nothing chosen
    combo->SetItemIndex(0);
    // The handler is called by hand after the index is set from code, standing in for the user's
    // choice.
    combo->OnChange(combo);
    EXPECT_FALSE(Dlg()->AddBtn()->Enabled());  // already listed
    combo->SetItemIndex(2);
    combo->OnChange(combo);
    EXPECT_TRUE(Dlg()->AddBtn()->Enabled());
    Click(Dlg()->AddBtn());
    EXPECT_EQ(Dlg()->StrLstBx()->ItemIndex(), 1);  // the added entry is selected
    Dlg()->StrLstBx()->SetItemIndex(-1);
    // The buttons are refreshed explicitly after the selection is cleared from code; the real
    // click below needs no such call.
    Dlg()->UpdateButtons();
    EXPECT_FALSE(Dlg()->DeleteBtn()->Enabled());  // no entry selected
    // The click lands on the first row, ".doc", while the combo still shows ".txt". Deleting then
    // leaves ".txt", which proves that the list selection decides.
    SimulateClick(Dlg()->StrLstBx(), 10, 5);
    EXPECT_TRUE(Dlg()->DeleteBtn()->Enabled());
    Click(Dlg()->DeleteBtn());  // the selected one, whatever the combo shows
    Ok();
  });
  EXPECT_TRUE(TStrLstEditForm::Execute(list, &choices, "Extensions", "E", 0, false));
  EXPECT_EQ(Strings(list), (std::vector<std::string>{".txt"}));
}

TEST(StrEdit, ValidationKeepsTheDialogOpenAndTheLengthLimitAppliesOnce) {
  TModalDriver driver;
  std::string text = "old";
  // A global limit that the next Execute takes over and sets back to 0, so it has to be set just
  // before the call it is meant for.
  StrEditMaxLength() = 5;
  driver.Then([&] {
    TStrEditForm* d = FindOpenForm<TStrEditForm>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Edt()->Text(), "old");
    EXPECT_EQ(d->Edt()->MaxLength(), 5);
    EXPECT_EQ(d->ClientWidth(), 325);
    d->Edt()->SetText("");
    // The validator rejects the empty string, so the dialog stays open and the second queued step
    // finds it again.
    SimulateClick(d->DlgButtons()->Button(0), 3, 3);  // refused
  });
  driver.Then([&] {
    TStrEditForm* d = FindOpenForm<TStrEditForm>();
    ASSERT_NE(d, nullptr);
    d->Edt()->SetText("new");
    SimulateClick(d->DlgButtons()->Button(0), 3, 3);
  });
  EXPECT_TRUE(TStrEditForm::Execute(text, "Name", [](const std::string& s) { return !s.empty(); }));
  EXPECT_EQ(text, "new");
  EXPECT_EQ(StrEditMaxLength(), 0);
  // Button 2 cancels: Execute returns false and the caller's string keeps its value.
  driver.Then([&] { SimulateClick(FindOpenForm<TStrEditForm>()->DlgButtons()->Button(2), 3, 3); });
  EXPECT_FALSE(TStrEditForm::Execute(text, "Name"));
  EXPECT_EQ(text, "new");
}

}  // namespace
