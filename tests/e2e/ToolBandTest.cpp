// The tool band and the hot keys in the running program: what a document
// enables, keys the user assigns and buttons the user adds (kept from one
// run to the next), and the context bars that follow the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/model/doc/Document.h"
#include "platform/controls/Menus.h"
#include "platform/input/Keys.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModalDriver.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/commands/customize/HotKeyDialogs.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"

namespace {

// With a document open the program's own command registration enables the
// commands that act on it, and the opened menu shows them enabled.
TEST(ToolBand, TheProgramEnablesWhatAnOpenDocumentAllows) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Hello world."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    kdr.Idle();
    EXPECT_FALSE(IsCommandEnabled(3840));
    kdr.Type("Oh, ");
    ASSERT_EQ(kdr.DocText(doc), "Oh, Hello world.");
    doc.SetSelection(0, 0, 0, 2, 0);
    kdr.Idle();
    // Enter, Shift+Enter, Tab, Copy (a selection), Undo (the typing).
    for (const int32_t id : {3000, 3001, 3003, 3340, 3840}) EXPECT_TRUE(IsCommandEnabled(id)) << id;
    // The Edit menu as the windowing system shows it.
    for (const int32_t id : {3340, 3840}) {
      TMenuItem* item = kdr.MenuItem(id);
      ASSERT_NE(item, nullptr) << id;
      SimulateSubmenuOpen(item->Parent());
      EXPECT_TRUE(NativeMenuItemState(item).Enabled) << id;
    }
  }));
}

// The table bar comes with a caret in a table cell and goes when the caret
// leaves the table.
TEST(ToolBand, TheTableBarFollowsTheCaretIntoATable) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Before\\par"
                 "\\trowd\\cellx2000\\cellx4000\\pard\\intbl One\\cell Two\\cell\\row"
                 "\\pard After\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TDoc& doc = *kdr.ActiveDoc();
    TCommandBarBand* band = CommandBarBand();
    ASSERT_NE(band, nullptr);
    constexpr int kTableBar = 19;
    kdr.Idle();
    EXPECT_FALSE(band->ShownBars() & (1u << kTableBar));
    // The caret into the first cell.
    doc.SetCaret(TCaretPos{MakePos(1, 1), 0, 0}, 4);
    kdr.Idle();
    EXPECT_TRUE(band->ShownBars() & (1u << kTableBar));
    ASSERT_NE(band->Bar(kTableBar), nullptr);
    EXPECT_TRUE(band->Bar(kTableBar)->Visible());
    // Out of the table again.
    doc.SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 4);
    kdr.Idle();
    EXPECT_FALSE(band->ShownBars() & (1u << kTableBar));
  }));
}

// A key assigned in the Hot Keys dialog is kept for the next run and runs
// its command there; a reserved key is refused with the reason.
TEST(ToolBand, AHotKeyAssignedInTheDialogWorksAfterARestart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  // "Increase Zoom Factor": its executor is part of the program.
  constexpr int32_t cmdZoomIn = 6196;
  constexpr uint32_t kCtrlAltK = 0x004B06, kCtrlF4 = 0x007304;
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TModalDriver driver;
    driver.Then([&] {
      THotKeysForm* dialog = THotKeysForm::Running();
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(dialog->SelectCommand(cmdZoomIn));
      // Ctrl+F4 is the system's: refused, and nothing is assigned.
      kdr.Answer({idOK});
      dialog->SetNewKey(kCtrlF4);
      dialog->Assign();
      ASSERT_EQ(kdr.Shown().size(), 1u);
      EXPECT_EQ(kdr.Shown()[0].Text, "The \"Ctrl+F4\" hot key is reserved. Please choose another hot key.");
      EXPECT_EQ(GetHotKeyManager()->FindCommand(kCtrlF4), -1);
      dialog->SetNewKey(kCtrlAltK);
      ASSERT_TRUE(dialog->AssignButton()->Enabled());
      dialog->Assign();
      TListBox* keys = dialog->AssignedKeys();
      ASSERT_GT(keys->Count(), 0);
      EXPECT_EQ(keys->Items()[keys->Count() - 1], "Ctrl+Alt+K");
      EXPECT_TRUE(dialog->RestoreButton()->Enabled());
      dialog->DlgButtons()->Button(dbkOK)->Click();
    });
    kdr.Command(642);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(GetHotKeyManager()->FindCommand(kCtrlAltK), cmdZoomIn);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Command(6174);  // Zoom 100%
    ASSERT_EQ(kdr.ActiveDoc()->Zoom, 100);
    kdr.Key('K', ssCtrl | ssAlt);
    kdr.Idle();
    EXPECT_EQ(kdr.ActiveDoc()->Zoom, 110);
  }));
}

// A command added to a bar in the Customize Toolbars dialog is on the bar
// after a restart; Cancel leaves the bar as it was.
TEST(ToolBand, AButtonAddedToABarIsThereAfterARestart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  constexpr int kCustomBar = 7;
  auto barHolds = [](int bar, int32_t id) {
    TCommandBarBand* band = CommandBarBand();
    if (!band || !band->Bar(bar)) return false;
    for (TControl* c : band->Bar(bar)->CommandControls())
      if (c->Tag == id) return true;
    return false;
  };
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Command(645);
    TCustomizeToolbarsForm* dialog = CustomizeToolbarsForm();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Visible());
    // The first custom bar, switched on; it offers the File commands first.
    dialog->SelectBar(kCustomBar);
    EXPECT_EQ(dialog->CustomisedBar(), -1);  // off by default
    dialog->SetBarShown(true);
    ASSERT_EQ(dialog->CustomisedBar(), kCustomBar);
    const std::vector<int32_t> offered = dialog->AvailableCommands();
    ASSERT_GT(offered.size(), 2u);  // commands of the category, a separator, a row break
    EXPECT_EQ(offered[offered.size() - 2], 150100);
    const int32_t added = offered[0];
    EXPECT_FALSE(barHolds(kCustomBar, added));
    dialog->AddCommand(0);
    // On the band at once, and no longer offered.
    EXPECT_TRUE(barHolds(kCustomBar, added));
    const std::vector<int32_t> still = dialog->AvailableCommands();
    EXPECT_EQ(std::count(still.begin(), still.end(), added), 0);
    EXPECT_TRUE(dialog->DefaultButton()->Enabled());
    dialog->DlgButtons()->Button(dbkOK)->Click();
    kdr.Idle();
    EXPECT_EQ(CustomizeToolbarsForm(), nullptr);
    EXPECT_TRUE(barHolds(kCustomBar, added));
  }));
  // The next run: the bar is on, with the one command it was given.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_NE(CommandBarBand(), nullptr);
    EXPECT_TRUE(CommandBarBand()->ShownBars() & (1u << kCustomBar));
    const std::vector<int32_t> stored = GetToolbarManager().GetActiveSettings().Contents(kCustomBar);
    ASSERT_EQ(stored.size(), 1u);
    const int32_t added = stored[0];
    EXPECT_TRUE(barHolds(kCustomBar, added));
    // Removed again and cancelled: the button stays.
    kdr.Command(645);
    TCustomizeToolbarsForm* dialog = CustomizeToolbarsForm();
    ASSERT_NE(dialog, nullptr);
    dialog->SelectBar(kCustomBar);
    const auto& bar = GetToolbarManager().GetActiveSettings().Contents(kCustomBar);
    const auto at = std::find(bar.begin(), bar.end(), added);
    ASSERT_NE(at, bar.end());
    dialog->RemoveCommand(static_cast<int>(at - bar.begin()));
    EXPECT_FALSE(barHolds(kCustomBar, added));
    dialog->DlgButtons()->Button(dbkCancel)->Click();
    kdr.Idle();
    EXPECT_TRUE(barHolds(kCustomBar, added));
  }));
}

}  // namespace
