/*
 * Checks that applying a color mode carries its scheme's page background into the color manager's
 * user palette.
 */
#include <gtest/gtest.h>

#include "document/model/ColorModeLink.h"
#include "foundation/ColorModes.h"

namespace {

TEST(ColorModeLink, TheUserPaletteFollowsTheColorMode) {
  ResetColorModes();
  LinkColorModesToColorManager();
  CreateColorManager();
  ApplyColorMode(cmDark);
  // Slot 3 (page background) of "Sleepwalker's Fantasy".
  EXPECT_EQ(ColorManager()->UserPalette().Color(csPageBackground), 0x202020u);
  // Edited before the mode is applied, so the next call must bring the new value across.
  LiveColorMode(cmCustom).Scheme.Slots[csPageBackground] = 0x123456;
  ApplyColorMode(cmCustom);
  EXPECT_EQ(ColorManager()->UserPalette().Color(csPageBackground), 0x123456u);
  ApplyColorMode(cmLight);
  DestroyColorManager();
  // Both hooks would outlast this test, so they are cleared for later ones.
  SetColorModeObserver(nullptr);
  SetColorSchemeHost(nullptr);
  ResetColorModes();
}

}  // namespace
