// The Hot Keys dialog on the manager's tables: removing, restoring and
// reassigning keys, value keys, the questions it asks, and the list of every
// assigned key.
#include "foundation/CommandIds.h"
#include "ui/commands/customize/HotKeyDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "ui/commands/hotkeys/HotKeys.h"

namespace hotkeydialogstest {

namespace {

// Works the dialog's lists and buttons and checks the outcome in the hot key manager, which the
// dialog changes at once, without waiting for OK. Questions are answered from a script, so an
// answer is queued before the call that asks. A key is one number: the low byte holds the
// modifiers (04 Ctrl, 06 Ctrl+Alt), the next the key code, and the third the second stroke of a
// chord. 0x005304 is thus Ctrl+S, and 0x514B04 is Ctrl+K followed by Q.
constexpr uint32_t kCtrlS = 0x005304, kF2 = 0x007100, kCtrlAltK = 0x004B06;

class HotKeyDialogs : public ::testing::Test {
 protected:
  // The key table is loaded before the form is built, so the form finds a filled manager.
  void SetUp() override {
    LoadHotKeyTable();
    TMessageBoxScript::Instance().Begin();
    Dialog = std::make_unique<THotKeysForm>(nullptr);
  }
  // The reverse order of SetUp: the form goes while the manager it works on still exists.
  void TearDown() override {
    Dialog.reset();
    TMessageBoxScript::Instance().End();
    FreeHotKeyManager();
  }
  THotKeyManager& Keys() { return *GetHotKeyManager(); }
  std::vector<std::string> Lines(TListBox* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->Count(); ++i) lines.push_back(list->Items()[i]);
    return lines;
  }
  // Queues the reply to the next question; it has to come before the Assign, RestoreAll or OK
  // click that asks.
  void Answer(int32_t answer) { TMessageBoxScript::Instance().Push(answer); }
  const std::vector<TShownMessage>& Shown() { return TMessageBoxScript::Instance().Shown(); }
  std::unique_ptr<THotKeysForm> Dialog;
};

}  // namespace

TEST_F(HotKeyDialogs, RemovingAndRestoringTheKeysOfACommand) {
  ASSERT_TRUE(Dialog->SelectCommand(cmdSave));
  EXPECT_EQ(Lines(Dialog->AssignedKeys()), (std::vector<std::string>{"Ctrl+S", "F2"}));
  EXPECT_EQ(Lines(Dialog->OriginalKeys()), (std::vector<std::string>{"Ctrl+S", "F2"}));
  // The assigned keys equal the original ones, so there is nothing to restore.
  EXPECT_FALSE(Dialog->RestoreButton()->Enabled());
  // Ctrl+S goes, F2 stays; then F2 goes and the command has no key.
  Dialog->AssignedKeys()->SetItemIndex(0);
  Dialog->RemoveSelectedKey();
  EXPECT_EQ(Lines(Dialog->AssignedKeys()), std::vector<std::string>{"F2"});
  // F2 has moved up to row 0, and RemoveSelectedKey works on the selected row, so the row is
  // chosen again.
  Dialog->AssignedKeys()->SetItemIndex(0);
  Dialog->RemoveSelectedKey();
  EXPECT_EQ(Lines(Dialog->AssignedKeys()), std::vector<std::string>{"(None)"});
  // The "(None)" row only fills the empty list; disabling the list keeps it from being picked as a
  // key.
  EXPECT_FALSE(Dialog->AssignedKeys()->Enabled());
  EXPECT_EQ(Keys().FindCommand(kCtrlS), -1);
  EXPECT_EQ(Keys().FindCommand(kF2), -1);
  // Ctrl+S given to another command; restoring takes it back.
  Keys().AddHotKey(cmdNew, kCtrlS);
  // The key was added straight to the manager, so the command is selected again to bring the
  // dialog up to date.
  ASSERT_TRUE(Dialog->SelectCommand(cmdSave));
  EXPECT_TRUE(Dialog->RestoreButton()->Enabled());
  Dialog->RestoreSelected();
  EXPECT_EQ(Keys().GetHotKeys(cmdSave), (std::vector<uint32_t>{kCtrlS, kF2}));
  EXPECT_EQ(Keys().FindCommand(kCtrlS), cmdSave);
  // Only the borrowed Ctrl+S is taken away; the command's own Ctrl+N (0x004E04) stays.
  EXPECT_EQ(Keys().GetHotKeys(cmdNew), std::vector<uint32_t>{0x004E04});
  // Restoring takes the key from its holder without a question, unlike Assign.
  EXPECT_TRUE(Shown().empty());
}

TEST_F(HotKeyDialogs, AKeyAnotherCommandHoldsMovesOnlyWhenTheUserAgrees) {
  ASSERT_TRUE(Dialog->SelectCommand(cmdNew));
  // No must come first: after Yes the key would already belong to cmdNew and there would be no
  // other holder to ask about.
  for (const int32_t answer : {idNo, idYes}) {
    Answer(answer);
    Dialog->SetNewKey(kCtrlS);
    ASSERT_TRUE(Dialog->AssignButton()->Enabled());
    Dialog->Assign();
    ASSERT_FALSE(Shown().empty());
    EXPECT_NE(Shown().back().Text.find("already assigned to the \"Save document\" command"), std::string::npos)
        << Shown().back().Text;
    EXPECT_EQ(Keys().FindCommand(kCtrlS), answer == idYes ? cmdNew : cmdSave) << answer;
  }
  // "Save document" keeps F2; the box is cleared.
  EXPECT_EQ(Keys().GetHotKeys(cmdSave), std::vector<uint32_t>{kF2});
  EXPECT_FALSE(Dialog->AssignButton()->Enabled());
  EXPECT_EQ(TMessageBoxScript::Instance().Unexpected(), 0);
}

TEST_F(HotKeyDialogs, RefusedKeysNameTheirReason) {
  struct TCase {
    int32_t Command;
    uint32_t Key;
    const char* Text;
  };
  const TCase cases[] = {
      {cmdNew, 0x007304, "The \"Ctrl+F4\" hot key is reserved. Please choose another hot key."},
      {cmdNew, 0x002600, "The \"Up\" hot key is reserved. Please choose another hot key."},
      // A chord for the command the system runs by its key.
      {cmdNextMisspelling, 0x514B04,
       "The \"Show next misspelling\" command cannot be associated with a hot key containing any of the following "
       "components:\r\rCtrl+K\rCtrl+Shift+K\rAlt+Shift+K"},
  };
  for (const TCase& c : cases) {
    ASSERT_TRUE(Dialog->SelectCommand(c.Command)) << c.Command;
    // Copied before the attempt, to show that a refusal leaves the command's keys as they were.
    const std::vector<uint32_t> before = Keys().GetHotKeys(c.Command);
    Answer(idOK);
    Dialog->SetNewKey(c.Key);
    Dialog->Assign();
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back().Text, c.Text);
    EXPECT_EQ(Keys().GetHotKeys(c.Command), before);
  }
  // The same chord for any other command is taken.
  ASSERT_TRUE(Dialog->SelectCommand(cmdNew));
  // The chord's first stroke is Ctrl+K, which the message above rules out for that one command
  // only.
  Dialog->SetNewKey(0x514B04);
  Dialog->Assign();
  EXPECT_EQ(Keys().FindCommand(0x514B04), cmdNew);
}

TEST_F(HotKeyDialogs, AValueKeepsOneKeyAndRestoreAllEmptiesTheValueKeysOnly) {
  const std::vector<int32_t> savedSizes = GeneralOptions.FontSizes;
  // Sizes are kept in half points: 16 is shown as 8 pt, 21 as 10.5 pt and 24 as 12 pt.
  GeneralOptions.FontSizes = {16, 21, 24};
  int sizes = -1;
  // The category is looked up by its caption, not by a fixed position; -1 means it was not found.
  for (int i = 0; i < Dialog->Categories()->Count(); ++i)
    if (Dialog->Categories()->Items()[i] == "Font Sizes") sizes = i;
  ASSERT_GE(sizes, 0);
  Dialog->SelectCategory(sizes);
  // SelectCategory has already filled the item list, so the setting can go back now and the three
  // sizes are still listed.
  GeneralOptions.FontSizes = savedSizes;
  EXPECT_EQ(Lines(Dialog->Items()), (std::vector<std::string>{"8 pt", "10.5 pt", "12 pt"}));
  Dialog->SelectItem(0);
  // The second key replaces the first instead of joining it: Ctrl+Alt+K is dropped and one line
  // with Ctrl+Alt+L (0x004C06) remains. A command, by contrast, can hold several keys.
  for (const uint32_t key : {kCtrlAltK, 0x004C06u}) {
    Dialog->SetNewKey(key);
    Dialog->Assign();
  }
  EXPECT_EQ(Keys().ComplexList(hkcFontSize).Count(), 1);
  EXPECT_EQ(Lines(Dialog->AssignedKeys()), std::vector<std::string>{"Ctrl+Alt+L"});
  // A symbol line holds font, character code and key, parted by tabs, the key as a decimal number
  // (0x004B06 is 19206). It is there to show that RestoreAll leaves symbol keys alone.
  Keys().SymbolList().Add("Arial\t8364\t" + std::to_string(kCtrlAltK));
  // An empty override takes every key from the command, which gives RestoreAll something to undo.
  Keys().SetOverride(cmdNew, {});
  Answer(idYes);
  Dialog->RestoreAll();
  EXPECT_EQ(Keys().ComplexList(hkcFontSize).Count(), 0);
  EXPECT_EQ(Keys().SymbolList().Count(), 1);
  EXPECT_EQ(Keys().GetHotKeys(cmdNew), std::vector<uint32_t>{0x004E04});
  EXPECT_EQ(Keys().OverrideBuffer(), std::string(4, '\0'));
}

TEST_F(HotKeyDialogs, OkWithATypedKeyNotAssignedAsksFirst) {
  ASSERT_TRUE(Dialog->SelectCommand(cmdNew));
  Dialog->SetNewKey(kCtrlAltK);
  auto* ok = Dialog->DlgButtons()->Button(dbkOK);
  Answer(idNo);
  ok->Click();
  // No keeps the dialog open, so the same button can be clicked again for the other answer.
  EXPECT_EQ(Dialog->ModalResult(), mrNone);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].Text.find("without assigning the \"Ctrl+Alt+K\" hot key"), std::string::npos);
  Answer(idYes);
  ok->Click();
  EXPECT_EQ(Dialog->ModalResult(), mrOk);
  // Yes closes the dialog and drops the typed key; it is not assigned on the way out.
  EXPECT_EQ(Keys().FindCommand(kCtrlAltK), -1);
}

TEST_F(HotKeyDialogs, TheAssignedListShowsTheUsersKeysInBold) {
  Keys().AddHotKey(cmdNew, kCtrlAltK);
  const std::vector<TAssignedHotKey> lines = ListAssignedHotKeys();
  // Searches for the whole line, which is the key, a tab and the command's title. The pointer
  // leads into lines, which must stay unchanged while it is used.
  auto find = [&lines](const std::string& line) -> const TAssignedHotKey* {
    for (const TAssignedHotKey& l : lines)
      if (l.Line == line) return &l;
    return nullptr;
  };
  ASSERT_NE(find("Ctrl+Alt+K\tCreate a new document"), nullptr);
  EXPECT_TRUE(find("Ctrl+Alt+K\tCreate a new document")->Bold);
  ASSERT_NE(find("Ctrl+N\tCreate a new document"), nullptr);
  // Ctrl+N belongs to the same command but is its default key, so boldness goes by key and not by
  // command.
  EXPECT_FALSE(find("Ctrl+N\tCreate a new document")->Bold);
  // Sorted by the whole line, each line once.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i - 1].Line, lines[i].Line);
}

}  // namespace hotkeydialogstest
