// The Customize Toolbars dialog on the toolbar layouts: what a bar offers,
// adding, moving and removing commands, the defaults, and Cancel putting
// everything back.
#include "foundation/CommandIds.h"
#include "ui/commands/customize/CustomizeToolbars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

// Drives the open dialog through its own methods and reads the results from the tool band layout
// and the view options. Edits reach both at once, before OK; Cancel therefore has to put the
// earlier state back, while OK only keeps what is there. Every test starts with the dialog opened
// by SetUp on default layouts, and CustomizeToolbarsForm() is null once a button has closed it.
constexpr int kFileBar = 0, kCustomBar = 7;

class CustomizeToolbars : public ::testing::Test {
 protected:
  // Style and layouts are set before the dialog opens, because that is the state Cancel returns
  // to.
  void SetUp() override {
    SetToolbarMetrics(true, tbsNormal, 96);
    SavedStyle = ViewOptions.Toolbars[1];
    ViewOptions.Toolbars[1] = tsToolBands;
    GetToolbarManager().ToolBandLayout().SetDefaults();
    GetToolbarManager().ClassicLayout().SetDefaults();
    TMessageBoxScript::Instance().Begin();
    OpenCustomizeToolbars();
    ASSERT_NE(CustomizeToolbarsForm(), nullptr);
  }
  // A test may end with the dialog open or closed, so Cancel is clicked only if a form is left.
  // The defaults are set after that, since a test that ended with OK keeps its changed layout.
  void TearDown() override {
    if (TCustomizeToolbarsForm* form = CustomizeToolbarsForm()) form->DlgButtons()->Button(dbkCancel)->Click();
    TMessageBoxScript::Instance().End();
    GetToolbarManager().ToolBandLayout().SetDefaults();
    ViewOptions.Toolbars[1] = SavedStyle;
    ToolbarState() = TToolbarState();
  }
  // Valid only while the dialog is open, as it dereferences the form pointer.
  TCustomizeToolbarsForm& Dialog() { return *CustomizeToolbarsForm(); }
  TToolbarSettings& Layout() { return GetToolbarManager().ToolBandLayout(); }
  uint8_t SavedStyle = 0;
};

}  // namespace

TEST_F(CustomizeToolbars, CommandsAreAddedMovedAndRemovedOnTheChosenBar) {
  EXPECT_TRUE(ToolbarState().Customising);
  Dialog().SelectBar(kCustomBar);
  Dialog().SetBarShown(true);
  ASSERT_EQ(Dialog().CustomisedBar(), kCustomBar);
  EXPECT_FALSE(Layout().IsHidden(kCustomBar));
  const std::vector<int32_t> offered = Dialog().AvailableCommands();
  ASSERT_GT(offered.size(), 3u);
  Dialog().AddCommand(0);
  Dialog().AddCommand(0);  // the next one, now first in the list
  EXPECT_EQ(Layout().Contents(kCustomBar), (std::vector<int32_t>{offered[0], offered[1]}));
  // The arguments are the position on the bar and the step: the command at 1 goes up by one and
  // the pair changes places.
  Dialog().MoveCommand(1, -1);
  EXPECT_EQ(Layout().Contents(kCustomBar), (std::vector<int32_t>{offered[1], offered[0]}));
  Dialog().MoveCommand(1, 1);  // past the end: nothing
  EXPECT_EQ(Layout().Contents(kCustomBar), (std::vector<int32_t>{offered[1], offered[0]}));
  // The last command gone leaves an empty bar, not its defaults.
  Dialog().RemoveCommand(0);
  Dialog().RemoveCommand(0);
  // Contents without a value mean that the bar uses its defaults; a value holding an empty list is
  // a bar emptied by the user. Checking Contents() alone would not show which of the two is
  // stored.
  ASSERT_TRUE(Layout().BarContents[kCustomBar].has_value());
  EXPECT_TRUE(Layout().Contents(kCustomBar).empty());
  EXPECT_TRUE(Layout().Changed);
  EXPECT_TRUE(Dialog().DefaultButton()->Enabled());
}

TEST_F(CustomizeToolbars, ABarOffersOnlyWhatItDoesNotHold) {
  Dialog().SelectBar(kFileBar);
  const std::vector<int32_t>& contents = Layout().Contents(kFileBar);
  for (int32_t id : Dialog().AvailableCommands()) {
    // Separators and row breaks can stand on a bar more than once, so they may be offered even
    // when it holds them.
    if (id != cmdToolbarSeparator && id != cmdToolbarRowBreak) {
      EXPECT_EQ(std::count(contents.begin(), contents.end(), id), 0) << id;
    }
  }
  // A command taken off the bar is offered again.
  const int32_t first = contents.front();
  // The id was copied out beforehand, so the check does not depend on what contents shows after
  // the removal.
  Dialog().RemoveCommand(0);
  const std::vector<int32_t> offered = Dialog().AvailableCommands();
  EXPECT_EQ(std::count(offered.begin(), offered.end(), first), 1);
}

TEST_F(CustomizeToolbars, CancelPutsTheLayoutsAndTheStyleBackAndOkKeepsThem) {
  // Cancel comes first: it leaves the layout unchanged, so the OK pass starts from the defaults
  // too.
  for (const bool ok : {false, true}) {
    if (!CustomizeToolbarsForm()) OpenCustomizeToolbars();
    Dialog().SelectBar(kFileBar);
    Dialog().RemoveCommand(0);
    Dialog().SetStyle(tsClassic);
    EXPECT_EQ(ViewOptions.Toolbars[1], tsClassic);
    Dialog().DlgButtons()->Button(ok ? dbkOK : dbkCancel)->Click();
    EXPECT_EQ(CustomizeToolbarsForm(), nullptr);
    EXPECT_FALSE(ToolbarState().Customising);
    EXPECT_EQ(ViewOptions.Toolbars[1], ok ? tsClassic : tsToolBands) << ok;
    // Cancel also takes back the Changed mark, and a layout at its defaults saves as empty text.
    EXPECT_EQ(Layout().Changed, ok) << ok;
    EXPECT_EQ(Layout().SaveToText().empty(), !ok) << ok;
    // The OK pass leaves the classic style behind, so the style is set back by hand.
    ViewOptions.Toolbars[1] = tsToolBands;
  }
}

TEST_F(CustomizeToolbars, RestoringTheDefaultsAsksFirst) {
  Dialog().SelectBar(kFileBar);
  Dialog().RemoveCommand(0);
  const std::vector<int32_t> changed = Layout().Contents(kFileBar);
  // No comes first, so the edited bar is still there to be restored when Yes follows.
  for (const int32_t answer : {idNo, idYes}) {
    TMessageBoxScript::Instance().Push(answer);
    EXPECT_EQ(Dialog().RestoreDefaults(), answer == idYes);
  }
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text,
            "Do you want to restore the original toolbar settings of Kestrane?");
  // Restoring drops the stored list instead of filling it with the default commands, and the
  // button goes grey as nothing is left to restore.
  EXPECT_FALSE(Layout().BarContents[kFileBar].has_value());
  EXPECT_NE(Layout().Contents(kFileBar), changed);
  EXPECT_FALSE(Dialog().DefaultButton()->Enabled());
}
