// The state of one run of the Word 97 writer, shared by its units: the
// order of writing and the FIB (WordWriter.cpp), the text, pieces and
// property pages (WordTextWriter.cpp), the sprm encoders (WordSprms.cpp),
// style sheet, fonts and lists (WordStyleWriter.cpp), and the document
// properties (WordDocProperties.cpp).  The streams are built in memory and
// put into the compound file at the end.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/model/formats/FormatRecords.h"
#include "document/model/text/Paragraph.h"
#include "document/model/text/TextPositions.h"

class TAutoList;
class TDoc;
class TField;
class TPar;
class TSection;
class TShape;
class TWriterContext;
struct TListLevel;
struct TTextRange;

namespace wordwrite {

constexpr uint32_t FibSize = 1536;
constexpr uint32_t TextStart = 0x600;  // fcMin
constexpr uint32_t PageSize = 512;

// The fc/lcb pairs the writer fills (their index in the FIB's fc/lcb block).
enum TFibPair : int {
  fpStshf = 1,
  fpPlcffndRef = 2,
  fpPlcffndTxt = 3,
  fpPlcfSed = 6,
  fpPlcfHdd = 11,
  fpPlcfBteChpx = 12,
  fpPlcfBtePapx = 13,
  fpSttbfFfn = 15,
  fpPlcfFldMom = 16,
  fpPlcfFldHdr = 17,
  fpPlcfFldFtn = 18,
  fpPlcfFldAtn = 19,
  fpSttbfBkmk = 21,
  fpPlcfBkf = 22,
  fpPlcfBkl = 23,
  fpDop = 31,
  fpSttbfAssoc = 32,
  fpClx = 33,
  fpPlcSpaMom = 40,
  fpPlcSpaHdr = 41,
  fpPlcfendRef = 46,
  fpPlcfendTxt = 47,
  fpPlcfFldEdn = 48,
  fpDggInfo = 50,
  fpPlfLst = 73,
  fpPlfLfo = 74,
  fpPlcfBteLvc = 86,
  fpSttbListNames = 91,
};

// Little-endian appends to a byte buffer.
inline void Put8(std::string& out, uint32_t v) { out += static_cast<char>(v & 0xFF); }
inline void Put16(std::string& out, uint32_t v) {
  Put8(out, v);
  Put8(out, v >> 8);
}
inline void Put32(std::string& out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}
inline void Set16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Set32(uint8_t* p, uint32_t v) {
  Set16(p, v);
  Set16(p + 2, v >> 16);
}
inline uint32_t Get32Le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutUtf16(std::string& out, std::u16string_view s) {
  for (const char16_t c : s) Put16(out, c);
}

// One 512-byte property page being filled (character or paragraph runs).
// The runs' boundaries and block offsets are kept apart until the page is
// finished; the blocks are stored from the end of the page downwards.
struct TFkpPage {
  std::array<uint8_t, PageSize> Bytes{};
  std::vector<uint32_t> Fcs;         // run count + 1 boundaries
  std::vector<uint8_t> Offsets;      // block offset / 2 of each run, 0 none
  uint32_t BlockTop = PageSize - 1;  // offset of the lowest block stored
  size_t Runs() const { return Offsets.size(); }
};

struct TWordWriteContext {
  TWordWriteContext(TWriterContext& save);

  TWriterContext& Save;
  TDoc& Doc;

  // The streams.
  std::string Main;   // "WordDocument"
  std::string Table;  // "1Table"
  std::string Data;   // "Data", written when not empty
  std::array<uint8_t, FibSize> Fib{};

  // ---- Text state
  uint32_t Shift = 0;  // 0: 8-bit text, 1: UTF-16
  uint32_t FcMac = TextStart;
  std::vector<uint32_t> PieceCps, PieceFcs;
  TFkpPage ChpPage, PapPage;
  std::vector<std::array<uint8_t, PageSize>> ChpPages, PapPages;
  TCharFormat Running{};
  uint32_t RunStart = TextStart;
  uint32_t ParStart = TextStart;
  // The formats of the current paragraph group's style (its based-on chain
  // applied) and that style's index.
  TCharFormat StyleChar{};
  TParFormat StylePar{};
  int32_t GroupStyle = -1;
  // The cells of a row that the range keeps (a range that ends inside a
  // table writes the row's end for its own cells only).
  int32_t KeptFirstCell = 0;
  int32_t KeptLastCell = INT32_MAX;
  // Paragraph property lists already moved to the Data stream, with the
  // position of their length word.
  std::map<std::string, uint32_t> LargePapx;

  // ---- Story state
  int32_t Story = 0;  // 0 main text, 1 footnotes, 2 endnotes, 3 headers and footers
  bool ExtraStories = false;
  // A note reference (or a note's own number) is being written; of an
  // endnote.  They select the reference style of the character sprms.
  bool NoteReference = false;
  bool Endnote = false;
  // Pairs of the CP of the first character after a section and the section.
  std::vector<std::pair<int32_t, TSection*>> Sections;
  int32_t Ccp[4] = {0, 0, 0, 0};  // main text, footnotes, headers, endnotes
  // The range being saved (the save's range; private bookmarks may
  // lengthen its last paragraph).
  TTextRange Range{};
  // The CP at which the story being written starts.
  int32_t StoryStart = 0;
  // Per story kind (0 main text, 1 footnotes, 2 endnotes, 3 headers) the
  // field marks' CPs, relative to the story, and their descriptors.
  std::vector<uint32_t> FieldCps[4];
  std::vector<uint16_t> FieldFlds[4];
  // Fields whose start mark was written and whose end was not, and the
  // character format at the first character of each field written.
  std::vector<TField*> OpenFields;
  std::map<const TField*, TCharFormat> FieldFormats;
  // The character format at the first character inside the field whose
  // start mark is being handled.
  TCharFormat FieldInside{};
  // Per note kind (0 footnotes, 1 endnotes): the references' CPs, whether
  // each is numbered automatically, the note bodies in reference order and
  // the CPs of the note texts in their story.
  std::vector<uint32_t> NoteRefCps[2];
  std::vector<uint16_t> NoteRefAuto[2];
  std::vector<TField*> NoteBodies[2];
  std::vector<uint32_t> NoteTextCps[2];
  // The CPs of the header story's texts.
  std::vector<uint32_t> HeaderCps;
  // Bookmarks in start order, their start CPs, the index of each one's end
  // and the end CPs in text order.
  std::vector<TField*> Bookmarks;
  std::vector<uint32_t> BookmarkStarts;
  std::map<const TField*, int32_t> BookmarkEndIndex;
  std::vector<uint32_t> BookmarkEnds;
  // The drop cap whose paragraph is being ended.
  const TField* DropCap = nullptr;
  int32_t CollapsedCounter = 0;
  // Bookmarks made for the write, and the paragraph they were put into with
  // its state before (restored at the end).
  std::vector<std::unique_ptr<TField>> TempBookmarks;
  TPar* MarkedPar = nullptr;
  TParSnapshot MarkedParState{};

  // ---- Drawings: 0 the main text (and notes), 1 headers and footers.
  struct TDrawing {
    std::vector<TShape*> Shapes;
    std::vector<uint32_t> AnchorCps;
    std::vector<std::string> Spas;
  };
  TDrawing Drawings[2];
  // The id each floating shape has in its drawing.
  std::map<const TShape*, uint32_t> ShapeIds;
  // Inline pictures written so far (their shapes take ids of their own).
  uint32_t InlinePictures = 0;
  std::vector<TShape*> PictureBullets;
  // Picture-bullet number of each list level that has one.
  std::map<const TListLevel*, int32_t> PictureBulletNumbers;

  // ---- Numbering of fonts, styles and lists (valid during the write)
  // Written font number by registered font handle, and the handles in
  // number order.
  std::map<int32_t, int32_t> FontNumbers;
  std::vector<int32_t> FontOrder;
  // Written style number (istd) of every style of the document's list; the
  // index of the first style added for the write (-1 before).
  std::vector<int32_t> Istd;
  int32_t FirstWriterStyle = -1;
  int32_t HighestIstd = 0;
  // The used lists in document list order; number = position + 1.
  std::vector<TAutoList*> Lists;
  std::map<uint32_t, int32_t> ListNumbers;  // by list handle

  // The Data stream is in use (pictures or large property lists).
  bool HasData() const { return !Data.empty(); }
  void SetPair(int index, uint32_t fc, uint32_t lcb);
  uint32_t PairFc(int index) const;
  uint32_t PairLcb(int index) const;
  void SetFib16(uint32_t offset, uint32_t v) { Set16(Fib.data() + offset, v); }
  void SetFib32(uint32_t offset, uint32_t v) { Set32(Fib.data() + offset, v); }
  // The written number of a font handle (0, Times New Roman, when unknown).
  int32_t FontNumber(int32_t handle) const;
  // The istd of a style index (0 when unknown).
  int32_t IstdOf(int32_t style) const;
  // The istd of the style with a built-in id (0 when none).
  int32_t IstdOfBuiltIn(int32_t id) const;
  // The written number of a list handle (0 when not written).
  int32_t ListNumber(uint32_t handle) const;
};

// Pads a stream with zeros to the next multiple of 512.
void AlignTo512(std::string& stream);

// ---- Property encoding (WordSprms.cpp)
void EncodeCharSprms(const TWordWriteContext& c, const TCharFormat& format, std::string& out);
// The istd (when the format has a style) and the paragraph sprms; in style
// mode the tab changes are those of a style-sheet entry.
void EncodeParSprms(const TWordWriteContext& c, const TParFormat& format, std::string& out, bool styleMode);
void EncodeTabSprm(const TWordWriteContext& c, const TParFormat& format, std::string& out, bool styleMode);
// The row sprms appended to the list of a paragraph that ends a table row,
// for the cells KeptFirstCell to KeptLastCell.
void EncodeRowSprms(const TWordWriteContext& c, const TPar& rowEnd, std::string& out);
// 4-byte and 8-byte border codes and the 10-byte shading operand.
uint32_t EncodeBrc80(int32_t width, int32_t style, int32_t color, int32_t spacing);
void PutBrc97(std::string& out, int32_t width, int32_t style, int32_t color, int32_t spacing);
void PutShading(std::string& out, int32_t color);

// ---- Style sheet, fonts and lists (WordStyleWriter.cpp)
void AssignFontIndexes(TWordWriteContext& c);
void AddWriterStyles(TWordWriteContext& c);
void RemoveWriterStyles(TWordWriteContext& c);
void NumberLists(TWordWriteContext& c);
void WriteStyleSheet(TWordWriteContext& c);
void WriteLists(TWordWriteContext& c);
void WriteFontTable(TWordWriteContext& c);

// ---- Text, pieces and property pages (WordTextWriter.cpp)
void WriteTextAndProperties(TWordWriteContext& c);
// The CP of the next character to be written.
inline int32_t CurrentCp(const TWordWriteContext& c) { return static_cast<int32_t>((c.FcMac - TextStart) >> c.Shift); }
// Characters in the text's width.
void WriteChar(TWordWriteContext& c, char16_t ch);
void WriteChars(TWordWriteContext& c, std::u16string_view text);
// Ends the pending character run with the running format.
void FlushCharRun(TWordWriteContext& c);
// Ends the pending character run with a format of its own plus sprms.
void AddCharRunWith(TWordWriteContext& c, const TCharFormat& format, const std::string& extraSprms);
// The paragraphs of a range in style groups: the number of characters.
int32_t WriteRange(TWordWriteContext& c, const TTextRange& range);
// A paragraph mark of its own with a paragraph's properties.
void WriteParagraphMark(TWordWriteContext& c, const TPar& par);
// The paragraph run of the text since the paragraph's start, with a format
// in place of the paragraph's own (nil: its own) and a drop cap's sprms.
void WriteParagraphEnd(TWordWriteContext& c, const TPar& par, const TParFormat* format = nullptr,
                       const TField* dropCap = nullptr);
void WritePieceTable(TWordWriteContext& c);
// Adds a run to the open property page of its kind.
void AddChpxRun(TWordWriteContext& c, uint32_t firstFc, uint32_t lastFc, const std::string& sprms);
void AddPapxRun(TWordWriteContext& c, uint32_t firstFc, uint32_t lastFc, const std::string& istdAndSprms);
// The section block and the section table.
std::string EncodeSectionSprms(const TSection& section, const TSection* previous);
void WriteSectionTable(TWordWriteContext& c);

// ---- Stories, notes, fields and bookmarks (WordStoryWriter.cpp)
// A field's start or end mark met in the text of a paragraph (index par).
void HandleFieldMark(TWordWriteContext& c, TField& field, bool isStart);
// Ends every field still open, the most recently opened first.
void CloseOpenFields(TWordWriteContext& c);
[[nodiscard]] bool WriteNoteStory(TWordWriteContext& c, int kind);
[[nodiscard]] bool WriteHeaderStory(TWordWriteContext& c);
// An empty bookmark before a collapsed heading written from its start.
void MarkCollapsedHeading(TWordWriteContext& c, const TPar& par);
void InsertPrivateBookmarks(TWordWriteContext& c);
void RemovePrivateBookmarks(TWordWriteContext& c);
void WriteHeaderPositions(TWordWriteContext& c);
void WriteNotePlcs(TWordWriteContext& c);
void WriteBookmarks(TWordWriteContext& c);
void WriteFieldPlcs(TWordWriteContext& c);
// The paragraph sprms of a drop cap.
void EncodeDropCapSprms(const TField& dropCap, std::string& out);

// ---- Pictures and drawings (WordPictureWriter.cpp)
void NumberPictureBullets(TWordWriteContext& c);
void WriteInlinePicture(TWordWriteContext& c, TShape& shape);
void WriteShapeAnchor(TWordWriteContext& c, TShape& shape);
void WriteDrawings(TWordWriteContext& c);
void WriteShapeAnchors(TWordWriteContext& c);
// The picture record of an inline picture, as put into the Data stream,
// with the id its shape has.
std::string BuildInlinePictureRecord(TShape& shape, uint32_t shapeId);

// ---- Document properties (WordDocProperties.cpp)
void WriteDop(TWordWriteContext& c);
void WriteAssociatedStrings(TWordWriteContext& c);

}  // namespace wordwrite
