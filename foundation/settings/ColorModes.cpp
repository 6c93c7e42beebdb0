/*
 * Keeps three colour modes, each an interface colour with a scheme, together with the user's
 * palette, and exchanges them and the colour dialog's custom colours with the settings store. The
 * live modes are filled from constant built-in ones on first access and are edited in place or
 * through a copy. GeneralOptions.ColorMode selects among them; applying a mode rebuilds
 * InterfaceColors and then tells the registered observer. Reading the settings loads the modes and
 * colours first and applies the selected mode last, while writing leaves out schemes and a palette
 * that equal the defaults.
 */
#include "foundation/settings/ColorModes.h"

#include <cstdio>
#include <cstring>

#include "foundation/forms/FileDialogs.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/core/List.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsExchange.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/system/Desktop.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

const TBuiltInScheme kSchemes[BuiltInSchemeCount] = {
    {txtSchemeStandard, ""},
    {txtSchemeDeepBlue, "00E6D8AD000000800060A4F40080000000E0C1B800F1A99400FFFFE000CC741C00B8941600C4B655000000000000FFFF00808080"},
    {txtSchemeMustardMood, "00FF0000FFFFFFFF00FFFF000099C6C80062626200808080008515C700C0C0C000BBE16A00D9D373000000FFFFFFFFFF0000FFFF"},
    {txtSchemeTomatoRhapsody, "00D3D3D3000000FF00FFFFFF000404C800FFFFFF000000800000FFFF0031B5CC003AB14D0097CC80000112E2000000000000FFFF00FFFF00"},
    {txtSchemeCucumberParadise, "000000000032CD9A0080000000B7DA4E0000FFFF00F4D96C00808000007ABB4F006488700086DF6C008000000000000000808080000000FF"},
    {txtSchemeTitanicSilence, "00800000FFFFFFFF0080000000C0C0C00040404000DDDFDB008080000097919100B3ACAC00CBC9C90068686800FF000000FFFFFF000000FF"},
    {txtSchemeLilacMist, "FFFFFFFFFFFFFFFFFFFFFFFF00F1C5C60049370C00EB7A9E00CD3A6A00E3C99DFFFFFFFF00C5B127FFFFFFFFFFFFFFFF00FFFF00"},
    {txtSchemeTarvaneWind, "FFFFFFFF00C0C0C0FFFFFFFF00E4DF0EFFFFFFFF0096833400FFBF0000DAC52C00B8AB34"},
    {txtSchemeSleepwalkersFantasy, "00D3D3D30000000000908070002020200080808000484848008B8B8B00808080005B5B5B0091919100F0FFFF00FFFFFF"},
    {txtSchemeArcticKiss, "00000000FFFFFFFF00FF000000FCF3E40026151100F1C29400CD917E00F2D0BE00E7BE3400FFFFFF00FD1C540000000000C0C0C0"},
    {txtSchemeDesertSoul, "00455EA5FFFFFFFF001313D700D1F8FC006800D000A4AA55FFFFFFFF00B7C0E100788CC700C9F3F5"},
    {txtSchemeSharkMouth, "00000000FFFFFFFF00B469FF00D0CCB0000606FF00D6DDFEFFFFFFFF00D5ACB500FFFFFF00A5B6FAFFFFFFFFFFFFFFFFFFFFFFFF00FFFF00"},
    {txtSchemeGreenDream, "00000000FFFFFFFF0000000000E4FFD90080800000D2D1BDFFFFFFFF0092CC1A003AA63500FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF000000FF"},
    {txtSchemeCoconutNature, "00D3D3D30000000000FFFFFF0030304800DCABDE007B8E8100FFFFFF000069A80000B1EC"},
    {txtSchemeLastDayOfPompeii, "FFFFFFFFFFFFFFFF000000CA00ADB0CD002D2D5E00B0D8FFFFFFFFFF000E25F300DBFFFF00B1B7FE00C5254500000000"},
    {txtSchemeSimplyPink, "00000000FFFFFFFF00FF000000EEDDFF003D67E700B4B4CD001C768C007AD3FE00359AFF00FFFFFF0000000000000000"},
    {txtSchemePlumAroma, "00E1E4FF00696969007EFF53006647090011F10500C5B57E007B063500FF9C3900D96C0000EAD2C80000000000000000"},
};

// Interface colour and built-in scheme of the light, dark and custom modes.
const TColor kBuiltInInterfaceColors[3] = {0xFFFFFF, 0x202020, 0xFFCDA0};
// Positions in kSchemes: entry 8 is txtSchemeSleepwalkersFantasy and entry 9 txtSchemeArcticKiss.
// Inserting or moving a scheme before them changes the built-in modes unless these numbers follow.
const int kBuiltInModeSchemes[3] = {0, 8, 9};

TColorMode gLiveModes[3];
// False until the modes are first needed; ResetColorModes clears it to force a refill.
bool gLiveModesMade = false;
NullColorModeObserver gNullObserver;
TColorModeObserver* gObserver = &gNullObserver;
// Below 0 the desktop is asked; 0 answers light and a positive value dark.
int gDarkAppsForTest = -1;

// 8 hexadecimal digits; false for anything else.
bool ParseHexWord(std::string_view text, uint32_t& value) {
  // The most significant digit comes first: "0000001F" gives 1 * 16 + 15 = 31. After a false
  // result the value may hold some of the digits and must not be used.
  if (text.size() != 8) return false;
  value = 0;
  for (char c : text) {
    const int d = HexDigitValue(c);
    if (d < 0) return false;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

// Pads with zeros, so 0xFF becomes "000000FF": ReadPalette cuts its text into pieces of exactly
// eight digits. The ninth byte of the buffer holds the terminator.
std::string HexWord(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// The scheme texts are parsed once, on the first call; later calls return the same constant array,
// which serves as the reference for defaults.
const std::array<TColorMode, 3>& BuiltInModes() {
  static const std::array<TColorMode, 3> modes = [] {
    std::array<TColorMode, 3> m;
    for (int i = 0; i < 3; ++i) {
      m[static_cast<size_t>(i)].InterfaceColor = kBuiltInInterfaceColors[i];
      ColorSchemeFromText(m[static_cast<size_t>(i)].Scheme, kSchemes[kBuiltInModeSchemes[i]].Text);
    }
    return m;
  }();
  return modes;
}

void EnsureLiveModes() {
  if (gLiveModesMade) return;
  gLiveModesMade = true;
  for (int i = 0; i < 3; ++i) CopyColorMode(gLiveModes[i], BuiltInModes()[static_cast<size_t>(i)]);
}

}  // namespace

// An index outside 0 to 2 gives mode 0. The reference is to the live mode itself, so a change
// through it takes effect without a copy back, but InterfaceColors follows only at the next
// ApplyColorMode.
TColorMode& LiveColorMode(int index) {
  EnsureLiveModes();
  return gLiveModes[index < 0 || index > 2 ? 0 : index];
}

const TColorMode& BuiltInColorMode(int index) { return BuiltInModes()[static_cast<size_t>(index < 0 || index > 2 ? 0 : index)]; }

void CopyColorMode(TColorMode& destination, const TColorMode& source) {
  destination.InterfaceColor = source.InterfaceColor;
  destination.Scheme = source.Scheme;
}

bool ColorModesEqual(const TColorMode& a, const TColorMode& b) {
  return a.InterfaceColor == b.InterfaceColor && a.Scheme == b.Scheme;
}

// Refills the live modes only; the selected mode and InterfaceColors stay as they are until a mode
// is applied.
void ResetColorModes() {
  gLiveModesMade = false;
  EnsureLiveModes();
}

int CurrentColorModeIndex() { return GeneralOptions.ColorMode <= 2 ? GeneralOptions.ColorMode : 0; }

const TColorMode& CurrentColorMode() { return LiveColorMode(CurrentColorModeIndex()); }

void SetColorModeObserver(TColorModeObserver* observer) { gObserver = observer ? observer : &gNullObserver; }
KST_SEAM("ColorModeObserver", [] { return gObserver == &gNullObserver; });

// The option is set first because CurrentColorMode reads it, and InterfaceColors is rebuilt before
// the observer is called, so its handlers already find the new colours.
void ApplyColorMode(int index) {
  GeneralOptions.ColorMode = static_cast<uint8_t>(index < 0 || index > 2 ? 0 : index);
  InterfaceColors = MakeInterfaceColors(CurrentColorMode().InterfaceColor, GeneralOptions.ColorMode == cmDark);
  gObserver->SchemeChanged();
  gObserver->DarkFrameChanged(GeneralOptions.ColorMode == cmDark);
}

// Adds the InterfaceColorsChanged call, which ApplyColorMode alone does not make.
void ApplyColorModeToUI() {
  ApplyColorMode(CurrentColorModeIndex());
  gObserver->InterfaceColorsChanged();
}

bool SystemUsesDarkApps() {
  if (gDarkAppsForTest >= 0) return gDarkAppsForTest != 0;
  return DesktopUsesDarkColors();
}

void SetSystemUsesDarkAppsForTest(int answer) { gDarkAppsForTest = answer; }

TEditedColorModes CopyColorModesForEditing() {
  TEditedColorModes edited;
  for (int i = 0; i < 3; ++i) CopyColorMode(edited.Modes[static_cast<size_t>(i)], LiveColorMode(i));
  edited.Index = static_cast<uint8_t>(CurrentColorModeIndex());
  edited.FollowSystem = GeneralOptions.ColorModeFollowsSystem;
  return edited;
}

// The modes are copied back before ApplyColorMode, which takes the interface colour from the live
// mode; the other order would apply the colour from before the edit.
void ApplyEditedColorModes(const TEditedColorModes& edited) {
  for (int i = 0; i < 3; ++i) CopyColorMode(LiveColorMode(i), edited.Modes[static_cast<size_t>(i)]);
  GeneralOptions.ColorModeFollowsSystem = edited.FollowSystem;
  ApplyColorMode(edited.Index);
}

// The index is not checked: it must lie between 0 and BuiltInSchemeCount - 1.
const TBuiltInScheme& BuiltInScheme(int index) { return kSchemes[index]; }

// Each new scheme's pointer goes into both the returned list and the strings, at matching
// positions if both start empty and keep their order. The two share one object, so it must be
// freed only once.
TList* BuildColorSchemeList(TStringList& strings) {
  TList* list = NewList();
  for (const TBuiltInScheme& s : kSchemes) {
    auto* scheme = new TColorScheme;
    ColorSchemeFromText(*scheme, s.Text);
    list->Add(scheme);
    strings.Add(Txt(s.NameId), scheme);
  }
  return list;
}

// ---------------------------------------------------------------- palette

const uint32_t DefaultPaletteColors[72] = {
    0x000000, 0x4F4F2F, 0x908070, 0x696969, 0x808080, 0xA9A9A9, 0xC0C0C0, 0xD3D3D3,
    0x006400, 0x008000, 0x808000, 0x008080, 0xAAB220, 0xAACD66, 0x32CD9A, 0x00FF00,
    0x800000, 0xFF0000, 0xEE687B, 0xFFBF00, 0xE6D8AD, 0xFFFF00, 0xD4FF7F, 0xFFFFE0,
    0x82004B, 0x800080, 0xCC3299, 0xD355BA, 0xFF00FF, 0xEE82EE, 0xDDA0DD, 0xFAE6E6,
    0x8515C7, 0x9314FF, 0xB469FF, 0xCBC0FF, 0x507FFF, 0x4763FF, 0x008CFF, 0x00A5FF,
    0x00008B, 0x2222B2, 0x3C14DC, 0x0000FF, 0x7A96E9, 0x7280FA, 0x8080F0, 0x7AA0FF,
    0x000080, 0x8F8FBC, 0x2A2AA5, 0x1E69D2, 0x60A4F4, 0xB3DEF5, 0xC4E4FF, 0xDCF8FF,
    0x6BB7BD, 0x00D7FF, 0x00FFFF, 0x8CE6F0, 0xB9DAFF, 0xB5E4FF, 0xD2FAFA, 0xE0FFFF,
    0xE1E4FF, 0xF5F0FF, 0xE6F0FA, 0xF0FFFF, 0xDCF5F5, 0xFFF8F0, 0xFFFFF0, 0xFFFFFF,
};

uint32_t MoreColorsColor = 0;

// Entry 0 is AutomaticColor and the 72 default colours follow, 73 entries in all, which is the
// size PaletteIsDefault expects.
std::vector<uint32_t>& UserColorPalette() {
  static std::vector<uint32_t> palette = [] {
    std::vector<uint32_t> p{AutomaticColor};
    p.insert(p.end(), std::begin(DefaultPaletteColors), std::end(DefaultPaletteColors));
    return p;
  }();
  return palette;
}

void ResetUserColorPalette() {
  auto& p = UserColorPalette();
  p.assign(1, AutomaticColor);
  p.insert(p.end(), std::begin(DefaultPaletteColors), std::end(DefaultPaletteColors));
}

namespace {

bool PaletteIsDefault(const std::vector<uint32_t>& p) {
  if (p.size() != 73 || p[0] != AutomaticColor) return false;
  for (size_t i = 0; i < 72; ++i)
    if (p[i + 1] != DefaultPaletteColors[i]) return false;
  return true;
}

void ReadPalette(TSettingsStorage& s) {
  const std::string v = s.ReadString("ColPal");
  auto& p = UserColorPalette();
  // One character stands for a palette with no colour besides the automatic one; WritePalette
  // stores "?" for it, since an empty text means the default palette.
  if (v.size() == 1) {
    p.assign(1, AutomaticColor);
    return;
  }
  if (v.empty() || v.size() % 8 != 0) {
    ResetUserColorPalette();
    return;
  }
  // Collected apart from the live palette, so that a bad piece in the middle cannot leave it half
  // replaced.
  std::vector<uint32_t> colors{AutomaticColor};
  for (size_t i = 0; i < v.size(); i += 8) {
    uint32_t c;
    if (!ParseHexWord(std::string_view(v).substr(i, 8), c)) {
      ResetUserColorPalette();  // a damaged value gives the default palette
      return;
    }
    // Entry 0 already holds the automatic colour, so a stored one is dropped instead of appearing
    // twice.
    if (c != AutomaticColor) colors.push_back(c);
  }
  p = std::move(colors);
}

void WritePalette(TSettingsStorage& s) {
  const auto& p = UserColorPalette();
  if (PaletteIsDefault(p)) return;
  std::string text;
  // The leading automatic entry is left out because ReadPalette puts it back: a palette of
  // AutomaticColor and 0x0000FF is stored as "000000FF".
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] != AutomaticColor || i > 0) text += HexWord(p[i]);
  s.WriteValue("ColPal", text.empty() ? std::string("?") : text);
}

}  // namespace

void ExchangeColorSchemeSection(TSettingsExchange& x) {
  TSettingsStorage& s = x.Store();
  x.Section("ColorScheme");
  for (int i = 0; i < 3; ++i) {
    char ui[16], cs[16];
    std::snprintf(ui, sizeof ui, "Mode%dUI", i);
    std::snprintf(cs, sizeof cs, "Mode%dCS", i);
    const TColorMode& builtIn = BuiltInColorMode(i);
    TColorMode& mode = LiveColorMode(i);
    // Exchanged through a local copy, which goes back into the mode only when reading.
    uint32_t color = mode.InterfaceColor;
    x.Word(ui, color, builtIn.InterfaceColor, TWriteRule::Changed);
    if (x.Reading()) {
      mode.InterfaceColor = color;
      // The built-in scheme is set first, because the write branch stores only a scheme that
      // differs; a missing value therefore means the built-in one.
      mode.Scheme = builtIn.Scheme;
      if (s.ValueExists(cs)) ColorSchemeFromText(mode.Scheme, s.ReadString(cs));
    } else if (!(mode.Scheme == builtIn.Scheme)) {
      s.WriteValue(cs, ColorSchemeToText(mode.Scheme));
    }
  }
  uint8_t packed[2] = {GeneralOptions.ColorMode, GeneralOptions.ColorModeFollowsSystem};
  x.Packed("ColorMode", packed, 2, 0x0100, 0, 0x0102, TWriteRule::Changed);
  if (x.Reading()) {
    GeneralOptions.ColorMode = packed[0];
    GeneralOptions.ColorModeFollowsSystem = packed[1];
    // Following the system overrides the stored mode, so the custom mode is not kept here while
    // that option is on.
    if (packed[1]) GeneralOptions.ColorMode = SystemUsesDarkApps() ? cmDark : cmLight;
    ReadPalette(s);
    MoreColorsColor = static_cast<uint32_t>(s.ReadInt("MoreCols", 0));
    // The 16 colours as 64 bytes; absent bytes stay 0xFF (no colour).
    uint8_t custom[64];
    std::memset(custom, 0xFF, sizeof custom);
    const std::string cust = s.ReadString("ColDlg_CustCols");
    // At most 128 digits, two to a byte, fill the 64 bytes of custom, so this limit also bounds
    // the memcpy below. Eight digits replace the first 4 bytes and leave the other 60 at 0xFF.
    bool hex = cust.size() % 2 == 0 && cust.size() <= 128;
    for (char c : cust) hex = hex && HexDigitValue(c) >= 0;
    if (hex) {
      const std::string bytes = DecodeHex(cust);
      std::memcpy(custom, bytes.data(), bytes.size());
    }
    std::memcpy(CustomDialogColors().data(), custom, sizeof custom);
    // Comes last, as it needs the modes and the selection read above.
    ApplyColorMode(GeneralOptions.ColorMode);
  } else {
    WritePalette(s);
    // A zero is not stored; the default of 0 given to ReadInt restores it.
    s.WriteIntIfNonZero("MoreCols", static_cast<int32_t>(MoreColorsColor));
    uint8_t custom[64];
    std::memcpy(custom, CustomDialogColors().data(), sizeof custom);
    // Trailing 0xFF bytes are cut, since reading fills them in again. With only the first colour
    // set to bytes 00 00 FF 00, last ends at 4; with every byte 0xFF it reaches 0 and nothing is
    // written.
    size_t last = sizeof custom;
    while (last > 0 && custom[last - 1] == 0xFF) --last;
    if (last > 0) s.WriteBinary("ColDlg_CustCols", custom, last);
  }
}
