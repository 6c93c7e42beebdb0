// The interface colour picker on the manual clock: slider drags settle for
// 200 ms before the interface takes the colour, swatches apply at the next
// tick, the light/dark switch brings back the colours chosen before, and
// closing the panel applies what is pending.
#include "ui/dialogs/options/GuiColorPicker.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/settings/ColorModes.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {

class GuiColorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OldClock = SetClock(&Clock);
    ResetColorModes();
    SavedMode = GeneralOptions.ColorMode;
    GeneralOptions.ColorMode = cmLight;
    Box = std::make_unique<TGUIColorPalComboBox>(nullptr);
    Box->OnChange = [this](TControl*) { ++Applied; };
    Pal = Box->Palette();
    Pal->UpdateControls();
  }
  void TearDown() override {
    Box.reset();
    GeneralOptions.ColorMode = SavedMode;
    ResetColorModes();
    SetClock(OldClock);
  }
  // The panel's 10 ms timer for the given time.
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      Clock.Advance(10);
      Pal->Tick();
    }
  }
  TColor Value() const { return LiveColorMode(cmLight).InterfaceColor; }

  TManualClock Clock;
  TClock* OldClock = nullptr;
  uint8_t SavedMode = 0;
  std::unique_ptr<TGUIColorPalComboBox> Box;
  TGUIColorPal* Pal = nullptr;
  int Applied = 0;
};

TEST_F(GuiColorPickerTest, ASecondOfSliderDragAppliesOnce200MsAfterTheLastMove) {
  ASSERT_EQ(Value(), 0xFFFFFFu);
  TScrollBar* red = Pal->Slider(0);
  EXPECT_EQ(red->Min(), -255);
  EXPECT_EQ(red->Max(), -160);
  EXPECT_EQ(red->Position(), -255);
  for (int step = 0; step < 20; ++step) {
    Pal->MoveSlider(0, -250 + step * 4);
    Run(50);
  }
  EXPECT_EQ(Applied, 0) << "nothing while the slider moves";
  EXPECT_EQ(Value() & 0xFF, 174u) << "the value follows at once";
  Run(140);  // 190 ms after the last move
  EXPECT_EQ(Applied, 0);
  Run(20);
  EXPECT_EQ(Applied, 1);
  Run(500);
  EXPECT_EQ(Applied, 1);
}

TEST_F(GuiColorPickerTest, ASwatchAppliesAtTheNextTick) {
  Pal->ChooseSwatch(3);
  EXPECT_EQ(Value(), 0xA0FFFFu);
  EXPECT_EQ(Applied, 0);
  Run(10);
  EXPECT_EQ(Applied, 1);
  // The same swatch again changes nothing.
  Pal->ChooseSwatch(3);
  Run(10);
  EXPECT_EQ(Applied, 1);
}

TEST_F(GuiColorPickerTest, LightAndDarkBringBackTheColoursChosenBefore) {
  Pal->ChooseSwatch(7 + 3);  // dark 0x202040
  EXPECT_TRUE(Pal->DarkButton()->Checked());
  EXPECT_EQ(Pal->Slider(2)->Min(), -80);
  EXPECT_EQ(Pal->Slider(2)->Max(), -32);
  Pal->ChooseSwatch(1);  // light 0xFFD0D0
  EXPECT_TRUE(Pal->LightButton()->Checked());
  Pal->SwitchTo(true);
  EXPECT_EQ(Value(), 0x202040u);
  Pal->SwitchTo(false);
  EXPECT_EQ(Value(), 0xFFD0D0u);
  EXPECT_FALSE(IsDarkGuiColor(0x515050));
  EXPECT_TRUE(IsDarkGuiColor(0x505050));
}

TEST_F(GuiColorPickerTest, ClosingWithin200MsStillApplies) {
  Pal->MoveSlider(1, -200);
  Run(50);
  EXPECT_EQ(Applied, 0);
  Box->PopupForm()->Hide();
  Pal->Flush();
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ((Value() >> 8) & 0xFF, 200u);
}

}  // namespace
