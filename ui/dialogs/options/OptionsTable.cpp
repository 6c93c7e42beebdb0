/*
 * Describes the plain on/off options as data: each row of kBits ties a control on a page to one
 * bit of a flag word. A caller walks OptionBits, gets the word with OptionWordIn and tests or sets
 * the row's bit there, so most new checkboxes need a row and no code. OptionWordSection and
 * OptionWordKey name the same word by section and key. The three switches must agree on every
 * word, or a bit would be edited in one place and named as another.
 */
#include "ui/dialogs/options/OptionsTable.h"

#include "foundation/settings/Options.h"

namespace {

using W = TOptionWord;
// Marks the two combo box rows, SearchToolCmbBx and CalculateCmbBx, which also store a single bit.
// The remaining rows leave this last field out and take its default.
constexpr auto kFirstIsSet = TOptionControl::FirstItemIsSet;

// clang-format off
constexpr TOptionBit kBits[] = {
    // General
    {0, "NewDocChkBx", W::GeneralFlags, 24, false},
    {0, "TemplatesWndChkBx", W::GeneralFlags, 25, false},
    {0, "ContNumChkBx", W::GeneralFlags, 26, false},
    {0, "RemoveObsoleteChkBx", W::GeneralFlagsDOff, 8, false},
    {0, "ClearFilesChkBx", W::GeneralFlagsDOff, 9, false},
    {0, "ClearFoldersChkBx", W::GeneralFlagsDOff, 10, false},
    {0, "ClearSearchChkBx", W::GeneralFlagsDOff, 11, false},
    {0, "ClearEbookChkBx", W::GeneralFlagsDOff, 16, false},
    {0, "FullNamesChkBx", W::GeneralFlags, 27, false},
    {0, "NoTrashChkBx", W::GeneralFlagsDOff, 15, false},
    {0, "UpdateFieldsChkBx", W::GeneralFlags, 29, false},
    {0, "MultiInstChkBx", W::GeneralFlagsDOff, 14, false},
    {0, "CheckUpdatesChkBx", W::GeneralFlags, 4, false},
    // View
    {1, "SpaceDotsChkBx", W::GeneralFlagsDOn, 2, false},
    {1, "ParMarksChkBx", W::GeneralFlagsDOn, 3, false},
    {1, "PlaceholdersChkBx", W::ViewFlags, 0, false},
    {1, "CenteredDraftChkBx", W::ViewFlags, 1, false},
    {1, "CenteredPrintChkBx", W::GeneralFlagsDOn, 6, false},
    {1, "OneColumnChkBx", W::GeneralFlagsDOff, 1, false},
    {1, "HideSpaceChkBx", W::ViewFlags, 3, false},
    {1, "DimHeadersChkBx", W::GeneralFlagsDOn, 7, false},
    {1, "HeavyMarginsChkBx", W::GeneralFlagsDOff, 2, false},
    {1, "TitlePageChkBx", W::GeneralFlagsDOn, 8, false},
    {1, "NavToolChkBx", W::GeneralFlagsDOn, 9, false},
    {1, "HideDocBarChkBx", W::ViewFlags, 8, false},
    {1, "FsMenuChkBx", W::ViewFullScreen, 0, true},
    {1, "FsToolbarsChkBx", W::ViewFullScreen, 1, true},
    {1, "FsRulersChkBx", W::ViewFullScreen, 2, true},
    {1, "FsScrollBarsChkBx", W::ViewFullScreen, 3, true},
    {1, "FsBoardChkBx", W::ViewFullScreen, 4, true},
    {1, "FsDocBarChkBx", W::ViewFullScreen, 5, true},
    {1, "FsStatusBarChkBx", W::ViewFullScreen, 6, true},
    {1, "FsTaskbarChkBx", W::ViewFullScreen, 7, true},
    // Edit
    {2, "WholeWordsChkBx", W::EditFlags, 4, false},
    {2, "DragDropChkBx", W::EditFlags, 0, false},
    {2, "DiscreteScrollChkBx", W::EditFlags, 6, false},
    {2, "GroupUndoChkBx", W::EditFlags, 1, false},
    {2, "FormatNoSelChkBx", W::EditFlags, 7, false},
    {2, "UndoAfterSaveChkBx", W::EditFlags, 2, false},
    {2, "AddressWordsChkBx", W::EditFlags, 8, false},
    {2, "FindWordChkBx", W::EditFlags, 3, false},
    {2, "ListKeysChkBx", W::EditFlags, 10, false},
    {2, "SmartCutChkBx", W::EditFlags, 5, false},
    {2, "CtrlClickChkBx", W::EditFlags, 15, false},
    {2, "ClipHistoryChkBx", W::EditFlags, 11, false},
    {2, "InstancesChkBx", W::EditFlags, 16, true},
    {2, "FastNavChkBx", W::EditFlags, 20, true},
    {2, "FavOnlyChkBx", W::GeneralFlags, 28, false},
    {2, "ApostropheChkBx", W::GeneralFlagsDOff, 0, false},
    {2, "WrapPointsChkBx", W::GeneralFlagsDOff, 3, false},
    {2, "AdjustPicturesChkBx", W::GeneralFlagsDOn, 16, false},
    {2, "ClickBulletsChkBx", W::GeneralFlagsDOn, 10, false},
    {2, "CtrlHomeChkBx", W::GeneralFlagsDOn, 11, false},
    {2, "EditReadOnlyChkBx", W::GeneralFlagsDOff, 18, false},
    {2, "SearchToolCmbBx", W::EditFlags, 21, false, kFirstIsSet},
    {2, "CalculateCmbBx", W::GeneralFlagsDOff, 4, false, kFirstIsSet},
    {2, "ClipRtfChkBx", W::EditClipFormats, 0, true},
    {2, "ClipHtmlChkBx", W::EditClipFormats, 1, true},
    {2, "ClipTextChkBx", W::EditClipFormats, 2, true},
    {2, "ClipBitmapChkBx", W::EditClipFormats, 3, true},
    {2, "ClearClipChkBx", W::GeneralFlagsDOff, 12, false},
    // Load/Save
    {3, "ReloadChkBx", W::LoadSaveFlags, 6, false},
    {3, "OpenLinksChkBx", W::LoadSaveFlags, 8, false},
    {3, "WebImagesChkBx", W::LoadSaveFlags, 9, false},
    {3, "TxtConvDlgChkBx", W::GeneralFlagsDOff, 5, false},
    {3, "SuggestNameChkBx", W::LoadSaveFlags, 1, false},
    {3, "DocPropsChkBx", W::LoadSaveFlags, 2, false},
    {3, "SameFolderChkBx", W::GeneralFlagsDOn, 15, false},
    {3, "SaveCaretChkBx", W::LoadSaveFlags, 3, false},
    {3, "CompactRtfChkBx", W::LoadSaveFlags, 0, false},
    {3, "BinaryPicsChkBx", W::GeneralFlagsDOff, 6, false},
    {3, "DocBarSaveChkBx", W::GeneralFlagsDOn, 12, false},
    // Colors
    {4, "AdjustTextChkBx", W::GeneralFlagsDOn, 20, false},
    {4, "BlackWhiteChkBx", W::GeneralFlagsDOff, 19, false},
    // Spellcheck ("Spellcheck As-You-Type" is handled apart: it asks about
    // Vizav Eriz)
    {5, "UnderlineChkBx", W::GeneralSCFlags, 8, false},
    {5, "IgnoreCapsChkBx", W::GeneralSCFlags, 0, false},
    {5, "IgnoreAllCapsChkBx", W::GeneralSCFlags, 1, false},
    {5, "IgnoreNumbersChkBx", W::GeneralSCFlags, 2, false},
    {5, "IgnoreMixedChkBx", W::GeneralSCFlags, 3, false},
    {5, "IgnoreAddressesChkBx", W::GeneralSCFlags, 4, false},
    {5, "DoubledWordsChkBx", W::GeneralSCFlags, 6, false},
    // Text Layout
    {6, "JustifyBreakChkBx", W::GeneralFlagsDOn, 1, false},
    {6, "JustifyNbspChkBx", W::GeneralFlagsDOn, 0, false},
    // Accessibility
    {7, "ItalicCursorsChkBx", W::GeneralFlagsDOn, 13, false},
    {7, "TypingAnimChkBx", W::GeneralFlagsDOff, 13, false},
};
// clang-format on

constexpr TOptionPage kPages[] = {{0, "GeneralPnl"}, {1, "ViewPnl"},  {2, "EditPnl"},       {3, "LoadSavePnl"},
                                  {4, "ColorsPnl"},  {5, "SpellPnl"}, {6, "TextLayoutPnl"}, {7, "AccessPnl"}};

}  // namespace

// The four General words share the default branch. A word added to the enumeration without a case
// here would silently be placed in "General", so a new word of another section needs its own case.
const char* OptionWordSection(TOptionWord word) {
  switch (word) {
    case W::ViewFlags:
    case W::ViewFullScreen: return "View";
    case W::EditFlags:
    case W::EditClipFormats: return "Edit";
    case W::LoadSaveFlags: return "LoadSave";
    default: return "General";
  }
}

// The key is unique only together with the section: GeneralFlags, ViewFlags, EditFlags and
// LoadSaveFlags all give "Flags". For example, ViewFullScreen is "FS_GUI" in "View", while
// LoadSaveFlags is "Flags" in "LoadSave".
const char* OptionWordKey(TOptionWord word) {
  switch (word) {
    case W::GeneralFlagsDOn: return "FlagsDOn";
    case W::GeneralFlagsDOff: return "FlagsDOff";
    case W::ViewFullScreen: return "FS_GUI";
    case W::EditClipFormats: return "ClipFmts";
    case W::GeneralSCFlags: return "SCFlags";
    default: return "Flags";
  }
}

// The result refers to the field itself, so setting a bit through it changes the options passed
// in, and it is valid as long as they are. The pointer to the section concerned must not be null.
// For AdjustTextChkBx the word is FlagsDOn and the bit 20, which makes the mask 1 << 20 =
// 0x100000.
uint32_t& OptionWordIn(TGlobalDynamicOptions& options, TOptionWord word) {
  // There is no default branch, so compilers that check switches over enumerations can warn when a
  // new word has no case here.
  switch (word) {
    case W::GeneralFlags: return options.General->Flags;
    case W::GeneralFlagsDOn: return options.General->FlagsDOn;
    case W::GeneralFlagsDOff: return options.General->FlagsDOff;
    case W::ViewFlags: return options.View->Flags;
    case W::ViewFullScreen: return options.View->FS_GUI;
    case W::EditFlags: return options.Edit->Flags;
    case W::EditClipFormats: return options.Edit->ClipFmts;
    case W::LoadSaveFlags: return options.LoadSave->Flags;
    case W::GeneralSCFlags: return options.General->SCFlags;
  }
  // Reached only by a value outside the listed words. A reference has to refer to something, so
  // General's Flags stands in, the same word that the default branches of the two naming functions
  // give.
  return options.General->Flags;
}

// The span views the constant table without copying it and stays valid for the whole run. Rows are
// grouped by page number, and the same flag word occurs on several pages, so code that writes one
// page must change single bits and not whole words.
std::span<const TOptionBit> OptionBits() { return kBits; }
// The page numbers 0 to 7 are the ones in the first field of the kBits rows, so renumbering a page
// means changing both tables.
std::span<const TOptionPage> OptionPages() { return kPages; }
