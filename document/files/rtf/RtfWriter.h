// The RTF writer: a document, or a range of it, as RTF in the native
// dialect, appended to the output of a save (a file or a memory block).
// The frame (header, font, colour and style tables, information group,
// document settings) is RtfWriter.cpp; the body (sections, paragraphs,
// character runs, special characters, table rows) is RtfWriterBody.cpp.
// Every control word is emitted through its kw_ constant.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "document/files/rtf/RtfKeywords.h"
#include "document/model/formats/FormatRecords.h"

class TWriterContext;
class TDoc;
class TPar;
class TSection;
class TField;
class TShape;
class TTableRow;
struct TBorderSide;

// Writes the RTF of the context's range: 0 when written, 2 when an
// exception ended the writing (the output is then incomplete).
[[nodiscard]] int WriteRtf(TWriterContext& context);

// The byte of code page 1252 that holds a character, 0 when it has none.
uint8_t Ansi1252Byte(char16_t c);

// Character set slots of 8-bit RTF text: 0 symbol, 1 Central European, 2
// Cyrillic, 3 ANSI, 4 Greek, 5 Turkish, 6 Hebrew, 7 Arabic, 8 Baltic.
constexpr int CharsetSlotCount = 9;
constexpr int AnsiSlot = 3;
// The RTF \fcharset number of a slot.
int32_t SlotCharset(int slot);
// The slot whose code page holds a character (ANSI first), 0 for none.
int CharsetSlotOf(char16_t c);
// The byte of a slot's code page that holds a character, 0 when none.
uint8_t SlotByte(char16_t c, int slot);

// While above zero, picture bytes go out raw after \binN instead of as hex
// (safe copies and the clipboard history raise it around their writes; a
// file save raises it while both "compact RTF" and "binary picture data"
// are on).
extern int RtfBinaryDataCounter;
class TRtfBinaryData {
 public:
  TRtfBinaryData() { ++RtfBinaryDataCounter; }
  ~TRtfBinaryData() { --RtfBinaryDataCounter; }
  TRtfBinaryData(const TRtfBinaryData&) = delete;
  TRtfBinaryData& operator=(const TRtfBinaryData&) = delete;
};

// The general flag (off by default) that writes binary picture data into
// compact RTF files.
constexpr uint32_t goBinaryRtfPictures = 0x40;

class TRtfWriter {
 public:
  explicit TRtfWriter(TWriterContext& context);
  // Writes the whole stream; throws what the output throws.
  void Write();

  // Emit primitives.
  void WriteText(std::string_view text);
  void WriteWord(std::string_view text);
  void WriteKeyword(TRtfKeyword word);
  void OpenGroupKeyword(TRtfKeyword word);
  void OpenStarGroup(TRtfKeyword word);
  void WriteToggle(TRtfKeyword word, bool on);
  void WriteKeywordNum(TRtfKeyword word, int32_t n);
  void WriteUnicodeChar(char16_t c);
  void WriteHexByte(uint8_t b);
  // Names and information texts: \uN above 127, "\tab " for a tab, hex
  // escapes for the other control characters.
  void WriteEscaped(std::u16string_view text);

 private:
  // Frame
  void WriteFontTable();
  void WriteColorTable();
  void WriteStylesheet();
  void WriteListTables();
  void WriteInfo();
  void WriteInfoString(TRtfKeyword word, const std::u16string& text);
  void WriteDateGroup(TRtfKeyword word, double time);
  void WriteDocSettings();
  int32_t FontNumber(int32_t font) const;

  // Properties
  void WriteCharProp(int prop, int32_t value);
  void WriteFormatRun(const uint8_t* p, const uint8_t* runEnd);
  void WriteCharFormatDiff(const TCharFormat& format, bool storeOnly = false);
  void WriteParFormatDiff(const TParFormat& format, const TParFormat& base);
  void WriteParFormat(const TParFormat& format);
  void WriteBorderSide(TRtfKeyword side, const TBorderSide& border, bool withSpacing);

  // Body
  void WriteBody();
  void ResetFormat();
  void WriteParagraph(int32_t index, int32_t start, int32_t end);
  // The drop cap's letters go out as a framed paragraph of their own; its
  // end mark ends that paragraph and writes the paragraph's own format.
  void WriteDropCapFormat(const TField& dropCap, const TParFormat& format);
  void EndDropCapParagraph();
  // The definition of a row's cells firstCell to lastCell.
  void WriteRowDefinition(const TTableRow& row, int firstCell, int lastCell);
  void WriteSectionProps(const TSection& section, bool first);
  void WriteSectionBreakKind(const TSection& section);
  bool CanGroupRun(const uint8_t* p, const uint8_t* runEnd, const uint8_t* e) const;
  void WriteChar(char16_t c);
  void WriteParMark();
  // The text of a paragraph (index -1 for a list label, which stands in no
  // list) from character start up to, not including, character end.
  void WriteParText(TPar& par, int32_t index, int32_t start, int32_t end);
  // The list label of a numbered paragraph as a "{\listtext}" group.
  void WriteListText(TPar& par);
  // Note separators and continuation separators.
  void WriteNoteSeparators();

  // Fields, bookmarks, note references and shape anchors.
  void WriteFieldMark(uint8_t code, TField& field, TPar& par, int32_t index, int32_t byteOffset);
  void WriteFieldStart(TField& field, TPar& par, int32_t byteOffset);
  void WriteFieldEnd(TField& field, int32_t index);
  void WriteStarString(TRtfKeyword word, std::u16string_view text);
  void WriteNote();
  void WriteShape(const TShape& shape, int32_t anchorPar);
  void PushFormatState();
  void PopFormatState();
  // An inline picture as a "{\pict}" group (RtfPictures.cpp).
  // withProps: an inline picture's own properties (a horizontal line's
  // width, alignment and height, cropping) go with it; a shape's picture
  // has them in the shape.
  void WritePicture(uint32_t handle, bool withProps = true);
  void WriteShapeFieldPicture(const TShape& shape);
  void WriteShapeProperties(const TShape& shape);
  // True when the innermost field open at the place written is a SHAPE field.
  bool InShapeFieldResult() const;
  bool IsSymbolFont() const;
  // Headers, footers and notes: the paragraphs of a container or note body
  // as a group of the word, the writer's state kept around it.
  void WriteStory(TRtfKeyword word, TField* field, bool noteBody);
  void WriteSectionHeaders(const TSection& section, bool first);

  TWriterContext& FContext;
  TDoc& FDoc;
  // 8-bit text bytes go out as they are and a paragraph mark is "\\" CR;
  // pictures are PNG or JPEG blips; picture bytes are binary.
  bool FRawBytes = false;
  // The character set in which 8-bit text is being written, and the font
  // numbers of each font by slot (filled by the font table).
  int FSlot = AnsiSlot;
  std::map<int32_t, std::array<int32_t, CharsetSlotCount>> FFontNumbers;
  bool FCompact = false;
  bool FBinary = false;
  bool FInStylesheet = false;
  TCharFormat FChar;
  TParFormat FPar;
  TCharFormat FDefaultChar;
  TParFormat FDefaultPar;
  int32_t FFirstPar = 0;
  int32_t FLastPar = 0;
  // Set while a header, footer or note is written.
  bool FInStory = false;
  // Fields whose start was written and whose end is still to come.
  std::vector<TField*> FOpenFields;
  struct TFormatState {
    TCharFormat Char;
    int Slot;
    TParFormat Par;
  };
  std::vector<TFormatState> FStates;
  TField* FPendingNote = nullptr;
  bool FInSymbolField = false;
  // The paragraph whose text is being written.
  TPar* FCurrentPar = nullptr;
  // The drop cap of the paragraph being written from its start, and that
  // paragraph's format.
  const TField* FDropCap = nullptr;
  TParFormat FDropCapFormat{};
  // The added character styles: "Default Paragraph Font", then the footnote
  // reference (the endnote one follows it).
  int32_t FDefaultParaFontStyle = 0;
  int32_t FFootnoteRefStyle = 1;
};
