// The document windows as child windows of the main window's document area:
// cascading and tiling them from the View menu, minimising them all and
// back, a window's own state, and two documents side by side scrolling
// together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/settings/Options.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/SideBySide.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/viewforms/DocListForm.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocumentArea.h"

namespace windowarrangementtest {

namespace {

// Pages of plain paragraphs.
std::string LongRtf(const std::string& word) {
  std::vector<std::string> paragraphs;
  std::string line;
  for (int i = 0; i < 10; ++i) line += word + " sentence that fills the line of a long document. ";
  for (int i = 0; i < 80; ++i) paragraphs.push_back(std::to_string(i + 1) + ". " + line);
  return MakeRtf(paragraphs);
}

struct TTwoDocuments {
  TTempFolders Tmp;
  std::string First = Tmp.Path("documents/first.rtf");
  std::string Second = Tmp.Path("documents/second.rtf");
  TTwoDocuments() {
    WriteFileBytes(First, LongRtf("One"));
    WriteFileBytes(Second, LongRtf("Two"));
  }
};

// The window of an open document by its file name.
TDocForm* WindowOf(TKdrSession& kdr, const std::string& path) {
  for (TDoc* doc : kdr.OpenDocs())
    if (DocFiles(*doc).FilePath == path) return DocFormOf(doc);
  return nullptr;
}

}  // namespace

TEST(WindowArrangement, CascadeAndTileFromTheViewMenuGiveEveryWindowItsOwnPlace) {
  TTwoDocuments files;
  EXPECT_TRUE(RunKdr(files.Tmp, {files.First, files.Second}, [&](TKdrSession& kdr) {
    TDocForm* first = WindowOf(kdr, files.First);
    TDocForm* second = WindowOf(kdr, files.Second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    kdr.Idle();
    // Maximised as before: the active window fills the area, the main
    // caption names it.
    const TSize area = DocumentAreaSize();
    EXPECT_EQ(DocWindowState(*second), dwsMaximized);
    EXPECT_EQ(second->Width(), area.cx);
    EXPECT_NE(kdr.Main().Caption().find("second.rtf"), std::string::npos);
    EXPECT_FALSE(IsCommandEnabled(cmdMaximizeWindow));
    EXPECT_TRUE(IsCommandEnabled(cmdRestoreWindow));

    ASSERT_TRUE(kdr.ClickMenu(cmdCascade));
    kdr.Idle();
    const int32_t strip = CaptionStripHeight();
    for (TDocForm* form : {first, second}) {
      EXPECT_EQ(DocWindowState(*form), dwsNormal);
      EXPECT_TRUE(form->Visible());
      EXPECT_LT(form->Width(), area.cx);
    }
    // The captions are offset, the active window ends on top of the stack.
    EXPECT_GT(second->Top(), first->Top());
    EXPECT_GT(second->Left(), first->Left());
    EXPECT_GE(first->Top(), strip);
    EXPECT_EQ(kdr.ActiveDoc(), second->Doc());
    EXPECT_EQ(kdr.Main().Caption().find("second.rtf"), std::string::npos);
    EXPECT_FALSE(IsCommandEnabled(cmdRestoreWindow));
    EXPECT_TRUE(IsCommandEnabled(cmdMaximizeWindow));

    // A click in the window behind activates it.
    SimulateClick(first, first->ClientWidth() / 2, first->ClientHeight() / 2);
    kdr.Idle();
    EXPECT_EQ(kdr.ActiveDoc(), first->Doc());

    ASSERT_TRUE(kdr.ClickMenu(cmdTileVertical));
    kdr.Idle();
    // Side by side, half the area each, the full height under the strips.
    const TForm* left = first->Left() < second->Left() ? first : second;
    const TForm* right = left == first ? second : first;
    EXPECT_EQ(left->Left(), 0);
    EXPECT_EQ(left->Width(), area.cx / 2);
    EXPECT_EQ(right->Left(), area.cx / 2);
    EXPECT_EQ(left->Height(), area.cy - strip);
    EXPECT_EQ(right->Top(), strip);

    ASSERT_TRUE(kdr.ClickMenu(cmdTileHorizontal));
    kdr.Idle();
    const TForm* top = first->Top() < second->Top() ? first : second;
    const TForm* bottom = top == first ? second : first;
    EXPECT_EQ(top->Width(), area.cx);
    EXPECT_EQ(top->Top(), strip);
    EXPECT_EQ(bottom->Top(), area.cy / 2 + strip);

    // Maximising one maximises it alone; restoring it restores the others'
    // places too.
    kdr.Command(cmdMaximizeWindow);
    kdr.Idle();
    EXPECT_EQ(DocWindowState(*first), dwsMaximized);
    EXPECT_EQ(first->Width(), area.cx);
    EXPECT_EQ(DocWindowState(*second), dwsNormal);
    kdr.Command(cmdRestoreWindow);
    kdr.Idle();
    EXPECT_EQ(DocWindowState(*first), dwsNormal);
    EXPECT_EQ(first->Top(), top == first ? strip : area.cy / 2 + strip);
  }));
}

TEST(WindowArrangement, MinimizeAllLeavesCaptionStripsAtTheBottomAndUndoBringsTheStatesBack) {
  TTwoDocuments files;
  EXPECT_TRUE(RunKdr(files.Tmp, {files.First, files.Second}, [&](TKdrSession& kdr) {
    TDocForm* first = WindowOf(kdr, files.First);
    TDocForm* second = WindowOf(kdr, files.Second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    kdr.Idle();
    // The second normal (tiled), the first maximised over it.
    kdr.Command(cmdTileVertical);
    kdr.Command(cmdFirstWindow);
    kdr.Command(cmdMaximizeWindow);
    kdr.Idle();
    ASSERT_EQ(DocWindowState(*first), dwsMaximized);
    ASSERT_EQ(DocWindowState(*second), dwsNormal);
    EXPECT_FALSE(IsCommandEnabled(cmdUndoMinimizeAll));

    kdr.Command(cmdMinimizeAll);
    kdr.Idle();
    EXPECT_EQ(DocWindowState(*first), dwsMinimized);
    EXPECT_EQ(DocWindowState(*second), dwsMinimized);
    EXPECT_FALSE(first->Visible());
    EXPECT_FALSE(IsCommandEnabled(cmdMinimizeAll));
    EXPECT_TRUE(IsCommandEnabled(cmdUndoMinimizeAll));

    // One restored by hand keeps the state it got; the other gets its own
    // back.
    kdr.Command(cmdActivateDocument2);
    kdr.Idle();
    EXPECT_EQ(DocWindowState(*second), dwsNormal);
    const TRect place = DocWindowNormalPlace(*second);
    kdr.Command(cmdUndoMinimizeAll);
    kdr.Idle();
    EXPECT_EQ(DocWindowState(*first), dwsMaximized);
    EXPECT_EQ(DocWindowState(*second), dwsNormal);
    EXPECT_EQ(DocWindowNormalPlace(*second), place);
    EXPECT_TRUE(first->Visible());
    EXPECT_FALSE(IsCommandEnabled(cmdUndoMinimizeAll));

    // The strip's minimise button of the active window hands the activity
    // on; its restore button brings the window back where it was.
    kdr.Command(cmdActivateDocument2);
    kdr.Idle();
    TPoint button = CaptionStripButton(*second, 2);
    SimulateClick(CaptionStripOf(*second), button.X, button.Y);
    kdr.Idle();
    EXPECT_EQ(DocWindowState(*second), dwsMinimized);
    EXPECT_EQ(kdr.ActiveDoc(), first->Doc());
    const TControl* strip = CaptionStripOf(*second);
    EXPECT_TRUE(strip->Visible());
    EXPECT_EQ(strip->Top() + strip->Height(), DocumentAreaSize().cy);
    EXPECT_EQ(strip->Left(), 0);
    button = CaptionStripButton(*second, 2);
    SimulateClick(CaptionStripOf(*second), button.X, button.Y);
    kdr.Idle();
    EXPECT_EQ(DocWindowState(*second), dwsNormal);
    EXPECT_EQ(DocWindowNormalPlace(*second), place);
    EXPECT_EQ(kdr.ActiveDoc(), second->Doc());
    // The keys go to the window, not to the strip that was clicked.
    SimulateClick(CaptionStripOf(*second), 30, 5);
    kdr.Type("Zq");
    EXPECT_EQ(kdr.DocText(*second->Doc()).substr(0, 2), "Zq");
  }));
}

TEST(WindowArrangement, SideBySideScrollsTogetherAndClosingItPutsTheWindowsBack) {
  TTwoDocuments files;
  EXPECT_TRUE(RunKdr(files.Tmp, {files.First, files.Second}, [&](TKdrSession& kdr) {
    TDocForm* first = WindowOf(kdr, files.First);
    TDocForm* second = WindowOf(kdr, files.Second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    TDoc& one = *first->Doc();
    TDoc& two = *second->Doc();
    kdr.Idle();
    const int32_t zoomBefore = DocZoom(two).Zoom;
    const uint8_t fitBefore = DocView(two).FitMode;
    GeneralOptions.Flags &= ~(gfSyncScrolling | gfSideBySideHorizontal);
    ASSERT_TRUE(kdr.MenuEnabled(cmdSideBySide));
    EXPECT_EQ(kdr.MenuItem(cmdSideBySide)->Caption(), "View Side by Side With \"first.rtf\"");

    // Two documents: the target (the active second) and the other pair
    // without a question.
    ASSERT_TRUE(kdr.ClickMenu(cmdSideBySide));
    kdr.Idle();
    ASSERT_TRUE(SideBySideOn());
    EXPECT_EQ(SideBySideFirst(), &two);
    EXPECT_EQ(kdr.ActiveDoc(), &two);
    EXPECT_EQ(kdr.MenuItem(cmdSideBySide)->Caption(), "Close Side by Side");
    const TSize area = DocumentAreaSize();
    EXPECT_EQ(DocWindowNormalPlace(*second), Bounds(0, 0, (area.cx - 4) / 2, area.cy - 4));
    EXPECT_EQ(DocWindowNormalPlace(*first), Bounds((area.cx - 4) / 2, 0, (area.cx - 4) / 2, area.cy - 4));
    // The side-by-side zoom (a fit kind by default) for both.
    EXPECT_EQ(DocView(two).FitMode, GeneralOptions.SideBySideZoomKind);
    EXPECT_EQ(DocView(one).FitMode, GeneralOptions.SideBySideZoomKind);

    // Without synchronized scrolling each scrolls alone.
    second->DoMouseWheel(0, 240, 3, 1);
    EXPECT_GT(DocView(two).ViewOrigin.Y, 0);
    EXPECT_EQ(DocView(one).ViewOrigin.Y, 0);
    // Switched on, the present distance is kept.
    kdr.Command(cmdSyncScrolling);
    const int32_t distance = DocView(one).ViewOrigin.Y - DocView(two).ViewOrigin.Y;
    second->DoMouseWheel(0, 360, 3, 1);
    EXPECT_EQ(DocView(one).ViewOrigin.Y - DocView(two).ViewOrigin.Y, distance);
    EXPECT_GT(DocView(one).ViewOrigin.Y, 0);
    first->DoMouseWheel(0, 120, 3, -1);
    EXPECT_EQ(DocView(one).ViewOrigin.Y - DocView(two).ViewOrigin.Y, distance);
    // Scrolled another way (the keyboard, the bar): the other follows when
    // the program is idle.
    kdr.Command(cmdFirstWindow);
    kdr.Idle();
    ASSERT_EQ(kdr.ActiveDoc(), &one);
    DocView(one).ScrollToY(DocView(one).ViewOrigin.Y + 300);
    kdr.Idle();
    EXPECT_EQ(DocView(one).ViewOrigin.Y - DocView(two).ViewOrigin.Y, distance);

    // Scrolling together, they zoom together; the zoom is kept for the next
    // side-by-side view.
    kdr.Command(cmdZoomIn);
    kdr.Idle();
    EXPECT_EQ(DocView(one).FitMode, 0);
    EXPECT_EQ(DocZoom(two).Zoom, DocZoom(one).Zoom);
    EXPECT_EQ(DocView(two).FitMode, 0);
    EXPECT_EQ(GeneralOptions.SideBySideZoom, DocZoom(one).Zoom);
    EXPECT_EQ(GeneralOptions.SideBySideZoomKind, 0);

    // One above the other, then swapped.
    kdr.Command(cmdSideBySideHorizontal);
    kdr.Idle();
    EXPECT_EQ(DocWindowNormalPlace(*second), Bounds(0, 0, area.cx - 4, (area.cy - 4) / 2));
    kdr.Command(cmdSwapWindows);
    kdr.Idle();
    EXPECT_EQ(SideBySideFirst(), &one);
    EXPECT_EQ(DocWindowNormalPlace(*first), Bounds(0, 0, area.cx - 4, (area.cy - 4) / 2));

    // A smaller main window: the pair fills the new area.
    const TRect normal = kdr.Main().NormalPlacement();
    kdr.Main().SetBounds(normal.Left, normal.Top, normal.Width() - 100, normal.Height() - 60);
    kdr.Idle();
    const TSize smaller = DocumentAreaSize();
    ASSERT_LT(smaller.cx, area.cx);
    EXPECT_EQ(DocWindowNormalPlace(*first), Bounds(0, 0, smaller.cx - 4, (smaller.cy - 4) / 2));
    EXPECT_EQ(DocWindowNormalPlace(*second), Bounds(0, (smaller.cy - 4) / 2, smaller.cx - 4, (smaller.cy - 4) / 2));

    kdr.Command(cmdCloseSideBySide);
    kdr.Idle();
    EXPECT_FALSE(SideBySideOn());
    EXPECT_EQ(DocWindowState(*first), dwsMaximized);
    EXPECT_EQ(DocWindowState(*second), dwsMaximized);
    EXPECT_EQ(DocZoom(two).Zoom, zoomBefore);
    EXPECT_EQ(DocView(two).FitMode, fitBefore);
    EXPECT_EQ(kdr.MenuItem(cmdSideBySide)->Caption(), "View Side by Side With \"first.rtf\"");
  }));
}

TEST(WindowArrangement, ANewWindowTakesTheStateTheLastClosedWindowHad) {
  TTwoDocuments files;
  EXPECT_TRUE(RunKdr(files.Tmp, {files.First}, [&](TKdrSession& kdr) {
    kdr.Idle();
    kdr.Command(cmdCascade);
    kdr.Command(cmdCloseActive);
    kdr.Idle();
    ASSERT_TRUE(kdr.OpenDocs().empty());
    // A new document: normal, under its strip.
    kdr.Command(cmdNew);
    kdr.Idle();
    ASSERT_NE(kdr.ActiveWindow(), nullptr);
    EXPECT_EQ(DocWindowState(*kdr.ActiveWindow()), dwsNormal);
    EXPECT_TRUE(CaptionStripOf(*kdr.ActiveWindow())->Visible());
    // Maximised and closed: the next one is maximised.
    kdr.Command(cmdMaximizeWindow);
    kdr.Command(cmdCloseActive);
    kdr.Idle();
    kdr.Command(cmdNew);
    kdr.Idle();
    ASSERT_NE(kdr.ActiveWindow(), nullptr);
    EXPECT_EQ(DocWindowState(*kdr.ActiveWindow()), dwsMaximized);
  }));
}

TEST(WindowArrangement, WithThreeDocumentsSideBySideAsksForThePartner) {
  TTwoDocuments files;
  const std::string third = files.Tmp.Path("documents/third.rtf");
  WriteFileBytes(third, MakeRtf({"Three."}));
  EXPECT_TRUE(RunKdr(files.Tmp, {files.First, files.Second, third}, [&](TKdrSession& kdr) {
    kdr.Idle();
    EXPECT_EQ(kdr.MenuItem(cmdSideBySide)->Caption(), "View Side by Side With ...");
    // Cancel leaves everything as it was.
    {
      TModalDriver driver;
      driver.Then([&] {
        TDocListForm* form = FindOpenForm<TDocListForm>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), "View Side by Side With ...");
        form->SetModalResult(mrCancel);
      });
      ASSERT_TRUE(kdr.ClickMenu(cmdSideBySide));
    }
    kdr.Idle();
    EXPECT_FALSE(SideBySideOn());
    EXPECT_EQ(DocWindowState(*kdr.ActiveWindow()), dwsMaximized);
    // The list offers the two others; the chosen one pairs with the active
    // one, which comes first.
    {
      TModalDriver driver;
      driver.Then([&] {
        TDocListForm* form = FindOpenForm<TDocListForm>();
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->LstBx()->Count(), 2);
        form->LstBx()->SetItemIndex(0);
        form->DlgButtonClick(nullptr);
      });
      ASSERT_TRUE(kdr.ClickMenu(cmdSideBySide));
    }
    kdr.Idle();
    ASSERT_TRUE(SideBySideOn());
    EXPECT_EQ(DocFiles(*SideBySideFirst()).FilePath, third);
    EXPECT_EQ(DocFiles(*SideBySideSecond()).FilePath, files.First);
  }));
}

TEST(WindowArrangement, ClosingOneDocumentOfThePairEndsSideBySideForTheOther) {
  TTwoDocuments files;
  EXPECT_TRUE(RunKdr(files.Tmp, {files.First, files.Second}, [&](TKdrSession& kdr) {
    TDocForm* first = WindowOf(kdr, files.First);
    ASSERT_NE(first, nullptr);
    kdr.Idle();
    kdr.Command(cmdSideBySide);
    kdr.Idle();
    ASSERT_TRUE(SideBySideOn());
    // Close the active (second) document.
    kdr.Command(cmdCloseActive);
    kdr.Idle();
    EXPECT_FALSE(SideBySideOn());
    ASSERT_EQ(kdr.OpenDocs().size(), 1u);
    EXPECT_EQ(DocWindowState(*first), dwsMaximized);
    EXPECT_EQ(first->Width(), DocumentAreaSize().cx);
    // The scrolling of the one left follows nobody.
    int32_t offset = 0;
    EXPECT_EQ(SyncScrollPartnerOf(*first->Doc(), offset), nullptr);
  }));
}

}  // namespace windowarrangementtest
