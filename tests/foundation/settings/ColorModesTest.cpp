/*
 * Checks the built-in colour schemes, the live colour modes and the way a mode reaches the
 * interface. The live modes, the general options, the interface colours and the observer pointer
 * are global, so the tests that change them reset them before and after. Edits are made in a copy,
 * which goes live when it is applied; the observer and InterfaceColors then show the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/settings/ColorModes.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/core/List.h"
#include "foundation/settings/Options.h"
#include "platform/base/StringList.h"

namespace {

// Parses and writes back each built-in text, so a slot lost or reformatted on either way shows up
// as a difference. The index is printed to tell which scheme failed.
TEST(ColorModes, BuiltInSchemesReadAsTheirTexts) {
  for (int i = 0; i < BuiltInSchemeCount; ++i) {
    TColorScheme b;
    ColorSchemeFromText(b, BuiltInScheme(i).Text);
    EXPECT_EQ(ColorSchemeToText(b), BuiltInScheme(i).Text) << i;
  }
}

TEST(ColorModes, BuiltInModesAndTheSchemeList) {
  ResetColorModes();
  EXPECT_EQ(BuiltInColorMode(cmLight).InterfaceColor, 0xFFFFFFu);
  EXPECT_EQ(ColorSchemeToText(BuiltInColorMode(cmLight).Scheme), "");
  EXPECT_EQ(BuiltInColorMode(cmDark).InterfaceColor, 0x202020u);
  EXPECT_EQ(ColorSchemeToText(BuiltInColorMode(cmDark).Scheme), BuiltInScheme(8).Text);
  EXPECT_EQ(BuiltInColorMode(cmCustom).InterfaceColor, 0xFFCDA0u);
  EXPECT_EQ(ColorSchemeToText(BuiltInColorMode(cmCustom).Scheme), BuiltInScheme(9).Text);
  EXPECT_TRUE(ColorModesEqual(LiveColorMode(cmDark), BuiltInColorMode(cmDark)));
  // LiveColorMode gives access to the stored mode itself, so this one changed slot is enough to
  // make it differ from the built-in mode.
  LiveColorMode(cmDark).Scheme.Slots[14] = 5;
  EXPECT_FALSE(ColorModesEqual(LiveColorMode(cmDark), BuiltInColorMode(cmDark)));
  ResetColorModes();

  TStringList names;
  TList* schemes = BuildColorSchemeList(names);
  ASSERT_EQ(names.Count(), BuiltInSchemeCount);
  EXPECT_EQ(names[0], "Standard");
  EXPECT_EQ(names[8], "Sleepwalker's Fantasy");
  // Names and schemes run in parallel: the object attached to a name is the same pointer the list
  // holds at that index.
  EXPECT_EQ(names.Objects(16), schemes->Items(16));
  EXPECT_EQ(static_cast<TColorScheme*>(schemes->Items(1))->Slots[0], 0x00E6D8AD);
  // Comes last, because the checks above read the schemes through these pointers.
  FreeListAndItems(schemes);
}

TEST(ColorModes, ApplyingAModeTellsTheObserver) {
  struct TObserver : TColorModeObserver {
    int Schemes = 0, Interfaces = 0;
    bool Dark = false;
    void SchemeChanged() override { ++Schemes; }
    void InterfaceColorsChanged() override { ++Interfaces; }
    void DarkFrameChanged(bool dark) override { Dark = dark; }
  } observer;
  SetColorModeObserver(&observer);
  ResetColorModes();
  TEditedColorModes edited = CopyColorModesForEditing();
  edited.Modes[cmDark].InterfaceColor = 0x101010;
  edited.Index = cmDark;
  edited.FollowSystem = 1;
  // Carries over three things at once: the edited modes, the chosen index and the follow-system
  // flag, which ends up in GeneralOptions.
  ApplyEditedColorModes(edited);
  EXPECT_EQ(CurrentColorModeIndex(), cmDark);
  EXPECT_EQ(CurrentColorMode().InterfaceColor, 0x101010u);
  EXPECT_EQ(GeneralOptions.ColorModeFollowsSystem, 1);
  EXPECT_EQ(observer.Schemes, 1);
  EXPECT_TRUE(observer.Dark);
  EXPECT_TRUE(InterfaceColors.Dark) << "the controls paint with the mode's colours";
  EXPECT_EQ(InterfaceColors.Surface, 0x101010u);
  ApplyColorModeToUI();
  // Counts from the start of the test, so applying the mode and this call together report the
  // interface colours once.
  EXPECT_EQ(observer.Interfaces, 1);
  ApplyColorMode(cmLight);
  EXPECT_FALSE(observer.Dark);
  EXPECT_EQ(InterfaceColors.Surface, 0xFFFFFFu);
  // The observer lives on the stack and must be unregistered before the test returns, or the
  // global pointer would outlast it.
  SetColorModeObserver(nullptr);
  GeneralOptions.ColorModeFollowsSystem = 0;
  ResetColorModes();
}

}  // namespace
