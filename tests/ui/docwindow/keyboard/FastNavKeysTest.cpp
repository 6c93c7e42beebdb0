// Three quick Ctrl presses in a document window open the fast-navigation
// pop-up: each release within the double-click time of the one before
// counts, any other key breaks the run, and so do Shift or Alt held, the
// option switched off and a pointer operation.
#include <gtest/gtest.h>

#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/controls/DragDrop.h"
#include "platform/input/Keys.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace fastnavkeystest {

namespace {

constexpr uint32_t efNoFastNavigation = 0x100000;
int g_opened = 0;

class FastNavKeysTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    g_opened = 0;
    CtrlReleases() = {};
    SetFastNavPopup([](TDocForm&) { ++g_opened; });
  }
  void TearDown() override {
    SetFastNavPopup(nullptr);
    CtrlReleases() = {};
    TDocWindowTest::TearDown();
  }
  TScopedManualClock Clock{7000};
};

// One step of a case: wait, then a key's press and release.
struct TStep {
  uint32_t Wait;
  uint16_t Key;
  TShiftState Shift = ssCtrl;
};

TEST_F(FastNavKeysTest, ThreeQuickCtrlPressesOpenThePopup) {
  const uint32_t d = GetDoubleClickTime();
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    int Opened;
    uint32_t EditFlags = 0;
    uint32_t FormFlags = 0;
  };
  const TCase cases[] = {
      {"three within the time", {{0, VK_CONTROL}, {d, VK_CONTROL}, {d, VK_CONTROL}}, 1},
      {"two are not enough", {{0, VK_CONTROL}, {10, VK_CONTROL}}, 0},
      {"a slow second starts again", {{0, VK_CONTROL}, {d + 1, VK_CONTROL}, {10, VK_CONTROL}}, 0},
      {"a slow second, then two quick", {{0, VK_CONTROL}, {d + 1, VK_CONTROL}, {10, VK_CONTROL}, {10, VK_CONTROL}}, 1},
      {"six quick open it twice",
       {{0, VK_CONTROL}, {5, VK_CONTROL}, {5, VK_CONTROL}, {5, VK_CONTROL}, {5, VK_CONTROL}, {5, VK_CONTROL}},
       2},
      {"another key between", {{0, VK_CONTROL}, {10, 'B'}, {10, VK_CONTROL}, {10, VK_CONTROL}}, 0},
      {"Shift held", {{0, VK_CONTROL, ssCtrl | ssShift}, {5, VK_CONTROL, ssShift}, {5, VK_CONTROL, ssShift}}, 0},
      {"switched off", {{0, VK_CONTROL}, {5, VK_CONTROL}, {5, VK_CONTROL}}, 0, efNoFastNavigation},
      {"during a selection drag", {{0, VK_CONTROL}, {5, VK_CONTROL}, {5, VK_CONTROL}}, 0, 0, dfSelecting},
  };
  for (const TCase& c : cases) {
    Open("Alpha beta");
    g_opened = 0;
    CtrlReleases() = {};
    EditOptions.Flags = (EditOptions.Flags & ~efNoFastNavigation) | c.EditFlags;
    Form->Flags |= c.FormFlags;
    for (const TStep& step : c.Steps) {
      Clock.Clock.Advance(step.Wait);
      uint16_t key = step.Key;
      Form->KeyDown(key, step.Shift);
      key = step.Key;
      Form->KeyUp(key, step.Shift);
    }
    EXPECT_EQ(g_opened, c.Opened) << c.Name;
    Form->Flags &= ~c.FormFlags;
    Close(Form, Doc);
  }
}

// Ctrl pressed while the selection is dragged in the window makes the drop
// a copy, released a move again, and counts toward no pop-up.
TEST_F(FastNavKeysTest, CtrlDuringATextDragSwitchesBetweenCopyAndMove) {
  Open("Alpha beta");
  Form->Flags |= dfTextDrag | dfCaretImage;
  for (int i = 0; i < 3; ++i) {
    uint16_t key = VK_CONTROL;
    Form->KeyDown(key, ssCtrl);
    EXPECT_TRUE(Form->Flags & dfDragCopies) << i;
    // The pointer shows the copy at once, and the move again.
    EXPECT_EQ(Form->CursorShown(), 13) << i;
    key = VK_CONTROL;
    Form->KeyUp(key, 0);
    EXPECT_FALSE(Form->Flags & dfDragCopies) << i;
    EXPECT_EQ(Form->CursorShown(), 11) << i;
  }
  EXPECT_EQ(g_opened, 0);
  Form->Flags &= ~(dfTextDrag | dfCaretImage);
}

// The main window hears when the pointer's shape must be set again.
class TCursorRequests : public NullMainWindowService {
 public:
  void RequestCursorRefresh() override { ++Requests; }
  int Requests = 0;
};

// Outside a drag Ctrl's press and release change what a click would do
// (a link followed, a range added): each asks for the pointer's shape
// again; so does a new selection.  During a drag they do not.
TEST_F(FastNavKeysTest, CtrlAndANewSelectionAskForThePointersShapeAgain) {
  TDoc& doc = Open("Alpha beta");
  TCursorRequests requests;
  TScopedSeam<TMainWindowService> seam{SetMainWindowService, GetMainWindowService, &requests};
  uint16_t key = VK_CONTROL;
  Form->KeyDown(key, ssCtrl);
  EXPECT_EQ(requests.Requests, 1);
  key = VK_CONTROL;
  Form->KeyUp(key, 0);
  EXPECT_EQ(requests.Requests, 2);
  DocSelection(doc).SetSelection(0, 0, 0, 5, 0);
  EXPECT_GE(requests.Requests, 3);
  const int before = requests.Requests;
  Form->Flags |= dfTextDrag | dfCaretImage;
  key = VK_CONTROL;
  Form->KeyDown(key, ssCtrl);
  key = VK_CONTROL;
  Form->KeyUp(key, 0);
  EXPECT_EQ(requests.Requests, before);
  Form->Flags &= ~(dfTextDrag | dfCaretImage | dfDragCopies);
}

}  // namespace

}  // namespace fastnavkeystest
