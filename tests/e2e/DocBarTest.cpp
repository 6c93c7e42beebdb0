// The document bar in the running program: a tab per open document, clicks
// that activate, the red name of a modified document, closing through a
// tab with the question about changes, reordering by dragging, saving by a
// double click; the Zoom dialog and the document list dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocState.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/docbar/DocBar.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/viewforms/DocListForm.h"
#include "ui/commands/viewforms/ZoomForm.h"
#include "ui/dialogs/settings/SmallSettingsDialogs.h"

namespace docbartest {

namespace {

std::string Write(TTempFolders& tmp, const std::string& name, const std::string& text) {
  const std::string path = tmp.Path("documents/" + name);
  WriteFileBytes(path, MakeRtf({text}));
  return path;
}

TDocBarButton* TabOf(TDoc* doc) { return GetDocBar() ? GetDocBar()->FindDocButton(doc) : nullptr; }

TEST(DocBar, EveryOpenDocumentHasATabAndAClickOnOneActivatesIt) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", "One.");
  const std::string second = Write(tmp, "second.rtf", "Two.");
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->Showing());
    ASSERT_EQ(bar->Tabs().size(), 2u);
    EXPECT_EQ(bar->Tabs()[0]->DisplayName(), "first");
    EXPECT_EQ(bar->Tabs()[1]->DisplayName(), "second");
    // The bar stands at the bottom of the main window by default.
    EXPECT_GT(bar->Top(), kdr.Main().ClientHeight() / 2);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, second);
    EXPECT_EQ(bar->Tabs()[1]->State, btDown);
    EXPECT_EQ(bar->Tabs()[0]->State, btNormal);
    TDocBarButton* tab = bar->Tabs()[0];
    SimulateClick(tab, tab->Width() / 2, tab->Height() / 2);
    kdr.Idle();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, first);
    EXPECT_EQ(bar->Tabs()[0]->State, btDown);
    EXPECT_EQ(bar->Tabs()[1]->State, btNormal);
  }));
}

TEST(DocBar, TypingMakesTheTabRedAndClosingThroughTheTabAsksAboutTheChanges) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", "One.");
  const std::string second = Write(tmp, "second.rtf", "Two.");
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    TDocBarButton* tab = TabOf(doc);
    ASSERT_NE(tab, nullptr);
    auto nameIsRed = [&] {
      TBitmap picture;
      tab->PaintTo(picture);
      for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x)
          if (const TColor c = picture.Pixel(x, y);
              static_cast<int32_t>(c & 0xFF) > static_cast<int32_t>(std::max((c >> 8) & 0xFF, c >> 16)) + 60)
            return true;
      return false;
    };
    EXPECT_FALSE(nameIsRed());
    kdr.Type("Hello ");
    kdr.Idle();
    ASSERT_TRUE(DocState(*doc).Modified);
    EXPECT_TRUE(nameIsRed());
    // The close button of the tab under the pointer; Cancel keeps the
    // document and its tab.
    SimulateMouseMove(tab, tab->Width() / 2, tab->Height() / 2);
    TDocBar* bar = GetDocBar();
    ASSERT_EQ(bar->HotTab(), tab);
    ASSERT_TRUE(bar->CloseButton()->Visible());
    kdr.Answer({idCancel});
    SimulateClick(bar->CloseButton(), 3, 3);
    kdr.Idle();
    ASSERT_EQ(kdr.Shown().size(), 1u);
    EXPECT_NE(kdr.Shown()[0].Text.find("second.rtf"), std::string::npos) << kdr.Shown()[0].Text;
    EXPECT_EQ(kdr.OpenDocs().size(), 2u);
    ASSERT_EQ(bar->Tabs().size(), 2u);
    EXPECT_TRUE(TabOf(doc)->Visible());
    // A middle click asks too; No gives the changes up and the tab goes.
    kdr.Answer({idNo});
    tab = TabOf(doc);
    SimulateMouseDown(tab, TMouseButton::mbMiddle, 5, 5);
    SimulateMouseUp(tab, TMouseButton::mbMiddle, 5, 5);
    kdr.Idle();
    EXPECT_EQ(kdr.Shown().size(), 2u);
    ASSERT_EQ(kdr.OpenDocs().size(), 1u);
    ASSERT_EQ(bar->Tabs().size(), 1u);
    EXPECT_EQ(bar->Tabs()[0]->DisplayName(), "first");
  }));
}

TEST(DocBar, DraggingATabReordersTheDocumentsAndADoubleClickSaves) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", "One.");
  const std::string second = Write(tmp, "second.rtf", "Two.");
  const std::string third = Write(tmp, "third.rtf", "Three.");
  EXPECT_TRUE(RunKdr(tmp, {first, second, third}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Tabs().size(), 3u);
    TDocBarButton* tab = bar->Tabs()[0];
    SimulateClick(tab, 5, 5);
    kdr.Idle();
    ASSERT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, first);
    // Dragged behind the third tab.
    TDocBarButton* last = bar->Tabs()[2];
    const int32_t y = tab->Height() / 2;
    const int32_t dx = last->Left() + last->Width() - 3 - tab->Left();
    SimulateMouseDown(tab, TMouseButton::mbLeft, 5, y);
    SimulateMouseMove(tab, 10, y, ssLeft);
    SimulateMouseMove(tab, dx, y, ssLeft);
    EXPECT_FALSE(bar->DropMarker().Width() == 0);
    SimulateMouseUp(tab, TMouseButton::mbLeft, dx, y);
    kdr.Idle();
    ASSERT_EQ(kdr.OpenDocs().size(), 3u);
    EXPECT_EQ(DocFiles(*kdr.OpenDocs()[0]).FilePath, second);
    EXPECT_EQ(DocFiles(*kdr.OpenDocs()[1]).FilePath, third);
    EXPECT_EQ(DocFiles(*kdr.OpenDocs()[2]).FilePath, first);
    EXPECT_EQ(bar->Tabs()[2]->DisplayName(), "first");
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, first);
    // The Window menu follows the new order.
    ASSERT_NE(kdr.MenuItem(cmdFirstWindow + 2), nullptr);
    EXPECT_EQ(kdr.MenuItem(cmdFirstWindow)->Caption(), "&1 second.rtf");
    EXPECT_EQ(kdr.MenuItem(cmdFirstWindow + 2)->Caption(), "&3 first.rtf");
    // A double click on the tab of the changed document saves it.
    kdr.Type("Changed ");
    kdr.Idle();
    ASSERT_TRUE(DocState(*kdr.ActiveDoc()).Modified);
    tab = TabOf(kdr.ActiveDoc());
    ASSERT_NE(tab, nullptr);
    SimulateDblClick(tab, 5, 5);
    kdr.Idle();
    EXPECT_FALSE(DocState(*kdr.ActiveDoc()).Modified);
    EXPECT_NE(kdr.ReadDocumentText(first).find("Changed One."), std::string::npos) << kdr.ReadDocumentText(first);
  }));
}

TEST(DocBar, DraggingATabOffTheBarClosesItsDocumentUnlessTheQuestionIsCancelled) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", "One.");
  const std::string second = Write(tmp, "second.rtf", "Two.");
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    kdr.Type("Changed ");
    kdr.Idle();
    TDoc* doc = kdr.ActiveDoc();
    auto dragTo = [&](int32_t y) {
      TDocBarButton* tab = TabOf(doc);
      ASSERT_NE(tab, nullptr);
      SimulateMouseDown(tab, TMouseButton::mbLeft, 5, 5);
      SimulateMouseMove(tab, 6, 5, ssLeft);
      SimulateMouseMove(tab, 6, y, ssLeft);
      SimulateMouseUp(tab, TMouseButton::mbLeft, 6, y);
      kdr.Idle();
    };
    // Released just above the bar: nothing happens.
    dragTo(-3);
    EXPECT_TRUE(kdr.Shown().empty());
    EXPECT_EQ(kdr.OpenDocs().size(), 2u);
    // Well above it: the question about the changes; Cancel keeps the tab.
    kdr.Answer({idCancel});
    dragTo(-200);
    EXPECT_EQ(kdr.Shown().size(), 1u);
    ASSERT_EQ(kdr.OpenDocs().size(), 2u);
    ASSERT_NE(TabOf(doc), nullptr);
    EXPECT_TRUE(TabOf(doc)->Visible());
    // Again, giving the changes up: the document closes.
    kdr.Answer({idNo});
    dragTo(-200);
    EXPECT_EQ(kdr.OpenDocs().size(), 1u);
    EXPECT_EQ(bar->Tabs().size(), 1u);
  }));
}

TEST(DocBar, SortedTabsFollowTheNamesAndCannotBeReordered) {
  TTempFolders tmp;
  const std::string zeta = Write(tmp, "zeta.rtf", "Z.");
  const std::string alpha = Write(tmp, "Alpha.rtf", "A.");
  const std::string mid = Write(tmp, "mid.rtf", "M.");
  EXPECT_TRUE(RunKdr(tmp, {zeta, alpha, mid}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    kdr.Command(cmdDocBarSort);  // Sort Buttons
    kdr.Idle();
    ASSERT_EQ(bar->Tabs().size(), 3u);
    EXPECT_EQ(bar->Tabs()[0]->DisplayName(), "Alpha");
    EXPECT_EQ(bar->Tabs()[2]->DisplayName(), "zeta");
    EXPECT_EQ(DocFiles(*kdr.OpenDocs()[0]).FilePath, alpha);
    TDocBarButton* tab = bar->Tabs()[0];
    TDocBarButton* last = bar->Tabs()[2];
    const int32_t dx = last->Left() + last->Width() - 3 - tab->Left();
    SimulateMouseDown(tab, TMouseButton::mbLeft, 5, 5);
    SimulateMouseMove(tab, dx, 5, ssLeft);
    EXPECT_EQ(bar->DropMarker().Width(), 0);
    SimulateMouseUp(tab, TMouseButton::mbLeft, dx, 5);
    kdr.Idle();
    EXPECT_EQ(DocFiles(*kdr.OpenDocs()[0]).FilePath, alpha);
    EXPECT_EQ(bar->Tabs()[0]->DisplayName(), "Alpha");
  }));
}

TEST(DocBar, AnOutsideDragHeldOverATabForASecondBringsItsDocumentForward) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", "One.");
  const std::string second = Write(tmp, "second.rtf", "Two.");
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    TDocBarButton* tab = bar->Tabs()[0];
    TScopedManualClock clock;
    TDataObject text;
    text.SetText(u"dragged text");
    const TPoint over{tab->Left() + 5, tab->Top() + 5};
    uint32_t effect = deCopy | deMove;
    bar->DragOver(text, 0, over, effect);
    EXPECT_EQ(effect, deMove);
    clock.Clock.Advance(999);
    effect = deCopy | deMove;
    bar->DragOver(text, 0, over, effect);
    bar->CheckDropHover();
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, second);
    clock.Clock.Advance(1);
    bar->CheckDropHover();
    kdr.Idle();
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, first);
    // Leaving before the second passes activates nothing.
    TDocBarButton* other = bar->Tabs()[1];
    effect = deCopy | deMove;
    bar->DragOver(text, 0, TPoint{other->Left() + 5, other->Top() + 5}, effect);
    clock.Clock.Advance(500);
    bar->DragLeave();
    clock.Clock.Advance(600);
    bar->CheckDropHover();
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, first);
    // A drop takes nothing: the source keeps its text, and the user learns
    // that only files go there.
    kdr.Answer({idOK});
    effect = deCopy | deMove;
    bar->DragDrop(text, 0, over, effect);
    EXPECT_EQ(effect, deNone);
    kdr.Idle();
    EXPECT_EQ(kdr.Shown().size(), 1u);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "One.");
  }));
}

TEST(DocBar, InsideTheToolBandTheTabsStandInItsBarAndMoreListsTheRest) {
  TTempFolders tmp;
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i) paths.push_back(Write(tmp, "doc" + std::to_string(i) + ".rtf", "Text."));
  EXPECT_TRUE(RunKdr(tmp, paths, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    TWinControl* main = bar->Parent();
    kdr.Command(cmdDocBarEmbedded);  // Embedded in Toolbars
    kdr.Idle();
    ASSERT_NE(bar->Parent(), main);
    EXPECT_STREQ(bar->Parent()->ClassName(), "TCommandBar");
    ASSERT_FALSE(bar->Tabs().empty());
    EXPECT_EQ(bar->Tabs()[0]->DisplayName(), "doc0");
    // Forty documents do not fit on both bars: "More..." on the second
    // one lists them all.
    ASSERT_LT(bar->Tabs().size(), kdr.OpenDocs().size());
    EXPECT_EQ(bar->MoreButton(), nullptr);
    TDocBar* second = bar->OverflowDocBar();
    ASSERT_NE(second, nullptr);
    ASSERT_LT(bar->Tabs().size() + second->Tabs().size(), kdr.OpenDocs().size());
    ASSERT_NE(second->MoreButton(), nullptr);
    TModalDriver driver;
    int32_t listed = 0;
    driver.Then([&] {
      TDocListForm* form = FindOpenForm<TDocListForm>();
      ASSERT_NE(form, nullptr);
      listed = form->LstBx()->Count();
      form->SetModalResult(mrCancel);
    });
    SimulateClick(second->MoreButton(), 5, 5);
    kdr.Idle();
    EXPECT_EQ(listed, 40);
    kdr.Command(cmdDocBarBottom);  // back to the bottom edge
    kdr.Idle();
    EXPECT_EQ(bar->Parent(), main);
    EXPECT_EQ(bar->Tabs().size(), 40u);
    EXPECT_TRUE(second->Tabs().empty());
    EXPECT_EQ(second->MoreButton(), nullptr);
  }));
}

// Inside the tool band the documents the band's bar has no room for get
// their tabs on a second bar in its overflow window: resting the pointer
// on the bar opens the window, and its tabs act as the main bar's do.
TEST(DocBar, InsideTheToolBandTheOverflowWindowHoldsTheTabsWithoutRoom) {
  TTempFolders tmp;
  std::vector<std::string> paths;
  // The band's bar has room for six tabs (three rows of two).
  for (int i = 0; i < 10; ++i) paths.push_back(Write(tmp, "doc" + std::to_string(i) + ".rtf", "Text."));
  EXPECT_TRUE(RunKdr(tmp, paths, [&](TKdrSession& kdr) {
    kdr.Idle();
    kdr.Command(cmdDocBarEmbedded);  // Embedded in Toolbars
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    auto* band = dynamic_cast<TCommandBar*>(bar->Parent());
    ASSERT_NE(band, nullptr);
    TDocBar* second = bar->OverflowDocBar();
    ASSERT_NE(second, nullptr);
    // The first documents stand on the band's bar, the rest in order on
    // the second bar; every one has a tab, so there is no "More...".
    const size_t onMain = bar->Tabs().size();
    ASSERT_GE(onMain, 1u);
    ASSERT_EQ(onMain + second->Tabs().size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
      EXPECT_EQ((i < onMain ? bar->Tabs()[i] : second->Tabs()[i - onMain])->Path(), paths[i]);
    EXPECT_EQ(second->MoreButton(), nullptr);
    EXPECT_FALSE(second->Showing());
    // The window is too narrow for every bar of the band: its forward
    // arrow brings the document bar, the last one, into view.
    TCommandBarBand* toolBand = CommandBarBand();
    ASSERT_NE(toolBand, nullptr);
    for (int i = 0; i < 40 && !band->Visible(); ++i) {
      ASSERT_TRUE(toolBand->Scrolling());
      SimulateClick(toolBand->ScrollForwardButton(), 3, 3);
      kdr.Idle();
    }
    ASSERT_TRUE(band->Showing());
    // The pointer resting on a tab of the band's bar opens the window under
    // the bar.
    SimulateMouseMove(bar->Tabs()[0], 5, 5);
    ASSERT_TRUE(kdr.WaitFor([&] { return band->OverflowShown(); }, 3000));
    EXPECT_TRUE(second->Showing());
    const TPoint under = band->ClientToScreen(TPoint{0, band->Height()});
    const TPoint window = second->ClientToScreen(TPoint{0, 0});
    EXPECT_GE(window.Y, under.Y);
    EXPECT_GE(band->OverflowWindow()->Height(), second->Top() + second->Height());
    // Picking the last document makes it active; its tab looks pressed.
    TDocBarButton* tab = second->Tabs().back();
    TDoc* doc = tab->Doc();
    SimulateMouseMove(tab, 5, 5);
    SimulateClick(tab, 5, 5);
    kdr.Idle();
    ASSERT_EQ(kdr.ActiveDoc(), doc);
    EXPECT_EQ(DocFiles(*doc).FilePath, paths.back());
    EXPECT_EQ(bar->FindDocButton(doc), tab);
    EXPECT_EQ(tab->State, btDown);
    for (TDocBarButton* other : bar->Tabs()) EXPECT_EQ(other->State, btNormal);
    // A double click on it saves its changes, as on the band's bar.
    kdr.Type("Changed ");
    kdr.Idle();
    ASSERT_TRUE(DocState(*doc).Modified);
    SimulateDblClick(tab, 5, 5);
    kdr.Idle();
    EXPECT_FALSE(DocState(*doc).Modified);
    EXPECT_NE(kdr.ReadDocumentText(paths.back()).find("Changed Text."), std::string::npos);
    // Dragged from the second bar before the first tab of the band's bar,
    // the document moves to the front, and the bars follow the new order.
    ASSERT_TRUE(band->OverflowShown());
    tab = second->Tabs().back();
    TDocBarButton* front = bar->Tabs()[0];
    const TPoint target = tab->ScreenToClient(front->ClientToScreen(TPoint{3, front->Height() / 2}));
    SimulateMouseDown(tab, TMouseButton::mbLeft, 5, 5);
    SimulateMouseMove(tab, 10, 5, ssLeft);
    SimulateMouseMove(tab, target.X, target.Y, ssLeft);
    EXPECT_GT(bar->DropMarker().Height(), 0);
    EXPECT_EQ(second->DropMarker().Height(), 0);
    SimulateMouseUp(tab, TMouseButton::mbLeft, target.X, target.Y);
    kdr.Idle();
    ASSERT_EQ(kdr.OpenDocs().front(), doc);
    ASSERT_EQ(bar->Tabs().size(), onMain);
    EXPECT_EQ(bar->Tabs()[0]->Doc(), doc);
    ASSERT_FALSE(second->Tabs().empty());
    EXPECT_EQ(second->Tabs()[0]->Path(), paths[onMain - 1]);
    EXPECT_EQ(kdr.ActiveDoc(), doc);
    // The pointer gone, the window closes after its leave time.
    SimulateMouseLeave(band);
    EXPECT_TRUE(kdr.WaitFor([&] { return !band->OverflowShown(); }, 3000));
    EXPECT_FALSE(second->Showing());
    // Closing documents until all fit empties the second bar.
    while (kdr.OpenDocs().size() > onMain) {
      kdr.Command(cmdCloseActive);
      kdr.Idle();
    }
    EXPECT_TRUE(second->Tabs().empty());
    EXPECT_EQ(bar->Tabs().size(), onMain);
  }));
}

// With the tool band at the right edge the second bar holds two columns of
// tabs when many documents are left over, and its window, at the band's
// left, is as wide as they are.
TEST(DocBar, WithTheToolBandAtTheSideTheOverflowWindowTakesTwoColumnsOfTabs) {
  TTempFolders tmp;
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) paths.push_back(Write(tmp, "doc" + std::to_string(i) + ".rtf", "Text."));
  EXPECT_TRUE(RunKdr(tmp, paths, [&](TKdrSession& kdr) {
    kdr.Idle();
    kdr.Command(cmdToolbarsRight);   // tool band at the right
    kdr.Command(cmdDocBarEmbedded);  // Embedded in Toolbars
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    auto* band = dynamic_cast<TCommandBar*>(bar->Parent());
    ASSERT_NE(band, nullptr);
    ASSERT_TRUE(band->Showing());
    TDocBar* second = bar->OverflowDocBar();
    ASSERT_NE(second, nullptr);
    const size_t onMain = bar->Tabs().size();
    ASSERT_EQ(onMain + second->Tabs().size(), paths.size());
    ASSERT_GE(second->Tabs().size(), 2 * onMain);
    // Two tabs side by side in the first row of the second bar.
    ASSERT_GE(second->Tabs().size(), 2u);
    EXPECT_EQ(second->Tabs()[1]->Top(), second->Tabs()[0]->Top());
    EXPECT_GT(second->Tabs()[1]->Left(), second->Tabs()[0]->Left());
    EXPECT_GT(second->Width(), band->Width());
    SimulateMouseMove(bar->Tabs()[0], 5, 5);
    ASSERT_TRUE(kdr.WaitFor([&] { return band->OverflowShown(); }, 3000));
    TWinControl* window = band->OverflowWindow();
    EXPECT_GE(window->Width(), second->Left() + second->Width());
    EXPECT_GE(window->Height(), second->Top() + second->Height());
    // It opens to the left of the band.
    EXPECT_LE(window->Left() + window->Width(), band->ClientToScreen(TPoint{1, 0}).X);
    // A tab of its second column activates its document.
    TDocBarButton* tab = second->Tabs()[1];
    SimulateClick(tab, 5, 5);
    kdr.Idle();
    EXPECT_EQ(kdr.ActiveDoc(), tab->Doc());
    EXPECT_EQ(tab->State, btDown);
  }));
}

// Pixels of a clear green, as the collecting picture's arrow has.
int32_t GreenPixels(const TBitmap& b) {
  int32_t n = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const uint32_t p = b.Pixel(x, y);
      const int32_t r = p & 0xFF, g = (p >> 8) & 0xFF, bl = (p >> 16) & 0xFF;
      n += g > 100 && g > r + 40 && g > bl + 40;
    }
  return n;
}

// The Vedovo Ruda's tab shows the program's picture of it, not its file
// type's icon, and the picture follows "Vedovo Ruda collects clipboard
// data" when the tab loads its icon again.
TEST(DocBar, TheVedovoRudaTabShowsWhetherItCollectsTheClipboard) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", "One.");
  const std::string second = Write(tmp, "second.rtf", "Two.");
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TDocBar* bar = GetDocBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->Tabs().empty());
    TClipboardManager& clipboard = GetClipboardManager();
    const bool collected = clipboard.CollectsClipboard;
    TDoc& bank = clipboard.GetVedovoRuda().ClipDoc();
    TDocBarButton tab(bar, &bank, GetVedovoRudaFileName());
    ASSERT_NE(tab.Icon(), nullptr);
    EXPECT_NE(tab.Icon(), bar->Tabs()[0]->Icon()) << "not the icon of its file type";
    const int32_t before = GreenPixels(*tab.Icon());
    kdr.Command(cmdBankCollects);
    kdr.Idle();
    ASSERT_NE(clipboard.CollectsClipboard, collected);
    tab.ReloadIcon();
    const int32_t after = GreenPixels(*tab.Icon());
    EXPECT_NE(before > 0, after > 0) << before << " " << after;
    EXPECT_EQ(after > 0, clipboard.CollectsClipboard) << "the green arrow shows while it collects";
    kdr.Command(cmdBankCollects);
    kdr.Idle();
    tab.ReloadIcon();
    EXPECT_EQ(GreenPixels(*tab.Icon()), before);
    // A file's tab keeps the shared icon of its type.
    TDocBarButton* fileTab = bar->Tabs()[0];
    const TBitmap* icon = fileTab->Icon();
    fileTab->ReloadIcon();
    EXPECT_EQ(fileTab->Icon(), icon);
  }));
}

TEST(DocBar, TheZoomDialogSetsAPercentageThatTheStatusBarShows) {
  TTempFolders tmp;
  const std::string path = Write(tmp, "note.rtf", "Text.");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Command(cmdZoom100);
    ASSERT_EQ(kdr.StatusField(sbZoom), "100%");
    TModalDriver driver;
    bool ran = false;
    driver.Then([&] {
      TZoomForm* form = FindOpenForm<TZoomForm>();
      ASSERT_NE(form, nullptr);
      ran = true;
      EXPECT_TRUE(form->Choice(1)->Checked());
      form->Edt()->SetText("150");
      form->Edt()->ParseText();
      form->DlgButtonClick(nullptr);
    });
    // View > Zoom...
    ASSERT_TRUE(kdr.ClickMenu(cmdZoomDialog));
    kdr.Idle();
    EXPECT_TRUE(ran);
    EXPECT_EQ(DocZoom(*kdr.ActiveDoc()).Zoom, 150);
    EXPECT_EQ(kdr.StatusField(sbZoom), "150%");
  }));
}

// "&Default..." of the Zoom dialog sets the zoom documents open at, kept
// in the settings for the next start.
TEST(DocBar, TheZoomDialogsDefaultButtonSetsTheZoomDocumentsOpenAt) {
  TTempFolders tmp;
  const std::string path = Write(tmp, "note.rtf", "Text.");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    TModalDriver driver;
    driver.Then([&] {
      TZoomForm* form = FindOpenForm<TZoomForm>();
      ASSERT_NE(form, nullptr);
      TButton* defaultButton = form->Find<TButton>("DefBtn");
      ASSERT_NE(defaultButton, nullptr);
      ASSERT_TRUE(defaultButton->Enabled());
      SimulateClick(defaultButton, 3, 3);
    });
    driver.Then([&] {
      TDefZoomForm* form = FindOpenForm<TDefZoomForm>();
      ASSERT_NE(form, nullptr);
      SimulateClick(form->Always(), 3, 3);
      form->Edit()->SetText("150");
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    driver.Then([&] {
      TZoomForm* form = FindOpenForm<TZoomForm>();
      ASSERT_NE(form, nullptr);
      SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdZoomDialog));
    kdr.Idle();
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(DocZoom(*kdr.ActiveDoc()).Zoom, 100) << "the open document keeps its zoom";
    EXPECT_TRUE(kdr.CloseMainWindow());
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocZoom(*kdr.ActiveDoc()).Zoom, 150);
  }));
}

TEST(DocBar, TheDocumentListActivatesTheChosenDocument) {
  TTempFolders tmp;
  const std::string first = Write(tmp, "first.rtf", "One.");
  const std::string second = Write(tmp, "second.rtf", "Two.");
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    ASSERT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, second);
    TModalDriver driver;
    driver.Then([&] {
      TDocListForm* form = FindOpenForm<TDocListForm>();
      ASSERT_NE(form, nullptr);
      ASSERT_EQ(form->LstBx()->Count(), 2);
      EXPECT_EQ(form->LstBx()->ItemIndex(), 1);
      form->LstBx()->SetItemIndex(0);
      form->DlgButtonClick(nullptr);
    });
    kdr.Command(cmdActivateDocument);
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, first);
  }));
}

}  // namespace

}  // namespace docbartest
