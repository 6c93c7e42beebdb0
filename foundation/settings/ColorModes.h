// Colour modes: the interface colour and the document view's colour
// scheme for the light, dark and custom modes; the built-in colour
// schemes; the user's colour palette; and their section "ColorScheme" of
// the settings file.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/settings/ColorScheme.h"
#include "platform/base/Object.h"
#include "platform/base/Types.h"

class TSettingsExchange;
class TList;
class TStringList;

class TColorMode : public TObject {
 public:
  TColor InterfaceColor = 0xFFFFFF;
  TColorScheme Scheme;
};

constexpr int cmLight = 0, cmDark = 1, cmCustom = 2;

// The three live modes, and the built-in modes with their factory values.
TColorMode& LiveColorMode(int index);
const TColorMode& BuiltInColorMode(int index);
void CopyColorMode(TColorMode& destination, const TColorMode& source);
bool ColorModesEqual(const TColorMode& a, const TColorMode& b);
// Puts the live modes back to the built-in ones.
void ResetColorModes();

// The mode in use: its index (in the general options) and the mode.
int CurrentColorModeIndex();
const TColorMode& CurrentColorMode();

// What the colour mode needs of the higher layers: the document palette
// takes the new scheme, the interface is refreshed, the main window's frame
// follows a dark mode.  The null observer does none of it.
class TColorModeObserver {
 public:
  virtual ~TColorModeObserver() = default;
  virtual void SchemeChanged() {}
  virtual void InterfaceColorsChanged() {}
  virtual void DarkFrameChanged(bool dark) {}
};
using NullColorModeObserver = TColorModeObserver;
void SetColorModeObserver(TColorModeObserver* observer);  // nil: the null observer

// Makes the mode current, recomputes the interface colours and hands the
// mode's scheme to the document palette.
void ApplyColorMode(int index);
// ApplyColorMode on the current mode, then the interface is refreshed.
void ApplyColorModeToUI();
// True when the desktop uses dark colours.
bool SystemUsesDarkApps();
// Tests decide what the desktop answers (-1: ask the desktop).
void SetSystemUsesDarkAppsForTest(int answer);

// The Options dialog's copy of the three modes, the mode index and the
// follow-system flag; ApplyEditedColorModes hands them back and makes the
// chosen mode current.
struct TEditedColorModes {
  std::array<TColorMode, 3> Modes;
  uint8_t Index = 0;
  uint8_t FollowSystem = 0;
};
TEditedColorModes CopyColorModesForEditing();
void ApplyEditedColorModes(const TEditedColorModes& edited);

// The built-in schemes, in their order: name (an interface text) and text.
struct TBuiltInScheme {
  uint16_t NameId;
  const char* Text;
};
constexpr int BuiltInSchemeCount = 17;
const TBuiltInScheme& BuiltInScheme(int index);
// Makes the 17 built-in schemes as TColorScheme objects, adds each name
// with its object to strings and returns the list of the objects (the
// caller frees them, FreeListAndItems).
TList* BuildColorSchemeList(TStringList& strings);

// The user's colour palette: the automatic colour 0xFF000000 first, then
// the palette colours; and the 72 colours of the default palette.
constexpr uint32_t AutomaticColor = clAutomatic;
std::vector<uint32_t>& UserColorPalette();
extern const uint32_t DefaultPaletteColors[72];
// The palette made of the automatic colour and the 72 defaults.
void ResetUserColorPalette();
// The last colour chosen through "More Colors...".
extern uint32_t MoreColorsColor;

// Section "ColorScheme", read or written (with the palette, "More
// Colors..." and the colour dialog's custom colours).  Reading applies the
// mode.
void ExchangeColorSchemeSection(TSettingsExchange& x);
