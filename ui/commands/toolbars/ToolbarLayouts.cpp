/*
 * Holds the built-in description of the toolbars and the user's settings laid over it. The tables
 * give default commands, rows and 96-dpi widths, and a stored value of zero or an absent list
 * means that the table applies. Settings travel as a run of tagged records, written by SaveToBytes
 * and applied one at a time by ApplyRecord over whatever the object already holds. The size
 * functions at the end combine stored values, tables and the current toolbar metrics, so their
 * pixel results are valid only until those metrics change. In memory a bar is known by its index
 * in the table, in storage by its code.
 */
#include "ui/commands/toolbars/ToolbarLayouts.h"

#include <algorithm>
#include <cstring>

#include "foundation/CommandIds.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/texts/TextLocalization.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"

namespace {

// Both stand among the command ids of a bar's contents, and MinimumBarWidth counts either as N
// pixels wide.
constexpr int32_t kSep = cmdToolbarSeparator, kRow = cmdToolbarRowBreak;

// clang-format off
const TToolbarInfo kBars[ToolbarCount] = {
    {1, 3, {{138, 118}, {153, 134}, {171, 151}},
     {cmdNew, cmdOpen, cmdSave, cmdAddToFavorites, cmdSaveAs, cmdSendByEmail, cmdDocumentProperties, cmdPageSettings,
      cmdPrintPreview, cmdPrintDocument, cmdDocumentTemplates, cmdPageOrientation, cmdShrinkPageCount, cmdBackupOptions,
      cmdSaveAsEbook, cmdSaveAsWebPage, cmdSaveDocumentAsZip, cmdSaveAll, cmdNewProject, cmdOpenProject,
      cmdBatchConversion, cmdCloseAll}},
    {2, 3, {{114, 98}, {127, 111}, {141, 125}},
     {cmdUndo, cmdRedo, cmdFind, cmdCut, cmdCopy, cmdPaste, cmdDelete, cmdSelectAll, cmdShowMoreSelections, cmdJoin,
      cmdDuplicate, cmdSaveSelectionAs, cmdSplitParagraphs, cmdInvertSelection, cmdAddToClipLibrary, cmdChangeCase,
      cmdSortUp, cmdSortDown, cmdUndoAll, cmdRedoAll, cmdGoTo, cmdVedovoRuda, cmdAppendToBank, cmdCutToBank,
      cmdEmptyBank, cmdPasteFromBank, cmdBankCollects}},
    {3, 3, {{146, 126}, {163, 143}, {181, 161}},
     {cmdFontNameBox, cmdFontSizeBox, cmdBold, cmdItalic, cmdUnderline, cmdStrike, cmdHighlightTool, cmdFontColorTool,
      cmdFormatBrushTool, cmdSuperscript, cmdSubscript, cmdRaise, cmdOffsetDown, cmdAllCaps, cmdSmallCaps,
      cmdUnderlineStyle, cmdDoubleStrike, cmdExpandText, cmdCompress, cmdGrow, cmdShrink, cmdCopyFontFormat,
      cmdPasteFontFormat, cmdResetFont, cmdFontFormat}},
    {4, 3, {{138, 118}, {153, 134}, {171, 151}},
     {cmdStyleBox, cmdAlignLeft, cmdAlignCenter, cmdAlignRight, cmdJustify, cmdBullets, cmdNumbering, cmdOutlineList,
      cmdLessIndent, cmdMoreIndent, cmdFirstLineIndent, cmdSpacingBeforeAfter, cmdSingleSpacing, cmdOneAndHalfSpacing,
      cmdDoubleSpacing, cmdStyleDialog, cmdKeepWithNext, cmdKeepLinesTogether, cmdPageBreakBefore, cmdUpdateStyle,
      cmdCopyParFormat, cmdPasteParFormat, cmdResetParFormat, cmdBorders, cmdParFormat}},
    {5, 3, {{146, 126}, {163, 143}, {181, 161}},
     {cmdInsertSymbol, cmdInsertCurrentDate, cmdInsertCurrentTime, cmdInsertFile, cmdInsertPicture, cmdColumns,
      cmdNotes, cmdInsertHyperlink, cmdNewBookmark, cmdInsertTable, cmdInsertDateTime, cmdInsertToc, cmdNewIndexEntry,
      cmdInsertIndex, cmdInsertFootnote, cmdInsertEndnote, cmdInsertField, cmdUpdateFields, cmdInsertHorizontalLine,
      cmdInsertPageNumbers, cmdInsertAddresses, cmdInsertDropCap}},
    {6, 2, {{70, 60}, {78, 68}, {86, 76}},
     {cmdSpecialSymbols, cmdFullScreen, cmdControlBoard, cmdHeaderFooter, cmdHorzRuler, cmdVertRuler, cmdMarginBorders,
      cmdSpotlight, cmdSideBySide, cmdCascade, cmdTileHorizontal, cmdTileVertical, cmdSplit, cmdWhiteSpace}},
    {7, 2, {{82, 70}, {91, 79}, {101, 89}}, {cmdSpellcheck, cmdLanguage, cmdHyphenation, cmdAutocorrect,
      cmdVizavErizOptions, cmdWordCount, cmdThesaurus, cmdOverusedWords, cmdEnvelopes, cmdCalculate}},
    {8, 1, {{125, 125}, {150, 150}, {180, 180}}, {}},
    {9, 1, {{125, 125}, {150, 150}, {180, 180}}, {}},
    {10, 1, {{125, 125}, {150, 150}, {180, 180}}, {}},
    {11, 1, {{38, 32}, {42, 36}, {46, 40}}, {cmdLinkBack, cmdLinkForward, cmdCloseHyperlinkHistory}},
    {12, 2, {{70, 60}, {78, 68}, {86, 76}}, {cmdEditHyperlink, cmdOpenHyperlink, cmdSelectHyperlink, cmdCopyHyperlink,
      cmdDeactivateHyperlink, cmdDeleteHyperlink, cmdHyperlinkToUrl}},
    {13, 1, {{70, 60}, {78, 68}, {86, 76}}, {cmdModifyToc, cmdDeactivateToc,
      cmdSelectToc, cmdCopyToc, cmdUpdateToc, cmdDeleteToc,
      cmdUpdatePageNumbersOnly}},
    {28, 1, {{70, 60}, {78, 68}, {86, 76}}, {cmdModifyIndex, cmdDeactivateIndex, cmdSelectIndex, cmdCopyIndex,
      cmdUpdateIndex, cmdDeleteIndex}},
    {14, 1, {{38, 32}, {42, 36}, {46, 40}}, {cmdSaveProject, cmdSaveProjectAs,
      cmdCloseProjectKeepDocuments, cmdCloseProject}},
    {15, 2, {{102, 88}, {114, 100}, {126, 112}}, {cmdShowPrevious, cmdShowNext, cmdSwitchHeaderFooter,
      cmdInsertPageNumber, cmdInsertPageCount, cmdPageNumberFormat, cmdSameAsPrevious, cmdShowHideDocumentText,
      cmdCloseHeaderFooter}},
    {16, 2, {{102, 88}, {114, 100}, {126, 112}},
     {cmdEditBulletList, cmdSelectBulletedList, cmdSelectLevel, cmdSmallerBullet, cmdIncreaseBulletSize,
      cmdToManualList, cmdPromote, cmdDemote, cmdRemoveBullets, cmdBulletSymbol, cmdBulletPicture,
      cmdCopyBulletPicture}},
    {17, 2, {{102, 88}, {114, 100}, {126, 112}}, {cmdEditNumberList, cmdSelectList2, cmdSelectLevel2,
      cmdDecreaseNumberSize, cmdLargerNumber, cmdToManualList2, cmdPromote2, cmdDemote2, cmdRemoveNumbering,
      cmdStartList, cmdResumeList}},
    {18, 1, {{70, 60}, {78, 68}, {86, 76}}, {cmdRestoreSideBySide, cmdSyncScrolling, cmdSideBySideHorizontal,
      cmdSideBySideVertical, cmdSwapWindows, cmdCloseSideBySide}},
    {19, 2, {{102, 88}, {114, 100}, {126, 112}},
     {cmdTableProperties, cmdTableSelectItem, cmdTableGridlines, cmdCellAlignment, cmdMergeCells, cmdTableInsertItem,
      cmdCellShading, cmdSplitCells, cmdDeleteCells, cmdDistributeColumnsEvenly, cmdDistributeRowsEvenly,
      cmdRepeatHeaderRows, cmdSplitTable, cmdTableToText}},
    {20, 1, {{70, 60}, {78, 68}, {86, 76}}, {cmdPictureLayout, cmdSavePictureAs, cmdSelectPicture, cmdCopyPicture,
      cmdReducePictureColors, cmdDeletePicture, cmdBringToFront, cmdSendToBack}},
    {29, 1, {{38, 32}, {42, 36}, {46, 40}}, {cmdHorizontalLineFormat, cmdSelectHorizontalLine,
      cmdDeleteHorizontalLine}},
    {21, 2, {{70, 60}, {78, 68}, {86, 76}}, {cmdNoteOptions, cmdGoToFootnote, cmdSelectFootnoteReference,
      cmdSelectFootnote, cmdConvertToEndnote, cmdDeleteFootnote}},
    {22, 2, {{70, 60}, {78, 68}, {86, 76}}, {cmdNoteOptions, cmdGoToEndnote, cmdSelectEndnoteReference,
      cmdSelectEndnote, cmdConvertToFootnote, cmdDeleteEndnote}},
    {23, 2, {{70, 60}, {78, 68}, {86, 76}}, {cmdNoteOptions, cmdSwapFootnotesAndEndnotes, cmdSelectFootnoteReference,
      cmdSelectFootnote, cmdSelectEndnoteReference, cmdSelectEndnote, cmdDeleteFootnotesAndEndnotes}},
    {24, 1, {{38, 32}, {42, 36}, {46, 40}}, {cmdSectionBreakType, cmdMergeSectionIntoPrevious, cmdMergeSectionIntoNext,
      cmdSectionProperties}},
    {30, 1, {{38, 32}, {42, 36}, {46, 40}}, {cmdSpotlightSettings, cmdCloseSpotlight}},
    {31, 1, {{38, 32}, {42, 36}, {46, 40}}, {cmdSwapPanes, cmdSplitSettings, cmdCloseSplit}},
    {32, 1, {{38, 32}, {42, 36}, {46, 40}}, {cmdDropCapFormat, cmdSelectDropCap, cmdRemoveDropCap}},
    {25, 1, {{38, 32}, {42, 36}, {46, 40}}, {cmdMagnifyingGlass, cmdClosePreview}},
    {26, 1, {{50, 42}, {55, 47}, {61, 53}}, {cmdHelpContents, cmdHomeSite, cmdOptions}},
    {27, 2, {{270, 270}, {270, 270}, {270, 270}}, {}},
};

// DefaultBarWidth has the item counts of the first row, up to the row break, written into its
// formula, so a change to that row must be carried over there.
const std::vector<int32_t> kClassicMain = {
    cmdNew, cmdOpen, cmdSave, cmdSendByEmail, cmdAddToFavorites, kSep, cmdPrintDocument, cmdPrintPreview, cmdSpellcheck,
    kSep, cmdCut, cmdCopy, cmdPaste, cmdFormatBrushTool, kSep, cmdUndo, cmdRedo, kSep, cmdInsertSymbol,
    cmdInsertHyperlink, cmdInsertTable, cmdColumns, kSep, cmdSpecialSymbols, cmdHelpContents, kRow, cmdStyleBox,
    cmdFontNameBox, cmdFontSizeBox, kSep, cmdBold, cmdItalic, cmdUnderline, kSep, cmdAlignLeft, cmdAlignCenter,
    cmdAlignRight, cmdJustify, kSep, cmdNumbering, cmdBullets, cmdLessIndent, cmdMoreIndent, kSep, cmdHighlightTool,
    cmdFontColorTool};

// Drop-down box widths (96 dpi) by button size, normal / compact spacing.
struct TBoxWidths { int32_t Id; int16_t W[3][2]; };
// IsDropDownBoxCommand names the same five ids. A box command without a row here would get the
// width 0 from TableDropDownWidth.
const TBoxWidths kBoxWidths[5] = {
    {cmdZoomBox, {{60, 54}, {68, 62}, {76, 70}}},
    {cmdStyleBox, {{128, 112}, {143, 128}, {161, 145}}},
    {cmdOutlineLevelBox, {{80, 80}, {80, 80}, {80, 80}}},
    {cmdFontNameBox, {{88, 75}, {103, 93}, {116, 108}}},
    {cmdFontSizeBox, {{44, 42}, {46, 42}, {51, 45}}},
};
// clang-format on

int32_t ReadI32(std::string_view d, size_t at) {
  // The copy avoids an unaligned read, as records can start at any offset. The caller must have
  // checked that four bytes follow at.
  int32_t v;
  std::memcpy(&v, d.data() + at, 4);
  return v;
}
void PutU16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void PutI32(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
// The length field has 16 bits, so data must not exceed 65535 bytes: a cut length would make the
// reader take the rest of the data for further records. Lists that can grow are limited by
// SaveToBytes before they get here.
void PutRecord(std::string& out, uint16_t tag, const std::string& data) {
  PutU16(out, tag);
  PutU16(out, static_cast<uint16_t>(data.size()));
  out += data;
}
void PutIntRecord(std::string& out, uint16_t tag, int32_t v) {
  std::string d;
  PutI32(d, v);
  PutRecord(out, tag, d);
}

// Two digits make a byte, so an odd count is refused. Empty text passes.
bool IsHexText(std::string_view s) {
  if (s.size() % 2 != 0) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

bool IsDropDownBoxCommand(int32_t id) {
  return id == cmdZoomBox || id == cmdStyleBox || id == cmdOutlineLevelBox || id == cmdFontNameBox ||
         id == cmdFontSizeBox;
}

// An index out of range gives the nearest row, so the -1 of ToolbarFromCode must be tested by the
// caller or it yields the first bar.
const TToolbarInfo& ToolbarInfo(int bar) { return kBars[std::clamp(bar, 0, ToolbarCount - 1)]; }

// Code and index differ: code 28 stands at index 13, between codes 13 and 14. Rows may therefore
// move without harm to stored settings, but a code must keep its bar.
int ToolbarFromCode(uint32_t code) {
  for (int i = 0; i < ToolbarCount; ++i)
    if (kBars[i].Code == code) return i;
  return -1;
}

// The names are one text parted by "|" in the order of the bar indices. For "A|B|C" and bar 1 the
// start moves to 2, the next bar sign is at 3, and "B" is returned. A negative index, or one past
// the last name, gives an empty name.
std::string ToolbarName(int bar) {
  const std::string all = Txt(txtToolbarNames);
  size_t start = 0;
  for (int i = 0; i < bar && start != std::string::npos; ++i) {
    start = all.find('|', start);
    if (start != std::string::npos) ++start;
  }
  if (bar < 0 || start == std::string::npos) return {};
  const size_t end = all.find('|', start);
  return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

const std::vector<int32_t>& ClassicMainToolbarCommands() { return kClassicMain; }
bool IsContextToolbar(int bar) { return bar >= tbFirstContext && bar <= tbLastContext; }

uint8_t DefaultToolBandButtonSize() {
  const TSettingsEnvironment& env = SettingsEnvironment();
  const int32_t dpi = env.ScreenDpi > 0 ? env.ScreenDpi : 96;
  // Wider than 13 inches: more than 13 * dpi pixels.
  return env.ScreenWidth > 13 * dpi ? tbsNormal : tbsSmall;
}

// ---------------------------------------------------------------- fields

TToolbarSettings::TToolbarSettings(uint8_t style) : Style(style) { SetDefaults(); }

// Style must be set before the call, as several defaults depend on it, and it is the one setting
// kept. Changed is cleared too, so nothing is saved until it is set again.
void TToolbarSettings::SetDefaults() {
  const bool classic = Style == tsClassic;
  Changed = false;
  CustomiseContextBars = false;
  IconBrightness = classic ? 4 : 1;
  CommandRows = classic ? 2 : 3;
  CompactSpacing = true;
  ButtonSize = classic ? tbsSmall : DefaultToolBandButtonSize();
  HiddenBars.clear();
  // These are indices, not codes: they are the rows with codes 8, 9 and 10, which have no commands
  // of their own.
  if (!classic) HiddenBars = {7, 8, 9};
  ToolbarNames = true;
  TooltipMode = hmAdvanced;
  ShowPreviews = true;
  // Zero stands for no stored value and makes BarWidth and BarRowCount use the tables.
  BarWidths.fill(0);
  BarRows.fill(0);
  for (auto& c : BarContents) c.reset();
  BandWidth = 0;
  DropDownWidths.clear();
}

// Everything is taken over, Changed included, except the style, which decides what the defaults
// and the fallback contents of this object are.
void TToolbarSettings::Assign(const TToolbarSettings& other) {
  const uint8_t style = Style;
  *this = other;
  Style = style;
}

bool TToolbarSettings::IsHidden(int bar) const {
  return std::find(HiddenBars.begin(), HiddenBars.end(), bar) != HiddenBars.end();
}

// The list stays sorted and free of duplicates, so hiding a bar twice has no further effect. The
// document bar cannot be hidden by this route, and an index out of range is ignored.
void TToolbarSettings::SetHidden(int bar, bool hidden) {
  if (bar < 0 || bar >= ToolbarCount || bar == tbDocumentBar) return;
  auto it = std::find(HiddenBars.begin(), HiddenBars.end(), bar);
  if (hidden && it == HiddenBars.end()) {
    HiddenBars.push_back(bar);
    std::sort(HiddenBars.begin(), HiddenBars.end());
  } else if (!hidden && it != HiddenBars.end()) {
    HiddenBars.erase(it);
  }
}

// Earlier entries of the same bar and command go first, so one at most remains. A width of zero or
// less just forgets the stored one, and DropDownWidth returns to the table.
void TToolbarSettings::SetDropDownWidth(int bar, int32_t command, int32_t width) {
  if (bar < 0 || bar >= ToolbarCount) return;
  const uint32_t code = kBars[bar].Code;
  std::erase_if(DropDownWidths, [&](const TDropDownWidth& w) { return w.BarCode == code && w.Command == command; });
  if (width > 0) DropDownWidths.push_back({code, command, width});
}

const std::vector<int32_t>& TToolbarSettings::Contents(int bar) const {
  bar = std::clamp(bar, 0, ToolbarCount - 1);
  // A stored list wins even when it is empty: that is a bar with all its buttons removed, not one
  // without settings. The result refers to the settings' own list and must not be held across a
  // change of it.
  if (BarContents[static_cast<size_t>(bar)]) return *BarContents[static_cast<size_t>(bar)];
  if (Style == tsClassic && bar == tbClassicMain) return kClassicMain;
  return kBars[bar].Commands;
}

// ---------------------------------------------------------------- storage

bool TToolbarSettings::LoadFromText(std::string_view hexText) {
  // The whole text is tested first, so a refused one leaves the settings as they were.
  if (!IsHexText(hexText)) return false;
  LoadFromBytes(DecodeHex(hexText));
  return true;
}

// Records are laid over the present values, and a setting without a record keeps what it has. Call
// SetDefaults first where old values must not show through. Any bytes at all mark the settings as
// changed, even if no record is understood.
void TToolbarSettings::LoadFromBytes(std::string_view bytes) {
  if (!bytes.empty()) Changed = true;
  std::array<bool, ToolbarCount> contentsSeen{};
  size_t at = 0;
  // A record is a 2-byte tag, a 2-byte length and the data, so one number takes 8 bytes. As at
  // never passes the end, the unsigned subtraction cannot wrap.
  while (bytes.size() - at >= 4) {
    uint16_t tag, length;
    std::memcpy(&tag, bytes.data() + at, 2);
    std::memcpy(&length, bytes.data() + at + 2, 2);
    at += 4;
    // A record that claims more than is left ends the reading, and those applied before it stay in
    // force.
    if (length > bytes.size() - at) break;
    ApplyRecord(tag, bytes.substr(at, length), contentsSeen);
    at += length;
  }
}

void TToolbarSettings::ApplyRecord(uint16_t tag, std::string_view d, std::array<bool, ToolbarCount>& contentsSeen) {
  // Leaves v alone and returns false unless the data is exactly one 32-bit number, so a record of
  // the wrong size is passed over.
  auto single = [&](int32_t& v) {
    if (d.size() != 4) return false;
    v = ReadI32(d, 0);
    return true;
  };
  int32_t v = 0;
  switch (tag) {
    case ttCustomiseContextBars:
      if (single(v)) CustomiseContextBars = v != 0;
      break;
    case ttIconBrightness:
      // A value out of range takes the style's default instead of the nearest limit: 7 gives 4 in
      // the classic style and 1 otherwise. CommandRows is treated alike.
      if (single(v)) IconBrightness = (v >= 0 && v <= 4) ? static_cast<uint8_t>(v) : (Style == tsClassic ? 4 : 1);
      break;
    case ttCommandRows:
      if (single(v)) CommandRows = (v >= 1 && v <= 5) ? static_cast<uint8_t>(v) : (Style == tsClassic ? 2 : 3);
      break;
    case ttCompactSpacing:
      if (single(v)) CompactSpacing = v != 0;
      break;
    case ttButtonSize:
      // Here the nearest limit is taken, so 9 becomes 2. The size functions use this value as a
      // table index.
      if (single(v)) ButtonSize = static_cast<uint8_t>(std::clamp(v, 0, 2));
      break;
    case ttHiddenBars: {
      if (d.size() % 4 != 0) break;
      // The record replaces the list, defaults included, so an empty record means that no bar is
      // hidden. Data that is no whole number of codes leaves the old list.
      HiddenBars.clear();
      for (size_t i = 0; i < d.size(); i += 4) {
        const int bar = ToolbarFromCode(static_cast<uint32_t>(ReadI32(d, i)));
        if (bar >= 0 && bar != tbDocumentBar) SetHidden(bar, true);
      }
      break;
    }
    case ttToolbarNames:
      if (single(v)) ToolbarNames = v != 0;
      break;
    case ttTooltipMode:
      // The hint delays are a table of three modes: a stored value outside
      // it is clamped before it can index the table.
      if (single(v)) TooltipMode = static_cast<uint8_t>(std::clamp(v, 0, 2));
      break;
    case ttShowPreviews:
      if (single(v)) ShowPreviews = v != 0;
      break;
    case ttBarWidths:
    case ttBarRows:
      // Both tags hold pairs of bar code and value, 8 bytes each. A pair with an unknown code is
      // skipped without losing the others.
      if (d.size() % 8 != 0) break;
      for (size_t i = 0; i < d.size(); i += 8) {
        const int bar = ToolbarFromCode(static_cast<uint32_t>(ReadI32(d, i)));
        const int32_t value = ReadI32(d, i + 4);
        if (bar < 0 || bar == tbHelp) continue;
        // A width below 36 is ignored and the bar keeps the value it had, whereas the band's own
        // width is raised to 36.
        if (tag == ttBarWidths && value >= 36) BarWidths[static_cast<size_t>(bar)] = value;
        if (tag == ttBarRows && value > 0) BarRows[static_cast<size_t>(bar)] = value;
      }
      break;
    case ttBarContents: {
      if (d.size() < 4 || d.size() % 4 != 0) break;
      const int bar = ToolbarFromCode(static_cast<uint32_t>(ReadI32(d, 0)));
      // The first record of a bar wins within one load; later ones for the same bar are dropped.
      if (bar < 0 || contentsSeen[static_cast<size_t>(bar)]) break;
      contentsSeen[static_cast<size_t>(bar)] = true;
      std::vector<int32_t> ids;
      // The ids follow the 4-byte bar code. A record with the code alone gives an empty list,
      // which Contents respects.
      for (size_t i = 4; i < d.size(); i += 4) ids.push_back(ReadI32(d, i));
      BarContents[static_cast<size_t>(bar)] = std::move(ids);
      break;
    }
    case ttBandWidth:
      if (single(v)) BandWidth = std::max(v, 36);
      break;
    case ttDropDownWidths:
      if (d.size() % 12 != 0) break;
      for (size_t i = 0; i < d.size(); i += 12)
        DropDownWidths.push_back({static_cast<uint32_t>(ReadI32(d, i)), ReadI32(d, i + 4), ReadI32(d, i + 8)});
      break;
    // An unknown tag is skipped by its length, and the records after it are still read.
    default: break;
  }
}

std::string TToolbarSettings::SaveToBytes() const {
  std::string out;
  PutIntRecord(out, ttCustomiseContextBars, CustomiseContextBars ? 1 : 0);
  PutIntRecord(out, ttIconBrightness, IconBrightness);
  PutIntRecord(out, ttCommandRows, CommandRows);
  PutIntRecord(out, ttCompactSpacing, CompactSpacing ? 1 : 0);
  PutIntRecord(out, ttButtonSize, ButtonSize);
  std::string d;
  for (int bar : HiddenBars)  // kept sorted by bar index
    if (bar != tbDocumentBar) PutI32(d, static_cast<int32_t>(kBars[bar].Code));
  // Written even when empty, because without the record a load over the defaults would hide bars
  // 7, 8 and 9 again.
  PutRecord(out, ttHiddenBars, d);
  PutIntRecord(out, ttToolbarNames, ToolbarNames ? 1 : 0);
  PutIntRecord(out, ttTooltipMode, TooltipMode);
  PutIntRecord(out, ttShowPreviews, ShowPreviews ? 1 : 0);
  for (uint16_t tag : {ttBarWidths, ttBarRows}) {
    const auto& values = tag == ttBarWidths ? BarWidths : BarRows;
    d.clear();
    for (int bar = 0; bar < ToolbarCount; ++bar) {
      // Zero means the table's value and is not stored, so such a bar goes on following the table.
      // If no bar has a value, the record is left out.
      if (values[static_cast<size_t>(bar)] == 0 || bar == tbHelp) continue;
      PutI32(d, static_cast<int32_t>(kBars[bar].Code));
      PutI32(d, values[static_cast<size_t>(bar)]);
    }
    if (!d.empty()) PutRecord(out, tag, d);
  }
  for (int bar = 0; bar < ToolbarCount; ++bar) {
    const auto& contents = BarContents[static_cast<size_t>(bar)];
    if (!contents) continue;
    d.clear();
    PutI32(d, static_cast<int32_t>(kBars[bar].Code));
    // A record's length is 16 bits: at most 16383 ids follow the code.
    const size_t n = std::min<size_t>(contents->size(), (0xFFFF - 4) / 4);
    // At the limit n is 65531 / 4 = 16382, which makes 4 + 65528 = 65532 bytes of data.
    for (size_t i = 0; i < n; ++i) PutI32(d, (*contents)[i]);
    PutRecord(out, ttBarContents, d);
  }
  if (BandWidth != 0) PutIntRecord(out, ttBandWidth, BandWidth);
  if (!DropDownWidths.empty()) {
    d.clear();
    // 65535 / 12 allows 5461 entries, or 65532 bytes. Entries beyond that are not saved.
    const size_t n = std::min<size_t>(DropDownWidths.size(), 0xFFFF / 12);
    for (size_t i = 0; i < n; ++i) {
      PutI32(d, static_cast<int32_t>(DropDownWidths[i].BarCode));
      PutI32(d, DropDownWidths[i].Command);
      PutI32(d, DropDownWidths[i].Width);
    }
    PutRecord(out, ttDropDownWidths, d);
  }
  return out;
}

// Empty text stands for unchanged settings, so it must not be taken for a bar setup with nothing
// in it.
std::string TToolbarSettings::SaveToText() const {
  if (!Changed) return {};
  const std::string bytes = SaveToBytes();
  return EncodeHex(bytes.data(), bytes.size());
}

void TToolbarSettings::Load(TSettingsStorage& store, std::string_view valueName) {
  (void)LoadFromText(store.ReadString(valueName));
}

void TToolbarSettings::Save(TSettingsStorage& store, std::string_view valueName) const {
  // Returning here leaves a value stored earlier in place; it is not removed.
  if (!Changed) return;
  const std::string bytes = SaveToBytes();
  store.WriteBinary(valueName, bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- sizes

namespace {
// Table widths are for 96 dpi. The division drops the fraction: 138 at 120 dpi is 172.5 and gives
// 172.
int32_t ScaleTable(int32_t v) { return v * ToolbarMetrics().Dpi / 96; }
}  // namespace

int32_t TToolbarSettings::DefaultBarWidth(int bar) const {
  bar = std::clamp(bar, 0, ToolbarCount - 1);
  if (Style == tsClassic && bar == tbClassicMain) {
    const TToolbarMetrics& m = ToolbarMetrics();
    // Room for the first row of the classic bar: 20 buttons; 10 arrow parts and 5 separators,
    // together 15 N; 26 gaps around the 25 items; and 2 pixels more.
    return 20 * m.S + 15 * m.N + 26 * m.P + 2;
  }
  // The table is indexed by button size, then 0 for normal and 1 for compact spacing. The first
  // bar at size 1 with compact spacing is 134 wide before scaling.
  return ScaleTable(kBars[bar].Widths[std::min<uint8_t>(ButtonSize, 2)][CompactSpacing ? 1 : 0]);
}

// The bar must hold its widest single item, since the others can go on further rows. With S 24, N
// 10 and P 2, a split button as the widest gives 34 + 4 + 2 = 40.
int32_t TToolbarSettings::MinimumBarWidth(int bar) const {
  if (bar == tbDocumentBar) return ScaleTable(100);
  const TToolbarMetrics& m = ToolbarMetrics();
  int32_t widest = 0;
  for (int32_t id : Contents(bar)) {
    int32_t w;
    if (id == kSep || id == kRow)
      w = m.N;
    else if (IsDropDownBoxCommand(id))
      w = DropDownWidth(bar, id);
    else
      w = m.S + (IsSplitButtonCommand(id) ? m.N : 0);
    widest = std::max(widest, w);
  }
  return widest + 2 * m.P + 2;
}

int32_t TToolbarSettings::BarWidth(int bar) const {
  bar = std::clamp(bar, 0, ToolbarCount - 1);
  const int32_t stored = BarWidths[static_cast<size_t>(bar)];
  // The minimum is applied on reading and the stored width is not altered, so a width raised for
  // large buttons takes effect again when they become smaller.
  if (stored != 0) return std::max(stored, MinimumBarWidth(bar));
  return DefaultBarWidth(bar);
}

int32_t TToolbarSettings::BarRowCount(int bar) const {
  bar = std::clamp(bar, 0, ToolbarCount - 1);
  const int32_t stored = BarRows[static_cast<size_t>(bar)];
  return stored != 0 ? stored : kBars[bar].Rows;
}

int32_t TToolbarSettings::VerticalBandWidth() const {
  // A stored width is in real pixels and returned as it is, while the table is scaled. The table's
  // numbers equal those of the bars with codes 3 and 5.
  if (BandWidth != 0) return BandWidth;
  static const int32_t kWidths[3][2] = {{146, 126}, {163, 143}, {181, 161}};
  return ScaleTable(kWidths[std::min<uint8_t>(ButtonSize, 2)][CompactSpacing ? 1 : 0]);
}

int32_t TToolbarSettings::TableDropDownWidth(int32_t command, uint8_t buttonSize, bool compact) {
  for (const auto& b : kBoxWidths)
    if (b.Id == command) return ScaleTable(b.W[std::min<uint8_t>(buttonSize, 2)][compact ? 1 : 0]);
  // Zero tells that the command is not a drop-down box.
  return 0;
}

int32_t TToolbarSettings::DropDownWidth(int bar, int32_t command) const {
  if (bar >= 0 && bar < ToolbarCount) {
    const uint32_t code = kBars[bar].Code;
    for (auto it = DropDownWidths.rbegin(); it != DropDownWidths.rend(); ++it) {
      if (it->BarCode != code || it->Command != command) continue;
      const TRect& monitor = ScreenMetrics().MonitorRect;
      // The upper limit is never below the lower one, as std::clamp requires. With a scroll bar of
      // 17 pixels and a monitor 1920 wide the range is 34 to 480, so a stored 600 gives 480.
      const int32_t lo = 2 * UiMetrics.VScrollWidth, hi = std::max(lo, (monitor.Right - monitor.Left) / 4);
      return std::clamp(it->Width, lo, hi);
    }
  }
  // Reached also for a bar index out of range. The table width is not held to the limits above.
  return TableDropDownWidth(command, ButtonSize, CompactSpacing);
}
