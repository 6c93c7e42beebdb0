// The options records: global, filled from the settings file by
// LoadSettings, read directly by every subsystem and written back by
// SaveSettings.  Dialogs edit a copy and hand it back.  Every field is
// named after its settings key; the defaults and limits live in one place,
// the section descriptions of SettingsFile.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/settings/OverusedWordsData.h"
#include "foundation/settings/SettingsBlobs.h"
#include "platform/base/Object.h"
#include "platform/base/StringList.h"
#include "platform/base/Types.h"

// Section "General".
struct TGeneralOptions {
  int32_t RunCount = 0;       // runs before this one (0 on the first run)
  uint32_t Flags = 0;         // general flag word; bit 0 always set
  uint32_t FlagsDOn = 0;      // flag word whose bits default to on
  uint32_t FlagsDOff = 0;     // bits default to off: bit 0 apostrophes separate words,
                              // bit 8 drop missing recent entries, bit 14 no hand-over
                              // without files, bit 19 strong shading blend
  std::string UiLang;         // interface language code
  int32_t LastRunVer = 0;     // the version that ran last
  uint8_t ODlgData[4] = {};   // open dialog layout
  std::u16string FavSubfolder;
  int32_t SaveSelAsFmt = 0;   // document format of Save Selection As
  uint8_t OSDlgData[4] = {};  // view modes of the file dialogs
  std::string SavePicTmplt;   // name pattern of saved pictures
  uint32_t SavePicNumber = 0;  // number of the picture saved last
  int32_t SavePicDigits = 1;   // digits of that number, padded with "0"
  std::u16string DocTemplate;
  std::string ImportStylesFile;
  uint8_t CBCats[2] = {};     // reveal-formatting categories shown
  std::u16string InsSymbolFont;
  int32_t InsSymbolChar = 0;
  int32_t FntScale = 0;
  uint32_t HiliteCol = 0;
  uint32_t FontCol = 0;
  std::u16string IndexInstr;
  int32_t DefBulList = 0, DefNumList = 0, DefOutlList = 0;
  std::string LastBulPic;
  int32_t NoteKind = 0;       // 0 none yet, 1 footnote, 2 endnote
  std::u16string FtnCustomMarkFont;
  int32_t FtnCustMarkSymb = 0;
  int32_t SideBySideZoom = 0;
  int32_t SideBySideZoomKind = 0;
  int32_t NavObjType = 0;
  uint8_t TblData[3] = {};
  int32_t InsTableRows = 0;
  int32_t TableToTextCellSep = 0;
  int32_t WritingTarget = 0;
  int32_t WritingTargetType = 0;
  std::string HRProps;
  uint8_t DropCapProps[8] = {};
  std::u16string DropCapFont;
  std::string SavedSearches;
  std::vector<std::u16string> BFR;  // batch find and replace list, sorted
  int32_t Measurements = 0;  // 0 cm, 1 inch, 2 point, 3 pica, 4 mm
  int32_t Histories = 0;     // length of the recent lists
  std::vector<int32_t> FontSizes;  // half-points, sorted, no duplicates
  std::u16string UsrName;
  uint32_t SCFlags = 0;      // spell checking flags
  uint32_t SCUL = 0;         // misspelling underline: colour bits 0-23, style 24-31
  uint8_t InsPgNum[3] = {};
  int32_t TxtRender = 0;     // 0 system, 1 not smoothed, 2 ClearType, 3 and 4 glyph runs
  int32_t KAccels = 0;
  std::u16string TOC;        // table of contents options as a field code
  std::u16string TocTempl;
  // The optional messages' states ("OptMsg") are OptionalMessageStates().
  TStringList Notif1, Notif2;
  std::string HotKeyOverridesEx;   // the hot-key override buffer (bytes)
  TStringList ComplexCmdHotKeys[4];
  TStringList SymbolHotKeys;
  TStringList FavFonts;            // sorted
  TStringList FavSymbols;
  TDocBlobList EbookMeta{false};
  TDocBlobList WritingData{true};
  std::string Toolbars, ToolbarsClassic;  // toolbar layouts as hexadecimal text
  std::string FormatPalette;
  std::string ListGallery;         // the list gallery document as one-line RTF
  // Colour mode state.
  uint8_t ColorMode = 0;           // 0 light, 1 dark, 2 custom
  uint8_t ColorModeFollowsSystem = 0;
};

// Section "View".
struct TViewOptions {
  uint32_t Flags = 0;
  int32_t FldShading = 0;
  uint8_t Toolbars[3] = {};
  uint8_t DocBar[3] = {};
  int32_t DocBarWidth = 0;
  uint32_t SBarPanels3 = 0;
  uint8_t ControlBoard[2] = {};  // shown, position (0 left, 1 right, 2 left and right)
  int32_t CB_cx = 0;       // extra width of the first (bits 0-15) and second board (16-31), pixels
  uint32_t CBTab = 0;      // active pane index of the first (bits 0-15) and second board (16-31)
  uint32_t DisCBTabs = 0;  // switched-off pane indices, bit n for pane n
  uint32_t CBTabs2 = 0;    // pane indices that live on the second board
  int32_t DocMapLvls = 0;
  int32_t LstManType = 0;
  uint32_t FS_GUI = 0;
  int32_t DefZoom = 0;
  uint32_t Spotlight = 0;
  int32_t SpotlightH = 0;
};

// Where the caret line is kept as the caret moves ("PrefCurPos"): 0 near
// the top, 1 centred, 2 near the bottom, 3 ordinary scrolling (the default).
constexpr int32_t DefaultPrefCurPos = 3;

// Section "Edit".
struct TEditOptions {
  uint32_t Flags = 0;
  int32_t VizavErizSuggAddedLength = 0;
  int32_t ColH = 0;
  uint32_t ClipFmts = 0;
  int32_t MargBellArea = 0;
  uint8_t CaretFlags[4] = {};
  uint32_t CaretCol = 0, CaretOvrCol = 0, CaretIndCol = 0;
  uint32_t HLinkULine = 0, HLinkColor = 0;
  int32_t PrefCurPos = DefaultPrefCurPos;
};

// Flags of section "LoadSave": compact RTF files, and the caret's place
// kept in saved documents and restored when they open.
constexpr uint32_t lsCompactRtf = 0x01;
constexpr uint32_t lsKeepCaret = 0x08;

// The default of "EncHashKey": files are exchangeable between installations
// whose settings hold the same key.
constexpr const char* DefaultEncHashKey = "4b53543a20d5a1f36e0c97b2481f7ce9";

// Section "LoadSave".
struct TLoadSaveOptions {
  uint32_t Flags = 0;  // bit 4 backups, bit 6 reopen the last run's documents, bit 14 remove old backups
  std::u16string DocsToReload;
  std::string ReloadDocToActivate;
  TStringList DocWndPlacement;
  std::array<std::string, 6> Paths;  // the six standard folders (the file dialogs' start folders); empty: the default
  std::string BackupFolder;
  int32_t BackupMaxFiles = 0;
  int32_t BackupMinDiff = 0;
  int32_t BackupAutoRemoveAfter = 0;
  int32_t AutoSave = 0;
  int32_t ReuseEncPass = 0;
  // The hash key of encrypted documents ("EncHashKey", 32 hexadecimal
  // digits; DefaultEncHashKey when malformed).
  std::string EncHashKey;
  int32_t EbookMargUnit = 0;
  std::string EbookMargL, EbookMargR, EbookMargT, EbookMargB;
  int32_t EbookFntSave = 0;
  std::u16string EbookFntEmbedEx;
  std::string KindlegenCmdline;
  std::string EbookLastSavedDoc;
  std::string BatConvDestFmt;
  int32_t TxtEncoding = 0;
  int32_t TxtLineEnd = 0;
};

// Section "DefDocTemplates": the default document format and the templates
// of RTF (the general one), DOC, DOCX, encrypted documents and plain text.
struct TDefDocTemplates {
  int32_t DefDocFmt = 0;
  std::u16string Templates[5];
};

// The options set: the live one refers to the global records; the Options
// dialog's copy owns records of its own (CopyOptionsSet makes them).
class TGlobalDynamicOptions {
 public:
  TGlobalDynamicOptions() = default;
  ~TGlobalDynamicOptions();
  TGlobalDynamicOptions(const TGlobalDynamicOptions&) = delete;
  TGlobalDynamicOptions& operator=(const TGlobalDynamicOptions&) = delete;

  TGeneralOptions* General = nullptr;
  TDefDocTemplates DefDocTemplates;
  // Section "NewDocParams".
  int32_t NewDocMaximize = 0;
  int32_t NewDocIndex = 0;
  uint8_t NewDocViewMode = 0;
  uint8_t NewDocViewModeTxt = 0;
  TViewOptions* View = nullptr;
  TEditOptions* Edit = nullptr;
  TLoadSaveOptions* LoadSave = nullptr;
  bool OwnsRecords = false;
};

// Section "Envelopes".
struct TEnvelopeOptions {
  std::string LastAddrBook;
  std::u16string LastAddr;
  std::vector<std::u16string> CSVNames;
  std::string CSVTemplate;
  uint8_t Flags[3] = {};
  std::u16string RetAddr;
  int32_t Width = 0, Height = 0;
  int32_t DA_Left = 0, DA_Top = 0;
  int32_t RA_Left = 0, RA_Top = 0;
  std::string AddrFont;  // address font as RTF
};

// Section "Print".
struct TPrintOptions {
  uint32_t Flags = 0;
  std::string PrnDuplexInfoEx;
  int32_t BookletSize = 0;  // pages per booklet, a multiple of 4 up to 64; 2147483647 all
};

// Section "SaveAsWeb".
struct TSaveAsWebOptions {
  bool SepFldr = false;
  uint32_t BkClr = 0x80000000u;  // 0x80000000: no background colour (the setting's default)
  std::string BkImg;
};

// Section "ClipLib".
struct TClipLibraryOptions {
  uint32_t Flags = 0;
  std::string RecentClip;
  std::u16string AddTextClipRecentFolder;
  std::u16string AddGraphicClipRecentFolder;
};

// Section "FindReplace": the find and replace window's state and histories.
struct TFindReplaceSettings {
  int32_t Size = 0;
  int32_t FindTextFlags = 0;
  std::vector<std::u16string> FindHistory;
  std::vector<std::u16string> ReplaceHistory;
};

// Section "Autocorrect" (the AutoCorrect manager's own sections are its).
struct TAutocorrectSettings {
  uint32_t Flags = 0;
  uint32_t AutoBullets = 0;
  std::vector<std::u16string> FileExts;  // extensions after which words are left alone
};

// Section "MainWnd": the state and placement of the main window.  Every
// screen size keeps a placement of its own; those of other sizes are kept
// as they were read.
struct TMainWindowSettings {
  int32_t State = 0;  // 0 normal, 1 minimised, 2 maximised
  TRect Placement;    // for the current screen size
  std::vector<std::pair<std::string, std::string>> PlacementKeys;  // every placement key read, in file order
};

// Section "OverusedWords": the options of the analysis.
struct TOverusedWordsSettings {
  uint32_t Flags = 0;
  int32_t MinDistance = 0;
  int32_t SentSize = 0;
};

// A bar set: which tool bars, rulers and panels show (bytes 0 to 3, from
// the settings) and the view mode command (byte 4).
using TBarSet = std::array<uint8_t, 5>;

class TOptionsHolder : public TObject {
 public:
  TOptionsHolder();
  ~TOptionsHolder() override;
  TOptionsHolder(const TOptionsHolder&) = delete;
  TOptionsHolder& operator=(const TOptionsHolder&) = delete;

  // Section "Preview".
  int32_t PreviewZoom = 0;
  int32_t PreviewZoomKind = 0;
  // Bytes: horizontal ruler, vertical ruler, scroll bars (bit 0
  // horizontal, bit 1 vertical), status bar; until the settings are read
  // they hold the settings' defaults.
  TBarSet NormalBars{0, 0, 3, 1, 0};   // "View" "Ctrls"
  TBarSet PreviewBars{0, 0, 2, 1, 0};  // "Preview" "Ctrls"
  int32_t PreviewMouseMode = 0;
  // The current bar switches.
  TBarSet CurrentBars{};
  TMainWindowSettings MainWindow;
  TOverusedWordsSettings OverusedWords;
  // The blend level of shaded paragraph backgrounds (0, 1 or 2).
  uint8_t ShadingBlendLevel = 0;
  // The overused-words data of every language ("CustomData").
  TOverusedWordsStore OverusedWordsData;
  TOverusedWords_LangData* GetOverusedWordsData(uint32_t language) { return OverusedWordsData.GetLangData(language); }

  // Copies bytes 0 to 3 of the bar set into the current switches; when
  // byte 4 differs from the current one, runs the view mode command
  // 700 + byte 4 through the registered runner.
  void ApplyBarSet(const TBarSet& bars);
  using TCommandRunner = void (*)(int32_t command);
  static void SetCommandRunner(TCommandRunner runner);
};

extern TGeneralOptions GeneralOptions;
extern TViewOptions ViewOptions;
extern TEditOptions EditOptions;
extern TLoadSaveOptions LoadSaveOptions;
extern TEnvelopeOptions EnvelopeOptions;
extern TPrintOptions PrintOptions;
extern TSaveAsWebOptions SaveAsWebOptions;
extern TClipLibraryOptions ClipLibraryOptions;
extern TFindReplaceSettings FindReplaceSettings;
extern TAutocorrectSettings AutocorrectSettings;
// The live options set, referring to the records above.
TGlobalDynamicOptions& LiveOptions();

TOptionsHolder* GetOptionsHolder();

// A deep copy of an options set; the destination's records are made on
// first use.  The destination's font-size list takes the source's sizes.
void CopyOptionsSet(const TGlobalDynamicOptions& source, TGlobalDynamicOptions& destination);

// The Control Board's eleven panes are known by their index (0 Headings to
// 10 Clip Library); the settings file records each under a stored id of
// its own.  An unknown stored id means Headings.
constexpr int ControlBoardPaneCount = 11;
int32_t PaneIndexFromStoredId(uint32_t id);
uint32_t PaneStoredId(int32_t index);
// Pane sets converted bit by bit (unknown bits are dropped).
uint32_t PaneSetFromStored(uint32_t stored);
uint32_t PaneSetToStored(uint32_t set);
// The board choices made consistent (after reading and after every board
// command), in this order: with every pane switched off Headings comes
// back; a switched-off active pane of the first board gives way to the
// highest pane that is on; with two boards the second board's set loses
// the switched-off panes and the first board's active pane, an empty set
// leaves one board at the left and an active pane outside the set gives
// way to the set's highest; with one board the second board's set is
// empty.  Bytes of "ControlBoard" out of range take their defaults.
void MakeControlBoardConsistent(TViewOptions& view);
// True when the pane is the active pane of the first board, or of the
// second board while two boards are shown.
bool IsControlBoardTabActive(int32_t kind);

// Document formats by their short names in the settings ("RTF", "DOC",
// "DOCX", "ODT", "COD", "WRI", "TXT" are 0 to 6); -1 for an unknown name.
int32_t DocFormatFromShortName(std::string_view name);
const char* DocFormatShortName(int32_t format);
// 0 RTF, 1 DOC, 2 DOCX, 4 encrypted and 6 plain text can be written.
bool IsWritableDocFormat(int32_t format);
