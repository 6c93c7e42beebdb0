#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/input/KeyState.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"

namespace {

// The toolkit keeps the modifiers of the last key press as the keyboard
// state; the test main puts it back before every test, so that a test that
// ends with Ctrl held does not change what the next one reads.
TEST(KeyState, ASimulatedModifierStaysHeldUntilTheStateIsReset) {
  TForm form(nullptr);
  form.Show();
  EXPECT_EQ(GetModifierState(), 0);
  SimulateKeyDown(&form, VK_CONTROL, ssCtrl);
  SimulateKey(&form, 'K', ssCtrl, 0x0B);
  EXPECT_EQ(GetModifierState(), ssCtrl);
  EXPECT_TRUE(IsVirtualKeyDown(VK_CONTROL));
  ResetSimulatedKeyboardState();
  EXPECT_EQ(GetModifierState(), 0);
  EXPECT_FALSE(IsVirtualKeyDown(VK_CONTROL));
}

}  // namespace
