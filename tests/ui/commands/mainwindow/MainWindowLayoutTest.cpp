// The arrangement of the main window: the tool band by its mode and side,
// the room left to the document window, the auto-hiding band, the document
// bar's decision, the captions, full screen and the refresh's guards.
#include "ui/commands/mainwindow/MainWindowLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/Startup.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/WindowImage.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarState.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

class TTwoDocuments : public TOpenDocumentsService {
 public:
  std::vector<TDoc*> OpenDocuments() override { return Open; }
  TDoc* OpenPath(const std::string&) override { return nullptr; }
  bool CloseDocument(TDoc&, bool) override { return false; }
  bool QueryCloseDocument(TDoc&) override { return true; }
  void ActivateDocument(TDoc&) override {}
  bool SaveDocumentAs(TDoc&, const std::string&) override { return false; }
  void ForgetVedovoRuda() override {}
  std::vector<TDoc*> Open;
};

// A document bar that records what the refresh decided; optionally a
// control that stands for it.
class TRecordingPanels : public TMainWindowPanels {
 public:
  TControl* DocBar() override { return Bar; }
  void UpdateDocBar(bool show) override {
    Shown.push_back(show);
    if (Bar) Bar->SetVisible(show);
    if (Reenter) Reenter();
  }
  void UpdateControlBoards(int wanted) override { Boards.push_back(wanted); }
  TControl* Bar = nullptr;
  std::vector<bool> Shown;
  std::vector<int> Boards;
  std::function<void()> Reenter;
};

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

class MainWindowLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPendingWork();
    SetStartingUp(false);
    SavedView = ViewOptions;
    SavedNormal = GetOptionsHolder()->NormalBars;
    SavedPreview = GetOptionsHolder()->PreviewBars;
    SavedCurrent = GetOptionsHolder()->CurrentBars;
    ViewOptions.Toolbars[0] = bmShown;
    ViewOptions.Toolbars[1] = tsToolBands;
    ViewOptions.Toolbars[2] = bpTop;
    ViewOptions.DocBar[0] = 1;
    ViewOptions.DocBar[1] = dbBottom;
    ViewOptions.DocBar[2] = 1;
    ViewOptions.FS_GUI = fsWorkArea;
    ViewOptions.ControlBoard[0] = 0;
    ToolbarState() = TToolbarState();
    GetToolbarManager().ToolBandLayout().SetDefaults();
    Form = std::make_unique<TMainForm>();
    Application->MainForm = Form.get();
    // Away from the pointer, which the auto-hide test reads.
    Form->SetBounds(400, 300, 900, 600);
    DocFiles(A.Doc()).FilePath = "/home/u/Letters/a.rtf";
    DocFiles(B.Doc()).FilePath = "/home/u/b.rtf";
    Docs.Open = {&A.Doc()};
  }
  void TearDown() override {
    delete FormA;
    Application->MainForm = nullptr;
    Form.reset();
    SetActiveDoc(nullptr);
    ClearPendingWork();
    ToolbarState() = TToolbarState();
    ViewOptions = SavedView;
    GetOptionsHolder()->NormalBars = SavedNormal;
    GetOptionsHolder()->PreviewBars = SavedPreview;
    GetOptionsHolder()->CurrentBars = SavedCurrent;
  }
  // The active document's window inside the main window.
  TDocForm& OpenWindow() {
    FormA = new TDocForm(A.Doc());
    FormA->Show();
    SetActiveDoc(&A.Doc());
    return *FormA;
  }
  // A document window's place in the main window's client area (it lies
  // in the document area).
  TRect InMain(const TControl& c) {
    const TPoint p = Form->ScreenToClient(c.ClientToScreen(TPoint{0, 0}));
    return Bounds(p.X, p.Y, c.Width(), c.Height());
  }
  void Refresh() {
    Form->UpdateUi();
    Application->ProcessMessages();
  }
  TCommandBarBand& Band() { return *CommandBarBand(); }
  // The band's pixels show in the window's picture: nothing covers it.
  bool BandSeen() {
    TBitmap window(1, 1), band(1, 1);
    GrabWindowImage(*Form, window);
    GrabWindowImage(Band(), band);
    if (band.Width() < 100 || band.Height() < 10) return false;
    const TRect b = Band().BoundsRect();
    for (int32_t y = 0; y < band.Height(); y += 3)
      for (int32_t x = 0; x < band.Width(); x += 7)
        if (window.Pixel(b.Left + x, b.Top + y) != band.Pixel(x, y)) return false;
    return true;
  }

  TViewOptions SavedView;
  TBarSet SavedNormal{}, SavedPreview{}, SavedCurrent{};
  TTwoDocuments Docs;
  TScopedSeam<TOpenDocumentsService> DocsSeam{SetOpenDocumentsService, GetOpenDocumentsService, &Docs};
  TRecordingPanels Panels;
  TScopedSeam<TMainWindowPanels> PanelsSeam{SetMainWindowPanels, MainWindowPanels, &Panels};
  TTestDoc A{"Alpha beta gamma."};
  TTestDoc B{"Delta."};
  std::unique_ptr<TMainForm> Form;
  TDocForm* FormA = nullptr;
};

}  // namespace

// Every band mode and side, with the status bar shown or not: a shown band
// is docked to its side and the document window fills exactly the room
// left, which is what GetClientAreaSize says it gets.
TEST_F(MainWindowLayout, TheDocumentWindowFillsTheRoomTheBandAndStatusBarLeave) {
  TDocForm& doc = OpenWindow();
  Form->Show();
  for (uint8_t mode : {bmHidden, bmShown, bmAutoHide})
    for (uint8_t side : {bpTop, bpLeft, bpRight})
      for (bool statusBar : {true, false}) {
        SCOPED_TRACE("mode " + std::to_string(mode) + " side " + std::to_string(side) + " status bar " +
                     std::to_string(statusBar));
        ViewOptions.Toolbars[0] = mode;
        ViewOptions.Toolbars[2] = side;
        GetOptionsHolder()->NormalBars[3] = statusBar;
        Refresh();
        EXPECT_EQ(Form->StatusBar()->Visible(), statusBar);
        TCommandBarBand& band = Band();
        EXPECT_EQ(band.Visible(), mode == bmShown);
        const TRect d = InMain(doc);
        const TRect menuless{0, Form->MenuBarHeight(), Form->ClientWidth(), Form->ClientHeight()};
        EXPECT_EQ(d.Top >= menuless.Top && d.Bottom <= menuless.Bottom, true);
        if (mode == bmShown) {
          EXPECT_EQ(band.Align, side == bpTop ? TAlign::alTop : side == bpLeft ? TAlign::alLeft : TAlign::alRight);
          EXPECT_FALSE(Overlap(band.BoundsRect(), d));
          if (side == bpTop) {
            EXPECT_EQ(band.Top(), Form->MenuBarHeight());
            EXPECT_EQ(band.Width(), Form->ClientWidth());
            EXPECT_EQ(d.Top, band.Top() + band.Height());
          } else if (side == bpLeft) {
            EXPECT_EQ(band.Height(), Form->GetAvailableHeight());
            EXPECT_EQ(band.Left(), 0);
            EXPECT_EQ(d.Left, band.Width());
          } else {
            EXPECT_EQ(band.Left() + band.Width(), Form->ClientWidth());
            EXPECT_EQ(d.Right, band.Left());
          }
        }
        if (statusBar) {
          EXPECT_FALSE(Overlap(Form->StatusBar()->BoundsRect(), d));
          EXPECT_EQ(d.Bottom, Form->StatusBar()->Top());
        } else {
          EXPECT_EQ(d.Bottom, Form->ClientHeight());
        }
        EXPECT_EQ(Form->GetClientAreaSize(), (TSize{d.Width(), d.Height()}));
      }
  Form->Hide();
}

// The picture of the window: the band shows above the document window
// (its pixels are the band's own, not covered), which starts below it.
TEST_F(MainWindowLayout, TheBandIsSeenAboveTheDocumentWindow) {
  TDocForm& doc = OpenWindow();
  Form->Show();
  Refresh();
  EXPECT_TRUE(BandSeen());
  const TRect b = Band().BoundsRect();
  EXPECT_GE(InMain(doc).Top, b.Bottom);
  const char* dir = std::getenv("KST_SCREENSHOT_DIR");
  if (dir) SaveWindowImage(*Form, std::string(dir) + "/MainWindowBand.png");
  Form->Hide();
}

// An auto-hiding band floats over the document window, which keeps its
// room; it hides while the pointer is away and starting up, and shows while
// it is asked to stay.
TEST_F(MainWindowLayout, AnAutoHidingBandFloatsOverTheDocumentsWhileKeptShown) {
  TDocForm& doc = OpenWindow();
  Form->Show();
  ViewOptions.Toolbars[0] = bmAutoHide;
  Refresh();
  EXPECT_TRUE(Form->IsToolbarAutoHide());
  EXPECT_TRUE(Form->ShouldHideToolbars());
  EXPECT_FALSE(Band().Visible());
  const TRect room = doc.BoundsRect();
  PendingWork(pwKeepBandShown) = 1;
  EXPECT_FALSE(Form->ShouldHideToolbars());
  Refresh();
  EXPECT_TRUE(Band().Visible());
  EXPECT_EQ(PendingWork(pwKeepBandShown), 0) << "the keep-shown request lasts one refresh";
  EXPECT_EQ(Band().Align, TAlign::alNone);
  EXPECT_EQ(doc.BoundsRect(), room);
  EXPECT_TRUE(BandSeen()) << "brought to the front";
  EXPECT_LT(doc.Top(), Band().BoundsRect().Bottom);
  EXPECT_EQ(Band().Bar(tbFile)->BorderFlags, bfLeft | bfRight | bfBottom);
  // The pointer shows it near its edge or over it, and hides it elsewhere.
  PendingWork(pwKeepBandShown) = 0;
  const TPoint origin = Form->ClientToScreen(TPoint{0, 0});
  const int32_t bandBottom = Band().BoundsRect().Bottom;
  struct {
    int32_t X, Y;
    bool Hide;
  } points[] = {
      {200, -5, false},              // in the zone above the top edge
      {200, 10, false},              // over the band
      {200, bandBottom + 5, false},  // just below it (the grown rectangle)
      {200, bandBottom + 60, true},  // over the document
      {-200, 10, true},              // beside the window
  };
  for (const auto& p : points) {
    SetSimulatedCursorPos(TPoint{origin.X + p.X, origin.Y + p.Y});
    if (GetCursorPos() != TPoint{origin.X + p.X, origin.Y + p.Y}) GTEST_SKIP() << "the pointer cannot be moved here";
    EXPECT_EQ(Form->ShouldHideToolbars(), p.Hide) << p.X << "," << p.Y;
  }
  SetSimulatedCursorPos(TPoint{0, 0});
  // Starting up keeps it hidden, customising keeps it shown.
  SetStartingUp(true);
  EXPECT_TRUE(Form->ShouldHideToolbars());
  ToolbarState().Customising = true;
  EXPECT_FALSE(Form->ShouldHideToolbars());
  ToolbarState().Customising = false;
  SetStartingUp(false);
  Form->Hide();
}

TEST_F(MainWindowLayout, BarsGetTheBordersOfTheirSide) {
  Docs.Open = {&A.Doc(), &B.Doc()};
  SetToolBandContextSource([] {
    TToolBandContext c;
    c.DocumentBarEmbedded = ViewOptions.DocBar[1] == dbEmbedded;
    return c;
  });
  OpenWindow();
  Form->Show();
  struct {
    uint8_t Side;
    uint8_t DocBar;
    uint8_t File, Help;
  } cases[] = {
      {bpTop, dbBottom, bfLeft | bfRight, bfLeft | bfRight},
      {bpLeft, dbBottom, bfRight | bfTop | bfBottom, bfRight | bfTop | bfBottom},
      {bpRight, dbBottom, bfLeft | bfTop | bfBottom, bfLeft | bfTop | bfBottom},
      // The document bar embedded under the Help bar of a vertical band.
      {bpLeft, dbEmbedded, bfRight | bfTop | bfBottom, bfRight | bfTop},
      {bpRight, dbEmbedded, bfLeft | bfTop | bfBottom, bfLeft | bfTop},
  };
  for (const auto& c : cases) {
    ViewOptions.Toolbars[2] = c.Side;
    ViewOptions.DocBar[1] = c.DocBar;
    Refresh();
    EXPECT_EQ(Band().Bar(tbFile)->BorderFlags, c.File) << int(c.Side) << " " << int(c.DocBar);
    EXPECT_EQ(Band().Bar(tbHelp)->BorderFlags, c.Help) << int(c.Side) << " " << int(c.DocBar);
  }
  SetToolBandContextSource(nullptr);
  Form->Hide();
}

// With band mode 0 the band stays hidden, and a document bar embedded in it
// is not shown either.
TEST_F(MainWindowLayout, BandModeZeroHidesAnEmbeddedDocumentBar) {
  Docs.Open = {&A.Doc(), &B.Doc()};
  OpenWindow();
  ViewOptions.DocBar[1] = dbEmbedded;
  struct {
    uint8_t Mode, DocBar;
    bool BandShown, DocBarShown;
  } cases[] = {
      {bmHidden, dbEmbedded, false, false},
      {bmShown, dbEmbedded, true, true},
      {bmHidden, dbBottom, false, true},
  };
  for (const auto& c : cases) {
    ViewOptions.Toolbars[0] = c.Mode;
    ViewOptions.DocBar[1] = c.DocBar;
    Panels.Shown.clear();
    Refresh();
    EXPECT_EQ(Band().Visible(), c.BandShown) << int(c.Mode) << " " << int(c.DocBar);
    ASSERT_EQ(Panels.Shown.size(), 1u);
    EXPECT_EQ(Panels.Shown[0], c.DocBarShown) << int(c.Mode) << " " << int(c.DocBar);
  }
  // Only one document open and the view flag that hides the bar then.
  Docs.Open = {&A.Doc()};
  ViewOptions.Flags |= vfDocBarOnlyWithMany;
  Refresh();
  EXPECT_FALSE(Panels.Shown.back());
}

// A document bar at the bottom takes its room above the status bar.
TEST_F(MainWindowLayout, ARegisteredDocumentBarTakesItsRoom) {
  TPanel bar(Form.get());
  bar.SetParent(Form.get());
  bar.Align = TAlign::alBottom;
  bar.SetHeight(24);
  Panels.Bar = &bar;
  TDocForm& doc = OpenWindow();
  Form->Show();
  Refresh();
  ASSERT_TRUE(bar.Visible());
  EXPECT_EQ(bar.Top() + bar.Height(), Form->StatusBar()->Top());
  EXPECT_EQ(InMain(doc).Bottom, bar.Top());
  EXPECT_EQ(Form->GetClientAreaSize(), (TSize{doc.Width(), doc.Height()}));
  Form->Hide();
  Panels.Bar = nullptr;
}

TEST_F(MainWindowLayout, ManyMarksGiveOneRefreshAndARefreshNeverRunsInsideItself) {
  const uint32_t before = Form->RefreshCount();
  for (int i = 0; i < 1000; ++i) MarkUiDirty();
  Form->AppIdle();
  Form->AppIdle();
  EXPECT_EQ(Form->RefreshCount(), before + 1);
  // A pane asking for a refresh from inside one gets none.
  uint32_t inside = 0;
  Panels.Reenter = [&] {
    UpdateUiNow();
    inside = Form->RefreshCount();
  };
  Form->UpdateUi();
  EXPECT_EQ(inside, before + 2);
  EXPECT_EQ(Form->RefreshCount(), before + 2);
  EXPECT_EQ(PendingWork(pwUiRunning), 0);
  Panels.Reenter = nullptr;
}

TEST_F(MainWindowLayout, DocumentWindowsAreCaptionedByTheirPathAndState) {
  TDocForm& window = OpenWindow();
  struct {
    int Mode;
    const char* Caption;
  } cases[] = {
      {-1, "a.rtf"},
      {mfOpenedAsCopy, "a.rtf (copy)"},
      {mfReadOnly, "a.rtf (read-only)"},
      {mfRestoredFromSafeCopy, "a.rtf (restored)"},
  };
  for (const auto& c : cases) {
    for (int m : {mfOpenedAsCopy, mfReadOnly, mfRestoredFromSafeCopy}) DocCore(A.Doc()).SetMode(m, m == c.Mode);
    PendingWork(pwUiDirty) = 0;
    UpdateDocWindowCaptions(nullptr);
    EXPECT_EQ(window.Caption(), c.Caption);
    EXPECT_EQ(PendingWork(pwUiDirty), 1);
  }
  // The restored pattern comes before the copy pattern.
  DocCore(A.Doc()).SetMode(mfOpenedAsCopy, true);
  EXPECT_EQ(DocWindowCaption(A.Doc()), "a.rtf (restored)");
  DocCore(A.Doc()).SetMode(mfRestoredFromSafeCopy, false);
  DocCore(A.Doc()).SetMode(mfOpenedAsCopy, false);
  // The refresh captions the active window and names it in the main
  // window's caption, as a maximised child is named.
  DocFiles(A.Doc()).FilePath = "/home/u/Letters/renamed.rtf";
  Refresh();
  EXPECT_EQ(window.Caption(), "renamed.rtf");
  EXPECT_EQ(Form->Caption(), "Kestrane Word Processor - [renamed.rtf]");
  EXPECT_EQ(PendingWork(pwUiDirty), 0) << "captioning inside the refresh asks for no further one";
  SetActiveDoc(nullptr);
  Refresh();
  EXPECT_EQ(Form->Caption(), "Kestrane Word Processor");
}

// Full screen with "FS_GUI" 0x80 (the default) covers the work area with the
// menu bar above its top edge; the status bar and the band hide unless
// kept; leaving gives the window its place back.
TEST_F(MainWindowLayout, FullScreenCoversTheWorkAreaWithTheMenuAboveIt) {
  OpenWindow();
  Form->Show();
  Refresh();
  const TRect normal = Form->BoundsRect();
  const int32_t menu = Form->MenuBarHeight();
  const TRect work = GetMonitorWorkArea(Form.get()), monitor = GetMonitorRect(Form.get());
  struct {
    uint32_t Gui;
    TRect Expected;
    bool StatusBar, AutoHide;
  } cases[] = {
      {fsWorkArea, {work.Left, work.Top - menu, work.Right, work.Bottom}, false, true},
      {fsWorkArea | fsKeepMenu, work, false, true},
      {0, {monitor.Left, monitor.Top - menu, monitor.Right, monitor.Bottom}, false, true},
      {fsWorkArea | fsKeepStatusBar | fsKeepToolBand, {work.Left, work.Top - menu, work.Right, work.Bottom}, true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Gui);
    ViewOptions.FS_GUI = c.Gui;
    EXPECT_EQ(Form->FullScreenBounds(), c.Expected);
    Form->SetFullScreen(true);
    SetSimulatedCursorPos(TPoint{(work.Left + work.Right) / 2, (work.Top + work.Bottom) / 2});
    Refresh();
    EXPECT_TRUE(Form->IsFullScreen());
    EXPECT_EQ(Form->StatusBar()->Visible(), c.StatusBar);
    EXPECT_EQ(Form->IsToolbarAutoHide(), c.AutoHide);
    // The pointer rests over the document: an auto-hiding band hides.
    EXPECT_EQ(Band().Visible(), !c.AutoHide);
    const TSize area = Form->GetClientAreaSize();
    EXPECT_EQ(area.cx, c.Expected.Width());
    EXPECT_EQ(area.cy, c.Expected.Height() - menu - (c.StatusBar ? Form->StatusBar()->Height() : 0) -
                           (c.AutoHide ? 0 : Band().Height()));
    Form->SetFullScreen(false);
    SetSimulatedCursorPos(TPoint{0, 0});
    Refresh();
    EXPECT_EQ(Form->BoundsRect(), normal);
    EXPECT_TRUE(Form->StatusBar()->Visible());
    EXPECT_TRUE(Band().Visible());
  }
  Form->Hide();
}

// A window closed in full screen leaves it first, so that its ordinary place
// is the one kept.
TEST_F(MainWindowLayout, ClosingLeavesFullScreenFirst) {
  OpenWindow();
  Form->Show();
  Refresh();
  const TRect normal = Form->BoundsRect();
  Form->SetFullScreen(true);
  ASSERT_TRUE(Form->CloseQuery());
  EXPECT_FALSE(Form->IsFullScreen());
  EXPECT_EQ(Form->BoundsRect(), normal);
  Form->Hide();
}

TEST_F(MainWindowLayout, TheMainWindowIsNeverSmallerThan370) {
  Form->SetBounds(10, 10, 200, 500);
  EXPECT_EQ(Form->Width(), MainWindowMinSize);
  EXPECT_EQ(Form->Height(), 500);
  Form->SetBounds(10, 10, 600, 20);
  EXPECT_EQ(Form->Height(), MainWindowMinSize);
}

TEST_F(MainWindowLayout, ToolWindowsHideTogether) {
  TForm a(nullptr), b(nullptr);
  AddToolWindow(&a);
  AddToolWindow(&b);
  AddToolWindow(&a);
  a.Show();
  b.Show();
  RemoveToolWindow(&b);
  Form->HideToolWindows();
  EXPECT_FALSE(a.Visible());
  EXPECT_TRUE(b.Visible());
  b.Hide();
  RemoveToolWindow(&a);
}

// The bars of the active document's view: print preview has its own set;
// the view mode byte is left to the document.
TEST_F(MainWindowLayout, TheRefreshTakesTheBarsOfTheActiveDocumentsView) {
  OpenWindow();
  TOptionsHolder& holder = *GetOptionsHolder();
  holder.NormalBars = {1, 1, 3, 1, 2};
  holder.PreviewBars = {0, 0, 2, 0, 2};
  holder.CurrentBars[4] = 0;
  Refresh();
  EXPECT_EQ(holder.CurrentBars, (TBarSet{1, 1, 3, 1, 0}));
  EXPECT_TRUE(Form->StatusBar()->Visible());
  DocView(A.Doc()).PrintPreview = 1;
  Refresh();
  EXPECT_EQ(holder.CurrentBars, (TBarSet{0, 0, 2, 0, 0}));
  EXPECT_FALSE(Form->StatusBar()->Visible());
  DocView(A.Doc()).PrintPreview = 0;
}
