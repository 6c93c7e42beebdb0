#include "ui/docwindow/split/SplitView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/startup/UserActivity.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Clipboard.h"
#include "platform/testing/WindowImage.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace splitviewtest {

namespace {

std::string Lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? "\n" : "") + std::string("line") + std::to_string(i);
  return text;
}

class SplitViewTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    GeneralOptions.FlagsDOff |= 0x02u;
    SavedBars = GetOptionsHolder()->CurrentBars;
    SavedNormal = GetOptionsHolder()->NormalBars;
    GetOptionsHolder()->NormalBars[2] = 0;
    ViewOptions.Flags |= vfVerticalSplit;
    ViewOptions.Flags &= ~(vfDimInactivePane | vfFollowIntoNextPane);
  }
  void TearDown() override {
    GetOptionsHolder()->CurrentBars = SavedBars;
    GetOptionsHolder()->NormalBars = SavedNormal;
    TDocWindowTest::TearDown();
  }
  TBarSet SavedBars{}, SavedNormal{};
};

TEST_F(SplitViewTest, SplittingKeepsEachPanesOwnOriginThroughSwitchesAndClosing) {
  TDoc& doc = Open(Lines(40), 604, 300);
  DocView(doc).ScrollToY(120);
  ToggleSplitView(doc);
  ASSERT_TRUE(Form->IsSplit());
  // Side by side at 50 %: (604 - 4) / 2 pixels each, the splitter between.
  const int32_t t = SplitterPixels();
  EXPECT_EQ(Form->Areas.ActivePane, (TRect{0, 0, (604 - t) / 2, 300}));
  EXPECT_EQ(Form->Areas.Splitter, (TRect{(604 - t) / 2, 0, (604 - t) / 2 + t, 300}));
  EXPECT_EQ(Form->Areas.InactivePane, (TRect{(604 - t) / 2 + t, 0, 604, 300}));
  EXPECT_EQ(Form->Areas.DocWidth, (604 - t) / 2);
  EXPECT_FALSE(DocCore(doc).Mode(mfInactivePaneStale));
  // Both views start at the same place; the active one then scrolls alone.
  EXPECT_EQ(Form->Split().Inactive.Origin.Y, 120);
  DocView(doc).ScrollToY(300);
  EXPECT_EQ(Form->Split().Inactive.Origin.Y, 120);
  // Switching: the other view comes back, this one is kept.
  SwitchPane(doc, false);
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 120);
  EXPECT_EQ(Form->Split().Inactive.Origin.Y, 300);
  EXPECT_EQ(Form->Split().Side, 1);
  EXPECT_EQ(Form->Areas.ActivePane.Right, 604);
  SwitchPane(doc, false);
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 300);
  EXPECT_EQ(Form->Split().Inactive.Origin.Y, 120);
  // Closing gives the whole window back to the active view.
  ToggleSplitView(doc);
  EXPECT_FALSE(Form->IsSplit());
  EXPECT_EQ(Form->Areas.DocWidth, 604);
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, 300);
  EXPECT_FALSE(Form->InactivePane->Visible());
}

TEST_F(SplitViewTest, SwappingTwiceRestoresRatioAndSide) {
  TDoc& doc = Open(Lines(10), 604, 300);
  ToggleSplitView(doc);
  DocView(doc).SplitPosition = 3000;
  Form->Relayout();
  const TRect active = Form->Areas.ActivePane;
  SwapPanes(doc);
  EXPECT_EQ(DocView(doc).SplitPosition, 7000);
  EXPECT_EQ(Form->Split().Side, 1);
  // The panes exchanged places: the active one is as wide as before.
  EXPECT_EQ(Form->Areas.ActivePane.Right - Form->Areas.ActivePane.Left, active.Right - active.Left);
  EXPECT_EQ(Form->Areas.ActivePane.Right, 604);
  SwapPanes(doc);
  EXPECT_EQ(DocView(doc).SplitPosition, 3000);
  EXPECT_EQ(Form->Split().Side, 0);
  EXPECT_EQ(Form->Areas.ActivePane, active);
}

TEST_F(SplitViewTest, TheSplitterGivesMultiplesOf50Between20And80Percent) {
  TDoc& doc = Open(Lines(10), 604, 300);
  ToggleSplitView(doc);
  // The space of both panes is 600 pixels: 6 pixels are one percent.
  struct TCase {
    int32_t Offset;
    int32_t Ratio;
  };
  const TCase cases[] = {{0, 5000}, {3, 5050}, {1, 5000}, {2, 5050}, {-60, 4000}, {1000, 8000}, {-1000, 2000}};
  for (const TCase& c : cases) EXPECT_EQ(SplitRatioForOffset(*Form, c.Offset), c.Ratio) << c.Offset;
  // A drag with the splitter ends at the ratio of the release.
  TSVResizer& splitter = *Form->Resizer;
  splitter.MouseDown(TMouseButton::mbLeft, 0, 2, 10);
  EXPECT_TRUE(splitter.LineDrawn);
  // Dragged to the far edge, the guide line stops at 80 % and its hint
  // says so.
  splitter.MouseMove(0, 2 + 5000, 10);
  EXPECT_TRUE(splitter.LineDrawn);
  ASSERT_NE(splitter.RatioHint, nullptr);
  EXPECT_TRUE(splitter.RatioHint->Visible());
  EXPECT_EQ(splitter.RatioHint->Caption(), "80%");
  EXPECT_EQ(SplitRatioForOffset(*Form, splitter.Offset), 8000);
  splitter.MouseUp(TMouseButton::mbLeft, 0, 2 + 5000, 10);
  EXPECT_EQ(DocView(doc).SplitPosition, 8000);
  EXPECT_FALSE(splitter.Dragging);
  // The line and its hint go with the release.
  EXPECT_FALSE(splitter.LineDrawn);
  EXPECT_FALSE(splitter.RatioHint->Visible());
  const std::pair<int32_t, const char*> texts[] = {{5000, "50%"}, {5050, "50.5%"}, {2000, "20%"}, {7950, "79.5%"}};
  for (const auto& [ratio, text] : texts) EXPECT_EQ(SplitRatioText(ratio), text);
}

TEST_F(SplitViewTest, TheDimmedInactivePaneShowsEachChannelAtTenTwelfths) {
  ViewOptions.Flags |= vfDimInactivePane;
  TDoc& doc = Open(Lines(10), 604, 300);
  ToggleSplitView(doc);
  const TBitmap& picture = *Form->Split().Bitmap;
  // A point of the first page's margin, in the inactive pane.
  const TRect& page = GetPage(doc, 0)->Pixels;
  const TPoint p{Form->Areas.InactivePane.Left + page.Left - DocView(doc).ViewOrigin.X + 5,
                 page.Top - DocView(doc).ViewOrigin.Y + 5};
  EXPECT_EQ(picture.Pixel(p.X, p.Y) & 0xFFFFFF, 0xD4D4D4u);  // 255 * 10 / 12 = 212
}

// KST_DOCWINDOW_PICTURE names a file for a picture of a split window (to
// look at).
TEST_F(SplitViewTest, ASplitWindowShowsBothViews) {
  const std::string font =
      "{font=" + std::to_string(FindFontByName(u"Liberation Serif", DEFAULT_CHARSET)->Handle) + "}";
  std::string text;
  for (int i = 0; i < 30; ++i) text += (i ? "\n" : "") + font + "Line " + std::to_string(i) + " of the text";
  ViewOptions.Flags |= vfDimInactivePane;
  GetOptionsHolder()->NormalBars[2] = 3;
  TDoc& doc = Open(text, 604, 300);
  DocView(doc).ScrollToY(150);
  ToggleSplitView(doc);
  DocView(doc).ScrollToY(0);
  DocSelection(doc).SetSelection(1, 0, 1, 4, 1);
  Form->Repaint();
  Form->InactivePane->Repaint();
  TBitmap image;
  GrabWindowImage(*Form, image);
  ASSERT_EQ(image.Width(), 604);
  // The inactive pane shows the dimmed desk of its own view.
  const TRect& pane = Form->Areas.InactivePane;
  EXPECT_EQ(image.Pixel(pane.Right - 25, pane.Top + 3) & 0xFFFFFF,
            Form->Split().Bitmap->Pixel(pane.Right - 25, pane.Top + 3) & 0xFFFFFF);
  if (const char* path = std::getenv("KST_DOCWINDOW_PICTURE")) SaveWindowImage(*Form, path);
}

TEST_F(SplitViewTest, FollowingALinkIntoTheNextPaneKeepsTheSelection) {
  TDoc& doc = Open(Lines(40), 604, 300);
  ToggleSplitView(doc);
  DocSelection(doc).SetSelection(2, 1, 2, 3, 1);
  FollowIntoNextPane(doc);
  EXPECT_EQ(Form->Split().Side, 0);  // the option is off
  ViewOptions.Flags |= vfFollowIntoNextPane;
  FollowIntoNextPane(doc);
  EXPECT_EQ(Form->Split().Side, 1);
  EXPECT_TRUE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, MakePos(2, 1));
  // The pane left behind keeps that selection too.
  EXPECT_EQ(Form->Split().Inactive.Selection->GetItem(0)->End.Pos, MakePos(2, 3));
}

TEST_F(SplitViewTest, SplittingInPrintPreviewLeavesThePreviewFirst) {
  TDoc& doc = Open(Lines(10), 604, 300);
  DocView(doc).SetPrintPreview(true);
  ASSERT_TRUE(DocView(doc).PrintPreview);
  ToggleSplitView(doc);
  EXPECT_FALSE(DocView(doc).PrintPreview);
  EXPECT_TRUE(Form->IsSplit());
}

}  // namespace

namespace {

TEST_F(SplitViewTest, ActivatingASplitWindowKeepsItsOrientationForTheNextSplit) {
  // Split one above the other, the active pane below: the next split is
  // again one above the other (the side says which pane is active, not how
  // the window is split).
  ViewOptions.Flags &= ~vfVerticalSplit;
  TDoc& doc = Open(Lines(10), 604, 300);
  ToggleSplitView(doc);
  SwapPanes(doc);
  ASSERT_EQ(Form->Split().Side, 1);
  ViewOptions.Flags |= vfVerticalSplit;
  ActivateDocWindow(doc);
  EXPECT_EQ(GetActiveDoc(), &doc);
  EXPECT_FALSE(ViewOptions.Flags & vfVerticalSplit);
}

}  // namespace

namespace {

TEST_F(SplitViewTest, DataDraggedOverTheInactivePaneSwitchesPanesAndIsNeverDroppedThere) {
  TDoc& doc = Open(Lines(40), 604, 300);
  ToggleSplitView(doc);
  ASSERT_TRUE(Form->IsSplit());
  TDataObject data;
  data.SetText(u"dropped");
  uint32_t effect = deMove;
  Form->InactivePane->DragOver(data, 0, TPoint{5, 5}, effect);
  EXPECT_EQ(Form->Split().Side, 1);
  EXPECT_EQ(effect, deMove);
  // A drop that still lands on the pane takes nothing, so that a moving
  // source keeps its data.
  const int32_t steps = DocUndo(doc).UndoIndex;
  effect = deMove;
  Form->InactivePane->DragDrop(data, 0, TPoint{5, 5}, effect);
  EXPECT_EQ(effect, deNone);
  EXPECT_EQ(DocUndo(doc).UndoIndex, steps);
  ToggleSplitView(doc);
}

}  // namespace

namespace {

// Keeps the main window's suspend flag as the main window would.
class THeldRefresh : public NullMainWindowService {
 public:
  void SetPendingWork(int flag) override {
    if (flag == PendingWorkUiSuspended) {
      Held = true;
      ++Holds;
    }
  }
  void EndPendingWork(int flag) override {
    if (flag == PendingWorkUiSuspended) Held = false;
  }
  bool Held = false;
  int Holds = 0;
};

TEST_F(SplitViewTest, TheRefreshIsHeldOnlyWhileTheViewsChangePlaces) {
  THeldRefresh main;
  const TScopedSeam<TMainWindowService> seam(SetMainWindowService, GetMainWindowService, &main);
  TDoc& doc = Open(Lines(40), 604, 300);
  // Each operation that changes the views holds the refresh and lets it go
  // again, or the interface would never refresh after the first switch.
  struct TStep {
    const char* Name;
    void (*Run)(TDoc&);
    bool Holds;
  };
  const TStep steps[] = {
      {"split", [](TDoc& d) { ToggleSplitView(d); }, true},
      {"switch", [](TDoc& d) { SwitchPane(d, false); }, true},
      {"switch keeping the caret", [](TDoc& d) { SwitchPane(d, true); }, true},
      {"render", [](TDoc& d) { RenderInactivePane(d); }, true},
      {"close", [](TDoc& d) { ToggleSplitView(d); }, false},
  };
  for (const TStep& step : steps) {
    const int before = main.Holds;
    step.Run(doc);
    EXPECT_EQ(main.Holds > before, step.Holds) << step.Name;
    EXPECT_FALSE(main.Held) << step.Name;
  }
}

TEST_F(SplitViewTest, AStaleInactivePictureIsRenderedOnceTheUserRests) {
  TScopedManualClock clock;
  TDoc& doc = Open(Lines(40), 604, 300);
  ToggleSplitView(doc);
  ASSERT_TRUE(Form->IsSplit());
  DocCore(doc).SetMode(mfInactivePaneStale, true);
  NoteUserActivity();
  clock.Clock.Advance(499);
  RenderStaleInactivePane(doc);
  EXPECT_TRUE(DocCore(doc).Mode(mfInactivePaneStale)) << "the user is still busy";
  clock.Clock.Advance(1);
  RenderStaleInactivePane(doc);
  EXPECT_FALSE(DocCore(doc).Mode(mfInactivePaneStale));
  // A window no longer split drops the mark without rendering.
  ToggleSplitView(doc);
  DocCore(doc).SetMode(mfInactivePaneStale, true);
  RenderStaleInactivePane(doc);
  EXPECT_FALSE(DocCore(doc).Mode(mfInactivePaneStale));
  EXPECT_FALSE(Form->IsSplit());
}

}  // namespace

// A pane whose picture went stale is painted with a new picture by the
// paint that finds it stale, without asking for another paint from there
// (which the windowing system may drop, leaving the old picture shown).
TEST_F(SplitViewTest, AStaleInactivePaneIsShownNewByItsOwnPaint) {
  ViewOptions.Flags |= vfDimInactivePane;
  TDoc& doc = Open(Lines(10), 604, 300);
  ToggleSplitView(doc);
  ASSERT_TRUE(Form->IsSplit());
  const TRect pane = Form->Areas.InactivePane;
  // The picture is blanked, as if it were out of date.
  Form->Split().Bitmap->Fill(0x0000FF);
  DocCore(doc).SetMode(mfInactivePaneStale, true);
  TCountedAssertions assertions;
  TBitmap image;
  GrabWindowImage(*Form->InactivePane, image);
  EXPECT_EQ(assertions.Count(), 0) << "the pane asked for a paint from its own paint";
  EXPECT_FALSE(DocCore(doc).Mode(mfInactivePaneStale));
  // The shown pixels are the new, dimmed picture's.
  const TRect& page = GetPage(doc, 0)->Pixels;
  const TPoint p{page.Left - DocView(doc).ViewOrigin.X + 5, page.Top - DocView(doc).ViewOrigin.Y + 5};
  ASSERT_LT(p.X, image.Width());
  ASSERT_LT(p.Y, image.Height());
  EXPECT_EQ(image.Pixel(p.X, p.Y) & 0xFFFFFF, 0xD4D4D4u);
  EXPECT_EQ(image.Pixel(p.X, p.Y) & 0xFFFFFF, Form->Split().Bitmap->Pixel(pane.Left + p.X, p.Y) & 0xFFFFFF);
}

}  // namespace splitviewtest
