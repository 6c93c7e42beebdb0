// The tool band and the hot keys in the running program: what a document
// enables, keys the user assigns and buttons the user adds (kept from one
// run to the next), and the context bars that follow the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/TreeView.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/board/ControlBoard.h"
#include "ui/commands/cliplibrary/ClipLibPanel.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/commands/customize/HotKeyDialogs.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/mainwindow/ToolbarUi.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"

namespace toolbandtest {

namespace {

// The arrow part of a shown tool band button of the command.
TCommandBarButton* ArrowOf(int32_t id) {
  TCommandBarBand* band = CommandBarBand();
  if (!band) return nullptr;
  for (int bar = 0; bar < 32; ++bar) {
    if (!band->Bar(bar) || !(band->ShownBars() & (1u << bar))) continue;
    for (TControl* c : band->Bar(bar)->CommandControls())
      if (auto* b = dynamic_cast<TCommandBarButton*>(c); b && b->Command() == id && b->IsArrow && b->Visible())
        return b;
  }
  return nullptr;
}

// The item of the open drop-down with the caption.
TMenuItem* DropDownItem(const std::string& caption) {
  TPopupMenu* menu = MainToolbarUi() ? MainToolbarUi()->DropDownMenu() : nullptr;
  if (!menu) return nullptr;
  for (int i = 0; i < menu->Items()->Count(); ++i)
    if (menu->Items()->Items(i)->Caption() == caption) return menu->Items()->Items(i);
  return nullptr;
}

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
    EXPECT_FALSE(IsCommandEnabled(cmdUndo));
    kdr.Type("Oh, ");
    ASSERT_EQ(kdr.DocText(doc), "Oh, Hello world.");
    DocSelection(doc).SetSelection(0, 0, 0, 2, 0);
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
    DocSelection(doc).SetCaret(TCaretPos{MakePos(1, 1), 0, 0}, 4);
    kdr.Idle();
    EXPECT_TRUE(band->ShownBars() & (1u << kTableBar));
    ASSERT_NE(band->Bar(kTableBar), nullptr);
    EXPECT_TRUE(band->Bar(kTableBar)->Visible());
    // Out of the table again.
    DocSelection(doc).SetCaret(TCaretPos{MakePos(0, 1), 0, 0}, 4);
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
  constexpr uint32_t kCtrlAltK = 0x004B06, kCtrlF4 = 0x007304;
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TModalDriver driver;
    driver.Then([&] {
      THotKeysForm* dialog = FindOpenForm<THotKeysForm>();
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(dialog->SelectCommand(cmdBold));
      // Ctrl+F4 is the system's (it closes the document): refused, and it
      // keeps what it does.
      const int32_t closing = GetHotKeyManager()->FindCommand(kCtrlF4);
      kdr.Answer({idOK});
      dialog->SetNewKey(kCtrlF4);
      dialog->Assign();
      ASSERT_EQ(kdr.Shown().size(), 1u);
      EXPECT_EQ(kdr.Shown()[0].Text, "The \"Ctrl+F4\" hot key is reserved. Please choose another hot key.");
      EXPECT_EQ(GetHotKeyManager()->FindCommand(kCtrlF4), closing);
      dialog->SetNewKey(kCtrlAltK);
      ASSERT_TRUE(dialog->AssignButton()->Enabled());
      dialog->Assign();
      TListBox* keys = dialog->AssignedKeys();
      ASSERT_GT(keys->Count(), 0);
      EXPECT_EQ(keys->Items()[keys->Count() - 1], "Ctrl+Alt+K");
      EXPECT_TRUE(dialog->RestoreButton()->Enabled());
      dialog->DlgButtons()->Button(dbkOK)->Click();
    });
    kdr.Command(cmdHotKeys);
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(GetHotKeyManager()->FindCommand(kCtrlAltK), cmdBold);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocSelection(*doc).SetSelection(0, 0, 0, 4, 0);  // "Some"
    kdr.Idle();
    ASSERT_EQ(DocFormats(*doc).GetParCharFormat(0, 1)[cpBold], 0);
    kdr.Key('K', ssCtrl | ssAlt);
    kdr.Idle();
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 1)[cpBold], 1);
    EXPECT_EQ(DocFormats(*doc).GetParCharFormat(0, 6)[cpBold], 0);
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
    kdr.Command(cmdCustomizeToolbars);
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
    kdr.Command(cmdCustomizeToolbars);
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

// The More Options menu and the icon brightness bar edit the layout like the
// other controls: Cancel puts them back, OK keeps them for the next run.
TEST(ToolBand, MoreOptionsAndTheBrightnessBarChangeTheLayoutUntilCancel) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  bool names = true;
  // Toolbar names switched in the menu, the brightness raised by two clicks.
  auto change = [](TKdrSession& kdr, TCustomizeToolbarsForm& dialog) {
    SimulateClick(dialog.MoreButton(), 3, 3);
    TPopupMenu* menu = dialog.OptionsMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsOpen());
    TMenuItem* item = FindMenuItemByCommand(*menu, 1501);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Checked(), GetToolbarManager().GetActiveSettings().ToolbarNames);
    menu->CloseUp();
    item->Click();
    kdr.Idle();
    // Two clicks on the bar's right arrow.
    TScrollBar* bar = dialog.BrightnessBar();
    for (int i = 0; i < 2; ++i) SimulateClick(bar, bar->Width() - 4, bar->Height() / 2);
    kdr.Idle();
  };
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
    names = layout.ToolbarNames;
    const int brightness = layout.IconBrightness;
    kdr.Command(cmdCustomizeToolbars);
    TCustomizeToolbarsForm* dialog = CustomizeToolbarsForm();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->BrightnessBar()->Position(), brightness);
    change(kdr, *dialog);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().ToolbarNames, !names);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().IconBrightness, brightness + 2);
    EXPECT_TRUE(dialog->DefaultButton()->Enabled());
    dialog->DlgButtons()->Button(dbkCancel)->Click();
    kdr.Idle();
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().ToolbarNames, names);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().IconBrightness, brightness);
    // Again, kept with OK.
    kdr.Command(cmdCustomizeToolbars);
    dialog = CustomizeToolbarsForm();
    ASSERT_NE(dialog, nullptr);
    change(kdr, *dialog);
    dialog->DlgButtons()->Button(dbkOK)->Click();
    kdr.Idle();
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
    EXPECT_EQ(layout.ToolbarNames, !names);
    EXPECT_EQ(layout.IconBrightness, 3);
  }));
}

// The Format Brush's drop-down lists the Format Palette's formats; a choice
// puts the format on the selection and is kept in the saved file.
TEST(ToolBand, AFormatChosenFromThePaletteDropDownGoesOnTheSelection) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/palette.rtf");
  WriteFileBytes(path, MakeRtf({"plain strong plain"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    DocSelection(doc).SetSelection(0, 6, 0, 12, 0);
    kdr.Idle();
    TCommandBarButton* arrow = ArrowOf(702);
    ASSERT_NE(arrow, nullptr) << "no Format Brush drop-down on the tool band";
    SimulateClick(arrow, 3, 3);
    kdr.Idle();
    ASSERT_NE(DropDownItem("No formatting"), nullptr) << "the palette's formats are listed";
    EXPECT_EQ(DropDownItem("(Empty)"), nullptr);
    TMenuItem* bold = DropDownItem("Bold");
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(bold->Picture, nullptr);
    EXPECT_TRUE(NativeMenuItemState(bold).Enabled);
    SimulateMenuChoice(bold);
    kdr.Idle();
    EXPECT_TRUE(DocSelection(doc).HasSelection()) << "the selection stays";
    kdr.Command(cmdSave);
    kdr.Idle();
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("\\b strong"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("\\b plain"), std::string::npos);
  }));
}

// The table-template drop-down lists the tables of the Clip Library; a
// choice inserts the table at the caret as one undo step.
TEST(ToolBand, ATableChosenFromTheTemplatesDropDownIsInserted) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/tables.rtf");
  WriteFileBytes(path, MakeRtf({"Before the table"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::string tables = GetClipLibrary().RootPath() + "Tables/";
    std::filesystem::create_directories(tables);
    WriteFileBytes(tables + "Prices.rtf",
                   "{\\rtf1\\ansi\\trowd\\cellx2000\\cellx4000\\pard\\intbl Item\\cell Price\\cell\\row"
                   "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Pen\\cell 12\\cell\\row\\pard\\par}");
    WriteFileBytes(tables + "notes.txt", "not a table");
    DocSelection(doc).SetSelection(0, 16, 0, 16, 0);
    kdr.Idle();
    TCommandBarButton* arrow = ArrowOf(15900);
    ASSERT_NE(arrow, nullptr) << "no table-template drop-down on the tool band";
    SimulateClick(arrow, 3, 3);
    kdr.Idle();
    TMenuItem* prices = DropDownItem("Prices");
    ASSERT_NE(prices, nullptr) << "the template is listed";
    ASSERT_NE(prices->Picture, nullptr);
    EXPECT_EQ(DropDownItem("notes"), nullptr);
    ASSERT_NE(DropDownItem("Edit Quick Tables..."), nullptr);
    EXPECT_TRUE(NativeMenuItemState(prices).Enabled);
    const int32_t steps = DocUndo(doc).UndoIndex;
    SimulateMenuChoice(prices);
    kdr.Idle();
    EXPECT_EQ(DocUndo(doc).UndoIndex, steps + 1) << "one undo step";
    const std::string text = kdr.DocText(doc);
    EXPECT_NE(text.find("Pen"), std::string::npos) << text;
    int32_t inTable = 0;
    for (int32_t par = 0; par < DocCore(doc).ParCount(); ++par) inTable += DocTables(doc).GetTableRow(par) != nullptr;
    EXPECT_GE(inTable, 2) << "the rows are a table";
    // Without files the menu says so.
    std::filesystem::remove(tables + "Prices.rtf");
    SimulateClick(arrow, 3, 3);
    kdr.Idle();
    EXPECT_NE(DropDownItem("(Empty)"), nullptr);
  }));
}

// "Edit Quick Tables..." of the table-template drop-down opens the Clip
// Library pane on its "Tables" folder and says where quick tables live; a
// table the user then files there from the pane's own button is in the
// drop-down the next time it opens.
TEST(ToolBand, EditQuickTablesShowsTheTablesFolderAndANewTableJoinsTheDropDown) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/compass.rtf");
  WriteFileBytes(path,
                 MakeRtf({"Above.", "\\trowd\\cellx2000\\cellx4000\\intbl North\\cell South\\cell\\row", "Below."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    const std::string tables = GetClipLibrary().RootPath() + "Tables/";
    std::filesystem::create_directories(tables);
    WriteFileBytes(tables + "Prices.rtf", "{\\rtf1\\ansi\\trowd\\cellx2000\\pard\\intbl Pen\\cell\\row\\pard\\par}");
    // The board hidden by the user first.
    kdr.Idle();
    if (ViewOptions.ControlBoard[0]) {
      ASSERT_TRUE(kdr.ClickMenu(cmdControlBoard));
    }
    kdr.Idle();
    ASSERT_FALSE(ViewOptions.ControlBoard[0]);
    TCommandBarButton* arrow = ArrowOf(15900);
    ASSERT_NE(arrow, nullptr);
    SimulateClick(arrow, 3, 3);
    kdr.Idle();
    TMenuItem* edit = DropDownItem("Edit Quick Tables...");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(NativeMenuItemState(edit).Enabled);
    kdr.Answer({1});
    SimulateMenuChoice(edit);
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.Shown()[0].Text.rfind("Quick Tables are stored under the \"Tables\" folder", 0), 0u)
        << kdr.Shown()[0].Text;
    EXPECT_TRUE(ViewOptions.ControlBoard[0]) << "the board is shown";
    TClipLibPanel* panel = GetClipLibPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Showing());
    EXPECT_EQ(panel->CurrentFolder(), tables);
    EXPECT_EQ(panel->ListedClips(), std::vector<std::string>{"Prices.rtf"});
    EXPECT_TRUE(panel->Tree()->Focused()) << "the folder tree has the focus";

    // The cells filed from the pane's "Add document selection" button.
    DocSelection(doc).SetSelection(1, 0, 2, 5, 0);
    ASSERT_TRUE(DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection));
    TFileDialogScript& script = TFileDialogScript::Instance();
    if (!script.Active()) script.Begin();
    std::string folder;
    script.Push([&](TRunningFileDialog& d) {
      folder = d.CurrentFolder();
      d.SelectFiles({"Compass.rtf"});
      d.Accept();
    });
    TControlBoard* board = GetBoardOfPane(10);
    ASSERT_NE(board, nullptr);
    TPaneCommandStrip* strip = board->PaneCommandBar();
    const std::vector<int32_t>& ids = strip->Commands();
    const auto add = std::find(ids.begin(), ids.end(), 5250);
    ASSERT_NE(add, ids.end());
    strip->UpdateState();
    const TRect r = strip->ButtonRect(static_cast<size_t>(add - ids.begin()));
    SimulateClick(strip, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    kdr.Idle();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    EXPECT_EQ(folder + "/", tables) << "a table is filed under Tables";
    ASSERT_TRUE(std::filesystem::exists(tables + "Compass.rtf"));

    // No table goes into a selection of cells, so the drop-down is opened
    // from the start of the text.
    DocSelection(doc).SetSelection(0, 0, 0, 0, 0);
    kdr.Idle();
    SimulateClick(arrow, 3, 3);
    kdr.Idle();
    EXPECT_NE(DropDownItem("Prices"), nullptr);
    TMenuItem* compass = DropDownItem("Compass");
    ASSERT_NE(compass, nullptr) << "the new table is in the drop-down";
    EXPECT_NE(compass->Picture, nullptr);
  }));
}

}  // namespace

}  // namespace toolbandtest
