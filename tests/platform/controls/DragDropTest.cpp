/*
 * Drags text between two boxes on one form and drops foreign data on one of them, checking the
 * effect reported to the source and what the target received. A press and a move beyond the
 * threshold make the source call DoDragDrop, while a TScriptedDrag set up beforehand supplies the
 * target, the pointer positions, the modifier keys and whether the drag ends in a drop. The source
 * clears its text only when the result is a move. Drops from other programs skip the source and
 * hand MIME data straight to the target.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/DragDrop.h"
#include "platform/controls/Forms.h"
#include "platform/testing/TestInput.h"

namespace {

// A box that holds text: it drags its text away once the pointer left the
// threshold with the left button down (capturing the mouse meanwhile), and
// takes dropped text.
class TTextBox : public TCustomControl {
 public:
  explicit TTextBox(TForm* form) : TCustomControl(form) {
    SetParent(form);
    SetDropTarget(true);
  }
  void MouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) override {
    TCustomControl::MouseDown(b, s, x, y);
    if (b != TMouseButton::mbLeft) return;
    Pressed = true;
    Start = {x, y};
    SetMouseCapture(true);
    // Noted at once, because the drag ends the capture and a test could not see it afterwards.
    CapturedWhilePressed = MouseCapture();
  }
  void MouseMove(TShiftState s, int32_t x, int32_t y) override {
    if (!Pressed || !BeyondDragThreshold(Start, {x, y})) return;
    // Cleared before the drag starts, so that a move arriving during DoDragDrop cannot start a
    // second drag.
    Pressed = false;
    TDataObject data;
    data.SetText(Text16);
    const uint32_t effect = DoDragDrop(this, data, deCopy | deMove);
    if (effect == deMove) Text16.clear();
    Results.push_back(effect);
  }
  void MouseUp(TMouseButton, TShiftState, int32_t, int32_t) override {
    Pressed = false;
    SetMouseCapture(false);
  }
  void DragOver(const TDataObject& data, TShiftState, TPoint pos, uint32_t& effect) override {
    Overs.push_back(pos);
    // The proposed effect stays as it is for text or files; deNone refuses anything else.
    if (!data.HasFormat(CF_UNICODETEXT) && data.Files().empty()) effect = deNone;
  }
  void DragDrop(const TDataObject& data, TShiftState, TPoint, uint32_t& effect) override {
    // Appends instead of replacing, so a second, unwanted drop would show up as doubled text.
    Text16 += data.Text();
    for (const std::string& f : data.Files()) DroppedFiles.push_back(f);
    LastDropEffect = effect;
  }
  std::u16string Text16;
  bool Pressed = false, CapturedWhilePressed = false;
  TPoint Start;
  std::vector<uint32_t> Results;
  std::vector<TPoint> Overs;
  std::vector<std::string> DroppedFiles;
  uint32_t LastDropEffect = deNone;
};

struct DragDrop : ::testing::Test {
  TForm Form{nullptr};
  // Declared after Form because both are built with its address; they are also destroyed before
  // it.
  TTextBox From{&Form}, To{&Form};
  void SetUp() override {
    Form.SetBounds(0, 0, 400, 200);
    From.SetBounds(0, 0, 150, 100);
    To.SetBounds(200, 0, 150, 100);
    Form.Show();
    From.Text16 = u"dragged";
  }
};

TEST_F(DragDrop, AMoveFromOneControlToAnotherTakesTheTextAway) {
  TScriptedDrag drag(&To, {{5, 5}, {20, 30}});
  SimulateMouseDown(&From, TMouseButton::mbLeft, 10, 10);
  EXPECT_TRUE(From.CapturedWhilePressed);
  // Within the threshold nothing happens.
  SimulateMouseMove(&From, 10 + DragThreshold(), 10, ssLeft);
  EXPECT_EQ(drag.Drags, 0);
  // One pixel more than the threshold from the press at x 10, the smallest move that starts a
  // drag.
  SimulateMouseMove(&From, 11 + DragThreshold(), 10, ssLeft);
  EXPECT_EQ(drag.Drags, 1);
  EXPECT_FALSE(From.MouseCapture());  // the drag ended the capture
  EXPECT_EQ(From.Results, std::vector<uint32_t>{deMove});
  EXPECT_EQ(From.Text16, u"");
  EXPECT_EQ(To.Text16, u"dragged");
  EXPECT_EQ(To.Overs.size(), 3u);  // entering, moving, dropping
  EXPECT_EQ(To.Overs.back(), (TPoint{20, 30}));
}

TEST_F(DragDrop, CtrlCopiesAndACancelledDragChangesNothing) {
  {
    TScriptedDrag drag(&To, {{5, 5}}, ssCtrl);
    SimulateMouseDown(&From, TMouseButton::mbLeft, 10, 10);
    SimulateMouseMove(&From, 40, 40, ssLeft);
  }
  EXPECT_EQ(From.Results, std::vector<uint32_t>{deCopy});
  EXPECT_EQ(From.Text16, u"dragged");
  EXPECT_EQ(To.LastDropEffect, deCopy);
  {
    TScriptedDrag drag(&To, {{5, 5}}, 0, false);
    SimulateMouseDown(&From, TMouseButton::mbLeft, 10, 10);
    SimulateMouseMove(&From, 40, 40, ssLeft);
  }
  // The cancelled drag still reports a result, deNone, after the deCopy of the first one.
  EXPECT_EQ(From.Results, (std::vector<uint32_t>{deCopy, deNone}));
  EXPECT_EQ(To.Text16, u"dragged");
}

// Drops from other programs: files, text; data the target refuses.
TEST_F(DragDrop, DropsOfFilesAndDataFromOtherPrograms) {
  EXPECT_EQ(SimulateForeignDrop(&To, {3, 4}, {{"text/uri-list", "file:///home/u/a%20b.rtf\r\nfile:///tmp/c.txt\r\n"}},
                                deCopy),
            deCopy);
  EXPECT_EQ(To.DroppedFiles, (std::vector<std::string>{"/home/u/a b.rtf", "/tmp/c.txt"}));
  EXPECT_EQ(SimulateForeignDrop(&To, {3, 4}, {{"text/plain;charset=utf-8", " and more"}}, deCopy | deMove, ssShift),
            deMove);
  // The file drop before it added no text, so this is the whole content.
  EXPECT_EQ(To.Text16, u" and more");
  EXPECT_EQ(SimulateForeignDrop(&To, {3, 4}, {{"image/png", "\x89PNG"}}, deCopy), deNone);
  // A control that is no drop target takes nothing.
  To.SetDropTarget(false);
  EXPECT_EQ(SimulateForeignDrop(&To, {3, 4}, {{"text/plain", "x"}}, deCopy), deNone);
}

TEST(DragThreshold, IsASquareAroundTheStart) {
  const int32_t t = DragThreshold();
  EXPECT_GT(t, 0);
  // Exactly t away on both axes is still inside, though the diagonal distance is greater than t.
  // With t = 4, (104, 96) is inside, while (100, 105) and (95, 100) are outside.
  EXPECT_FALSE(BeyondDragThreshold({100, 100}, {100 + t, 100 - t}));
  EXPECT_TRUE(BeyondDragThreshold({100, 100}, {100, 101 + t}));
  EXPECT_TRUE(BeyondDragThreshold({100, 100}, {99 - t, 100}));
}

}  // namespace
