/*
 * Exercises a fifteen-slot colour scheme, the palettes built from it, and the colour manager that
 * names, matches and adjusts colours. A slot left unset falls back to a default when its colour is
 * read. The manager takes its user palette from the scheme of the installed host and can switch to
 * a fixed standard palette; whichever is active supplies the background for contrast work. Colours
 * hold red in the low byte, so 0x0000FF is red.
 */
#include <gtest/gtest.h>

#include "document/model/managers/ColorManager.h"
#include "tests/support/ScopedSeam.h"

namespace {

TEST(ColorScheme, TextWritesUpToTheLastSetSlot) {
  TColorScheme s;
  EXPECT_EQ(ColorSchemeToText(s), "");
  s.Slots[0] = 0;
  EXPECT_EQ(ColorSchemeToText(s), "00000000");
  s.Clear();
  s.Slots[2] = 0x00A1B2C3;
  // Unset slots below the last set one are written as FFFFFFFF to keep positions, so slots 0 and 1
  // give sixteen F digits before slot 2. Zero counts as set, which is why black alone gave eight
  // digits above.
  EXPECT_EQ(ColorSchemeToText(s), "FFFFFFFFFFFFFFFF00A1B2C3");
  s.Slots[14] = 0x10;
  EXPECT_EQ(ColorSchemeToText(s).size(), 15u * 8);

  // Reading: whole groups only, at most 15, a bad group stays unset.
  TColorScheme r;
  ColorSchemeFromText(r, "00112233AABB");
  EXPECT_EQ(r.Slots[0], 0x00112233);
  for (int i = 1; i < ColorSchemeSlots; ++i) EXPECT_EQ(r.Slots[i], TColorScheme::NotSet);
  // Digits may be in either case. FFFFFFFF reads as unset while ffffff00 is a real value, and the
  // Z spoils the third group only.
  ColorSchemeFromText(r, "FFFFFFFFffffff0012345Z78");
  EXPECT_EQ(r.Slots[0], TColorScheme::NotSet);
  EXPECT_EQ(r.Slots[1], static_cast<int32_t>(0xFFFFFF00u));
  EXPECT_EQ(r.Slots[2], TColorScheme::NotSet);
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += "0000000" + std::to_string(i % 10);
  ColorSchemeFromText(r, sixteen);
  // Group 14 ends in 14 % 10 = 4; the sixteenth group has no slot and is ignored.
  EXPECT_EQ(r.Slots[14], 4);
  // Round trip of a full scheme.
  TColorScheme full;
  for (int i = 0; i < ColorSchemeSlots; ++i) full.Slots[i] = i == 5 ? TColorScheme::NotSet : i * 0x010203;
  TColorScheme back;
  ColorSchemeFromText(back, ColorSchemeToText(full));
  EXPECT_EQ(back, full);
}

TEST(ColorScheme, DefaultsAndThePageMarginFollowingThePageBackground) {
  TColorScheme s;
  EXPECT_EQ(GetSchemeColor(s, csAutoText), 0x000000u);  // the window-text colour
  EXPECT_EQ(GetSchemeColor(s, csPageBackground), 0xFFFFFFu);
  EXPECT_EQ(GetSchemeColor(s, csSelection), 0xF7DFC8u);
  EXPECT_EQ(GetSchemeColor(s, csRulerNewTab), 0x0000FFu);
  EXPECT_EQ(GetSchemeColor(s, csPageMargin), 0xFFFFFFu);
  s.Slots[csPageBackground] = 0x334455;
  // The margin uses its own slot first and then the page background, so it changes here without
  // being set itself.
  EXPECT_EQ(GetSchemeColor(s, csPageMargin), 0x334455u);
  s.Slots[csPageMargin] = 0x010101;
  EXPECT_EQ(GetSchemeColor(s, csPageMargin), 0x010101u);
  EXPECT_EQ(GetSchemeColor(s, 15), 0u);

  TColorPalette p;
  p.AssignScheme(s);
  EXPECT_EQ(p.Entries[csPageBackground].GetBrush().Color, 0x334455u);
  s.Slots[csPageBackground] = 0x777777;
  p.AssignScheme(s);
  // Assigning a scheme drops the brush made for the old colour; the next GetBrush makes one in the
  // new colour.
  EXPECT_FALSE(p.Entries[csPageBackground].HasBrush());
  EXPECT_EQ(p.Entries[csPageBackground].GetBrush().Color, 0x777777u);
}

TEST(Colors, NamesTableAndNearestStandardColour) {
  TColorManager m;
  EXPECT_EQ(m.GetColorName(0x0000FF), "Red");
  EXPECT_EQ(m.GetColorName(0x000000), "Black");
  EXPECT_EQ(m.GetColorName(0xFFFFFF), "White");
  EXPECT_EQ(m.GetColorName(0x993366), "Rebecca Purple");
  EXPECT_EQ(m.GetColorName(0x010203), "RGB(3,2,1)");
  EXPECT_EQ(m.GetColorName(clAutomatic), "Auto");
  // Strictly ascending values also rule out two names for one colour, which the lookup of every
  // entry below depends on.
  for (int i = 1; i < 139; ++i) ASSERT_LT(NamedColors[i - 1].Value, NamedColors[i].Value) << NamedColors[i].Name;
  for (auto& n : NamedColors) EXPECT_EQ(m.GetColorName(n.Value), n.Name);

  const struct {
    uint32_t Color, Excluded;
    int32_t Index;
  } cases[] = {
      {RGBColor(254, 1, 1), 0x80000000u, 6},  // red
      {clAutomatic, 0x80000000u, 0},
      {0x0000FE, 0x0000FF, 13},  // red excluded: dark red is next
      {0x0000FF, 0x0000FF, 6},   // unless the colour is the excluded one
      {0x404040, 0x80000000u, 1},  // black and gray 50 % tie: the first wins
      {0xC1C1C1, 0x80000000u, 16},
  };
  for (auto& c : cases) EXPECT_EQ(NearestStandardColor(c.Color, c.Excluded), c.Index) << std::hex << c.Color;
  EXPECT_FALSE(IsNonStandardColor(0x0000FF));
  EXPECT_FALSE(IsNonStandardColor(clAutomatic));
  EXPECT_TRUE(IsNonStandardColor(0x0000FE));
}

// A colour mode whose scheme the test chooses.
struct TTestHost : TColorSchemeHost {
  TColorScheme Scheme;
  int Refreshes = 0;
  void CurrentScheme(TColorScheme& s) override { s = Scheme; }
  void RefreshDocumentWindows() override { ++Refreshes; }
};

TEST(Colors, PalettesFollowTheColourModeAndTheStandardPaletteIsFixed) {
  TTestHost host;
  host.Scheme.Slots[csPageBackground] = 0x000000;
  host.Scheme.Slots[csAutoText] = 0xFFFFFF;
  // The host goes in before the manager is made, because the user palette is expected to show its
  // colours without a call to ApplySchemeChange.
  const TScopedSeam hostSeam(SetColorSchemeHost, ColorSchemeHost, &host);
  {
    TColorManager m;
    EXPECT_FALSE(m.StandardPaletteActive());
    EXPECT_EQ(m.ActivePalette().Color(csPageBackground), 0x000000u);
    EXPECT_EQ(m.ActivePalette().Color(csPageMargin), 0x000000u);
    m.UseStandardPalette();
    TColorPalette& std = m.ActivePalette();
    EXPECT_EQ(std.Color(csPageBackground), 0xFFFFFFu);
    EXPECT_EQ(std.Color(csSelection), 0xFFF1CDA8u);
    EXPECT_EQ(std.Color(csInterpageSpace), 0x808080u);
    EXPECT_EQ(std.Color(csRulerBackground), 0xF0F0F0u);  // not set: the default
    // The standard palette sets its margin itself; following its white page background would give
    // 0xFFFFFF.
    EXPECT_EQ(std.Color(csPageMargin), 0x000000u);
    m.UseUserPalette();

    host.Scheme.Slots[csPageBackground] = 0x202020;
    m.ApplySchemeChange();
    EXPECT_EQ(host.Refreshes, 1);
    EXPECT_EQ(m.ActivePalette().Color(csPageBackground), 0x202020u);
    EXPECT_EQ(&m.GetStandardPalette(), &m.GetStandardPalette());
  }
}

// A readable colour is kept even below 500, as 394 shows, but once stepping starts it goes on past
// 394. Channels stop at 0 and 255: yellow takes five steps from FF to 5F while its blue stays 0,
// and 0x606060 reaches white on the fifth step.
TEST(Colors, ContrastAdjustmentWorkedValues) {
  // (colour, background) -> result; ratios x 100 after the accessibility
  // guidelines, steps of 32 per channel, at most 6 steps, done above 500.
  const struct {
    uint32_t Color, Background, Result;
  } cases[] = {
      {0x808080, 0xFFFFFF, 0x808080},  // 394: readable, unchanged
      {0xC0C0C0, 0xFFFFFF, 0x606060},  // 181 -> A0 261 -> 80 394 -> 60 628: done
      {0x404040, 0x000000, 0x808080},  // 202 -> lighter: 60, 80 (531): done
      {0x00FFFF, 0xFFFFFF, 0x005F5F},  // yellow on white: darker blue-less steps
      {0x606060, 0x707070, 0xFFFFFF},  // never above 500: the best is white (495)
      {0xFFFFFF, 0xFFFFFF, 0x5F5F5F},
  };
  TColorManager m;
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.Color << " on " << c.Background);
    EXPECT_EQ(m.AdjustForContrastOn(c.Color, c.Background), c.Result);
  }
  // The active palette's page background decides AdjustForContrast and an
  // automatic background.
  m.UseStandardPalette();
  EXPECT_EQ(m.AdjustForContrast(0xC0C0C0), 0x606060u);
  EXPECT_EQ(m.AdjustForContrastOn(0xC0C0C0, clAutomatic), 0x606060u);
  TTestHost dark;
  dark.Scheme.Slots[csPageBackground] = 0x000000;
  const TScopedSeam hostSeam(SetColorSchemeHost, ColorSchemeHost, &dark);
  // The manager was made before this host was installed, so the scheme must be read again for the
  // user palette to get the black background.
  m.ApplySchemeChange();
  m.UseUserPalette();
  EXPECT_EQ(m.AdjustForContrast(0x404040), 0x808080u);
}

}  // namespace
