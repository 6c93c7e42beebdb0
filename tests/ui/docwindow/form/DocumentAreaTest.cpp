#include "foundation/CommandIds.h"
#include "ui/docwindow/form/DocumentArea.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/seams/MainWindowService.h"
#include "platform/controls/Forms.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ScopedSeam.h"
#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/form/DocWindowCommands.h"

namespace {

// The places of an arrangement cover the area exactly: no two overlap and
// together they fill it.
void ExpectTiling(const std::vector<TRect>& places, int32_t width, int32_t height) {
  int64_t covered = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    const TRect& a = places[i];
    EXPECT_TRUE(a.Left >= 0 && a.Top >= 0 && a.Right <= width && a.Bottom <= height) << i;
    covered += int64_t(a.Width()) * a.Height();
    for (size_t j = i + 1; j < places.size(); ++j) {
      const TRect& b = places[j];
      EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom) << i << " " << j;
    }
  }
  EXPECT_EQ(covered, int64_t(width) * height);
}

TEST(DocumentAreaPlaces, TilingSplitsTheAreaIntoColumnsOrRows) {
  struct TCase {
    int32_t Count;
    bool Horizontal;
    std::vector<TRect> Places;
  };
  const TCase cases[] = {
      {1, false, {{0, 0, 601, 401}}},
      {2, false, {{0, 0, 300, 401}, {300, 0, 601, 401}}},
      {2, true, {{0, 0, 601, 200}, {0, 200, 601, 401}}},
      // Three: the later column takes two.
      {3, false, {{0, 0, 300, 401}, {300, 0, 601, 200}, {300, 200, 601, 401}}},
      {3, true, {{0, 0, 601, 200}, {0, 200, 300, 401}, {300, 200, 601, 401}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Count) + (c.Horizontal ? " horizontal" : " vertical"));
    EXPECT_EQ(TilePlaces(c.Count, 601, 401, c.Horizontal), c.Places);
  }
  EXPECT_TRUE(TilePlaces(0, 601, 401, false).empty());
  for (int32_t n = 1; n <= 12; ++n)
    for (bool horizontal : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (horizontal ? " horizontal" : " vertical"));
      const std::vector<TRect> places = TilePlaces(n, 601, 401, horizontal);
      EXPECT_EQ(places.size(), size_t(n));
      ExpectTiling(places, 601, 401);
    }
}

TEST(DocumentAreaPlaces, CascadingStepsDownAndStartsAgainBeforeLeavingTheArea) {
  EXPECT_EQ(CascadePlaces(3, 600, 400, 26),
            (std::vector<TRect>{Bounds(0, 0, 548, 348), Bounds(26, 26, 548, 348), Bounds(52, 52, 548, 348)}));
  // Many windows: each at least half the area, the steps wrap.
  const std::vector<TRect> many = CascadePlaces(20, 600, 400, 26);
  ASSERT_EQ(many.size(), 20u);
  for (const TRect& r : many) {
    EXPECT_EQ(r.Width(), 300);
    EXPECT_EQ(r.Height(), 200);
    EXPECT_LE(r.Right, 600);
    EXPECT_LE(r.Bottom, 400);
  }
  EXPECT_EQ(many[8].Top, 0);
}

// A main form with two document windows in its document area.
class TTestMainWindow : public NullMainWindowService {
 public:
  TForm* GetMainForm() override { return Main.get(); }
  std::unique_ptr<TForm> Main = std::make_unique<TForm>(nullptr);
};

class DocumentAreaTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    Window.Main->SetBounds(0, 0, 800, 600);
    OpenInto("first", 300, 200, Doc, Form);
    ActivateDocWindow(Doc->Doc());
    OpenInto("second", 300, 200, Doc2, Form2);
    ActivateDocWindow(Doc2->Doc());
    // The fixture gave the windows sizes of their own: the area places them.
    Form->Parent()->AlignControls();
    Area = DocumentAreaSize();
  }
  void TearDown() override {
    SetDocWindowCommandRunner(nullptr);
    Close(Form, Doc);
    Close(Form2, Doc2);
    TDocWindowTest::TearDown();
  }
  TTestMainWindow Window;
  TScopedSeam<TMainWindowService> Seam{SetMainWindowService, GetMainWindowService, &Window};
  TSize Area{};
};

TEST_F(DocumentAreaTest, WindowsStartMaximisedAndShareThatStateWhenRestored) {
  ASSERT_EQ(Form->Parent(), Form2->Parent());
  EXPECT_EQ(Area, (TSize{800, 600}));
  EXPECT_EQ(DocWindowState(*Form), dwsMaximized);
  EXPECT_EQ(DocWindowState(*Form2), dwsMaximized);
  EXPECT_EQ(Form2->BoundsRect(), (TRect{0, 0, 800, 600}));
  EXPECT_FALSE(CaptionStripOf(*Form2)->Visible());

  // Restoring the active one restores both, each under its strip at a
  // cascade place of its own.
  SetDocWindowState(*Form2, dwsNormal);
  EXPECT_EQ(DocWindowState(*Form), dwsNormal);
  EXPECT_EQ(DocWindowState(*Form2), dwsNormal);
  const int32_t strip = CaptionStripHeight();
  for (TDocForm* f : {Form, Form2}) {
    const TControl* s = CaptionStripOf(*f);
    EXPECT_TRUE(s->Visible());
    EXPECT_EQ(s->Top() + strip, f->Top());
    EXPECT_EQ(s->Left(), f->Left());
    EXPECT_EQ(s->Width(), f->Width());
    EXPECT_EQ(DocWindowNormalPlace(*f),
              (TRect{f->Left(), f->Top() - strip, f->Left() + f->Width(), f->Top() + f->Height()}));
  }
  EXPECT_NE(Form->Top(), Form2->Top());

  // A window activated over a maximised one is maximised too.
  SetDocWindowState(*Form2, dwsMaximized);
  ActivateDocWindow(Doc->Doc());
  EXPECT_EQ(DocWindowState(*Form), dwsMaximized);

  // A new place of a normal window moves it and its strip.
  SetDocWindowState(*Form, dwsNormal);
  SetDocWindowNormalPlace(*Form, Bounds(40, 30, 300, 250));
  EXPECT_EQ(Form->BoundsRect(), Bounds(40, 30 + strip, 300, 250 - strip));
  EXPECT_EQ(CaptionStripOf(*Form)->BoundsRect(), Bounds(40, 30, 300, strip));
}

TEST_F(DocumentAreaTest, AMinimisedWindowIsAStripAtTheBottomAndComesBackAsItWas) {
  SetDocWindowState(*Form2, dwsNormal);
  SetDocWindowNormalPlace(*Form, Bounds(10, 10, 300, 200));
  const TRect place = DocWindowNormalPlace(*Form);
  SetDocWindowState(*Form, dwsMinimized);
  EXPECT_FALSE(Form->Visible());
  const TControl* s = CaptionStripOf(*Form);
  EXPECT_TRUE(s->Visible());
  EXPECT_EQ(s->BoundsRect(), Bounds(0, Area.cy - CaptionStripHeight(), s->Width(), CaptionStripHeight()));
  EXPECT_LT(s->Width(), Area.cx / 2);
  // A second minimised strip goes beside the first.
  SetDocWindowState(*Form2, dwsMinimized);
  EXPECT_EQ(CaptionStripOf(*Form2)->Left(), s->Width());
  EXPECT_FALSE(SomeDocWindowNotMinimized());

  SetDocWindowState(*Form, dwsNormal);
  EXPECT_TRUE(Form->Visible());
  EXPECT_EQ(DocWindowNormalPlace(*Form), place);
  // The strip left is the first in the row again.
  EXPECT_EQ(CaptionStripOf(*Form2)->Left(), 0);

  // Restoring a minimised window that was maximised maximises it.
  SetDocWindowState(*Form2, dwsMaximized);
  SetDocWindowState(*Form2, dwsMinimized);
  SetDocWindowState(*Form2, dwsNormal);
  EXPECT_EQ(DocWindowState(*Form2), dwsMaximized);
}

TEST_F(DocumentAreaTest, UndoMinimizeAllLeavesAWindowRestoredByHandAlone) {
  SetDocWindowState(*Form2, dwsNormal);
  SetDocWindowState(*Form, dwsMaximized);
  EXPECT_FALSE(DocWindowsMinimizedByAll());
  EXPECT_TRUE(MinimizeAllDocWindows());
  EXPECT_TRUE(DocWindowsMinimizedByAll());
  EXPECT_EQ(DocWindowState(*Form), dwsMinimized);
  EXPECT_EQ(DocWindowState(*Form2), dwsMinimized);
  // Nothing left to minimise.
  EXPECT_FALSE(MinimizeAllDocWindows());

  SetDocWindowState(*Form2, dwsNormal);
  const TRect place = DocWindowNormalPlace(*Form2);
  EXPECT_TRUE(UndoMinimizeAllDocWindows());
  EXPECT_EQ(DocWindowState(*Form), dwsMaximized);
  EXPECT_EQ(DocWindowState(*Form2), dwsNormal);
  EXPECT_EQ(DocWindowNormalPlace(*Form2), place);
  EXPECT_FALSE(DocWindowsMinimizedByAll());
  // The marks are gone: a second undo changes nothing.
  EXPECT_FALSE(UndoMinimizeAllDocWindows());
}

TEST_F(DocumentAreaTest, CascadeAndTileMakeEveryShownWindowNormal) {
  CascadeDocWindows();
  EXPECT_EQ(DocWindowState(*Form), dwsNormal);
  EXPECT_EQ(DocWindowState(*Form2), dwsNormal);
  const int32_t strip = CaptionStripHeight();
  EXPECT_EQ(DocWindowNormalPlace(*Form).Left, 0);
  // The active window is the last of the stack: the furthest step.
  EXPECT_GT(DocWindowNormalPlace(*Form2).Left, 0);
  TileDocWindows(false);
  EXPECT_EQ(DocWindowNormalPlace(*Form), Bounds(0, 0, 400, 600));
  EXPECT_EQ(DocWindowNormalPlace(*Form2), Bounds(400, 0, 400, 600));
  EXPECT_EQ(Form2->BoundsRect(), Bounds(400, strip, 400, 600 - strip));
  // A minimised window stays out of the arrangement, which leaves its row
  // free.
  SetDocWindowState(*Form, dwsMinimized);
  TileDocWindows(true);
  EXPECT_EQ(DocWindowState(*Form), dwsMinimized);
  EXPECT_EQ(DocWindowNormalPlace(*Form2), Bounds(0, 0, 800, 600 - strip));
}

TEST_F(DocumentAreaTest, TheCaptionStripMovesItsWindowAndItsButtonsChangeTheState) {
  std::vector<int32_t> commands;
  SetDocWindowCommandRunner([&](int32_t id) {
    commands.push_back(id);
    if (TDocForm* f = GetActiveDocForm()) SetDocWindowState(*f, static_cast<uint8_t>(id - cmdRestoreWindow));
  });
  SetDocWindowState(*Form2, dwsNormal);
  SetDocWindowNormalPlace(*Form2, Bounds(100, 100, 300, 200));
  TControl* strip = CaptionStripOf(*Form2);
  // Dragged by its strip, within the area.
  SimulateMouseDown(strip, TMouseButton::mbLeft, 40, 5);
  SimulateMouseMove(strip, 70, 25);
  SimulateMouseUp(strip, TMouseButton::mbLeft, 70, 25);
  EXPECT_EQ(DocWindowNormalPlace(*Form2), Bounds(130, 120, 300, 200));
  SimulateMouseDown(strip, TMouseButton::mbLeft, 40, 5);
  SimulateMouseMove(strip, 40, -500);
  SimulateMouseUp(strip, TMouseButton::mbLeft, 40, -500);
  EXPECT_EQ(DocWindowNormalPlace(*Form2).Top, 0);

  // A press on a button that ends elsewhere does nothing; a click runs the
  // state command of the window's document.
  TPoint p = CaptionStripButton(*Form2, 1);
  SimulateMouseDown(strip, TMouseButton::mbLeft, p.X, p.Y);
  SimulateMouseUp(strip, TMouseButton::mbLeft, 5, 5);
  EXPECT_TRUE(commands.empty());
  SimulateClick(strip, p.X, p.Y);
  EXPECT_EQ(commands, std::vector<int32_t>{90162});
  EXPECT_EQ(DocWindowState(*Form2), dwsMaximized);
  // The strip of a window behind: its minimise button activates it first.
  SetDocWindowState(*Form2, dwsNormal);
  ActivateDocWindow(Doc->Doc());
  p = CaptionStripButton(*Form2, 2);
  SimulateClick(CaptionStripOf(*Form2), p.X, p.Y);
  EXPECT_EQ(DocWindowState(*Form2), dwsMinimized);
  // A double click on a minimised strip restores it.
  SimulateDblClick(CaptionStripOf(*Form2), 20, 5);
  EXPECT_EQ(commands.back(), 90160);
  EXPECT_EQ(DocWindowState(*Form2), dwsNormal);
}

}  // namespace
