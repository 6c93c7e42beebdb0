/*
 * Drives a TAdvComboBox by simulated keys and checks which events it lets out. While the list is
 * open, moves stay silent; closing reports closeup and then, if a new item was accepted, change. A
 * cancel restores the item and can leave the SelectionCancelled flag set, which the edit field
 * test relies on. The last test attaches a TComboBoxHint, which repaints from the application's
 * idle handler. The fixture collects events in Log and sounds in TRecordedSounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/controls/AdvComboBox.h"
#include "foundation/seams/SoundService.h"
#include "platform/input/App.h"
#include "platform/controls/Forms.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"
#include "platform/testing/TestInput.h"
#include "tests/support/ScopedSeam.h"

namespace {

class TRecordedSounds : public NullSoundService {
 public:
  void FireSoundEvent(uint32_t id) override { Events.push_back(id); }
  std::vector<uint32_t> Events;
};

struct AdvComboBoxTest : ::testing::Test {
  TForm Form{nullptr};
  TAdvComboBox* Combo = nullptr;
  TRecordedSounds Sounds;
  // Declared after Sounds, so it goes away while the recorder still exists.
  TScopedSeam<TSoundService> SoundSeam{SetSoundService, GetSoundService, &Sounds};
  std::vector<std::string> Log;
  void SetUp() override {
    Form.SetBounds(0, 0, 400, 300);
    Combo = new TAdvComboBox(&Form);
    Combo->SetParent(&Form);
    Combo->SetStyle(TComboBoxStyle::csDropDownList);
    Combo->SetBounds(10, 10, 150, 24);
    for (const char* s : {"a", "b", "c", "d"}) Combo->AddItem(s);
    Combo->SetItemIndex(0);
    Form.Show();
    // Hooked up last, so that nothing done during set-up reaches Log.
    Combo->OnChange = [this](TControl*) { Log.push_back("change " + std::to_string(Combo->ItemIndex())); };
    Combo->OnCloseUp = [this](TControl*) { Log.push_back("closeup"); };
  }
  TListBox* List() { return Combo->DropDownList(); }
};

TEST_F(AdvComboBoxTest, ChangesAreQuietWhileOpenAndAfterACancel) {
  SimulateKey(Combo, VK_DOWN);  // opens instead of stepping
  ASSERT_TRUE(Combo->DroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_EQ(Sounds.Events, (std::vector<uint32_t>{410}));
  SimulateKey(List(), VK_DOWN);
  SimulateKey(List(), VK_DOWN);
  EXPECT_TRUE(Log.empty());
  // Two steps down from item 0 give item 2, reported once and after the close-up.
  SimulateKey(List(), VK_RETURN);
  EXPECT_EQ(Log, (std::vector<std::string>{"closeup", "change 2"}));

  Log.clear();
  SimulateKey(Combo, VK_UP, ssAlt);  // Alt+Up opens too
  SimulateKey(List(), VK_DOWN);
  SimulateKey(List(), VK_ESCAPE);  // the item goes back quietly
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_FALSE(Combo->SelectionCancelled());
  EXPECT_EQ(Log, (std::vector<std::string>{"closeup"}));

  // A cancel without a change leaves the flag until the list opens again.
  Combo->DropDown();
  Combo->CloseUp(false);
  EXPECT_TRUE(Combo->SelectionCancelled());
  Combo->DropDown();
  EXPECT_FALSE(Combo->SelectionCancelled());
  Combo->CloseUp(true);
}

TEST_F(AdvComboBoxTest, AnEditFieldKeepsItsTextWhileTheCancelIsPending) {
  Combo->SetStyle(TComboBoxStyle::csDropDown);
  Combo->SetCaption("typed");
  Combo->DropDown();
  Combo->CloseUp(false);
  ASSERT_TRUE(Combo->SelectionCancelled());
  // With the cancel flag set, selecting "b" leaves the typed text in place.
  Combo->SetItemIndex(1);
  EXPECT_EQ(Combo->Caption(), "typed");
  Combo->DropDown();
  Combo->CloseUp(false);
  Combo->DropDown();  // the flag is gone: the text follows the item again
  SimulateKey(List(), VK_DOWN);
  SimulateKey(List(), VK_RETURN);
  EXPECT_EQ(Combo->Caption(), "c");
}

TEST_F(AdvComboBoxTest, HintShowsBesideTheOpenListAndFollowsTheSelectionAtIdle) {
  int previousIdle = 0;
  Application->OnIdle = [&](bool&) { ++previousIdle; };
  std::vector<int> drawn;
  // Built after the counting handler is in place, because the hint chains to the handler it finds.
  auto* hint = new TComboBoxHint(Combo, [&](TComboBoxHint*, int index) { drawn.push_back(index); }, 50, 30);
  const auto idle = [] {
    bool done = true;
    Application->OnIdle(done);
  };
  Combo->DropDown();
  ASSERT_TRUE(hint->Visible());
  const TPoint origin = Combo->ClientToScreen(TPoint{0, 0});
  // 150 and 24 are the combo's size: the hint starts at its right edge, level with its bottom.
  EXPECT_EQ(hint->BoundsRect(), Bounds(origin.X + 150, origin.Y + 24, 50, 30));
  idle();
  SimulateKey(List(), VK_DOWN);
  idle();
  idle();  // unchanged: no repaint
  EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
  EXPECT_EQ(previousIdle, 3);
  SimulateKey(List(), VK_RETURN);
  EXPECT_FALSE(hint->Visible());
  idle();  // the chain is back to the previous handler alone
  EXPECT_EQ(previousIdle, 4);
  EXPECT_EQ(drawn.size(), 2u);

  // Near the right edge of the monitor the hint goes left of the combo.
  const TRect monitor = GetMonitorRect(Combo);
  // Combo and hint need 150 + 50 = 200 pixels, but the form starts 180 from the monitor's edge, so
  // the hint cannot fit on the right.
  Form.SetBounds(monitor.Right - 180, 0, 180, 100);
  Combo->SetBounds(0, 10, 150, 24);
  Combo->DropDown();
  const TPoint p = Combo->ClientToScreen(TPoint{0, 0});
  ASSERT_GT(p.X + 150 + 50, monitor.Right);
  EXPECT_EQ(hint->Left(), p.X - 50);
  Combo->CloseUp(false);
  // The handler holds a reference to the local previousIdle, so it must go before the test
  // returns.
  Application->OnIdle = nullptr;
}

}  // namespace
