// The tool band as the editing surface of Customize Toolbars: commands
// dragged along a bar, off it and from the dialog's list onto it, a box and
// a bar widened by their edges, a vertical band's bar given rows by its
// grip, a narrowed bar's overflow window; Cancel puts the bars back, OK
// keeps them for the next run, and nothing unconfirmed reaches the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/CommandIds.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "platform/controls/ListBox.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/customize/CustomizeToolbars.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/toolbars/BarCustomising.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace bandcustomisingtest {

namespace {

// The commands a bar shows, in order (arrow parts left out).
std::vector<int32_t> BarCommands(int bar) {
  std::vector<int32_t> ids;
  TCommandBarBand* band = CommandBarBand();
  if (!band || !band->Bar(bar)) return ids;
  for (TControl* c : band->Bar(bar)->CommandControls()) {
    const auto* b = dynamic_cast<const TCommandBarButton*>(c);
    if (!(b && b->IsArrow)) ids.push_back(static_cast<int32_t>(c->Tag));
  }
  return ids;
}

// A press on the control, moves with the button held to each point (screen
// coordinates) and the release at the last, all sent to the pressed control
// as the windowing system sends them while the button is down.
void Drag(TControl& from, TPoint press, const std::vector<TPoint>& screenPath) {
  SimulateMouseDown(&from, TMouseButton::mbLeft, press.X, press.Y);
  for (const TPoint& s : screenPath) {
    const TPoint p = from.ScreenToClient(s);
    SimulateMouseMove(&from, p.X, p.Y, ssLeft);
  }
  const TPoint end = from.ScreenToClient(screenPath.back());
  SimulateMouseUp(&from, TMouseButton::mbLeft, end.X, end.Y);
}

TPoint Centre(const TControl& c) { return c.ClientToScreen(TPoint{c.Width() / 2, c.Height() / 2}); }

TCustomizeToolbarsForm* OpenDialog(TKdrSession& kdr, int bar) {
  kdr.Command(cmdCustomizeToolbars);
  kdr.Idle();
  TCustomizeToolbarsForm* dialog = CustomizeToolbarsForm();
  if (dialog) dialog->SelectBar(bar);
  kdr.Idle();
  return dialog;
}

std::string StoredToolbars() {
  TIniFile ini(SettingsFilePath(), TIniFile::imRead);
  ini.SelectSection("General");
  return ini.ReadValue("Toolbars", "");
}

}  // namespace

// A button dragged along the File bar moves (the caret shows where while the
// button is held), one dragged off it goes; Cancel brings the bar back.
TEST(BandCustomising, ButtonsDraggedAlongAndOffTheBarAreBackAfterCancel) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    const std::vector<int32_t> before = BarCommands(tbFile);
    const std::vector<int32_t> list = GetToolbarManager().GetActiveSettings().Contents(tbFile);
    ASSERT_GE(before.size(), 4u);
    TCustomizeToolbarsForm* dialog = OpenDialog(kdr, tbFile);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->CustomisedBar(), tbFile);
    TCommandBar* bar = CommandBarBand()->Bar(tbFile);
    TControl* first = BandButtonOf(tbFile, before[0]);
    TControl* third = BandButtonOf(tbFile, before[2]);
    ASSERT_TRUE(first && third);

    // The customised bar has its red edge on the right.
    TBitmap shot;
    GrabWindowImage(*bar, shot);
    EXPECT_EQ(shot.Pixel(bar->Width() - 1, bar->Height() / 2), RGBColor(255, 0, 0));

    // Held over the right half of the third button: the caret shows after it.
    const TPoint press{first->Width() / 2, first->Height() / 2};
    const TPoint over = third->ClientToScreen(TPoint{third->Width() - 3, third->Height() / 2});
    SimulateMouseDown(first, TMouseButton::mbLeft, press.X, press.Y);
    for (const TPoint s : {Centre(*first), TPoint{Centre(*first).X + 10, Centre(*first).Y}, over}) {
      const TPoint p = first->ScreenToClient(s);
      SimulateMouseMove(first, p.X, p.Y, ssLeft);
    }
    EXPECT_TRUE(CommandDragStarted());
    EXPECT_GT(bar->DropCaret.Width(), 0);
    EXPECT_GE(bar->DropCaret.Left, third->Left() + third->Width() - 1);
    const TPoint end = first->ScreenToClient(over);
    SimulateMouseUp(first, TMouseButton::mbLeft, end.X, end.Y);
    kdr.Idle();
    EXPECT_EQ(bar->DropCaret.Width(), 0);
    std::vector<int32_t> moved = list;
    moved.erase(moved.begin());
    moved.insert(moved.begin() + 2, list[0]);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().Contents(tbFile), moved);
    const std::vector<int32_t> shown = BarCommands(tbFile);
    ASSERT_EQ(shown.size(), before.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), moved.begin()));

    // Esc while a button is held over a new place: no change, the dialog
    // stays open.
    {
      TControl* held = BandButtonOf(tbFile, moved[0]);
      ASSERT_NE(held, nullptr);
      const TPoint to = Centre(*BandButtonOf(tbFile, moved[3]));
      SimulateMouseDown(held, TMouseButton::mbLeft, 4, 4);
      for (const TPoint s : {Centre(*held), to}) {
        const TPoint p = held->ScreenToClient(s);
        SimulateMouseMove(held, p.X, p.Y, ssLeft);
      }
      ASSERT_TRUE(CommandDragStarted());
      // The keyboard is where it was (the document), not on the band.
      kdr.Key(VK_ESCAPE);
      EXPECT_FALSE(CommandDragStarted());
      EXPECT_EQ(bar->DropCaret.Width(), 0);
      const TPoint p = held->ScreenToClient(to);
      SimulateMouseUp(held, TMouseButton::mbLeft, p.X, p.Y);
      kdr.Idle();
      EXPECT_EQ(CustomizeToolbarsForm(), dialog);
      EXPECT_EQ(GetToolbarManager().GetActiveSettings().Contents(tbFile), moved);
    }

    // Dropped onto its own place: nothing changes.
    TControl* second = BandButtonOf(tbFile, moved[1]);
    ASSERT_NE(second, nullptr);
    Drag(*second, TPoint{4, 4}, {Centre(*second), TPoint{Centre(*second).X + 8, Centre(*second).Y}});
    kdr.Idle();
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().Contents(tbFile), moved);

    // Dragged down into the document: off the bar.
    const int32_t gone = shown.back();
    TControl* last = BandButtonOf(tbFile, gone);
    ASSERT_NE(last, nullptr);
    Drag(*last, TPoint{4, 4}, {Centre(*last), TPoint{Centre(*last).X, Centre(*last).Y + 200}});
    kdr.Idle();
    std::vector<int32_t> removed = moved;
    removed.erase(removed.begin() + static_cast<std::ptrdiff_t>(shown.size() - 1));
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().Contents(tbFile), removed);

    dialog->DlgButtons()->Button(dbkCancel)->Click();
    kdr.Idle();
    EXPECT_EQ(CustomizeToolbarsForm(), nullptr);
    EXPECT_EQ(BarCommands(tbFile), before);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().Contents(tbFile), list);
    EXPECT_FALSE(GetToolbarManager().GetActiveSettings().BarContents[tbFile].has_value());
  }));
}

// A command dragged from the dialog's list onto a custom bar is on the bar,
// in the settings file after OK, and on the bar at the next start.
TEST(BandCustomising, ACommandDraggedFromTheListIsOnTheBarAfterARestart) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  constexpr int kCustomBar = tbCustom1;
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TCustomizeToolbarsForm* dialog = OpenDialog(kdr, kCustomBar);
    ASSERT_NE(dialog, nullptr);
    dialog->SetBarShown(true);
    kdr.Idle();
    ASSERT_EQ(dialog->CustomisedBar(), kCustomBar);
    TCommandBar* bar = CommandBarBand()->Bar(kCustomBar);
    ASSERT_TRUE(bar->Showing());
    const std::vector<int32_t> offered = dialog->AvailableCommands();
    ASSERT_GT(offered.size(), 3u);
    const int32_t added = offered[1];
    TListBox* list = dialog->CommandList();
    const TRect item = list->ItemRect(1);
    const TPoint press{item.Left + 10, (item.Top + item.Bottom) / 2};
    const TPoint start = list->ClientToScreen(press);
    const TPoint onBar = bar->ClientToScreen(TPoint{bar->Width() / 2, bar->Height() / 2});
    Drag(*list, press, {TPoint{start.X + 10, start.Y}, onBar});
    kdr.Idle();
    EXPECT_NE(BandButtonOf(kCustomBar, added), nullptr);
    const std::vector<int32_t> still = dialog->AvailableCommands();
    EXPECT_EQ(std::count(still.begin(), still.end(), added), 0) << "no longer offered";
    // Dropped outside any bar a command from the list goes nowhere.
    const int32_t other = still[0];
    Drag(*list, TPoint{item.Left + 10, list->ItemRect(0).Top + 2},
         {TPoint{start.X + 10, start.Y}, TPoint{onBar.X, onBar.Y + 300}});
    kdr.Idle();
    EXPECT_EQ(BandButtonOf(kCustomBar, other), nullptr);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().Contents(kCustomBar), std::vector<int32_t>{added});

    dialog->DlgButtons()->Button(dbkOK)->Click();
    kdr.Idle();
    EXPECT_NE(BandButtonOf(kCustomBar, added), nullptr);
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    // The settings file holds the layout, and the bar reads it back.
    EXPECT_FALSE(StoredToolbars().empty());
    TToolbarSettings stored(tsToolBands);
    ASSERT_TRUE(stored.LoadFromText(StoredToolbars()));
    ASSERT_EQ(stored.Contents(kCustomBar).size(), 1u);
    const int32_t kept = stored.Contents(kCustomBar)[0];
    EXPECT_NE(BandButtonOf(kCustomBar, kept), nullptr);
  }));
}

// The font box widened by its right edge and the bar by its red edge; both
// widths are kept after OK.
TEST(BandCustomising, ABoxAndItsBarWidenedByTheirEdges) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    int fontBar = -1;
    for (int b = 0; b < tbFirstContext && fontBar < 0; ++b)
      if (BandButtonOf(b, cmdFontNameBox)) fontBar = b;
    ASSERT_GE(fontBar, 0) << "no bar shows the font box";
    TCustomizeToolbarsForm* dialog = OpenDialog(kdr, fontBar);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->CustomisedBar(), fontBar);
    TControl* box = BandButtonOf(fontBar, cmdFontNameBox);
    ASSERT_NE(box, nullptr);
    const int32_t oldWidth = box->Width();
    // From its right edge, 40 pixels to the right.
    const TPoint edge{box->Width() - 1, box->Height() / 2};
    const TPoint from = box->ClientToScreen(edge);
    Drag(*box, edge, {TPoint{from.X + 20, from.Y}, TPoint{from.X + 40, from.Y}});
    kdr.Idle();
    box = BandButtonOf(fontBar, cmdFontNameBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Width(), oldWidth + 40);
    const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
    EXPECT_EQ(layout.DropDownWidth(fontBar, cmdFontNameBox), oldWidth + 40);
    // Far to the left: no narrower than two scroll-bar widths.
    const TPoint edge2{box->Width() - 1, box->Height() / 2};
    const TPoint from2 = box->ClientToScreen(edge2);
    Drag(*box, edge2, {TPoint{from2.X - 20, from2.Y}, TPoint{from2.X - 2000, from2.Y}});
    kdr.Idle();
    int32_t low = 0, high = 0;
    BoxWidthLimits(low, high);
    EXPECT_EQ(layout.DropDownWidth(fontBar, cmdFontNameBox), low);

    // The bar's red edge 60 pixels to the right.
    TCommandBar* bar = CommandBarBand()->Bar(fontBar);
    const int32_t barWidth = bar->Width();
    const TPoint barEdge{bar->Width() - 1, bar->Height() / 2};
    const TPoint barFrom = bar->ClientToScreen(barEdge);
    Drag(*bar, barEdge, {TPoint{barFrom.X + 30, barFrom.Y}, TPoint{barFrom.X + 60, barFrom.Y}});
    kdr.Idle();
    EXPECT_EQ(layout.BarWidth(fontBar), barWidth + 60);
    EXPECT_EQ(CommandBarBand()->Bar(fontBar)->Width(), barWidth + 60);

    dialog->DlgButtons()->Button(dbkOK)->Click();
    kdr.Idle();
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().BarWidth(fontBar), barWidth + 60);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().DropDownWidth(fontBar, cmdFontNameBox), low);
  }));
}

// With the band at the left, the customised bar's bottom grip sets its rows;
// a double click on it goes back to the bar's own.
TEST(BandCustomising, AVerticalBandsBarTakesRowsFromItsGrip) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Command(cmdToolbarsLeft);
    kdr.Idle();
    TCustomizeToolbarsForm* dialog = OpenDialog(kdr, tbFile);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->CustomisedBar(), tbFile);
    const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
    const int32_t rows = layout.BarRowCount(tbFile);
    TCommandBar* bar = CommandBarBand()->Bar(tbFile);
    const int32_t height = bar->Height();
    const TToolbarMetrics& m = ToolbarMetrics();
    // The grip: the bar's bottom; dragged down by two rows.
    const TPoint grip{bar->Width() / 2, bar->Height() - 1};
    ASSERT_TRUE(OnBarRowGrip(*bar, grip));
    const TPoint from = bar->ClientToScreen(grip);
    Drag(*bar, grip, {TPoint{from.X, from.Y + m.S / 2}, TPoint{from.X, from.Y + 2 * (m.S + m.P)}});
    kdr.Idle();
    EXPECT_EQ(layout.BarRowCount(tbFile), rows + 2);
    EXPECT_EQ(CommandBarBand()->Bar(tbFile)->Height(), height + 2 * (m.S + m.P));
    // A double click: back to the default rows.
    const TPoint grip2{bar->Width() / 2, bar->Height() - 1};
    SimulateDblClick(bar, grip2.X, grip2.Y);
    kdr.Idle();
    EXPECT_EQ(layout.BarRows[tbFile], 0);
    EXPECT_EQ(CommandBarBand()->Bar(tbFile)->Height(), height);
    dialog->DlgButtons()->Button(dbkCancel)->Click();
    kdr.Idle();
  }));
}

// What is changed while the dialog is open reaches the settings file only
// after OK: the timed save writes the bars as they were, so that a program
// that ends abruptly with the dialog open (killed: nothing runs after) starts
// with them; after OK the next timed save stores the changes.
TEST(BandCustomising, OnlyOkStoresTheChangesAProgramEndingAbruptlyKeptNone) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  const std::vector<int32_t> defaults = TToolbarSettings(tsToolBands).Contents(tbFile);
  ASSERT_GE(defaults.size(), 2u);
  // The program's end at once, as when it is killed: no shut-down, no save.
  const auto endAbruptly = [] {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  };
  // The timed save of the main window's timer.
  const auto timedSave = [](TKdrSession& kdr) {
    PendingWork(pwSaveSettings) = 1;
    EXPECT_TRUE(kdr.WaitFor([] { return PendingWork(pwSaveSettings) == 0; }));
    EXPECT_TRUE(FileExists(SettingsFilePath()));
  };
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    ASSERT_TRUE(kdr.ClickMenu(cmdCustomizeToolbars));
    kdr.Idle();
    TCustomizeToolbarsForm* dialog = CustomizeToolbarsForm();
    ASSERT_NE(dialog, nullptr);
    dialog->SelectBar(tbFile);
    dialog->RemoveCommand(0);
    dialog->SetStyle(tsClassic);
    kdr.Idle();
    timedSave(kdr);
    EXPECT_EQ(StoredToolbars(), "");
    // The band still shows what is being edited.
    EXPECT_EQ(ViewOptions.Toolbars[1], tsClassic);
    EXPECT_EQ(CustomizeToolbarsForm(), dialog);
    endAbruptly();
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    EXPECT_EQ(ViewOptions.Toolbars[1], tsToolBands);
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().Contents(tbFile), defaults);
    ASSERT_FALSE(BarCommands(tbFile).empty());
    EXPECT_EQ(BarCommands(tbFile)[0], defaults[0]);
    // Now confirmed with OK, then killed after the next timed save.
    ASSERT_TRUE(kdr.ClickMenu(cmdCustomizeToolbars));
    kdr.Idle();
    TCustomizeToolbarsForm* dialog = CustomizeToolbarsForm();
    ASSERT_NE(dialog, nullptr);
    dialog->SelectBar(tbFile);
    dialog->RemoveCommand(0);
    dialog->DlgButtons()->Button(dbkOK)->Click();
    kdr.Idle();
    EXPECT_EQ(CustomizeToolbarsForm(), nullptr);
    EXPECT_TRUE(kdr.WaitFor([] { return PendingWork(pwSaveSettings) == 0; }));
    EXPECT_NE(StoredToolbars(), "");
    endAbruptly();
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    const std::vector<int32_t> expected(defaults.begin() + 1, defaults.end());
    EXPECT_EQ(GetToolbarManager().GetActiveSettings().Contents(tbFile), expected);
    ASSERT_FALSE(BarCommands(tbFile).empty());
    EXPECT_EQ(BarCommands(tbFile)[0], defaults[1]);
  }));
}

// A bar made too narrow for its buttons keeps the rest in its overflow
// window: while the bar is customised the window opens when the pointer
// rests on the bar and stays open while the pointer is away, so that a
// command from the dialog's list can be dropped into it; another bar's
// does not open.
TEST(BandCustomising, TheCustomisedBarsOverflowWindowOpensAndTakesACommand) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TCustomizeToolbarsForm* dialog = OpenDialog(kdr, tbFile);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->CustomisedBar(), tbFile);
    // The red edge dragged far to the left: the bar at its least width.
    TCommandBar* bar = CommandBarBand()->Bar(tbFile);
    const TPoint edge{bar->Width() - 1, bar->Height() / 2};
    const TPoint from = bar->ClientToScreen(edge);
    Drag(*bar, edge, {TPoint{from.X - 20, from.Y}, TPoint{from.X - 2000, from.Y}});
    kdr.Idle();
    bar = CommandBarBand()->Bar(tbFile);
    ASSERT_FALSE(bar->OverflowEmpty()) << "every button still fits";
    TCommandBar* overflow = bar->OverflowBar();
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(bar->OverflowShown());

    // Another bar's overflow stays closed while the pointer rests on it.
    int other = -1;
    for (int b = 1; b < tbCustom1 && other < 0; ++b)
      if (CommandBarBand()->Bar(b) && CommandBarBand()->Bar(b)->Showing()) other = b;
    ASSERT_GE(other, 0);
    TCommandBar* otherBar = CommandBarBand()->Bar(other);
    SimulateMouseMove(otherBar, otherBar->Width() / 2, otherBar->Height() / 2);
    kdr.Wait(800);
    EXPECT_FALSE(otherBar->OverflowShown());
    SimulateMouseLeave(otherBar);

    // Resting on the customised bar: its overflow window opens under it.
    SimulateMouseMove(bar, bar->Width() / 2, bar->Height() - 2);
    ASSERT_TRUE(kdr.WaitFor([&] { return bar->OverflowShown(); }, 3000));
    EXPECT_TRUE(overflow->Showing());
    const TPoint under = bar->ClientToScreen(TPoint{0, bar->Height()});
    EXPECT_EQ(overflow->ClientToScreen(TPoint{0, 0}).Y, under.Y);
    // The pointer goes to the dialog: the window stays.
    SimulateMouseLeave(bar);
    kdr.Wait(500);
    ASSERT_TRUE(bar->OverflowShown());

    // A command dragged from the list to the end of the overflow bar.
    const std::vector<int32_t> offered = dialog->AvailableCommands();
    ASSERT_GT(offered.size(), 2u);
    const int32_t added = offered[0];
    TListBox* list = dialog->CommandList();
    const TRect item = list->ItemRect(0);
    const TPoint press{item.Left + 10, (item.Top + item.Bottom) / 2};
    const TPoint start = list->ClientToScreen(press);
    const TPoint intoOverflow = overflow->ClientToScreen(TPoint{overflow->Width() - 4, overflow->Height() - 4});
    Drag(*list, press, {TPoint{start.X + 10, start.Y}, intoOverflow});
    kdr.Idle();
    const std::vector<int32_t>& contents = GetToolbarManager().GetActiveSettings().Contents(tbFile);
    ASSERT_FALSE(contents.empty());
    EXPECT_EQ(contents.back(), added);
    // Shown in the overflow window, which is still open.
    bar = CommandBarBand()->Bar(tbFile);
    EXPECT_TRUE(bar->OverflowShown());
    ASSERT_NE(bar->OverflowBar(), nullptr);
    EXPECT_NE(bar->OverflowBar()->FindCommandControl(added), nullptr);
    EXPECT_TRUE(bar->OverflowBar()->Showing());

    // Cancel: the bar is back, its window closed.
    dialog->DlgButtons()->Button(dbkCancel)->Click();
    kdr.Idle();
    EXPECT_FALSE(CommandBarBand()->Bar(tbFile)->OverflowShown());
    const std::vector<int32_t>& back = GetToolbarManager().GetActiveSettings().Contents(tbFile);
    EXPECT_EQ(std::count(back.begin(), back.end(), added), 0);
  }));
}

// Opened from the Tools menu the dialog has the keyboard: Escape at once
// cancels it and the bars stay as they were.
TEST(BandCustomising, OpenedFromTheMenuItTakesTheKeysAndEscapeCancels) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/note.rtf");
  WriteFileBytes(path, MakeRtf({"Some text."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    const std::vector<int32_t> before = BarCommands(tbFile);
    ASSERT_TRUE(kdr.ClickMenu(cmdCustomizeToolbars));
    kdr.Idle();
    TCustomizeToolbarsForm* dialog = CustomizeToolbarsForm();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Active());
    kdr.Key(VK_ESCAPE);
    kdr.Idle();
    EXPECT_EQ(CustomizeToolbarsForm(), nullptr);
    EXPECT_EQ(BarCommands(tbFile), before);
  }));
}

}  // namespace bandcustomisingtest
