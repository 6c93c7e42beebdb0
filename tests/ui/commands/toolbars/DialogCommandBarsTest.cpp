// Command bars in dialogs: a dialog's commands run through the command door
// with the dialog's own enabled and checked rules while they are
// registered (a nested dialog's set is asked first), and the bars the host
// makes lay the commands out in rows, show their state and run them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "foundation/CommandIds.h"
#include "foundation/seams/DialogCommandBars.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/TestInput.h"
#include "ui/commands/mainwindow/MainCommandHost.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/DialogCommandBars.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

// A dialog's commands: which are enabled and checked, and what ran.
struct TFakeDialog {
  explicit TFakeDialog(std::vector<int32_t> ids) {
    Commands.Ids = std::move(ids);
    Commands.Enabled = [this](int32_t id) { return State[id] & 1; };
    Commands.Checked = [this](int32_t id) { return (State[id] & 2) != 0; };
    Commands.Execute = [this](int32_t id) { Ran.push_back(id); };
  }
  TDialogCommands Commands;
  std::map<int32_t, int> State;  // bit 0 enabled, bit 1 checked
  std::vector<int32_t> Ran;
};

class DialogCommandBars : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCommandState();
    RegisterMainCommandHost();
    InstallCommandFamilies();
    RegisterDialogCommandBarHost();
    SetToolbarMetrics(true, tbsNormal, 96);
    ToolbarState() = TToolbarState();
  }
  void TearDown() override {
    UnregisterDialogCommandBarHost();
    UninstallCommandFamilies();
    UnregisterMainCommandHost();
    ResetCommandState();
  }
  TDialogCommandBarHost& Host() { return GetDialogCommandBarHost(); }
};

}  // namespace

TEST_F(DialogCommandBars, ADialogsCommandsFollowItsRulesOnlyWhileItIsOpen) {
  ASSERT_FALSE(IsCommandEnabled(cmdAddToListGallery)) << "no dialog, no document: the command rests";
  TFakeDialog outer({9500, 9501});
  outer.State = {{9500, 1}, {9501, 2}};
  Host().AddCommands(&outer.Commands);
  EXPECT_TRUE(CommandFamilyHasParts(TCommandFamily::Paragraph));
  EXPECT_TRUE(IsCommandEnabled(cmdAddToListGallery)) << "the dialog's rule, without a document";
  EXPECT_FALSE(IsCommandEnabled(cmdLoadHighlightedListFormat));
  EXPECT_EQ(GetCommandChecked(cmdLoadHighlightedListFormat), csChecked);
  EXPECT_EQ(GetCommandChecked(cmdAddToListGallery), csUnchecked);
  ExecuteCommand(cmdLoadHighlightedListFormat);
  ExecuteCommand(cmdAddToListGallery);
  EXPECT_EQ(outer.Ran, std::vector<int32_t>{9500}) << "a disabled command does not run";

  // A nested dialog with the same command is asked first, and the outer
  // one again once it has gone.
  TFakeDialog nested({9500});
  Host().AddCommands(&nested.Commands);
  EXPECT_FALSE(IsCommandEnabled(cmdAddToListGallery));
  nested.State[9500] = 1;
  ExecuteCommand(cmdAddToListGallery);
  EXPECT_EQ(nested.Ran, std::vector<int32_t>{9500});
  EXPECT_EQ(outer.Ran.size(), 1u);
  Host().RemoveCommands(&nested.Commands);
  ExecuteCommand(cmdAddToListGallery);
  EXPECT_EQ(outer.Ran.size(), 2u);

  Host().RemoveCommands(&outer.Commands);
  EXPECT_FALSE(IsCommandEnabled(cmdAddToListGallery));
  ExecuteCommand(cmdAddToListGallery);
  EXPECT_EQ(outer.Ran.size(), 2u) << "a closed dialog's command runs nothing";
}

TEST_F(DialogCommandBars, ABarLaysItsCommandsOutInRowsAndRunsThem) {
  TFakeDialog dialog({9501, 9502, 9503, 9504});
  dialog.State = {{9501, 1}, {9502, 3}, {9503, 0}, {9504, 1}};
  Host().AddCommands(&dialog.Commands);
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  // An empty place, then a row break: 9501 stands in the right column of
  // the first row, the rest two by two.
  TControl* bar = Host().MakeBar(&form, "Bar", {dcbEmptySlot, 9501, dcbNewRow, 9502, 9503, 9504}, 10, 20, 2);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Parent(), &form);
  const TToolbarMetrics& m = ToolbarMetrics();
  EXPECT_EQ(bar->Left(), 10);
  EXPECT_EQ(bar->Top(), 20);
  EXPECT_EQ(bar->Width(), 2 * (m.S + m.P) + m.P);
  EXPECT_EQ(bar->Height(), 3 * (m.S + m.P) + m.P) << "three rows";
  struct TPlace {
    int32_t Id, Column, Row;
  } places[] = {{9501, 1, 0}, {9502, 0, 1}, {9503, 1, 1}, {9504, 0, 2}};
  for (const TPlace& p : places) {
    TControl* button = Host().BarButton(bar, p.Id);
    ASSERT_NE(button, nullptr) << p.Id;
    EXPECT_EQ(button->Left(), m.P + p.Column * (m.S + m.P)) << p.Id;
    EXPECT_EQ(button->Top(), m.P + p.Row * (m.S + m.P)) << p.Id;
  }
  EXPECT_EQ(Host().BarButton(bar, 9508), nullptr);
  EXPECT_EQ(Host().BarButton(bar, 9501)->Hint, "Load highlighted list format");

  // States: enabled and pressed as the dialog says, again after a change.
  auto* edit = static_cast<TCommandBarButton*>(Host().BarButton(bar, 9503));
  auto* add = static_cast<TCommandBarButton*>(Host().BarButton(bar, 9502));
  EXPECT_FALSE(edit->Enabled());
  EXPECT_EQ(add->State, btDown);
  dialog.State[9503] = 1;
  Host().UpdateBar(bar);
  EXPECT_TRUE(edit->Enabled());

  // A click runs the command through the command door.
  SimulateClick(edit, 3, 3);
  SimulateClick(Host().BarButton(bar, 9501), 3, 3);
  EXPECT_EQ(dialog.Ran, (std::vector<int32_t>{9503, 9501}));
  Host().RemoveCommands(&dialog.Commands);
}

// Every command of the list format dialog's bars has its own picture and
// caption.
TEST_F(DialogCommandBars, TheListGalleryCommandsHaveCellsAndCaptions) {
  for (int32_t id : {9500, 9501, 9502, 9503, 9504, 9505, 9506, 9507, 9508, 9520, 9521}) {
    EXPECT_GT(GetGlyphIndex(id), 0) << id;
    EXPECT_NE(GetCommandManager().GetCommandCaption(id, ccEmptyIfUnknown), "") << id;
  }
  EXPECT_EQ(GetCommandManager().GetCommandCaption(cmdAddToListGallery), "Add to List Gallery");
}
