/*
 * Fills the gaps of a colour scheme with defaults to make complete palettes, and answers questions
 * about single colours: their name, a readable variant, the nearest standard colour. Palette
 * entries hold finished values, so a change of scheme or system colour shows only after
 * AssignScheme has run again. The scheme comes from a registered host which the manager asks once
 * in its constructor; a host set later has no effect until ApplySchemeChange. Host and manager are
 * globals, and the colour controls reach the manager through a service that is installed and
 * withdrawn together with it.
 */
#include "document/model/managers/ColorManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/controls/ColorContrast.h"
#include "foundation/seams/DocColorService.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/SystemInfo.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

// Defaults by slot: a system colour (high byte 0: 5 window, 8 window text),
// a fixed colour (high byte 0xFF), or the page background (slot 14).
constexpr uint32_t kSysWindow = 5, kSysWindowText = 8;
constexpr uint32_t Fixed(uint32_t c) { return 0xFF000000u | c; }
// Indexed by TColorSlot, so the order here must follow the enum.
constexpr uint32_t kDefaults[ColorSchemeSlots] = {
    kSysWindowText,  Fixed(0xF7DFC8), kSysWindowText, kSysWindow,     Fixed(0xB0B0B0),
    Fixed(0xF8F8F8), Fixed(0xA0A0A0), Fixed(0xF0F0F0), Fixed(0xC0C0C0), kSysWindow,
    kSysWindowText,  kSysWindowText,  Fixed(0xA0A0A0), Fixed(0x0000FF), kSysWindow,
};

// The table holds only the indices 5 and 8, so whatever is not the window colour is taken as
// window text.
uint32_t SystemColor(uint32_t index) {
  return GetSysColor(index == kSysWindow ? TSysColor::Window : TSysColor::WindowText);
}

TColorSchemeHost& NullHost() {
  static TNullColorSchemeHost host;
  return host;
}
TColorSchemeHost* gHost = nullptr;
TColorManager* gColorManager = nullptr;

// The built-in scheme of the standard palette.
TColorScheme StandardScheme() {
  // Slots 7 to 13 are not assigned and keep what a new TColorScheme starts with.
  TColorScheme s;
  s.Slots[0] = 0;
  s.Slots[1] = static_cast<int32_t>(0xFFF1CDA8u);
  s.Slots[2] = 0;
  s.Slots[3] = 0xFFFFFF;
  s.Slots[4] = 0xB0B0B0;
  s.Slots[5] = 0x808080;
  s.Slots[6] = 0;
  s.Slots[14] = 0;
  return s;
}

}  // namespace

uint32_t GetSchemeColor(const TColorScheme& scheme, int32_t slot) {
  // A slot outside the scheme gives 0 (black) instead of a read beyond the arrays.
  if (slot < 0 || slot >= ColorSchemeSlots) return 0;
  // The redirection comes before the lookup, so an unset page margin follows a page background the
  // user has set and not just its default: with slot 3 at 0xE0FFFF and slot 14 unset, slot 14
  // gives 0xE0FFFF too.
  if (slot == csPageMargin && scheme.Slots[slot] == TColorScheme::NotSet) slot = csPageBackground;
  if (scheme.Slots[slot] != TColorScheme::NotSet) return static_cast<uint32_t>(scheme.Slots[slot]);
  // The high byte tells the two kinds of default apart: 0xFFF7DFC8 is returned as 0xF7DFC8, while
  // 5 goes on to the system colours.
  const uint32_t d = kDefaults[slot];
  if ((d >> 24) == 0xFF) return d & 0xFFFFFF;
  return SystemColor(d);
}

// A brush once made is kept even if Color is written afterwards, so whoever changes Color must
// also call DropBrush, as AssignScheme does. The reference is good until then.
const TBrushSpec& TPaletteColor::GetBrush() {
  // A set slot may carry a high byte that is no part of the colour: the standard selection colour
  // 0xFFF1CDA8 makes a brush of 0xF1CDA8.
  if (!FBrush) FBrush = TBrushSpec{Color & 0xFFFFFF, TBrushStyle::bsSolid};
  return *FBrush;
}

void TColorPalette::AssignScheme(const TColorScheme& scheme) {
  for (int i = 0; i < ColorSchemeSlots; ++i) {
    Entries[i].Color = GetSchemeColor(scheme, i);
    Entries[i].DropBrush();
  }
}

// The pointer is kept but not owned, so the host has to stay alive until another one is set.
void SetColorSchemeHost(TColorSchemeHost* host) { gHost = host; }
// True as long as no host other than the null one is registered.
KST_SEAM("ColorSchemeHost", [] { return !gHost || gHost == &NullHost(); });
TColorSchemeHost& ColorSchemeHost() { return gHost ? *gHost : NullHost(); }

TColorManager::TColorManager() {
  TColorScheme s;
  ColorSchemeHost().CurrentScheme(s);
  FUser.AssignScheme(s);
  FActive = &FUser;
}

TColorManager::~TColorManager() = default;

// Built on first request and held inside the manager, so its address stays the same and FActive
// may point at it for as long as the manager lives.
TColorPalette& TColorManager::GetStandardPalette() {
  if (!FStandard) {
    FStandard.emplace();
    FStandard->AssignScheme(StandardScheme());
  }
  return *FStandard;
}

void TColorManager::ApplySchemeChange() {
  TColorScheme s;
  ColorSchemeHost().CurrentScheme(s);
  FUser.AssignScheme(s);
  // Assigned in place and not replaced, so FActive stays valid while the standard palette is the
  // active one.
  if (FStandard) FStandard->AssignScheme(StandardScheme());
  // Comes last, because the windows lay out and paint from the palettes filled above.
  ColorSchemeHost().RefreshDocumentWindows();
}

// Automatic is tested first, as it is a marker and not a colour. lower_bound gives the first entry
// not below the colour, hence the test for equality. Without a match the channels are written from
// the low byte up: 0x010203 gives "RGB(3,2,1)". The high byte takes part in the search but not in
// the text, so 0xFFF1CDA8 gives "RGB(168,205,241)".
std::string ColorNameOf(uint32_t color) {
  if (color == clAutomatic) return Txt(txtAuto);
  const TNamedColor* end = NamedColors + 139;
  const TNamedColor* it =
      std::lower_bound(NamedColors, end, color, [](const TNamedColor& n, uint32_t v) { return n.Value < v; });
  if (it != end && it->Value == color) return it->Name;
  char buf[40];
  std::snprintf(buf, sizeof buf, "RGB(%d,%d,%d)", int(color & 0xFF), int((color >> 8) & 0xFF),
                int((color >> 16) & 0xFF));
  return buf;
}

std::string TColorManager::GetColorName(uint32_t color) const { return ColorNameOf(color); }

// Depends on the active palette, so a result should not be kept across a switch between the user
// and the standard palette.
uint32_t TColorManager::AdjustForContrast(uint32_t color) {
  return EnsureContrastColor(color, FActive->Color(csPageBackground), 32);
}

uint32_t TColorManager::AdjustForContrastOn(uint32_t color, uint32_t background) {
  // The automatic value has no channels to compare with, so the real page background has to take
  // its place first.
  if (background == clAutomatic) background = FActive->Color(csPageBackground);
  return EnsureContrastColor(color, background, 32);
}

TColorManager* ColorManager() { return gColorManager; }

namespace {

// The colour controls of the foundation ask the colour manager through this.
class TColorManagerDocColors : public TDocColorService {
 public:
  // These methods use gColorManager without a test, so the service may be installed only while the
  // manager exists.
  std::string ColorName(TColor color) override { return gColorManager->GetColorName(color); }
  TColor AutoTextColor() override { return gColorManager->ActivePalette().Color(csAutoText); }
  TColor AutoBackgroundColor() override { return gColorManager->ActivePalette().Color(csPageBackground); }
};

TColorManagerDocColors gDocColors;

}  // namespace

void CreateColorManager() {
  // A second call keeps the existing manager, and with it the palette that is active.
  if (!gColorManager) gColorManager = new TColorManager();
  SetDocColorService(&gDocColors);
}

void DestroyColorManager() {
  // Withdrawn before the manager is deleted, so no control can ask a service whose manager is
  // gone.
  SetDocColorService(nullptr);
  delete gColorManager;
  gColorManager = nullptr;
}

// Red is the low byte, so 0xFF0000 at index 2 is blue and 0x0000FF at index 6 is red.
// NearestStandardColor returns positions in this table, so the order is part of its result.
const uint32_t StandardColors[17] = {clAutomatic, 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF,
                                     0x0000FF,    0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000,
                                     0x800080,    0x000080, 0x008080, 0x808080, 0xC0C0C0};

// For 0x0000F0 the distance to red (0x0000FF) is 15 and to dark red (0x000080) 112, so the result
// is 6; with red excluded it is 13.
int32_t NearestStandardColor(uint32_t color, uint32_t excluded) {
  if (color == clAutomatic) return 0;
  int32_t best = 1, bestDistance = INT32_MAX;
  for (int32_t i = 1; i <= 16; ++i) {
    const uint32_t s = StandardColors[i];
    if (s == excluded && color != s) continue;
    const int32_t d = std::abs(int32_t(color & 0xFF) - int32_t(s & 0xFF)) +
                      std::abs(int32_t((color >> 8) & 0xFF) - int32_t((s >> 8) & 0xFF)) +
                      std::abs(int32_t((color >> 16) & 0xFF) - int32_t((s >> 16) & 0xFF));
    // Strictly smaller, so the lower index wins a tie: 0x400000 is 64 away from both black and
    // dark blue and gives 1.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

bool IsNonStandardColor(uint32_t color) {
  // No standard colour has the value 0x80000000, so nothing is excluded. Automatic gets index 0,
  // whose entry is automatic itself, and compares equal.
  return color != StandardColors[NearestStandardColor(color, 0x80000000u)];
}

// Must stay in ascending order without repeated values for the binary search in ColorNameOf. Blue
// is the highest byte, so it leads the order. The length 139 is also written in the header and in
// ColorNameOf and has to change in all three places.
const TNamedColor NamedColors[139] = {
    {0x000000, "Black"},
    {0x000080, "Maroon"},
    {0x00008B, "Dark Red"},
    {0x0000FF, "Red"},
    {0x0045FF, "Orange Red"},
    {0x006400, "Dark Green"},
    {0x008000, "Green"},
    {0x008080, "Olive"},
    {0x008CFF, "Dark Orange"},
    {0x00A5FF, "Orange"},
    {0x00D7FF, "Gold"},
    {0x00FC7C, "Lawn Green"},
    {0x00FF00, "Lime"},
    {0x00FF7F, "Chartreuse"},
    {0x00FFFF, "Yellow"},
    {0x0B86B8, "Dark Golden Rod"},
    {0x13458B, "Saddle Brown"},
    {0x1E69D2, "Chocolate"},
    {0x20A5DA, "Golden Rod"},
    {0x2222B2, "Fire Brick"},
    {0x228B22, "Forest Green"},
    {0x238E6B, "Olive Drab"},
    {0x2A2AA5, "Brown"},
    {0x2D52A0, "Sienna"},
    {0x2F6B55, "Dark Olive Green"},
    {0x2FFFAD, "Green Yellow"},
    {0x32CD32, "Lime Green"},
    {0x32CD9A, "Yellow Green"},
    {0x3C14DC, "Crimson"},
    {0x3F85CD, "Peru"},
    {0x4763FF, "Tomato"},
    {0x4F4F2F, "Dark Slate Gray"},
    {0x507FFF, "Coral"},
    {0x578B2E, "Sea Green"},
    {0x5C5CCD, "Indian Red"},
    {0x60A4F4, "Sandy Brown"},
    {0x696969, "Dim Gray"},
    {0x6BB7BD, "Dark Khaki"},
    {0x701919, "Midnight Blue"},
    {0x71B33C, "Medium Sea Green"},
    {0x7280FA, "Salmon"},
    {0x7A96E9, "Dark Salmon"},
    {0x7AA0FF, "Light Salmon"},
    {0x7FFF00, "Spring Green"},
    {0x800000, "Navy"},
    {0x800080, "Purple"},
    {0x808000, "Teal"},
    {0x808080, "Gray"},
    {0x8080F0, "Light Coral"},
    {0x82004B, "Indigo"},
    {0x8515C7, "Medium Violet Red"},
    {0x87B8DE, "Burly Wood"},
    {0x8B0000, "Dark Blue"},
    {0x8B008B, "Dark Magenta"},
    {0x8B3D48, "Dark Slate Blue"},
    {0x8B8B00, "Dark Cyan"},
    {0x8CB4D2, "Tan"},
    {0x8CE6F0, "Khaki"},
    {0x8F8FBC, "Rosy Brown"},
    {0x8FBC8F, "Dark Sea Green"},
    {0x908070, "Slate Gray"},
    {0x90EE90, "Light Green"},
    {0x9314FF, "Deep Pink"},
    {0x9370DB, "Pale Violet Red"},
    {0x98FB98, "Pale Green"},
    {0x993366, "Rebecca Purple"},
    {0x998877, "Light Slate Gray"},
    {0x9AFA00, "Medium Spring Green"},
    {0xA09E5F, "Cadet Blue"},
    {0xA9A9A9, "Dark Gray"},
    {0xAAB220, "Light Sea Green"},
    {0xAACD66, "Medium Aqua Marine"},
    {0xAAE8EE, "Pale Golden Rod"},
    {0xADDEFF, "Navajo White"},
    {0xB3DEF5, "Wheat"},
    {0xB469FF, "Hot Pink"},
    {0xB48246, "Steel Blue"},
    {0xB5E4FF, "Moccasin"},
    {0xB9DAFF, "Peach Puff"},
    {0xC0C0C0, "Silver"},
    {0xC1B6FF, "Light Pink"},
    {0xC4E4FF, "Bisque"},
    {0xCBC0FF, "Pink"},
    {0xCC3299, "Dark Orchid"},
    {0xCCD148, "Medium Turquoise"},
    {0xCD0000, "Medium Blue"},
    {0xCD5A6A, "Slate Blue"},
    {0xCDEBFF, "Blanched Almond"},
    {0xCDFAFF, "Lemon Chiffon"},
    {0xD0E040, "Turquoise"},
    {0xD1CE00, "Dark Turquoise"},
    {0xD2FAFA, "Light Golden Rod Yellow"},
    {0xD30094, "Dark Violet"},
    {0xD355BA, "Medium Orchid"},
    {0xD3D3D3, "Light Gray"},
    {0xD4FF7F, "Aquamarine"},
    {0xD5EFFF, "Papaya Whip"},
    {0xD670DA, "Orchid"},
    {0xD7EBFA, "Antique White"},
    {0xD8BFD8, "Thistle"},
    {0xDB7093, "Medium Purple"},
    {0xDCDCDC, "Gainsboro"},
    {0xDCF5F5, "Beige"},
    {0xDCF8FF, "Cornsilk"},
    {0xDDA0DD, "Plum"},
    {0xDEC4B0, "Light Steel Blue"},
    {0xE0FFFF, "Light Yellow"},
    {0xE16941, "Royal Blue"},
    {0xE1E4FF, "Misty Rose"},
    {0xE22B8A, "Blue Violet"},
    {0xE6D8AD, "Light Blue"},
    {0xE6E0B0, "Powder Blue"},
    {0xE6F0FA, "Linen"},
    {0xE6F5FD, "Old Lace"},
    {0xEBCE87, "Sky Blue"},
    {0xED9564, "Cornflower Blue"},
    {0xEE687B, "Medium Slate Blue"},
    {0xEE82EE, "Violet"},
    {0xEEEEAF, "Pale Turquoise"},
    {0xEEF5FF, "Sea Shell"},
    {0xF0FAFF, "Floral White"},
    {0xF0FFF0, "Honey Dew"},
    {0xF0FFFF, "Ivory"},
    {0xF5F0FF, "Lavender Blush"},
    {0xF5F5F5, "White Smoke"},
    {0xFACE87, "Light Sky Blue"},
    {0xFAE6E6, "Lavender"},
    {0xFAFAFF, "Snow"},
    {0xFAFFF5, "Mint Cream"},
    {0xFF0000, "Blue"},
    {0xFF00FF, "Magenta"},
    {0xFF901E, "Dodger Blue"},
    {0xFFBF00, "Deep Sky Blue"},
    {0xFFF8F0, "Alice Blue"},
    {0xFFF8F8, "Ghost White"},
    {0xFFFF00, "Aqua"},
    {0xFFFFE0, "Light Cyan"},
    {0xFFFFF0, "Azure"},
    {0xFFFFFF, "White"},
};
