#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/input/App.h"
#include "platform/controls/Forms.h"
#include "platform/testing/TestInput.h"
#include "tests/support/TestSupport.h"

namespace {

struct ScrollBarExTest : ::testing::Test {
  TForm Form{nullptr};
  TScrollBarEx* Bar = nullptr;
  std::vector<std::string> Log;

  void SetUp() override {
    UiMetrics = TUiMetrics{};  // g = 17
    Bar = new TScrollBarEx(&Form);
    Bar->SetParent(&Form);
    Form.SetBounds(0, 0, 400, 300);
    Form.Show();
    Bar->OnChange = [this](TScrollBarEx* b) { Log.push_back("change " + std::to_string(b->Position)); };
    Bar->OnThumb = [this](TScrollBarEx* b) { Log.push_back("thumb " + std::to_string(b->Position)); };
    Bar->OnRelease = [this](TScrollBarEx*) { Log.push_back("release"); };
    Bar->OnPartClick = [this](TScrollBarEx*, uint8_t p) { Log.push_back("part " + std::to_string(p)); };
  }

  void Vertical100(int32_t min, int32_t max, int32_t page) {
    Bar->Vertical = true;
    Bar->SetBounds(0, 0, 17, 100);
    Bar->Min = min;
    Bar->Max = max;
    Bar->Page = page;
    Bar->LargeChange = page;
    Bar->Position = min;
    Bar->UpdateLayout();
    Log.clear();
  }
  std::pair<int32_t, int32_t> Along(uint8_t part) const {
    const TRect r = Bar->PartRect(part);
    return Bar->Vertical ? std::make_pair(r.Top, r.Bottom) : std::make_pair(r.Left, r.Right);
  }
};

TEST_F(ScrollBarExTest, LaysOutArrowsTrackAndThumbAndKeepsThePositionAtTheEnds) {
  Vertical100(0, 99, 10);
  EXPECT_EQ(Along(sbpFirstArrow), std::make_pair(0, 17));
  EXPECT_EQ(Along(sbpSecondArrow), std::make_pair(83, 100));
  EXPECT_EQ(Along(sbpTrack), std::make_pair(17, 83));
  // max(17, 66 * 10 / 99): the thumb never gets thinner than the bar.
  EXPECT_EQ(Along(sbpThumb), std::make_pair(17, 34));
  EXPECT_EQ(Bar->Travel(), 49);

  Bar->SetPosition(89);  // the last page
  EXPECT_EQ(Along(sbpThumb), std::make_pair(66, 83));
  Bar->SetPosition(1000);  // clamped to Max - Page + 1
  EXPECT_EQ(Bar->Position, 90);
  EXPECT_EQ(Along(sbpThumb), std::make_pair(66, 83));
  Bar->SetPosition(-5);
  EXPECT_EQ(Bar->Position, 0);
  EXPECT_EQ(Along(sbpThumb), std::make_pair(17, 34));
  Bar->SetPosition(0);  // no change, no event
  EXPECT_EQ(Log, (std::vector<std::string>{"change 89", "change 90", "change 0"}));
}

TEST_F(ScrollBarExTest, ExtraButtonsShowAsRoomAllows) {
  struct TCase {
    int32_t Length;
    uint8_t Wanted;
    uint8_t Visible;
  } cases[] = {
      {200, 0x7F, 0x7F},  // all three fit
      {80, 0x7F, 0x5F},   // room for two: the first and the last
      {60, 0x7F, 0x0F},   // room for none: the track takes the rest
      {34, 0x0F, 0x09},   // no room for a track
      {100, 0xFF, 0x7F},  // no room left for the filler
      {120, 0xFF, 0xFF},  // the filler too
      {80, 0x2F, 0x2F},   // a single extra button
  };
  for (const auto& t : cases) {
    Bar->Vertical = false;
    Bar->SetBounds(0, 0, t.Length, 17);
    Bar->WantedParts = t.Wanted;
    Bar->UpdateLayout();
    EXPECT_EQ(Bar->VisibleParts(), t.Visible) << t.Length << " " << int(t.Wanted);
  }
  // The extra buttons stand before the second arrow, the filler at the end.
  Bar->SetBounds(0, 0, 200, 17);
  Bar->WantedParts = 0xFF;
  Bar->UpdateLayout();
  EXPECT_EQ(Along(sbpFiller), std::make_pair(183, 200));
  EXPECT_EQ(Along(sbpExtra3), std::make_pair(166, 183));
  EXPECT_EQ(Along(sbpExtra1), std::make_pair(132, 149));
  EXPECT_EQ(Along(sbpSecondArrow), std::make_pair(115, 132));
}

TEST_F(ScrollBarExTest, EmptyRangeAndFullPageStayUsable) {
  Vertical100(0, 0, 0);
  EXPECT_EQ(Along(sbpThumb), std::make_pair(17, 34));
  // A page as large as the range: the thumb fills the track, no travel.
  Vertical100(0, 50, 50);
  EXPECT_EQ(Along(sbpThumb), std::make_pair(17, 83));
  EXPECT_EQ(Bar->Travel(), 0);
  SimulateMouseDown(Bar, TMouseButton::mbLeft, 8, 40);
  SimulateMouseMove(Bar, 8, 70, ssLeft);  // nothing to drag, nothing divides by zero
  SimulateMouseUp(Bar, TMouseButton::mbLeft, 8, 70);
  EXPECT_EQ(Bar->Position, 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"thumb 0", "release"}));
}

TEST_F(ScrollBarExTest, DraggingTheThumbReachesBothEndsAndCountsFromTheMinimum) {
  Vertical100(100, 199, 10);  // travel 49 pixels for positions 100 .. 189
  SimulateMouseDown(Bar, TMouseButton::mbLeft, 8, 20);  // grab 3 pixels into the thumb
  EXPECT_EQ(Bar->PressedPart(), sbpThumb);
  SimulateMouseMove(Bar, 8, 20 + 49, ssLeft);  // the thumb's start at the track's end
  EXPECT_EQ(Bar->Position, 189);
  EXPECT_EQ(Along(sbpThumb), std::make_pair(66, 83));
  SimulateMouseMove(Bar, 8, 300, ssLeft);  // far below the bar
  EXPECT_EQ(Bar->Position, 190);
  SimulateMouseMove(Bar, 8, -200, ssLeft);  // far above it
  EXPECT_EQ(Bar->Position, 100);
  SimulateMouseMove(Bar, 8, 20 + 25, ssLeft);  // half way
  EXPECT_EQ(Bar->Position, 145);
  SimulateMouseUp(Bar, TMouseButton::mbLeft, 8, 45);
  EXPECT_EQ(Bar->PressedPart(), sbpNone);
  EXPECT_EQ(Log, (std::vector<std::string>{"thumb 100", "change 189", "thumb 189", "change 190", "thumb 190",
                                           "change 100", "thumb 100", "change 145", "thumb 145", "release"}));
}

TEST_F(ScrollBarExTest, HoldingAnArrowStepsOnceThenRepeatsAfterTenTicks) {
  TScopedManualClock clock;
  Vertical100(0, 99, 10);
  auto tick = [&](int n) {
    for (int i = 0; i < n; ++i) {
      clock.Clock.Advance(50);
      Application->ProcessMessages();
    }
  };
  SimulateMouseDown(Bar, TMouseButton::mbLeft, 8, 90);  // the down arrow
  EXPECT_EQ(Bar->Position, 1);
  tick(10);
  EXPECT_EQ(Bar->Position, 1);
  tick(1);
  EXPECT_EQ(Bar->Position, 2);
  tick(3);
  EXPECT_EQ(Bar->Position, 5);
  SimulateMouseMove(Bar, 60, 90, ssLeft);  // off the arrow: paused
  tick(4);
  EXPECT_EQ(Bar->Position, 5);
  SimulateMouseMove(Bar, 8, 90, ssLeft);  // back on it
  tick(2);
  EXPECT_EQ(Bar->Position, 7);
  SimulateMouseUp(Bar, TMouseButton::mbLeft, 8, 90);
  tick(5);
  EXPECT_EQ(Bar->Position, 7);

  // At the start the up arrow changes nothing.
  Bar->SetPosition(0);
  Log.clear();
  SimulateClick(Bar, 8, 5);
  EXPECT_EQ(Bar->Position, 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"release"}));
}

TEST_F(ScrollBarExTest, TrackPagesTowardsThePointerUntilTheThumbReachesIt) {
  TScopedManualClock clock;
  Vertical100(0, 99, 10);
  SimulateMouseDown(Bar, TMouseButton::mbLeft, 8, 60);  // below the thumb
  EXPECT_EQ(Bar->Position, 10);
  for (int i = 0; i < 30; ++i) {
    clock.Clock.Advance(50);
    Application->ProcessMessages();
  }
  // The thumb came under the pointer and stopped there.
  const auto thumb = Along(sbpThumb);
  EXPECT_LE(thumb.first, 60);
  EXPECT_GT(thumb.second, 60);
  const int32_t stopped = Bar->Position;
  SimulateMouseUp(Bar, TMouseButton::mbLeft, 8, 60);
  SimulateClick(Bar, 8, 20);  // above the thumb
  EXPECT_EQ(Bar->Position, stopped - 10);
}

TEST_F(ScrollBarExTest, ExtraButtonsClickOnReleaseOverThemAndHotPartFollowsThePointer) {
  Bar->Vertical = true;
  Bar->SetBounds(0, 0, 17, 200);
  Bar->WantedParts = 0x7F;
  Bar->UpdateLayout();
  const TRect middle = Bar->PartRect(sbpExtra2);
  SimulateClick(Bar, 8, middle.Top + 3);
  SimulateMouseDown(Bar, TMouseButton::mbLeft, 8, middle.Top + 3);
  SimulateMouseUp(Bar, TMouseButton::mbLeft, 8, 5);  // released elsewhere: no click
  EXPECT_EQ(Log, (std::vector<std::string>{"part 5", "release", "release"}));

  SimulateMouseMove(Bar, 8, middle.Top + 3);
  EXPECT_EQ(Bar->HotPart(), sbpExtra2);
  SimulateMouseMove(Bar, 8, 5);
  EXPECT_EQ(Bar->HotPart(), sbpFirstArrow);
  SimulateMouseLeave(Bar);
  EXPECT_EQ(Bar->HotPart(), sbpNone);
  Bar->Repaint();  // paints every part without trouble
}

// The extra buttons' hints: at once on the button, the next button's when
// the pointer moves on, kept a moment after the pointer left (200 ms), gone
// at once on a press; a button whose hint is empty and the other parts
// show none.
TEST_F(ScrollBarExTest, ExtraButtonHintsShowAtOnceAndGoSoonAfterThePointerLeft) {
  TScopedManualClock clock;
  Vertical100(0, 99, 10);
  Bar->SetBounds(0, 0, 17, 200);
  Bar->WantedParts = 0x7F;
  Bar->UpdateLayout();
  ASSERT_EQ(Bar->VisibleParts() & sbExtraButtons, sbExtraButtons);
  int asked = 0;
  Bar->OnPartHint = [&](uint8_t part) {
    ++asked;
    return part == sbpExtra1 ? std::string("Previous Page") : part == sbpExtra3 ? "Next Page" : "";
  };
  auto centre = [&](uint8_t part) {
    const TRect r = Bar->PartRect(part);
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  };
  auto moveTo = [&](uint8_t part) { SimulateMouseMove(Bar, centre(part).X, centre(part).Y); };
  auto wait = [&](uint32_t ms) {
    clock.Clock.Advance(ms);
    Application->ProcessMessages();
  };

  moveTo(sbpTrack);
  moveTo(sbpThumb);
  EXPECT_EQ(Bar->HintShown(), "");
  EXPECT_EQ(asked, 0) << "the other parts are never asked";
  moveTo(sbpExtra1);
  EXPECT_EQ(Bar->HintShown(), "Previous Page") << "at once";
  EXPECT_EQ(Bar->HintPart(), sbpExtra1);
  SimulateMouseMove(Bar, centre(sbpExtra1).X, centre(sbpExtra1).Y + 1);
  EXPECT_EQ(asked, 1) << "asked once while the pointer stays on the button";
  wait(5000);
  EXPECT_EQ(Bar->HintShown(), "Previous Page") << "kept while on the button";
  moveTo(sbpExtra3);
  EXPECT_EQ(Bar->HintShown(), "Next Page");
  moveTo(sbpExtra2);
  EXPECT_EQ(Bar->HintShown(), "") << "no text, no hint";

  moveTo(sbpExtra1);
  moveTo(sbpTrack);
  wait(150);
  EXPECT_EQ(Bar->HintShown(), "Previous Page") << "kept a moment";
  moveTo(sbpExtra1);
  wait(150);
  EXPECT_EQ(Bar->HintShown(), "Previous Page") << "back on the button before it went";
  SimulateMouseLeave(Bar);
  wait(199);
  EXPECT_EQ(Bar->HintShown(), "Previous Page");
  wait(1);
  EXPECT_EQ(Bar->HintShown(), "");
  EXPECT_EQ(Bar->HintPart(), sbpNone);

  moveTo(sbpExtra3);
  ASSERT_EQ(Bar->HintShown(), "Next Page");
  SimulateMouseDown(Bar, TMouseButton::mbLeft, centre(sbpExtra3).X, centre(sbpExtra3).Y);
  EXPECT_EQ(Bar->HintShown(), "") << "a press takes it away";
  SimulateMouseUp(Bar, TMouseButton::mbLeft, centre(sbpExtra3).X, centre(sbpExtra3).Y);
  EXPECT_EQ(Log, (std::vector<std::string>{"part 6", "release"}));
}

}  // namespace
