// The main window as the user sees it once a document is open: the tool band
// under the menu bar, the document window in the room the band and the
// status bar leave, and the captions naming the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/testing/WindowImage.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/docwindow/form/DocForm.h"

namespace mainwindowtest {

namespace {

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The band's own picture shows unchanged in the window's picture.
bool SeenInWindow(TControl& window, TControl& part) {
  TBitmap whole(1, 1), own(1, 1);
  GrabWindowImage(window, whole);
  GrabWindowImage(part, own);
  const TRect r = part.BoundsRect();
  for (int32_t y = 0; y < own.Height(); y += 3)
    for (int32_t x = 0; x < own.Width(); x += 5)
      if (whole.Pixel(r.Left + x, r.Top + y) != own.Pixel(x, y)) return false;
  return own.Width() > 0 && own.Height() > 0;
}

TEST(MainWindow, TheToolBandShowsAboveTheOpenedDocumentAndTheCaptionNamesIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/letter.rtf");
  WriteFileBytes(path, MakeRtf({"Dear reader,", "a second line."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    kdr.Idle();
    TMainForm& main = kdr.Main();
    TDocForm* window = kdr.ActiveWindow();
    ASSERT_NE(window, nullptr);
    TCommandBarBand* band = CommandBarBand();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->Visible());
    EXPECT_GT(band->Height(), 20);
    EXPECT_EQ(band->Width(), main.ClientWidth());
    // Under the menu bar, above the document window, which keeps clear of
    // the band and of the status bar (its place in the main window: it lies
    // in the document area).
    const TPoint origin = main.ScreenToClient(window->ClientToScreen(TPoint{0, 0}));
    const TRect placed = Bounds(origin.X, origin.Y, window->Width(), window->Height());
    EXPECT_EQ(band->Top(), main.MenuBarHeight());
    EXPECT_EQ(placed.Top, band->Top() + band->Height());
    EXPECT_FALSE(Overlap(band->BoundsRect(), placed));
    ASSERT_TRUE(main.StatusBar()->Visible());
    EXPECT_FALSE(Overlap(main.StatusBar()->BoundsRect(), placed));
    EXPECT_EQ(placed.Bottom, main.StatusBar()->Top());
    EXPECT_EQ(main.GetClientAreaSize(), (TSize{window->Width(), window->Height()}));
    EXPECT_TRUE(SeenInWindow(main, *band)) << "nothing covers the band";
    if (const char* dir = std::getenv("KST_SCREENSHOT_DIR")) SaveWindowImage(main, std::string(dir) + "/Kdr.png");
    // The captions name the file.
    EXPECT_EQ(window->Caption(), "letter.rtf");
    EXPECT_EQ(main.Caption(), "Kestrane Word Processor - [letter.rtf]");
  }));
}

// Bringing another document to the front names it in the main window's
// caption.
TEST(MainWindow, TheCaptionFollowsTheActiveDocument) {
  TTempFolders tmp;
  const std::string first = tmp.Path("documents/first.rtf");
  const std::string second = tmp.Path("documents/second.rtf");
  WriteFileBytes(first, MakeRtf({"One."}));
  WriteFileBytes(second, MakeRtf({"Two."}));
  EXPECT_TRUE(RunKdr(tmp, {first, second}, [&](TKdrSession& kdr) {
    kdr.Idle();
    EXPECT_EQ(kdr.Main().Caption(), "Kestrane Word Processor - [second.rtf]");
    ASSERT_TRUE(kdr.ClickMenu(cmdFirstWindow));
    kdr.Idle();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, first);
    EXPECT_EQ(kdr.Main().Caption(), "Kestrane Word Processor - [first.rtf]");
    // Every open window has its caption.
    for (TDoc* doc : kdr.OpenDocs()) {
      TDocForm* form = DocFormOf(doc);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), doc == kdr.ActiveDoc() ? "first.rtf" : "second.rtf");
    }
  }));
}

// The first start opens the window maximised; a window the user made
// smaller and moved comes back in the same place at the next start.
TEST(MainWindow, ItsStateAndPlaceAreKeptBetweenRuns) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/place.rtf");
  WriteFileBytes(path, MakeRtf({"Where the window was"}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TMainForm& form = kdr.Main();
    EXPECT_EQ(form.WindowState(), TWindowState::wsMaximized) << "a first start fills the screen";
    form.SetWindowState(TWindowState::wsNormal);
    kdr.Idle();
    form.SetBounds(120, 90, 760, 540);
    kdr.Idle();
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TMainForm& form = kdr.Main();
    EXPECT_EQ(form.WindowState(), TWindowState::wsNormal);
    const TRect r = form.NormalBounds();
    EXPECT_EQ(r.Width(), 760);
    EXPECT_EQ(r.Height(), 540);
    EXPECT_EQ(r.Left, 120);
    EXPECT_EQ(r.Top, 90);
  }));
}

}  // namespace

}  // namespace mainwindowtest
