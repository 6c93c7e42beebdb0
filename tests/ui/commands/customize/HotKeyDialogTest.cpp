// The "Hot Key" dialog: a key taken from its holder only after a question,
// a reserved key refused, the key handed back on OK.
#include "foundation/CommandIds.h"
#include "ui/commands/customize/HotKeyDialog.h"

#include <gtest/gtest.h>

#include "foundation/controls/HotKeyEdit.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/StringList.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "ui/commands/hotkeys/HotKeys.h"

namespace hotkeydialogtest {

namespace {

constexpr uint32_t kCtrlS = 0x005304;

class HotKeyDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadHotKeyTable();
    TMessageBoxScript::Instance().Begin();
  }
  void TearDown() override {
    TMessageBoxScript::Instance().End();
    FreeHotKeyManager();
  }
  // Runs the dialog, types the key and presses OK (twice when the first is
  // refused, the second time with the answer given).
  bool Run(uint32_t& key, uint32_t typed) {
    TModalDriver driver;
    driver.Then([typed] {
      THotKeyForm* form = FindOpenForm<THotKeyForm>();
      ASSERT_NE(form, nullptr);
      form->KeyBox()->SetHotKey(typed);
      form->DlgButtonClick(form);
      if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
    });
    return ExecuteHotKeyDialog(key, "'Arial' symbol #65");
  }
};

}  // namespace

TEST_F(HotKeyDialog, AKeyHeldByACommandMovesOnlyWhenTheUserAgrees) {
  THotKeyManager& keys = *GetHotKeyManager();
  ASSERT_EQ(keys.FindCommand(kCtrlS), cmdSave);
  uint32_t key = 0;
  TMessageBoxScript::Instance().Push(idNo);
  EXPECT_FALSE(Run(key, kCtrlS));
  EXPECT_EQ(keys.FindCommand(kCtrlS), cmdSave);
  EXPECT_NE(TMessageBoxScript::Instance().Shown().back().Text.find("to the \"'Arial' symbol #65\" command"),
            std::string::npos);
  TMessageBoxScript::Instance().Push(idYes);
  EXPECT_TRUE(Run(key, kCtrlS));
  EXPECT_EQ(key, kCtrlS);
  EXPECT_NE(keys.FindCommand(kCtrlS), cmdSave);
  std::vector<uint32_t> free;
  keys.ListFreeHotKeys(free, false);
  ASSERT_GE(free.size(), 2u);
  // Another symbol's key is taken from its line.
  keys.SymbolList().Add("Symbol\t66\t" + std::to_string(free[0]));
  TMessageBoxScript::Instance().Push(idYes);
  EXPECT_TRUE(Run(key, free[0]));
  EXPECT_EQ(keys.SymbolList().Count(), 0);
  // A chord prefix is reserved: the dialog stays open.
  TMessageBoxScript::Instance().Push(idOK);
  EXPECT_FALSE(Run(key, 0x4B04));
  EXPECT_NE(TMessageBoxScript::Instance().Shown().back().Text.find("is reserved"), std::string::npos);
  // A free key needs no question.
  const size_t shown = TMessageBoxScript::Instance().Shown().size();
  EXPECT_TRUE(Run(key, free[1]));
  EXPECT_EQ(key, free[1]);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), shown);
}

}  // namespace hotkeydialogtest
