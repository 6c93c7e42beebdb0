// Colours of the document view: the colour scheme (15 slots kept in the
// settings as hexadecimal text), the palettes made from it, and the colour
// manager that switches between the user's palette and the standard one,
// keeps colours readable on the page background, names colours and maps
// any colour to the nearest of the 16 standard highlight colours.
//
// Document colours are 32-bit values with red in the low byte, then green,
// then blue; 0xFF000000 means automatic.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/settings/ColorScheme.h"
#include "platform/graphics/Graphics.h"

// Slots of the colour scheme.
enum TColorSlot : int32_t {
  csAutoText = 0,
  csSelection = 1,
  csSpecialSymbol = 2,
  csPageBackground = 3,
  csPageMarginBorder = 4,
  csInterpageSpace = 5,
  csPageBorder = 6,
  csRulerBackground = 7,
  csRulerMargin = 8,
  csRulerCore = 9,
  csRulerText = 10,
  csRulerTab = 11,
  csRulerGrayedTab = 12,
  csRulerNewTab = 13,
  csPageMargin = 14,
};

// The slot's colour, or its default: the system's window or window-text
// colour, a fixed colour, or for the page margin the page background.
uint32_t GetSchemeColor(const TColorScheme& scheme, int32_t slot);

// A colour of a palette with its brush, made on first use.
class TPaletteColor {
 public:
  uint32_t Color = 0;
  const TBrushSpec& GetBrush();
  void DropBrush() { FBrush.reset(); }
  bool HasBrush() const { return FBrush.has_value(); }

 private:
  std::optional<TBrushSpec> FBrush;
};

class TColorPalette {
 public:
  TColorPalette() = default;
  // Every entry takes its slot's colour; brushes are made again on next use.
  void AssignScheme(const TColorScheme& scheme);
  uint32_t Color(int32_t slot) const { return Entries[slot].Color; }
  TPaletteColor Entries[ColorSchemeSlots];
};

// What the colour manager needs of the settings and the windows: the
// scheme of the current colour mode, and a re-layout and repaint of every
// document window after the scheme changed.  The default gives a scheme
// with no slot set and refreshes nothing.
class TColorSchemeHost {
 public:
  virtual ~TColorSchemeHost() = default;
  virtual void CurrentScheme(TColorScheme& scheme) { scheme.Clear(); }
  virtual void RefreshDocumentWindows() {}
};
using TNullColorSchemeHost = TColorSchemeHost;
void SetColorSchemeHost(TColorSchemeHost* host);  // nil: the null host
TColorSchemeHost& ColorSchemeHost();

class TColorManager {
 public:
  // Makes the user palette (from the current colour mode's scheme) and
  // makes it active.
  TColorManager();
  ~TColorManager();
  TColorManager(const TColorManager&) = delete;
  TColorManager& operator=(const TColorManager&) = delete;

  TColorPalette& GetStandardPalette();
  TColorPalette& UserPalette() { return FUser; }
  TColorPalette& ActivePalette() { return *FActive; }
  void UseUserPalette() { FActive = &FUser; }
  void UseStandardPalette() { FActive = &GetStandardPalette(); }
  bool StandardPaletteActive() const { return FActive != &FUser; }
  // The user palette takes the current colour mode's scheme, a made
  // standard palette is made again, and every document window is refreshed.
  void ApplySchemeChange();

  // "Auto", the name of a named colour, or "RGB(r,g,b)".
  std::string GetColorName(uint32_t color) const;
  // The colour made readable on the active palette's page background.
  uint32_t AdjustForContrast(uint32_t color);
  // The same on a given background (automatic: the page background).
  uint32_t AdjustForContrastOn(uint32_t color, uint32_t background);

 private:
  TColorPalette FUser;
  std::optional<TColorPalette> FStandard;
  TColorPalette* FActive = &FUser;
};

// "Auto", the name of a named colour, or "RGB(r,g,b)", without a manager.
std::string ColorNameOf(uint32_t color);

// The colour manager made at start-up (nil before and after).
TColorManager* ColorManager();
void CreateColorManager();
void DestroyColorManager();

// The 17 standard colours: 0 automatic, then black, blue, turquoise, bright
// green, pink, red, yellow, white, dark blue, teal, green, violet, dark red,
// dark yellow, gray 50 % and gray 25 % (the highlight colours of the word
// processing formats).
extern const uint32_t StandardColors[17];
// Index 1..16 of the standard colour nearest to the colour (sum of the
// channel differences; the first of equals wins); an entry equal to
// excluded is skipped unless the colour is that entry; 0 for automatic.
int32_t NearestStandardColor(uint32_t color, uint32_t excluded);
// True when the colour is not exactly its nearest standard colour
// (automatic counts as standard).
bool IsNonStandardColor(uint32_t color);

// The named colours, sorted by value.
struct TNamedColor {
  uint32_t Value;
  const char* Name;
};
extern const TNamedColor NamedColors[139];
