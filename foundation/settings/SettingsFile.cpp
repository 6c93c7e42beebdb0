/*
 * Loads and saves the settings by walking one fixed sequence of sections, where the same routine
 * reads or writes depending on the exchange it is handed. ExchangeAll drives the sequence and lets
 * the registered clients of the matching slot take their turn between the sections. Reading draws
 * on the live store, which is either an INI file or an empty storage that yields the defaults;
 * writing goes to a separate INI object. Open the storage before ReadStartupSettings and
 * LoadSettings, or both work on an empty store. ReadStartupSettings comes before LoadSettings
 * because many defaults are texts in the interface language.
 */
#include "foundation/settings/SettingsFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "foundation/core/CharClasses.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/core/Constant.h"
#include "foundation/texts/DateTimeFormats.h"
#include "foundation/files/FileHelperSettings.h"
#include "foundation/settings/FileList.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/core/NumberFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/settings/SettingsExchange.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/core/MeasurementUnits.h"
#include "platform/system/Desktop.h"
#include "platform/system/Folders.h"
#include "platform/base/SysUtils.h"

namespace {

// ---------------------------------------------------------------- state

TSettingsSwitches gSwitches;
// Empty until SettingsEnvironment is first asked. Setting or resetting the environment destroys
// the old object, so a reference to it must not be kept across those calls.
std::unique_ptr<TSettingsEnvironment> gEnvironment;
std::unique_ptr<TSettingsStorage> gLiveStore;
// Borrowed pointers in order of registration. A client has to unregister before it is destroyed,
// and it may stand under several slots.
std::vector<std::pair<TSettingsSlot, TSettingsClient*>> gClients;
// 0 means that no earlier run is recorded. ReadStartupSettings fills it; LoadSettings leaves it
// alone, so it keeps the version found at startup.
int32_t gLastRunVersion = 0;
// Limits a series of failed saves to one message box. A successful save clears it, so the next
// failure is shown again.
bool gFailureReported = false;
std::string gFavoritesFolder;

// Callers append names directly, so the result has to end in a slash.
std::string DataFolder() { return GetProgramFolder(4); }

// The first screen supplies the width and height that later name the placement keys of the main
// window, so DesktopScreens has to return at least one screen.
TSettingsEnvironment MeasureEnvironment() {
  TSettingsEnvironment e;
  e.Monitors = DesktopScreens();
  e.ScreenWidth = e.Monitors.front().Width();
  e.ScreenHeight = e.Monitors.front().Height();
  e.ScreenDpi = DesktopScreenDpi();
  const TSize min = MinimumWindowSize();
  e.MinWindowWidth = min.cx;
  e.MinWindowHeight = min.cy;
  e.MetricLocale = LocaleUsesMetricSystem();
  e.UserName = SystemUserName();
  return e;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture and get their data
// through arg. Because the walk uses a copy, a client removed meanwhile is still called if its
// turn has not come, and one added meanwhile waits for the next walk. One client's call must
// therefore not destroy another client.
void ForEachClient(TSettingsSlot slot, void (*call)(TSettingsClient*, void*), void* arg) {
  const auto clients = gClients;  // a client may unregister itself
  for (auto& [s, c] : clients)
    if (s == slot) call(c, arg);
}

// Goes by registration and not by slot. A client registered under two slots is called twice, just
// as it was for BeforeSettingsSaved.
void ForEachAfterSave() {
  const auto clients = gClients;
  for (auto& [s, c] : clients) c->AfterSettingsSaved();
}

// A pixel length at 96 dpi scaled to the screen (truncated).
int32_t ScaleToScreen(int32_t v) { return v * SettingsEnvironment().ScreenDpi / 96; }

// The format must hold exactly two %d. The longest result here, "cx_" with two 11-character
// numbers and an "x", takes 26 characters, well within the buffer.
std::string FormatKey(const char* fmt, int a, int b) {
  char buf[48];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// An RTF value on one line: a line break after a backslash is a paragraph
// mark; every other line break means nothing to RTF and is dropped.
std::string OneLineRtf(const std::string& rtf) {
  std::string out;
  out.reserve(rtf.size());
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '\r' || c == '\n') {
      if (!out.empty() && out.back() == '\\') {
        // Count the backslashes: an odd run ends in a control symbol.
        size_t n = 0;
        while (n < out.size() && out[out.size() - 1 - n] == '\\') ++n;
        // One backslash before the break is the control symbol itself and is replaced by \par with
        // its delimiting space. Two are an escaped literal backslash, so they stay and the break
        // is dropped. Three are a literal backslash followed by the control symbol.
        if (n % 2 == 1) {
          out.pop_back();
          out += "\\par ";
        }
      }
      if (c == '\r' && i + 1 < rtf.size() && rtf[i + 1] == '\n') ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// ---------------------------------------------------------------- General

const std::vector<std::string> kDefaultFavFonts = {"Arial", "Calibri", "Times New Roman", "Verdana"};
const int32_t kDefaultFontSizes[16] = {16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 52, 56, 72, 96, 144};
const uint8_t kDefaultDropCap[8] = {1, 3, 0, 0, 0, 0, 0, 0};
// RTF shape properties, with the name after \sn and the value after \sv. The fill colour 8421504
// is 0x808080, a mid grey.
constexpr const char* kDefaultHRProps = "{\\sp{\\sn fillColor}{\\sv 8421504}}{\\sp{\\sn alignHR}{\\sv 1}}";

// The title is localized, so this has to be built at call time, once the interface language is
// known. An instruction equal to it is not written, and the next load then builds it in the
// language in force at that time.
std::u16string DefaultToc() {
  return u"TOC \\h \\o \"1-3\" \\u \\r2 \\e \"" + Utf8ToUtf16(Txt(txtTableOfContents)) + u"\"";
}

// Sorted as the list sorts, ignoring case.
void SortList(TStringList& list) {
  list.CaseSensitive = false;
  list.Sort();
}

// A name that is unknown, or that stands for a format the program cannot write, reads as 0.
void ExchangeFormatName(TSettingsExchange& x, const char* name, int32_t& format) {
  if (x.Reading()) {
    const int32_t f = DocFormatFromShortName(x.Store().ReadString(name));
    format = f >= 0 && IsWritableDocFormat(f) ? f : 0;
  } else {
    x.Store().WriteStringIfNotEmpty(name, DocFormatShortName(format));
  }
}

// Stored as raw 32-bit integers in the machine's byte order, four bytes to a size, with no rule
// for leaving the key out.
void ExchangeFontSizes(TSettingsExchange& x, std::vector<int32_t>& sizes) {
  TSettingsStorage& s = x.Store();
  if (x.Writing()) {
    s.WriteBinary("FontSizes", sizes.data(), sizes.size() * 4);
    return;
  }
  const std::string bytes = s.ReadBinary("FontSizes");
  sizes.clear();
  // The bound drops a trailing piece of fewer than four bytes.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    int32_t v;
    // Copied bytewise because the string's buffer need not be aligned for an integer.
    std::memcpy(&v, bytes.data() + i, 4);
    // Accepts sizes from 2 to 2000 and drops repeats: stored 24, 1, 24, 16 become 16 and 24 after
    // the sort below.
    if (v >= 2 && v <= 2000 && std::find(sizes.begin(), sizes.end(), v) == sizes.end()) sizes.push_back(v);
  }
  std::sort(sizes.begin(), sizes.end());
  // Covers an absent key as well as one whose sizes were all refused, so the list is not empty
  // after reading.
  if (sizes.empty()) sizes.assign(std::begin(kDefaultFontSizes), std::end(kDefaultFontSizes));
}

// Stores the states as pairs of bytes, message id then state. In a state, bit 7 marks the message
// as switched off and the low seven bits are the button it assumes.
void ExchangeOptionalMessages(TSettingsExchange& x, std::array<uint8_t, kOptionalMessageCount>& states) {
  TSettingsStorage& s = x.Store();
  if (x.Writing()) {
    std::string pairs;
    for (size_t id = 0; id < states.size(); ++id)
      if (states[id]) {
        // The id has one byte here and the repair loop below counts in uint8_t, so
        // kOptionalMessageCount has to stay at 255 or less. States of 0 are left out because
        // reading starts from zeros.
        pairs += static_cast<char>(id);
        pairs += static_cast<char>(states[id]);
      }
    s.WriteBinary("OptMsg", pairs.data(), pairs.size());
    return;
  }
  // Cleared before the length check, so a malformed value leaves the states at 0 instead of
  // keeping the former ones.
  states.fill(0);
  // Fetched as hex text and not as bytes so that its length can be checked: two bytes of two
  // digits make four digits to a pair.
  const std::string text = s.ReadString("OptMsg");
  // Whole pairs only: an odd number of bytes (or of digits) is ignored.
  if (text.size() % 4 != 0) return;
  const std::string bytes = DecodeHex(text);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const uint8_t id = static_cast<uint8_t>(bytes[i]);
    // Ids outside the table are skipped. If an id occurs twice, the later pair wins.
    if (id < kOptionalMessageCount) states[id] = static_cast<uint8_t>(bytes[i + 1]);
  }
  // A switched-off message assumes one of its own buttons (never Cancel);
  // an answer it does not have becomes its first.
  for (uint8_t id = 0; id < kOptionalMessageCount; ++id) {
    uint8_t& state = states[id];
    const TOptionalMessageDef* def = OptionalMessageDef(id);
    if (!(state & 0x80) || !def) continue;
    // Keeps the bits of real buttons and takes Cancel out, since a suppressed message must not
    // cancel the action.
    const uint16_t offered = def->Buttons & ~mbCancel & ((1u << kMessageButtonCount) - 1);
    const uint8_t answer = state & 0x7F;
    // The range test comes first so that the shift stays within the known buttons. With buttons 1
    // and 3 offered and a stored answer of 2, the test fails, the search below finds 1, and the
    // state becomes 0x81.
    if (answer < kMessageButtonCount && (offered & (1u << answer))) continue;
    // Stays as it is when Cancel was the message's one button and nothing is left on offer.
    uint8_t first = biOK;
    for (uint8_t b = 0; b < kMessageButtonCount; ++b)
      if (offered & (1u << b)) {
        first = b;
        break;
      }
    state = static_cast<uint8_t>(0x80 | first);
  }
}

// The list turns itself into a single string, given today's day number; an empty result writes no
// key.
void ExchangeBlob(TSettingsExchange& x, const char* name, TDocBlobList& list) {
  if (x.Reading())
    list.Load(x.Store().ReadString(name));
  else
    x.Store().WriteStringIfNotEmpty(name, list.Save(TodayDayNumber()));
}

// Has to be read before the others: NewDocParams tests bit 26 of Flags, View looks at RunCount,
// and ExchangeAll derives the shading level from FlagsDOn and FlagsDOff.
void ExchangeGeneral(TSettingsExchange& x, TGeneralOptions& g) {
  TSettingsStorage& s = x.Store();
  const TSettingsEnvironment& env = SettingsEnvironment();
  x.Section("General");
  x.Text("UI_Lang", g.UiLang, "", TWriteRule::NonEmpty);
  if (x.Reading()) {
    g.LastRunVer = s.ReadInt("LastRunVer", 0);
    g.RunCount = s.ReadInt("RunCount", 0);
  } else {
    s.WriteInteger("LastRunVer", ProgramVersionNumber);
    // The field itself is not raised, so repeated saves in one run store the same number: after
    // loading 7, they write 8. A RunCount of 0 therefore marks the whole first run.
    s.WriteInteger("RunCount", g.RunCount + 1);
  }
  x.Word("Flags", g.Flags, 0x250139F0, TWriteRule::Always);
  // Bit 0 is set on each load whatever the file says, so clearing it lasts no longer than the
  // session. The default lacks the bit and gains it here too.
  if (x.Reading()) g.Flags |= 1;
  x.Word("FlagsDOn", g.FlagsDOn, 0x7FFFFFFF, TWriteRule::Changed);
  x.Word("FlagsDOff", g.FlagsDOff, 0, TWriteRule::NonZero);
  // Packed numbers list the fields from right to left: 0x4B4B0201 is 1, 2, 75, 75 for fields 0 to
  // 3, and the maximum 0x5F5F0303 is 3, 3, 95, 95.
  x.Packed("ODlgData", g.ODlgData, 4, 0x4B4B0201, 0, 0x5F5F0303, TWriteRule::Changed);
  x.Wide("FavSubfolder", g.FavSubfolder, u"", TWriteRule::NonEmpty);
  ExchangeFormatName(x, "SaveSelAsFmt", g.SaveSelAsFmt);
  x.Packed("OSDlgData", g.OSDlgData, 4, 0x03010808, 0x01010101, 0x0A070909, TWriteRule::Changed);
  x.Text("SavePicTmplt", g.SavePicTmplt, Txt(txtSavedPictureNamePattern), TWriteRule::Changed);
  x.Word("SavePicNumber", g.SavePicNumber, 0, TWriteRule::NonZero);
  // A 32-bit number has at most ten digits.
  x.Int("SavePicDigits", g.SavePicDigits, 1, 1, 10, TWriteRule::Changed);
  x.Wide("DocTemplate", g.DocTemplate, u"", TWriteRule::NonEmpty);
  x.Path("ImportStylesFile", g.ImportStylesFile);
  x.Packed("CBCats", g.CBCats, 2, 0xFFFF, 0, 0xFFFF, TWriteRule::Changed);
  x.Wide("InsSymbol_Font", g.InsSymbolFont, u"", TWriteRule::Changed);
  x.Int("InsSymbol_Char", g.InsSymbolChar, 32, 32, 65535, TWriteRule::Changed);
  x.Int("FntScale", g.FntScale, 200, 1, 1000, TWriteRule::Changed);
  x.Word("HiliteCol", g.HiliteCol, 0x00FFFF, TWriteRule::Changed);
  x.Word("FontCol", g.FontCol, 0x0000FF, TWriteRule::Changed);
  x.Wide("INDEX_Instr", g.IndexInstr, u"INDEX", TWriteRule::Changed);
  x.Int("DefBulList", g.DefBulList, 0, 0, INT32_MAX, TWriteRule::NonZero);
  x.Int("DefNumList", g.DefNumList, 0, 0, INT32_MAX, TWriteRule::NonZero);
  x.Int("DefOutlList", g.DefOutlList, 0, 0, INT32_MAX, TWriteRule::NonZero);
  x.Path("LastBulPic", g.LastBulPic);
  // Stored as 1 (footnote) or 2 (endnote): a number, so endnotes survive.
  x.Int("NoteKind", g.NoteKind, 0, 0, 2, TWriteRule::NonZero);
  x.Wide("Ftn_CustomMarkFont", g.FtnCustomMarkFont, u"Wingdings", TWriteRule::Changed);
  x.Int("Ftn_CustMarkSymb", g.FtnCustMarkSymb, 0xF081, 32, 65535, TWriteRule::Changed);
  x.Int("SideBySide_Zoom", g.SideBySideZoom, 100, 10, 500, TWriteRule::Changed);
  x.Int("SideBySide_ZoomKind", g.SideBySideZoomKind, 2, 0, 4, TWriteRule::Changed);
  x.Int("NavObjType", g.NavObjType, 4, 0, 12, TWriteRule::Changed);
  x.Packed("TblData", g.TblData, 3, 0x00010205, 0x00010101, 0x003F3F3F, TWriteRule::Changed);
  x.Int("InsTableRows", g.InsTableRows, 5, 1, 16384, TWriteRule::Changed);
  x.Int("TableToText_CellSep", g.TableToTextCellSep, 2, 0, 255, TWriteRule::Changed);
  x.Int("WritingTarget", g.WritingTarget, 500, 10, 1000000, TWriteRule::Changed);
  x.Int("WritingTargetType", g.WritingTargetType, 2, 0, 2, TWriteRule::Changed);
  x.Text("HRProps", g.HRProps, kDefaultHRProps, TWriteRule::Changed);
  if (x.Reading())
    s.ReadBinaryFixed("DropCapProps", g.DropCapProps, kDefaultDropCap, sizeof g.DropCapProps);
  else
    s.WriteBinary("DropCapProps", g.DropCapProps, sizeof g.DropCapProps);
  x.Wide("DropCapFont", g.DropCapFont, u"", TWriteRule::NonEmpty);
  // Saved searches are lines of text: read and written through the "||"
  // rule both ways.
  x.UserText("SavedSearches", g.SavedSearches, "", TWriteRule::NonEmpty);
  x.WideList("BFR", g.BFR, {}, TWriteRule::NonEmpty);
  if (x.Reading()) std::sort(g.BFR.begin(), g.BFR.end());
  // The default unit follows the locale. Writing compares with -1, which lies outside 0 to 4, so
  // the unit is stored even when it equals the locale's; otherwise the same file would change
  // units under another locale.
  if (x.Reading())
    g.Measurements = s.ReadInteger("Measurements", 0, 4, env.MetricLocale ? muCentimeters : muInches);
  else
    s.WriteIntIfChanged("Measurements", g.Measurements, -1);
  x.Int("Histories", g.Histories, 10, 0, 30, TWriteRule::Changed);
  ExchangeFontSizes(x, g.FontSizes);
  // Storing it every time fixes a name first taken from the system, so a later change of the
  // account name is not followed.
  x.UserWide("UsrName", g.UsrName, Utf8ToUtf16(env.UserName), TWriteRule::Always);
  // Int works on a signed integer, hence the local copy. The limit of 0xFFFF keeps it positive, so
  // the casts do not alter the value.
  int32_t scFlags = static_cast<int32_t>(g.SCFlags);
  x.Int("SCFlags", scFlags, 0x01F0, 0, 0xFFFF, TWriteRule::Changed);
  // Bit 5 is forced on when reading; when writing, the field gets back the value it had.
  g.SCFlags = static_cast<uint32_t>(scFlags) | (x.Reading() ? 0x20u : 0u);
  int32_t scul = static_cast<int32_t>(g.SCUL);
  x.Int("SCUL", scul, 0x020000FF, 0, 0x04FFFFFF, TWriteRule::Changed);
  g.SCUL = static_cast<uint32_t>(scul);
  x.Packed("InsPgNum", g.InsPgNum, 3, 0x00010201, 0, 0x00010401, TWriteRule::Changed);
  x.Int("TxtRender", g.TxtRender, 4, 0, 4, TWriteRule::Changed);
  // Modes 3 and 4 depend on glyph runs. As 4 is the default, a system without them ends up at 0
  // even with no key stored.
  if (x.Reading() && !env.GlyphRunsAvailable && g.TxtRender >= 3) g.TxtRender = 0;
  x.Int("KAccels", g.KAccels, 0, 0, 2, TWriteRule::Changed);
  x.Wide("TOC", g.TOC, DefaultToc(), TWriteRule::Changed);
  x.Wide("TocTempl", g.TocTempl, u"", TWriteRule::NonEmpty);
  // These states come from a shared accessor and not from g, so writing another options set still
  // stores the live ones.
  ExchangeOptionalMessages(x, OptionalMessageStates());
  x.List("Notif1", g.Notif1, {}, TWriteRule::NonEmpty);
  x.List("Notif2", g.Notif2, {}, TWriteRule::NonEmpty);
  if (x.Reading()) {
    // An absent key gives four zero bytes, while a present one is taken at whatever length it has,
    // even empty.
    g.HotKeyOverridesEx = s.ValueExists("HotKeyOverridesEx") ? s.ReadBinary("HotKeyOverridesEx") : std::string(4, '\0');
  } else {
    s.WriteBinary("HotKeyOverridesEx", g.HotKeyOverridesEx.data(), g.HotKeyOverridesEx.size());
  }
  for (int i = 0; i < 4; ++i)
    x.List("ComplexCmdHotKeys" + std::to_string(i), g.ComplexCmdHotKeys[i], {}, TWriteRule::NonEmpty);
  x.List("SymbolHotKeys", g.SymbolHotKeys, {}, TWriteRule::NonEmpty);
  // Sorts the list in place before it goes to the exchange, so writing can reorder the caller's
  // options. kDefaultFavFonts already stands in this order. The sort after reading is needed
  // because a file may name the fonts in another order.
  if (x.Writing()) SortList(g.FavFonts);
  x.List("FavFonts", g.FavFonts, kDefaultFavFonts, TWriteRule::Changed);
  if (x.Reading()) SortList(g.FavFonts);
  x.List("FavSymbols", g.FavSymbols, {}, TWriteRule::NonEmpty);
  ExchangeBlob(x, "EbookMeta", g.EbookMeta);
  ExchangeBlob(x, "WritingData", g.WritingData);
  x.Text("Toolbars", g.Toolbars, "", TWriteRule::NonEmpty);
  x.Text("ToolbarsClassic", g.ToolbarsClassic, "", TWriteRule::NonEmpty);
  x.Text("FormatPalette", g.FormatPalette, "", TWriteRule::NonEmpty);
  // This is RTF and has to fit on one line, so its breaks are resolved when writing; reading needs
  // no reverse step, because \par means the same as the break it replaced.
  if (x.Reading())
    g.ListGallery = s.ReadString("ListGallery");
  else
    s.WriteStringIfNotEmpty("ListGallery", OneLineRtf(g.ListGallery));
}

// ---------------------------------------------------------------- other sections

void ExchangeDefDocTemplates(TSettingsExchange& x, TDefDocTemplates& t) {
  // Runs parallel to Templates: the key at index i belongs to the template at index i. The last
  // one, for plain text, has a default template of its own.
  static const char* const kKeys[5] = {"Template_RTF", "Template_DOC", "Template_DOCX", "Template_COD", "Template_TXT"};
  x.Section("DefDocTemplates");
  if (x.Reading()) {
    ExchangeFormatName(x, "DefDocFmt", t.DefDocFmt);
  } else if (t.DefDocFmt != 0) {
    // Format 0 needs no key, because ExchangeFormatName falls back to it when reading. Its writing
    // branch is bypassed here since it would store the name of format 0.
    x.Store().WriteValue("DefDocFmt", DocFormatShortName(t.DefDocFmt));
  }
  for (int i = 0; i < 5; ++i) x.Wide(kKeys[i], t.Templates[i], i < 4 ? u"Normal.rtf" : u"Plain.rtf", TWriteRule::Changed);
}

void ExchangeEnvelopes(TSettingsExchange& x, TEnvelopeOptions& e) {
  x.Section("Envelopes");
  x.Path("LastAddrBook", e.LastAddrBook);
  x.UserWide("LastAddr", e.LastAddr, u"", TWriteRule::NonEmpty);
  x.WideList("CSVNames", e.CSVNames, {}, TWriteRule::NonEmpty);
  x.UserText("CSVTemplate", e.CSVTemplate, "", TWriteRule::NonEmpty);
  x.Packed("Flags", e.Flags, 3, 0x00000500, 0, 0x00010501, TWriteRule::Changed);
  x.UserWide("RetAddr", e.RetAddr, u"", TWriteRule::NonEmpty);
  x.Int("Width", e.Width, 9360, 1440, 31680, TWriteRule::Changed);
  x.Int("Height", e.Height, 5220, 1440, 31680, TWriteRule::Changed);
  x.Int("DA_Left", e.DA_Left, 4000, 0, 8000, TWriteRule::Changed);
  x.Int("DA_Top", e.DA_Top, 5000, 4000, 8000, TWriteRule::Changed);
  x.Int("RA_Left", e.RA_Left, 1000, 0, 8000, TWriteRule::Changed);
  x.Int("RA_Top", e.RA_Top, 1000, 0, 2000, TWriteRule::Changed);
  // Line breaks in this RTF are resolved by RTF's own rules. The "||" form used for the addresses
  // would put visible bars into the RTF if it were read back raw.
  if (x.Reading())
    e.AddrFont = x.Store().ReadString("AddrFont");
  else
    x.Store().WriteStringIfNotEmpty("AddrFont", OneLineRtf(e.AddrFont));
}

// Matches the keys of whatever screen size, such as x_1920x1080 or cy_1280x800; rfind with
// position 0 tests the start of the key.
bool IsPlacementKey(const std::string& key) {
  return key.rfind("x_", 0) == 0 || key.rfind("y_", 0) == 0 || key.rfind("cx_", 0) == 0 || key.rfind("cy_", 0) == 0;
}

// Strict comparisons, so rectangles that merely share an edge do not intersect: one ending at 100
// and one starting at 100 are apart.
bool RectsIntersect(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The window's place is remembered separately for each screen size, in four keys named after the
// width and height. Reading also collects the keys of other sizes in PlacementKeys, and writing
// puts them back, so a save without a preceding load from the file would lose them.
void ExchangeMainWnd(TSettingsExchange& x, TMainWindowSettings& w) {
  TSettingsStorage& s = x.Store();
  const TSettingsEnvironment& env = SettingsEnvironment();
  const int sw = env.ScreenWidth, sh = env.ScreenHeight;
  const std::string keys[4] = {FormatKey("x_%dx%d", sw, sh), FormatKey("y_%dx%d", sw, sh),
                               FormatKey("cx_%dx%d", sw, sh), FormatKey("cy_%dx%d", sw, sh)};
  x.Section("MainWnd");
  if (x.Reading()) {
    // State 1 in the file is turned into 0, so the window starts as 0 or 2. The Maximized switch
    // is tested first and wins over Restored.
    const int32_t state = s.ReadInteger("State", 0, 2, 2);
    if (gSwitches.Maximized)
      w.State = 2;
    else
      w.State = state == 1 || gSwitches.Restored ? 0 : state;
    // The default is the middle two thirds of the screen: at 1920x1080 the steps are 320 and 180,
    // giving a window of 1280x720 at (320, 180).
    const int32_t dx = sw / 6, dy = sh / 6;
    const int32_t cx = s.ReadInteger(keys[2], env.MinWindowWidth, sw, 4 * dx);
    const int32_t cy = s.ReadInteger(keys[3], env.MinWindowHeight, sh, 4 * dy);
    std::vector<TRect> monitors = env.Monitors;
    if (monitors.empty()) monitors.push_back(Bounds(0, 0, sw, sh));
    // A hand-edited position is clamped to where the monitors are (a window
    // just off their edges at most), so the sums below cannot overflow.
    TRect desktop = monitors.front();
    // Builds the smallest rectangle around the monitors. Its left and top may be negative when a
    // monitor lies left of or above the first.
    for (const TRect& m : monitors) {
      desktop.Left = std::min(desktop.Left, m.Left);
      desktop.Top = std::min(desktop.Top, m.Top);
      desktop.Right = std::max(desktop.Right, m.Right);
      desktop.Bottom = std::max(desktop.Bottom, m.Bottom);
    }
    // With one monitor from 0 to 1920 and a width of 1280, the left edge is held between -1280 and
    // 1920.
    const int32_t px = static_cast<int32_t>(
        std::clamp<int64_t>(s.ReadInt(keys[0], dx), int64_t(desktop.Left) - cx, int64_t(desktop.Right)));
    const int32_t py = static_cast<int32_t>(
        std::clamp<int64_t>(s.ReadInt(keys[1], dy), int64_t(desktop.Top) - cy, int64_t(desktop.Bottom)));
    w.Placement = Bounds(px, py, cx, cy);
    // A placement that no attached monitor shows (beyond a 100 pixel
    // margin) falls back to the default.
    const TRect inner{px + 100, py + 100, px + cx - 100, py + cy - 100};
    // On a single 1920-wide monitor, a window at 1850 has its inner rectangle start at 1950, past
    // the right edge, so it counts as unseen.
    bool seen = false;
    for (const TRect& m : monitors) seen = seen || RectsIntersect(inner, m);
    if (!seen) w.Placement = Bounds(dx, dy, 4 * dx, 4 * dy);
    w.PlacementKeys.clear();
    // An INI file can list its keys; with the plain storage there is nothing to carry over.
    // SectionKeys is given the full section name, so the current prefix is put in front.
    if (auto* ini = dynamic_cast<TIniFile*>(&s))
      for (const std::string& key : ini->SectionKeys(s.SectionPrefix() + "MainWnd"))
        if (IsPlacementKey(key)) w.PlacementKeys.emplace_back(key, s.ReadString(key));
    return;
  }
  // The 2 must match the default used when reading, since a state equal to it is left out.
  s.WriteIntIfChanged("State", w.State, 2);
  const int32_t values[4] = {w.Placement.Left, w.Placement.Top, w.Placement.Width(), w.Placement.Height()};
  bool written[4] = {false, false, false, false};
  // Goes through the remembered keys in their order: those of other screen sizes are written back
  // as they were, while those of this size get the current numbers in the same position.
  for (const auto& [key, value] : w.PlacementKeys) {
    int own = -1;
    for (int i = 0; i < 4; ++i)
      if (key == keys[i]) own = i;
    if (own < 0) {
      s.WriteValue(key, value);
    } else if (!written[own]) {
      // The flag lets a key that occurred twice in the file be written once, and tells the loop
      // below what is still missing.
      s.WriteInteger(key, values[own]);
      written[own] = true;
    }
  }
  // Adds the keys of a screen size that the file did not have yet.
  for (int i = 0; i < 4; ++i)
    if (!written[i]) s.WriteInteger(keys[i], values[i]);
}

void ExchangeNewDocParams(TSettingsExchange& x, TGlobalDynamicOptions& o) {
  x.Section("NewDocParams");
  bool maximize = o.NewDocMaximize != 0;
  x.Bool("Maximize", maximize, true, TWriteRule::Changed);
  // After either direction the field is exactly 0 or 1, even if it held another non-zero number.
  o.NewDocMaximize = maximize ? 1 : 0;
  // The stored index is continued when bit 26 of the general flags is set; otherwise numbering
  // restarts at 1. Writing stores the index regardless, so turning the bit on later picks it up.
  if (x.Reading())
    o.NewDocIndex = (o.General && (o.General->Flags & (1u << 26))) ? x.Store().ReadInteger("NewDoc_Index", 1, 99, 1) : 1;
  else
    x.Store().WriteInteger("NewDoc_Index", o.NewDocIndex);
  // Int needs 32-bit variables, so the byte fields go through copies; the limits of 0 to 2 make
  // the casts back lossless.
  int32_t vm = o.NewDocViewMode, vt = o.NewDocViewModeTxt;
  x.Int("ViewMode", vm, 0, 0, 2, TWriteRule::Changed);
  x.Int("ViewModeTXT", vt, 2, 0, 2, TWriteRule::Changed);
  o.NewDocViewMode = static_cast<uint8_t>(vm);
  o.NewDocViewModeTxt = static_cast<uint8_t>(vt);
}

void ExchangePreview(TSettingsExchange& x, TOptionsHolder& h) {
  x.Section("Preview");
  x.Int("Zoom", h.PreviewZoom, 100, 10, 500, TWriteRule::Changed);
  x.Int("ZoomKind", h.PreviewZoomKind, 4, 0, 4, TWriteRule::Changed);
  // View uses the same key name for NormalBars; the differing sections keep the two apart.
  x.Packed("Ctrls", h.PreviewBars.data(), 4, 0x01020000, 0, 0x01030101, TWriteRule::Changed);
  x.Int("MouseMode", h.PreviewMouseMode, 3, 0, 6, TWriteRule::Changed);
}

void ExchangeFindReplace(TSettingsExchange& x, TFindReplaceSettings& f) {
  TSettingsStorage& s = x.Store();
  x.Section("FindReplace");
  x.Int("Size", f.Size, 0, 0, 1, TWriteRule::Changed);
  x.Int("FindTextFlags", f.FindTextFlags, 0, 0, 255, TWriteRule::NonZero);
  if (x.Reading()) {
    // The counts decide how many numbered keys are read. A missing key within the count gives an
    // empty entry, so the later entries keep their positions.
    const int32_t finds = s.ReadInteger("FindCount", 0, 30, 0);
    const int32_t replaces = s.ReadInteger("ReplaceCount", 0, 30, 0);
    f.FindHistory.clear();
    f.ReplaceHistory.clear();
    // Searched texts may hold line breaks: read and written through the
    // same "||" rule.
    for (int i = 0; i < finds; ++i)
      f.FindHistory.push_back(PipesToLineBreaksW(s.ReadWideStringOrEmpty("F" + std::to_string(i))));
    for (int i = 0; i < replaces; ++i)
      f.ReplaceHistory.push_back(PipesToLineBreaksW(s.ReadWideStringOrEmpty("R" + std::to_string(i))));
    return;
  }
  // Writes the first 30 entries, the most that reading accepts. A count of 0 is left out, which
  // matches the default of 0.
  const size_t finds = std::min<size_t>(f.FindHistory.size(), 30), replaces = std::min<size_t>(f.ReplaceHistory.size(), 30);
  s.WriteIntIfNonZero("FindCount", static_cast<int32_t>(finds));
  s.WriteIntIfNonZero("ReplaceCount", static_cast<int32_t>(replaces));
  for (size_t i = 0; i < finds; ++i) s.WriteWideString("F" + std::to_string(i), LineBreaksToPipesW(f.FindHistory[i]));
  for (size_t i = 0; i < replaces; ++i)
    s.WriteWideString("R" + std::to_string(i), LineBreaksToPipesW(f.ReplaceHistory[i]));
}

// General has to be read before this, as the first-run test depends on its RunCount.
void ExchangeView(TSettingsExchange& x, TViewOptions& v, TOptionsHolder& h, const TGeneralOptions& g) {
  const TSettingsEnvironment& env = SettingsEnvironment();
  x.Section("View");
  x.Word("Flags", v.Flags, 0xA326, TWriteRule::Always);
  // On a first run a wide screen turns bit 12 on. The integer division makes the limit a ratio of
  // 1.5: 1920x1080 gives 17 and passes, 1280x1024 gives 12 and does not. The height is tested
  // first to avoid dividing by zero.
  if (x.Reading() && g.RunCount == 0 && env.ScreenHeight > 0 && 10 * env.ScreenWidth / env.ScreenHeight > 14)
    v.Flags |= 1u << 12;
  x.Int("FldShading", v.FldShading, 2, 0, 2, TWriteRule::Changed);
  x.Packed("Toolbars", v.Toolbars, 3, 0x00000001, 0, 0x00020102, TWriteRule::Changed);
  x.Packed("DocBar", v.DocBar, 3, 0x00010201, 0x00010000, 0x00050401, TWriteRule::Changed);
  // At 144 dpi the unit is 90 pixels, so the default width is 180 and the minimum 90. The maximum
  // is a third of the screen but not below the unit, which keeps the limits in order on a tiny
  // screen.
  const int32_t unit = ScaleToScreen(60);
  x.Int("DocBarWidth", v.DocBarWidth, 2 * unit, unit, std::max(unit, env.ScreenWidth / 3), TWriteRule::Changed);
  x.Word("SBarPanels3", v.SBarPanels3, DefaultStatusBarPanels, TWriteRule::Always);
  // Bit 20 is switched on at each load, also for files that store it cleared.
  if (x.Reading()) v.SBarPanels3 |= 1u << 20;
  x.Packed("ControlBoard", v.ControlBoard, 2, 0x0001, 0, 0x0201, TWriteRule::Changed);
  x.Int("CB_cx", v.CB_cx, 0, INT32_MIN, INT32_MAX, TWriteRule::NonZero);
  // The panes are recorded under their stored ids, held as pane indices.
  uint32_t tab = PaneStoredId(static_cast<int32_t>(v.CBTab & 0xFFFF)) |
                 (PaneStoredId(static_cast<int32_t>(v.CBTab >> 16)) << 16);
  // The exchange works on these translated copies, so saving leaves the fields in v untouched and
  // loading has to translate the results back below.
  uint32_t hidden = PaneSetToStored(v.DisCBTabs), second = PaneSetToStored(v.CBTabs2);
  x.Word("CBTab", tab, 0, TWriteRule::Always);
  x.Word("DisCBTabs", hidden, 0, TWriteRule::Always);
  x.Word("CBTabs2", second, 0, TWriteRule::Always);
  if (x.Reading()) {
    // Two panes share this word, one in each 16-bit half, and each half is translated by itself.
    // The cast before the shift keeps the arithmetic unsigned.
    v.CBTab = static_cast<uint32_t>(PaneIndexFromStoredId(tab & 0xFFFF)) |
              (static_cast<uint32_t>(PaneIndexFromStoredId(tab >> 16)) << 16);
    v.DisCBTabs = PaneSetFromStored(hidden);
    v.CBTabs2 = PaneSetFromStored(second);
  }
  x.Int("DocMapLvls", v.DocMapLvls, 8, 0, 8, TWriteRule::Changed);
  x.Int("LstManType", v.LstManType, 3, 0, 3, TWriteRule::Changed);
  x.Word("FS_GUI", v.FS_GUI, 128, TWriteRule::Changed);
  x.Int("DefZoom", v.DefZoom, 0, -4, 500, TWriteRule::NonZero);
  // Values of 1 to 9 become 0, while 0 and the negative values pass. After loading, the field is
  // therefore -4 to 0 or 10 to 500.
  if (x.Reading() && v.DefZoom >= 1 && v.DefZoom <= 9) v.DefZoom = 0;
  x.Word("Spotlight", v.Spotlight, 201, TWriteRule::Changed);
  if (x.Reading()) v.Spotlight &= 0xFFFF;
  x.Int("SpotlightH", v.SpotlightH, ScaleToScreen(72), 0, std::max(0, env.ScreenHeight), TWriteRule::Changed);
  // Heights of 1 to 15 pixels are treated as 0 when read.
  if (x.Reading() && v.SpotlightH >= 1 && v.SpotlightH <= 15) v.SpotlightH = 0;
  x.Packed("Ctrls", h.NormalBars.data(), 4, 0x01030000, 0, 0x01030101, TWriteRule::Changed);
  // Comes after the panes and the board's own fields have been read, since it reconciles them with
  // one another.
  if (x.Reading()) MakeControlBoardConsistent(v);
}

void ExchangeEdit(TSettingsExchange& x, TEditOptions& e) {
  x.Section("Edit");
  x.Word("Flags", e.Flags, 0x2095BF, TWriteRule::Always);
  x.Int("VizavEriz_SuggAddedLength", e.VizavErizSuggAddedLength, 2, 1, 20, TWriteRule::Changed);
  x.Int("ColH", e.ColH, 0, 0, 2, TWriteRule::NonZero);
  x.Word("ClipFmts", e.ClipFmts, 0, TWriteRule::NonZero);
  // When the four low bits are all set, the whole word is cleared, higher bits included: 0x1F
  // becomes 0.
  if (x.Reading() && (e.ClipFmts & 15) == 15) e.ClipFmts = 0;
  x.Int("MargBellArea", e.MargBellArea, 720, 0, 15840, TWriteRule::Changed);
  x.Packed("CaretFlags", e.CaretFlags, 4, 0x01050002, 0, 0x091414FF, TWriteRule::Changed);
  x.Word("CaretCol", e.CaretCol, 0, TWriteRule::NonZero);
  x.Word("CaretOvrCol", e.CaretOvrCol, 0x0000FF, TWriteRule::Changed);
  x.Word("CaretIndCol", e.CaretIndCol, 0x00FF00, TWriteRule::Changed);
  x.Word("HLinkULine", e.HLinkULine, 0, TWriteRule::NonZero);
  x.Word("HLinkColor", e.HLinkColor, 0xFF0000, TWriteRule::Changed);
  x.Int("PrefCurPos", e.PrefCurPos, DefaultPrefCurPos, 0, 3, TWriteRule::Changed);
}

// True for a path on the medium the program runs from.
bool OnProgramDrive(const std::string& path) {
  // Drive must have no trailing slash. With "/media/stick", the path "/media/stick/docs" matches;
  // "/media/stick2/docs" fails at the character after the prefix, and the drive's bare path fails
  // for having nothing behind it.
  const std::string& drive = ProgramLocation().Drive;
  if (drive.empty()) return false;
  return path.size() > drive.size() && path.compare(0, drive.size(), drive) == 0 && path[drive.size()] == '/';
}

void ExchangePaths(TSettingsExchange& x, std::array<std::string, 6>& paths) {
  TSettingsStorage& s = x.Store();
  if (x.Reading()) {
    // Cleared first, so folders beyond the end of a short list stay empty. An empty entry means
    // that none is stored, and items after the sixth are ignored.
    paths.fill(std::string());
    const std::vector<std::string> items = SplitSettingsList(s.ReadString("Paths"));
    for (size_t i = 0; i < items.size() && i < 6; ++i)
      paths[i] = items[i].empty() ? std::string() : DecodeSettingsPath(items[i]);
    return;
  }
  // Six places are kept even when most are empty, because the position tells which folder is
  // meant: with just the third one set, the value is "||||path||||||".
  std::vector<std::string> items(6);
  bool any = false;
  for (size_t i = 0; i < 6 && i < paths.size(); ++i) {
    // A folder equal to the default is left out, so it goes on following the default if that
    // moves.
    if (paths[i].empty() || paths[i] == DefaultDocumentsFolder(static_cast<int32_t>(i))) continue;
    // A removable drive may be absent next time, so its folders are not recorded, except on the
    // drive the program itself runs from.
    if (IsRemovableDrive(paths[i]) && !OnProgramDrive(paths[i])) continue;
    items[i] = EncodeSettingsPath(paths[i]);
    any = true;
  }
  if (any) s.WriteValue("Paths", JoinSettingsList(items));
}

void ExchangeLoadSave(TSettingsExchange& x, TLoadSaveOptions& l) {
  x.Section("LoadSave");
  x.Word("Flags", l.Flags, 0x5AB3, TWriteRule::Always);
  // With bit 6 clear, a load empties the three fields on reopening documents and ignores their
  // keys. The default flags have the bit clear. Writing does not look at the bit and stores
  // whatever the fields hold.
  if (x.Reading() && !(l.Flags & (1u << 6))) {
    l.DocsToReload.clear();
    l.ReloadDocToActivate.clear();
    l.DocWndPlacement.Clear();
  } else {
    x.Wide("DocsToReload", l.DocsToReload, u"", TWriteRule::NonEmpty);
    x.Path("ReloadDoc_ToActivate", l.ReloadDocToActivate);
    x.List("DocWndPlacement", l.DocWndPlacement, {}, TWriteRule::NonEmpty);
  }
  ExchangePaths(x, l.Paths);
  x.Path("BackupFolder", l.BackupFolder);
  // Filled in here, the folder is written out by the next save. From then on its localized name
  // stays, even if the interface language changes.
  if (x.Reading() && l.BackupFolder.empty()) l.BackupFolder = DataFolder() + Txt(txtFolderBackup) + "/";
  x.Int("Backup_MaxFiles", l.BackupMaxFiles, 5, 0, 9, TWriteRule::Changed);
  x.Int("Backup_MinDiff", l.BackupMinDiff, 2, 0, 16, TWriteRule::Changed);
  x.Int("Backup_AutoRemoveAfter", l.BackupAutoRemoveAfter, 120, 1, 3650, TWriteRule::Changed);
  x.Int("AutoSave", l.AutoSave, 3, 0, 120, TWriteRule::Changed);
  x.Int("ReuseEncPass", l.ReuseEncPass, 0, 0, 3, TWriteRule::NonZero);
  x.Text("EncHashKey", l.EncHashKey, DefaultEncHashKey, TWriteRule::Changed);
  x.Int("EbookMargUnit", l.EbookMargUnit, 2, 0, 5, TWriteRule::Changed);
  x.Text("EbookMargL", l.EbookMargL, "0.5", TWriteRule::Changed);
  x.Text("EbookMargR", l.EbookMargR, "0.5", TWriteRule::Changed);
  x.Text("EbookMargT", l.EbookMargT, "0.5", TWriteRule::Changed);
  x.Text("EbookMargB", l.EbookMargB, "0.5", TWriteRule::Changed);
  x.Int("EbookFntSave", l.EbookFntSave, 1, 0, 2, TWriteRule::Changed);
  x.Wide("EbookFntEmbedEx", l.EbookFntEmbedEx, u"", TWriteRule::NonEmpty);
  x.Text("kindlegen_cmdline", l.KindlegenCmdline, "", TWriteRule::Always);
  // An empty line, whether absent or stored, becomes the quoted placeholder, so the field is not
  // empty after loading.
  if (x.Reading() && l.KindlegenCmdline.empty()) l.KindlegenCmdline = "\"%1\"";
  x.Path("Ebook_LastSavedDoc", l.EbookLastSavedDoc);
  x.Text("BatConv_DestFmt", l.BatConvDestFmt, "", TWriteRule::NonEmpty);
  x.Int("TxtEncoding", l.TxtEncoding, -1, -1, 11, TWriteRule::Changed);
  x.Int("TxtLineEnd", l.TxtLineEnd, 0, 0, 3, TWriteRule::Changed);
}

void ExchangeRecentLists(TSettingsExchange& x) {
  if (x.Reading())
    LoadRecentFileLists(x.Store());
  else
    SaveRecentFileLists(x.Store());
}

void ExchangePrint(TSettingsExchange& x, TPrintOptions& p) {
  x.Section("Print");
  x.Word("Flags", p.Flags, 5, TWriteRule::Always);
  x.Text("PrnDuplexInfoEx", p.PrnDuplexInfoEx, "", TWriteRule::NonEmpty);
  x.Int("BookletSize", p.BookletSize, INT32_MAX, 4, INT32_MAX, TWriteRule::Changed);
  // INT32_MAX is a special value and is left alone. Other sizes are rounded down to a multiple of
  // 4 and held to 64 at most: 30 becomes 28 and 100 becomes 64.
  if (x.Reading() && p.BookletSize != INT32_MAX) p.BookletSize = std::min(64, p.BookletSize / 4 * 4);
}

const std::vector<std::u16string>& DefaultFileExts() {
  static const std::vector<std::u16string> exts = {
      u"avi", u"bmp", u"cod", u"css", u"dat", u"dll", u"doc", u"docx", u"emf", u"exe", u"gif", u"htm",
      u"html", u"ini", u"jpeg", u"jpg", u"js", u"lnk", u"log", u"mp3", u"mpeg", u"mpg", u"pdf", u"php",
      u"png", u"rtf", u"tmp", u"txt", u"wav", u"wmf", u"wmv", u"wri", u"xls", u"xml", u"zip"};
  return exts;
}

void ExchangeAutocorrect(TSettingsExchange& x, TAutocorrectSettings& a) {
  x.Section("Autocorrect");
  // Goes through Int instead of Word to get the 16-bit upper limit, which Word does not offer.
  int32_t flags = static_cast<int32_t>(a.Flags);
  x.Int("Flags", flags, 0x1BFF, 0, 0xFFFF, TWriteRule::Changed);
  a.Flags = static_cast<uint32_t>(flags);
  x.Word("AutoBullets", a.AutoBullets, 0x1F, TWriteRule::Changed);
  x.WideList("FileExts", a.FileExts, DefaultFileExts(), TWriteRule::Always);
}

void ExchangeSaveAsWeb(TSettingsExchange& x, TSaveAsWebOptions& w) {
  x.Section("SaveAsWeb");
  x.Bool("SepFldr", w.SepFldr, true, TWriteRule::Changed);
  x.Word("BkClr", w.BkClr, 0x80000000u, TWriteRule::Changed);
  x.Path("BkImg", w.BkImg);
}

void ExchangeClipLib(TSettingsExchange& x, TClipLibraryOptions& c) {
  x.Section("ClipLib");
  x.Word("Flags", c.Flags, 3, TWriteRule::Always);
  x.Path("RecentClip", c.RecentClip);
  x.Wide("AddTextClip_RecentFolder", c.AddTextClipRecentFolder, u"", TWriteRule::NonEmpty);
  x.Wide("AddGraphicClip_RecentFolder", c.AddGraphicClipRecentFolder, Utf8ToUtf16(Txt(txtFolderImages)),
         TWriteRule::Changed);
}

void ExchangeOverusedWords(TSettingsExchange& x, TOptionsHolder& h) {
  TSettingsStorage& s = x.Store();
  x.Section("OverusedWords");
  x.Word("Flags", h.OverusedWords.Flags, 0x5B, TWriteRule::Always);
  x.Int("MinDistance", h.OverusedWords.MinDistance, 15, 1, 500, TWriteRule::Changed);
  x.Int("SentSize", h.OverusedWords.SentSize, 25, 2, 500, TWriteRule::Changed);
  // The data is handed over with the version that last ran, or the current one if none is
  // recorded. ReadStartupSettings therefore has to come before the file is loaded.
  if (x.Reading())
    h.OverusedWordsData.SetStoredData(s.ReadString("CustomData"), CompareVersion());
  else
    s.WriteValue("CustomData", h.OverusedWordsData.StoredDataForSaving());
}

// ---------------------------------------------------------------- all of them

struct TSlotCall {
  // Carries the store through the untyped argument of ForEachClient.
  TSettingsStorage* Store;
};

// Clients run after the section of their slot, so when reading they find its fields filled. The
// pass over defaults in InitSettingsObjects calls them as well, so SettingsLoaded must cope with
// being called more than once.
void RunClients(TSettingsSlot slot, TSettingsExchange& x) {
  TSlotCall call{&x.Store()};
  if (x.Reading())
    ForEachClient(slot, [](TSettingsClient* c, void* a) { c->SettingsLoaded(*static_cast<TSlotCall*>(a)->Store); }, &call);
  else
    ForEachClient(slot, [](TSettingsClient* c, void* a) { c->WriteSettings(*static_cast<TSlotCall*>(a)->Store); }, &call);
}

// Every section in file order, read into or written from the options set
// and the live objects.
void ExchangeAll(TSettingsExchange& x, TGlobalDynamicOptions& o) {
  // Just part of the data comes from o; envelopes, searches, printing, autocorrection, web, clip
  // library and the options holder are shared objects. Writing a different options set thus mixes
  // it with their live values. The four option pointers used from o must not be null.
  TOptionsHolder& h = *GetOptionsHolder();
  ExchangeGeneral(x, *o.General);
  RunClients(TSettingsSlot::General, x);
  ExchangeDefDocTemplates(x, o.DefDocTemplates);
  RunClients(TSettingsSlot::DefDocTemplates, x);
  ExchangeEnvelopes(x, EnvelopeOptions);
  RunClients(TSettingsSlot::Envelopes, x);
  ExchangeMainWnd(x, h.MainWindow);
  RunClients(TSettingsSlot::MainWnd, x);
  ExchangeNewDocParams(x, o);
  RunClients(TSettingsSlot::NewDocParams, x);
  ExchangePreview(x, h);
  RunClients(TSettingsSlot::Preview, x);
  ExchangeFindReplace(x, FindReplaceSettings);
  RunClients(TSettingsSlot::FindReplace, x);
  ExchangeView(x, *o.View, h, *o.General);
  RunClients(TSettingsSlot::View, x);
  ExchangeEdit(x, *o.Edit);
  RunClients(TSettingsSlot::Edit, x);
  ExchangeLoadSave(x, *o.LoadSave);
  RunClients(TSettingsSlot::LoadSave, x);
  ExchangeRecentLists(x);
  RunClients(TSettingsSlot::RecentLists, x);
  ExchangePrint(x, PrintOptions);
  RunClients(TSettingsSlot::Print, x);
  // The language manager reads its history from the live store when it is
  // made; it is written here.
  if (x.Writing()) GetLangManager()->SaveHistory(x.Store());
  RunClients(TSettingsSlot::Languages, x);
  ExchangeColorSchemeSection(x);
  RunClients(TSettingsSlot::ColorScheme, x);
  ExchangeAutocorrect(x, AutocorrectSettings);
  RunClients(TSettingsSlot::Autocorrect, x);
  ExchangeSaveAsWeb(x, SaveAsWebOptions);
  RunClients(TSettingsSlot::SaveAsWeb, x);
  ExchangeClipLib(x, ClipLibraryOptions);
  RunClients(TSettingsSlot::ClipLib, x);
  ExchangeDateTimeSections(x);
  RunClients(TSettingsSlot::DateTime, x);
  if (x.Reading()) {
    const TGeneralOptions& g = *o.General;
    // Bit 20 of FlagsDOn clear gives 0. With it set, bit 19 of FlagsDOff chooses 2, otherwise 1.
    // The default flags, 0x7FFFFFFF and 0, give 1.
    h.ShadingBlendLevel = !(g.FlagsDOn & (1u << 20)) ? 0 : (g.FlagsDOff & (1u << 19)) ? 2 : 1;
  }
  RunClients(TSettingsSlot::Hyphenation, x);
  // Sections the clients select here get "Sounds\" in front. The prefix must be removed before the
  // next section, or OverusedWords would land under it.
  x.Store().PushSectionPrefix("Sounds\\");
  RunClients(TSettingsSlot::Sounds, x);
  x.Store().PopSectionPrefix();
  ExchangeOverusedWords(x, h);
  RunClients(TSettingsSlot::OverusedWords, x);
}

// The options that the file and folder helpers read.
void CopyFileHelperSettings() {
  // The helpers work on these copies and do not see later changes in the options. LoadSettings and
  // ApplySettingsToUi refresh them; other code that changes these fields has to lead to one of the
  // two.
  TFileHelperSettings& files = FileHelperSettings();
  files.GeneralFlags = GeneralOptions.Flags;
  files.GeneralFlagsDOff = GeneralOptions.FlagsDOff;
  files.Histories = GeneralOptions.Histories;
  files.LoadSaveFlags = LoadSaveOptions.Flags;
}

// This and the next function are handed out as callbacks. They look at the live options on each
// call, so a change takes effect without registering again.
uint8_t MeasurementUnitFromOptions() { return static_cast<uint8_t>(GeneralOptions.Measurements); }
bool ApostrophesSeparateWords() { return (GeneralOptions.FlagsDOff & 1) != 0; }

}  // namespace

// ---------------------------------------------------------------- public

TSettingsSwitches& SettingsSwitches() { return gSwitches; }

// Measured on first use, unless SetSettingsEnvironment supplied one before. The reference is
// writable, so adjustments made through it are seen by later exchanges.
TSettingsEnvironment& SettingsEnvironment() {
  if (!gEnvironment) gEnvironment = std::make_unique<TSettingsEnvironment>(MeasureEnvironment());
  return *gEnvironment;
}

void SetSettingsEnvironment(const TSettingsEnvironment& environment) {
  gEnvironment = std::make_unique<TSettingsEnvironment>(environment);
}

void ResetSettingsEnvironment() { gEnvironment.reset(); }

// Ignores null but does not look for duplicates: registering the same pair twice makes the client
// be called twice. Ownership stays with the caller.
void RegisterSettingsClient(TSettingsSlot slot, TSettingsClient* client) {
  if (client) gClients.emplace_back(slot, client);
}

// Removes the client from every slot at once; an unknown pointer changes nothing.
void UnregisterSettingsClient(TSettingsClient* client) {
  gClients.erase(std::remove_if(gClients.begin(), gClients.end(), [client](const auto& e) { return e.second == client; }),
                 gClients.end());
}

int32_t LastRunVersion() { return gLastRunVersion; }
// With no recorded version, the current one is returned, so data without a history is treated as
// up to date.
int32_t CompareVersion() { return gLastRunVersion ? gLastRunVersion : ProgramVersionNumber; }

// Gives the options their defaults by running the normal reading pass over a storage without keys.
// The defaults thus have one source, the calls in the section routines, and no separate list to
// keep in step.
void InitSettingsObjects() {
  // Passed as a function so that the language manager gets the store that is live when it asks,
  // not the one that exists now.
  SetLangManagerSettingsSource([] { return &LiveSettingsStore(); });
  RegisterMeasurementUnitReader(MeasurementUnitFromOptions);
  RegisterApostropheOptionReader(ApostrophesSeparateWords);
  ResetColorModes();
  TSettingsStorage defaults;
  TSettingsExchange x(defaults, false);
  ExchangeAll(x, LiveOptions());
}

// A bare name belongs to the data folder; one with a slash is taken relative to the current
// directory. From "/home/me", "./my.ini" becomes "/home/me/my.ini", whereas "my.ini" goes to the
// data folder. If no absolute path can be made, the name is returned unchanged.
std::string ResolveSettingsPath(const std::string& name) {
  if (name.find('/') == std::string::npos) return DataFolder() + name;
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

std::string SettingsFilePath() {
  const bool named = gSwitches.FileGiven && !gSwitches.FileName.empty();
  return ResolveSettingsPath(named ? gSwitches.FileName : std::string(SettingsFileName));
}

// Replaces the live store, so references to the former one become invalid. A missing file is
// reported when the user named it; a missing default file is normal on a first run and passes
// silently. In both cases an empty storage takes its place.
void OpenSettingsStorage() {
  gLiveStore.reset();
  if (!gSwitches.DontLoad) {
    const std::string path = SettingsFilePath();
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
      gLiveStore = std::make_unique<TIniFile>(path, TIniFile::imRead);
    } else if (gSwitches.FileGiven && !gSwitches.FileName.empty()) {
      ShowMessageBoxFmt(Txt(txtCannotOpenFile), path, mkError, mbOK);
    }
  }
  if (!gLiveStore) gLiveStore = std::make_unique<TSettingsStorage>();
}

// Guarantees a store even before opening or after closing; it then has no keys, so reading from it
// gives defaults.
TSettingsStorage& LiveSettingsStore() {
  if (!gLiveStore) gLiveStore = std::make_unique<TSettingsStorage>();
  return *gLiveStore;
}

void CloseSettingsStorage() { gLiveStore.reset(); }

// Fetches the few values needed ahead of the full load. The language has to be in force before
// LoadSettings, which uses localized texts as defaults, and the last version must be known before
// stored data is interpreted.
void ReadStartupSettings() {
  TSettingsStorage& s = LiveSettingsStore();
  s.SelectSection("General");
  GeneralOptions.FlagsDOff = static_cast<uint32_t>(s.ReadInt("FlagsDOff", 0));
  GeneralOptions.UiLang = s.ReadString("UI_Lang");
  SetInterfaceLanguageCode(GeneralOptions.UiLang);
  gLastRunVersion = s.ReadInt("LastRunVer", 0);
  GeneralOptions.LastRunVer = gLastRunVersion;
}

void LoadSettings() {
  RegisterMeasurementUnitReader(MeasurementUnitFromOptions);
  RegisterApostropheOptionReader(ApostrophesSeparateWords);
  gFavoritesFolder = DataFolder() + "Favorites/";
  TSettingsStorage& s = LiveSettingsStore();
  TSettingsExchange x(s, false);
  ExchangeAll(x, LiveOptions());
  // A backup folder made here is for this user alone.
  const bool backupFolderExisted = DirectoryExists(LoadSaveOptions.BackupFolder);
  // A folder that already existed keeps its permissions, which is why its existence is checked
  // before creation. One made here gets mode 0700, access for the owner alone.
  if (CreateDirectoryPath(LoadSaveOptions.BackupFolder) && !backupFolderExisted)
    ::chmod(LoadSaveOptions.BackupFolder.c_str(), 0700);
  CopyFileHelperSettings();
}

// Takes the options as non-const because the exchange routines share one signature for both
// directions and may normalize fields or sort lists while writing. error may be null; otherwise it
// receives the file's last error text after success too. Telling the user is left to the caller.
bool WriteSettingsFile(TGlobalDynamicOptions& options, const std::string& path, std::string* error) {
  TIniFile ini(path, TIniFile::imWrite);
  TSettingsExchange x(ini, true);
  ExchangeAll(x, options);
  const bool ok = ini.Save();
  if (error) *error = ini.LastError();
  return ok;
}

// True means that nothing failed, which includes the case where saving is switched off and no file
// is written. atExit is merely passed on to the clients.
bool SaveSettings(bool atExit) {
  // A copy on default settings leaves the user's file alone, unless it was
  // started to write that file anew (the restart on factory settings names
  // it with "sfn").
  if (gSwitches.DontSave || (gSwitches.DontLoad && !gSwitches.FileGiven)) return true;
  const std::string path = SettingsFilePath();
  // The language in use is copied into the options, since the General section stores this field.
  GeneralOptions.UiLang = InterfaceLanguageCode();
  struct TArgs {
    const std::string* Path;
    bool AtExit;
  } args{&path, atExit};
  // Clients get this call in slot order before any section is written, so what they change in the
  // options still reaches the file.
  for (int slot = 0; slot < static_cast<int>(TSettingsSlot::Count); ++slot)
    ForEachClient(static_cast<TSettingsSlot>(slot),
                  [](TSettingsClient* c, void* a) {
                    auto* t = static_cast<TArgs*>(a);
                    c->BeforeSettingsSaved(*t->Path, t->AtExit);
                  },
                  &args);
  std::string error;
  bool written = false;
  // An exception must not leave clients without the AfterSettingsSaved that follows their
  // BeforeSettingsSaved, so they are notified before it is passed on.
  try {
    written = WriteSettingsFile(LiveOptions(), path, &error);
  } catch (...) {
    ForEachAfterSave();
    throw;
  }
  ForEachAfterSave();
  if (written) {
    gFailureReported = false;
    return true;
  }
  // Automatic saving repeats, and without this check a read-only folder would bring up the same
  // message at each attempt.
  if (!gFailureReported) {
    gFailureReported = true;
    ShowMessageBoxFmt(Txt(txtErrorWritingFile), path, mkError, mbOK);
  }
  return false;
}

// Meant for options changed at run time. The copies and lists are updated first, so that clients
// find them current in SettingsApplied.
void ApplySettingsToUi() {
  ApplyColorModeToUI();
  CopyFileHelperSettings();
  TRecentFileLists& lists = RecentFileLists();
  // Applies a lowered history limit to the lists at once instead of leaving them long until the
  // next load.
  for (TFileList* l : {&lists.DocPaths, &lists.PicPaths, &lists.RecentDocs, &lists.InsertDocs, &lists.InsertPics,
                       &lists.RecentlyClosed})
    l->Trim(GeneralOptions.Histories);
  for (int slot = 0; slot < static_cast<int>(TSettingsSlot::Count); ++slot)
    ForEachClient(static_cast<TSettingsSlot>(slot), [](TSettingsClient* c, void*) { c->SettingsApplied(); }, nullptr);
}

// An AutoSave of 0 turns this off altogether. The result of saving is ignored, so the dictionaries
// are stored even if the settings could not be.
void SaveSettingsAndDictionaries() {
  if (LoadSaveOptions.AutoSave <= 0) return;
  SaveSettings(false);
  for (int slot = 0; slot < static_cast<int>(TSettingsSlot::Count); ++slot)
    ForEachClient(static_cast<TSettingsSlot>(slot), [](TSettingsClient* c, void*) { c->SaveDictionaries(); }, nullptr);
}

// A path ending in a separator names a folder and not a file. The message is shown here, so
// callers need just act on the result; an empty path passes.
bool CheckFileLocation(const std::string& path) {
  if (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
    InfoMsg(Txt(txtFileLocationNotAllowed));
    return false;
  }
  return true;
}

std::string LanguagePackPath(const std::string& code) { return LanguagePackFolder() + code + ".zip"; }

// The index is the position in the stored "Paths" value: 0 is the data folder, 5 the pictures, the
// rest share the documents folder. ExchangePaths compares with this as text, so the same folder
// without its final slash counts as different and is stored.
std::string DefaultDocumentsFolder(int32_t index) {
  if (index == 0) return DataFolder();
  if (index == 5) return GetSpecialFolder(TSpecialFolder::sfPictures);
  return DataFolder() + Txt(txtFolderDocuments) + "/";
}

std::string GetDefaultTablePath() { return DataFolder() + "Default Table.rtf"; }

// Covers calls made before LoadSettings has set the folder. Once set, the value is kept until the
// next LoadSettings.
const std::string& FavoritesFolder() {
  if (gFavoritesFolder.empty()) gFavoritesFolder = DataFolder() + "Favorites/";
  return gFavoritesFolder;
}
