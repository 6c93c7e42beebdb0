// The state of one run of the Word binary reader, shared by its units
// (text and pieces in WordReader.cpp, properties in WordProperties.cpp,
// styles, fonts and document properties in WordStyles.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/formats/Borders.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "filters/doc/EscherRecords.h"
#include "filters/doc/WordLists.h"
#include "filters/doc/WordStorage.h"
#include "filters/doc/WordStories.h"
#include "foundation/core/BoundedReader.h"

class TField;
class TReaderContext;
class TPar;
class TSection;
class TStoryBuilder;
class TStyleList;

namespace word {

// An fc/lcb pair of the FIB.
struct TFcLcb {
  uint32_t Fc = 0;
  uint32_t Lcb = 0;
};

enum TStory : int { stText = 0, stFtn, stHdd, stAtn, stEdn, stTxbx, stHdrTxbx, StoryKinds };

struct TFib {
  bool Word97 = false;
  uint16_t Ident = 0, NFib = 0, Lid = 0;
  bool Complex = false, Encrypted = false, Table1 = false;
  uint32_t FcMin = 0;
  int32_t Ccp[StoryKinds] = {};
  TFcLcb Stshf, PlcffndRef, PlcffndTxt, PlcfSed, PlcfHdd, BteChpx, BtePapx, SttbfFfn, PlcfFldMom, SttbfBkmk, PlcfBkf,
      PlcfBkl, Dop, SttbfAssoc, Clx, PlcSpaMom, PlcSpaHdr, PlcfendRef, PlcfendTxt, DggInfo, PlcftxbxTxt, PlcfHdrtxbxTxt,
      PlcfLst, PlfLfo, PlcfFldHdr, PlcfFldFtn, PlcfFldEdn;
  // The CP where a story starts.
  int32_t StoryStart(int story) const;
};
// Reads the FIB from the start of the "WordDocument" stream; raises
// EBadInput when the stream is too short for one or the identifier is not a
// Word one.
TFib ParseFib(std::string_view stream);

struct TPiece {
  int32_t CpStart = 0, CpEnd = 0;
  uint32_t Fc = 0;  // byte offset of the first character in the main stream
  bool Unicode = false;
  uint16_t Prm = 0;
};

// Paragraph and table properties as sprms leave them; every value starts
// undefined (UndefinedProp, or the format's markers).
struct TParState {
  TParFormat Format;
  int32_t Style = UndefinedProp;  // style index in the document's list
  int32_t Ttp = UndefinedProp, InnerTtp = UndefinedProp, InnerCell = UndefinedProp, Depth = UndefinedProp;
  int32_t RowAlignment = UndefinedProp, GapHalf = UndefinedProp, RowHeight = UndefinedProp;
  int32_t CantSplit = UndefinedProp, HeaderRow = UndefinedProp, TableShading = UndefinedProp;
  int32_t PreferredWidth = UndefinedProp;
  int32_t DefaultPadding[4] = {UndefinedProp, UndefinedProp, UndefinedProp, UndefinedProp};  // left, top, right, bottom
  // The row definition: CellCount undefined until a definition was read.
  int32_t CellCount = UndefinedProp;
  std::array<int32_t, MaxRowCells + 1> Edges{};
  std::array<TTableCell, MaxRowCells> Cells{};
  TBorderSide TableBorders[6];  // top, left, bottom, right, inside horizontal, inside vertical
  bool TableBordersSet = false;
  int32_t Dcs = UndefinedProp, DropCapDistance = UndefinedProp;
  // The paragraph's list index (1-based, into the list overrides).
  int32_t Ilfo = UndefinedProp;
  // The border sides that sprms set (left, top, right, bottom, between).
  TBorderSet Borders;
  bool BordersSet = false;
  void Reset();
};

// Character properties as sprms leave them: the 23 format properties
// (toggles hold 0, 1, 128 as the style or 129 the opposite) and the
// extension values.
struct TCharState {
  TCharFormat Format;
  int32_t Special = UndefinedProp, SymbolFont = UndefinedProp, SymbolChar = UndefinedProp;
  int32_t Object = UndefinedProp, Data = UndefinedProp, Ole2 = UndefinedProp;
  int32_t PicLocation = UndefinedProp, ObjLocation = UndefinedProp, Deleted = UndefinedProp;
  int32_t EastAsianFont = UndefinedProp, Hint = UndefinedProp, Charset = UndefinedProp;
  void Reset();
};

struct TSectionState {
  int32_t Orientation, PageWidth, PageHeight, Left, Right, Top, Bottom, HeaderTop, FooterBottom;
  int32_t TitlePage, Columns, BreakCode, EvenlySpaced, ColumnSpacing, LineBetween;
  int32_t PageNumberFormat, PageNumberStart, PageNumberRestart;
  int32_t LineNumberRestart, LineNumberStep, LineNumberDistance, LineNumberStart;
  std::vector<std::pair<int32_t, int32_t>> ColumnWidths;  // width and spacing by column, -1 unset
  // Word 6/95: which of the six header and footer texts the section has
  // (bits 0-5 in slot order).
  int32_t HeaderPresence = 0;
  // Note options the section sets (undefined: the first section's).
  int32_t FootnotePosition = UndefinedProp, FootnoteFormat = UndefinedProp, FootnoteStart = UndefinedProp,
          FootnoteRestart = UndefinedProp;
  int32_t EndnoteFormat = UndefinedProp, EndnoteStart = UndefinedProp, EndnoteRestart = UndefinedProp;
  TSectionState();
};

struct TFontEntry {
  int32_t Handle = 0;
  uint8_t Charset = 0;
  std::u16string Name;
};

// One cached 512-byte property page of the main stream with its runs.
struct TFkpCache {
  int64_t Page = -1;
  std::vector<uint32_t> Fcs;          // run count + 1 boundaries
  std::vector<uint16_t> Offsets;      // byte offset of each run's properties, 0 none
  uint32_t RunStart = 1, RunEnd = 0;  // the run found last (empty when start > end)
  uint16_t RunOffset = 0;             // its properties' offset in the page, 0 none
  std::string Bytes;
};

// A field whose marks the text has opened (WordFields.cpp).
struct TOpenField {
  TField* Field = nullptr;
  int32_t StartCp = 0;
  bool InCode = true;
  bool Collect = true;  // the code text is kept (the first levels only)
  std::u16string Code;
  TPar* Par = nullptr;  // where the result starts
  int32_t Offset = 0;
};
// A story's field plex: start CPs and the field types there.
struct TFieldPlex {
  std::vector<int32_t> Cps;
  std::vector<uint8_t> Types;  // 0xFF where the entry is no field start
};
// A bookmark: its field, start and end CPs, where and whether its start
// mark was placed.
struct TBookmark {
  TField* Field = nullptr;
  int32_t Start = 0, End = 0;
  TPar* StartPar = nullptr;
  int32_t Story = 0;
  bool Open = false, Closed = false;
};

class TReader {
 public:
  explicit TReader(TReaderContext& context);
  ~TReader();
  void Read(bool propertiesOnly);

  // ---- Sprms (WordProperties.cpp)
  void ApplyPapx(const uint8_t* grpprl, size_t size, TParState& state, bool styleMode, int32_t baseStyle);
  void ApplyParaSprm(const uint8_t* sprm, size_t length, TParState& state, bool styleMode, int32_t baseStyle);
  void ApplyChpx(const uint8_t* grpprl, size_t size, TCharState& state);
  void ApplyCharSprm(const uint8_t* sprm, size_t length, TCharState& state);
  void ApplySectionSprms(const uint8_t* grpprl, size_t size, TSectionState& state);

 private:
  // ---- Streams and tables (WordReader.cpp)
  std::string_view TableBytes(const TFcLcb& pair, bool required) const;
  void OpenStreams();
  void ReadPieces();
  void ReadStoryPlexes();
  // The paragraphs of a range of CPs outside the main text, not in the
  // document (the caller owns them).
  std::vector<TPar*> ReadStoryText(int32_t from, int32_t to);
  void NewReaderParagraph();
  void ReadNotes();
  void ReadHeadersFooters();
  // The header plex with an entry for every slot (Word 6/95 files leave
  // out the texts they do not have) and the separator texts removed: six
  // start CPs per section, then the end of the last text.
  std::vector<int32_t> NormalizeHeaderPlex();
  void ReadText();
  void ReadPiece(const TPiece& piece, int32_t cpFrom, int32_t cpTo);
  void HandleChar(char16_t c, bool special, int32_t cp);
  void EndParagraph(bool withMark);
  void EndCell();
  void EndRow();
  void SectionBreak(int32_t cp);
  void EmitFormat();
  void AppendText(char16_t c);
  void AppendSpecial(char16_t kind);
  void FinishText();

  // ---- Fields and bookmarks (WordFields.cpp)
  void ReadFieldPlexes();
  void ReadBookmarks();
  void HandleMarkers(int32_t cp);
  void FieldBegin(int32_t cp);
  void FieldSeparator();
  void FieldEnd();
  // Within the result of a field that shows none (SET): its text is not read.
  bool InHiddenFieldResult() const;
  // Adds a character of a field's code; false when no code is being read.
  bool AddCodeChar(char16_t c);
  // The field of a code: its type from the story's plex, else from the
  // code's first word; nil when the type is unknown.
  TField* MakeField(const std::u16string& code, int32_t startCp, uint8_t plexType);
  uint8_t FieldTypeAt(int32_t cp) const;
  void StartFieldResult(TOpenField& open);
  // The field's end mark: on the paragraph being read when it holds text
  // (or always), else before the end mark of the paragraph before.
  void PlaceEndMark(TField& field, bool always);
  // Closes the fields still open at the end of a story, and the bookmarks
  // that started in it.
  void CloseOpenFields();
  void EndBookmark(TBookmark& bookmark);
  TPar* PreviousParagraph() const;

  // ---- Pictures (WordPictures.cpp)
  // The inline picture of the special character 1 at the run's picture
  // location; the floating picture anchored at a special character 8.
  void ReadInlinePicture();
  void ReadDrawnObject(int32_t cp);
  // The picture bytes of an FBSE's body: its BLIP follows the FBSE or lies
  // in the document stream at its delay offset.
  bool PictureOfFbse(std::string_view fbse, std::string& bytes) const;
  // The paragraphs of a text box (its index in the main or header text-box
  // story) flowed into the text at the anchor.
  void FlowTextBox(int32_t index);
  // The text boxes of the shapes of a group container, one after another.
  void FlowGroupTextBoxes(const TEscherRecord& group);
  char16_t Decode8(uint8_t b);

  // ---- Properties (WordProperties.cpp)
  void ReadBinTables();
  bool FindRun(TFkpCache& cache, const std::vector<uint32_t>& binFcs, const std::vector<uint32_t>& binPages,
               uint32_t fc, bool paragraph);
  void UpdateRuns(uint32_t fc, const TPiece& piece);
  void ComputeParFormat(const TPiece& piece);
  void ComputeCharFormat(const TPiece& piece);
  void ApplyPieceSprms(const TPiece& piece, TParState* par, TCharState* chars);
  void ApplyListLevel(TParState& state);
  void MakeLists();
  // The list handle of a paragraph's list index; 0 for none or an unknown one.
  int32_t ListHandleOfIndex(int32_t ilfo) const;
  void ApplyTabChanges(const uint8_t* op, size_t size, TParState& state, bool withClose, bool styleMode,
                       int32_t baseStyle);
  void ApplyTableSprm(uint16_t sprm, const uint8_t* op, size_t size, TParState& state);
  void ApplyDefTable(const uint8_t* op, size_t size, TParState& state, bool word6);
  int32_t StyleIndexOfIstd(int32_t istd) const;
  void ReadSections();
  void ApplySectionState(TSection& section, const TSectionState& state);
  TSectionState SectionStateAt(size_t index);
  TTableRow* MakeRow(const TParState& state, int32_t cellsSeen);

  // ---- Styles, fonts, document properties (WordStyles.cpp)
  void ReadDop();
  void ReadFonts();
  void ReadStyleSheet();
  void ReadDocProperties();

  TReaderContext& FContext;
  TWordStorage FStorage;
  std::string FMain, FTable, FData;
  bool FHasData = false;
  TFib FFib;
  std::string FClx;
  std::vector<TPiece> FPieces;
  std::vector<std::string> FPrcs;  // grpprls of the CLX's Prc entries

  std::vector<TFontEntry> FFonts;
  TWordLists FLists;
  // The handle of the document list made for each list override, 0 none.
  std::vector<uint32_t> FListHandles;
  TWordStoryPlexes FStories;
  uint8_t FDopHeaderFlags = 0;
  int32_t FStory = stText;  // the story being read  // Word 6/95: the separator texts the file has
  // Notes: the builder that takes them, the references met in the main text
  // (field, endnote, index) and the paragraphs of a story being read.
  std::unique_ptr<TStoryBuilder> FStoryBuilder;
  struct TNoteRef {
    TField* Reference;
    bool Endnote;
    size_t Index;
  };
  std::vector<TNoteRef> FNoteRefs;
  std::vector<TPar*>* FStoryPars = nullptr;
  // The drawing group (pictures and shapes of the document), as records.
  std::unique_ptr<TEscherRecord> FDrawings;
  // Styles: the document's list index of each paragraph style's istd, the
  // character styles (by istd) with their complete formats.
  std::vector<int32_t> FIstdToStyle;
  std::vector<int32_t> FIstdIsCharStyle;
  std::vector<TCharFormat> FCharStyles;  // by istd, undefined where no character style
  int32_t FDefaultFontIndex = 0;
  TCharFormat FDefaultChar;

  // Bin tables and their cached pages.
  std::vector<uint32_t> FPapFcs, FPapPages, FChpFcs, FChpPages;
  TFkpCache FPapCache, FChpCache;
  bool FPapValid = false, FChpValid = false;

  // The current run's properties.
  TParState FPar;
  TCharState FChar;
  TParFormat FParFormat;   // computed paragraph format of the run
  TCharFormat FRunFormat;  // computed character format of the run
  TCharFormat FEmitted;    // what the paragraph's codes have in effect
  bool FRunSpecial = false, FRunDeleted = false;
  int32_t FSymbolFont = -1;
  char16_t FSymbolChar = 0;
  int FCodePage = 1252;
  std::array<char16_t, 256> FDecode{};
  int FDecodePage = -1;

  // Sections: CPs of the section boundaries and the SEPX offsets.
  std::vector<int32_t> FSedCps;
  std::vector<uint32_t> FSedFcs;
  size_t FNextSection = 0;  // index of the section the text is in

  // Fields (WordFields.cpp): the open fields, innermost last.  A field is
  // made when its code ends (at its separator, or at its end when it has
  // none); its start mark goes where its result begins.
  std::vector<TOpenField> FFields;
  size_t FCodeLevels = 0;     // open fields whose code is being read
  size_t FFieldOverflow = 0;  // fields opened past the deepest level kept
  TFieldPlex FFieldPlexes[StoryKinds];
  // Bookmarks and their boundaries in CP order.
  std::vector<TBookmark> FBookmarks;
  std::vector<std::pair<int32_t, size_t>> FBookmarkStarts, FBookmarkEnds;
  size_t FNextBookmarkStart = 0, FNextBookmarkEnd = 0;
  int32_t FLastMarkerCp = -2;
  bool FSkipToFieldSeparator = false;
  int32_t FCellsInRow = 0;
  bool FParHasText = false;
};

// The picture of a BLIP record (header included): PNG and JPEG bytes as
// they are, metafiles inflated when compressed.  False for bitmaps, other
// kinds and damaged records.
bool ReadWordBlip(std::string_view record, std::string& bytes);

// The strings of a string table (STTB): the extended UTF-16 form of Word
// 97, else 8-bit strings in code page 1252.  A damaged table gives the
// strings before the damage.
std::vector<std::u16string> ReadWordSttb(std::string_view table, bool word97);

// Colour of a Word colour number (ico): 0 and above 16 automatic.
int32_t IcoColor(uint32_t ico);
// A Word 97 COLORREF: the automatic colour when its high byte is 0xFF.
int32_t CvColor(uint32_t cv);
TBorderSide Brc97(const uint8_t* p);
TBorderSide Brc80(const uint8_t* p);
TBorderSide Brc6(uint16_t brc);

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Get16(std::string_view s, size_t at) {
  return at + 2 <= s.size() ? Get16(reinterpret_cast<const uint8_t*>(s.data()) + at) : 0;
}
inline uint32_t Get32(std::string_view s, size_t at) {
  return at + 4 <= s.size() ? Get32(reinterpret_cast<const uint8_t*>(s.data()) + at) : 0;
}

}  // namespace word
