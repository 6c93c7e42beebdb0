/*
 * Checks the link that carries the chosen colour mode's scheme into the colour manager's user
 * palette and lets the colour service answer from that manager while it exists. The link is made
 * before the manager, and a mode's scheme reaches the palette when the mode is applied.
 */
#include <gtest/gtest.h>

#include "document/model/managers/ColorModeLink.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/seams/DocColorService.h"

namespace {

TEST(ColorModeLink, TheUserPaletteFollowsTheColorMode) {
  ResetColorModes();
  LinkColorModesToColorManager();
  CreateColorManager();
  ApplyColorMode(cmDark);
  // Slot 3 (page background) of "Sleepwalker's Fantasy".
  EXPECT_EQ(ColorManager()->UserPalette().Color(csPageBackground), 0x202020u);
  LiveColorMode(cmCustom).Scheme.Slots[csPageBackground] = 0x123456;
  ApplyColorMode(cmCustom);
  EXPECT_EQ(ColorManager()->UserPalette().Color(csPageBackground), 0x123456u);
  ApplyColorMode(cmLight);
  DestroyColorManager();
  // The observer and the host are process-wide, so both are unhooked and the modes reset for the
  // tests that follow.
  SetColorModeObserver(nullptr);
  SetColorSchemeHost(nullptr);
  ResetColorModes();
}

TEST(ColorModeLink, TheColourControlsAskTheColorManagerWhileItExists) {
  ResetColorModes();
  LinkColorModesToColorManager();
  CreateColorManager();
  ApplyColorMode(cmDark);
  EXPECT_EQ(GetDocColorService().ColorName(0x0000FF), ColorManager()->GetColorName(0x0000FF));
  EXPECT_FALSE(GetDocColorService().ColorName(0x0000FF).empty());
  EXPECT_EQ(GetDocColorService().AutoBackgroundColor(), 0x202020u);
  ApplyColorMode(cmLight);
  DestroyColorManager();
  EXPECT_EQ(GetDocColorService().ColorName(0x0000FF), "");  // the null service again
  SetColorModeObserver(nullptr);
  SetColorSchemeHost(nullptr);
  ResetColorModes();
}

}  // namespace
