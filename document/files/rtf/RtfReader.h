// The RTF reader: one pass over the input without a token list.  The
// tokenizer scans control words in place, the group parser keeps the state
// of every open group on its own stack (no recursion, so no input can
// overflow the call stack), and text is decoded run by run in the code page
// of the current font straight into the current paragraph.  Character
// properties become inline codes; paragraph, section, row and cell
// properties go into the current paragraph, section and row records.
#pragma once
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/files/rtf/RtfKeywords.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "document/model/shapes/ShapeProps.h"

class TStoryBuilder;
class TPar;
class TField;
class TStyle;

class TReaderContext;
class TSection;
class TAutoList;
struct TListLevel;

// Groups nest at most this deep; deeper groups are skipped whole.
constexpr int32_t MaxRtfGroupDepth = 3000;
// The largest \bin block the reader accepts.
constexpr int64_t MaxRtfBinaryLength = int64_t(1) << 30;
// The largest SVG source that packed SVG data may unpack to; larger data is
// dropped as soon as inflating passes this size.
constexpr size_t MaxRtfSvgSourceSize = size_t(16) << 20;
// Texts of destinations (names, instructions, document information) are
// kept up to this many characters.
constexpr size_t MaxRtfGroupText = 32767;

// Reads the context's input into its document.  True when the input was
// read to its end (a missing final brace included); false when a read
// error ended it: the message is in context.Error and the document keeps
// what was read before.
[[nodiscard]] bool ReadRtf(TReaderContext& context);

// One entry of the reader's font table.
struct TRtfFontEntry {
  int32_t Number;   // the font's number in the file
  int32_t Font;     // the registered font handle
  int32_t Charset;  // -1 until the table gives one
};

class TRtfReader {
 public:
  explicit TRtfReader(TReaderContext& context);
  ~TRtfReader();
  TRtfReader(const TRtfReader&) = delete;
  TRtfReader& operator=(const TRtfReader&) = delete;

  // Reads the whole input; throws EBadInput (EReadError) on input that
  // cannot be read on.
  void Read();

  // The font table (entry 0 the default font, the rest sorted by number)
  // and the colour table (AutoColor for automatic entries).  The table
  // readers fill them.
  void AddFontEntry(int32_t number, int32_t font, int32_t charset);
  std::vector<int32_t> Colors;

  // The colour of a colour-table index; automatic outside the table.
  int32_t ColorByIndex(int32_t index) const;

 private:
  enum : uint16_t {
    rfMacCharset = 0x0001,
    rfInNote = 0x0004,
    rfEndnoteNote = 0x0008,
    rfInHeaderFooter = 0x0010,
    rfSkipText = 0x0020,
    rfInFieldInstruction = 0x0040,
    rfInShape = 0x0080,
    rfInListPictures = 0x0100,
    rfInPictureProps = 0x0200,
    rfBorderPending = 0x2000,
    rfJoinNextParagraph = 0x4000,
  };

  struct TGroupState {
    TCharFormat Char;
    int32_t FontCharset;
    TParFormat Par;
    int32_t FallbackCount;
    bool SkipText;
    // A destination whose content is read as part of the enclosing group
    // restores nothing at its end.
    bool Restores;
    // What the group's end finishes (a field, a shape, a text box's text).
    uint8_t Close = 0;
    // A story's own group (a note, a header or footer): its end gives the
    // reader the main text's formats back without writing them into the
    // story's last paragraph.
    bool StoryEnd = false;
  };
  enum : uint8_t { gcNone = 0, gcField = 1, gcShape = 2, gcShapeText = 3 };

  // A field group being read: the field its instruction made (nil while
  // none), the field that was current before, and where the result began.
  struct TFieldFrame {
    TField* Field = nullptr;
    TPar* StartPar = nullptr;
    int32_t StartByte = 0;  // the start mark's byte offset in StartPar
    int32_t ParCount = 0;
    int32_t CharCount = 0;
  };
  // A shape group being read: its properties and the picture shape its
  // picture made (nil while none).
  struct TShapeFrame {
    TShapeProps Props;
    // The shape's own rectangle (\shpleftpg ...).
    TRect PageRect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    uint32_t Picture = 0;  // handle of the picture shape, 0 none
  };
  // A text box's text: the paragraph it began in, that paragraph's table
  // level, and the table state of the text around it.
  struct TShapeTextFrame {
    TPar* FirstPar = nullptr;
    int32_t ParCount = 0;
    int32_t TableLevel = 0;
    std::unique_ptr<TTableRow> Row;
    TTableCell Cell{};
    int32_t CellCount = 0;
  };

  // Group parser.  Parse returns at the end of the input, or when the group
  // whose state made the stack stopDepth deep closes.
  void Parse(size_t stopDepth = 0);
  void OpenGroup();
  void CloseGroup();
  void PushState(bool restores, uint8_t close = gcNone);
  void PopState();
  // Pops the states above depth (their ends run as at a closing brace):
  // the groups an input cut short leaves open.
  void UnwindTo(size_t depth);
  void RestoreState(const TGroupState& saved);
  // UnwindTo after a read error: an end that fails does not stop it.
  void UnwindQuietly(size_t depth);
  // After the body: style list references resolved, bookmarks still open
  // closed at the end of the text.
  void FinishRead();
  void CloseOpenBookmarks();
  void GroupClosed(uint8_t close);
  // The destination dispatch (RtfDestinations.cpp).
  void Destination(int index);
  // The byte of the two hex digits of an escape at the current position,
  // -1 (nothing stepped over) when they are not two hex digits.
  int ReadHexByte();
  // Moves past the rest of the group whose opening brace was taken:
  // braces counted, escapes and \bin data stepped over by their length.
  void SkipGroupRest();
  void Backslash();
  void Word(const TRtfToken& token);
  void SkipBinary(const TRtfToken& token);
  void ReadColorTable();
  void ReadFontTable();
  // A "{\pict" group (RtfPictures.cpp): its picture becomes an inline
  // picture of the current paragraph; one that cannot be made is dropped.
  void ReadPicture();
  // Hexadecimal digits up to the group's closing brace, taken with it.
  void ReadHexData(std::string& out);

  // List tables (RtfListTable.cpp).  The list table's definitions wait by
  // list id until an override of the override table takes them into the
  // document; paragraphs name a list by override number (\ls).
  void ReadListTable();
  void ReadListOverrideTable();
  void ReadListLevel(TListLevel& level, bool nested);
  void ReadGroupItemsOfLevel(TListLevel& level, bool& startAt);
  // The items of a group whose opening brace and first word were taken, up
  // to its closing brace: control words go to word, nested groups to group
  // by their first word (false, or no callback, steps over the group), and
  // text (bytes, hex escapes, \u characters) into text when given.
  void ReadGroupItems(const std::function<void(const TRtfToken&)>& word,
                      const std::function<bool(const TRtfToken&)>& group, std::u16string* text);
  TAutoList* ListByOverride(int32_t number) const;
  void ReadListPictures();
  // {\*\pn}: old-style numbering of the target paragraph format.
  void ReadOldNumbering(TParFormat& target);

  // Document tables and information (RtfDestinations.cpp).
  void ReadStylesheet();
  void ReadStyleEntry();
  void EnsureNormalStyle();
  void StyleWord(const TRtfToken& token);
  void ReadStyleShortcut(TStyle& style);
  void ReadDateTime(double& time);
  void ReadUnicodePair();
  void ReadUnicodeDestination();
  // The text of a group whose opening brace and first word were taken, up
  // to its closing brace (taken): plain text in the current code page,
  // escapes, \u characters and the text of plain nested groups; nested
  // destinations are stepped over.  At most limit characters are kept.
  std::u16string ReadGroupText(size_t limit = MaxRtfGroupText);
  // ASCII text of a group (other characters as "?"), at most limit
  // characters.
  std::string ReadGroupText8(size_t limit = 1024);

  // Fields, bookmarks and index entries (RtfFields.cpp).
  void ReadField();
  void ReadFieldInstruction();
  void FinishField();
  void ReadBookmarkStart();
  void ReadBookmarkEnd();
  void ReadIndexEntry();
  // Adds a field the reader made to the document's fields and appends its
  // start mark to the current paragraph.
  void StartField(TField* field);
  void AppendFieldEnd(TField* field);
  // The SHAPE field is the innermost field being read.
  bool InShapeField() const;
  bool HasNoteSeparatorChar();

  // Shapes (RtfShapes.cpp).
  void ReadShape();
  void FinishShape();
  void ReadShapeValue();
  void ReadShapeText();
  void FinishShapeText();
  bool ShapesSuppressed() const;
  // Reads {\sp{\sn name}{\sv value}} groups of a picture's properties
  // into props, up to the closing brace of the group.
  void ReadPictureProps(TShapeProps& props);
  void StoreShapeProp(TShapeProps& props, const std::string& name, const std::string& value);
  // Notes, headers and footers: their groups are read into paragraphs of
  // their own (the main text's state kept) and handed to the story
  // builder, which puts them into their stories at the end of the read.
  void ReadFootnote();
  void ReadHeaderFooter(int slot);
  std::vector<TPar*> ParseStory(uint16_t flag);

  // Text
  bool SkipText() const { return (FFlags & rfSkipText) != 0; }
  int TextCodePage() const;
  void AddTextByte(uint8_t b);
  void FlushText();
  void AddUnicodeChar(const TRtfToken& token);
  void SkipFallback();
  void AddSpecial(char16_t kind);
  void AddChar(char16_t c);

  // Control words (RtfProperties.cpp)
  void ControlWord(const TRtfToken& token);
  bool CharacterWord(const TRtfToken& token);
  bool ParagraphWord(const TRtfToken& token);
  bool BreakWord(const TRtfToken& token);
  bool SectionWord(const TRtfToken& token);
  bool TableWord(const TRtfToken& token);
  bool BorderWord(const TRtfToken& token);
  bool DocumentWord(const TRtfToken& token);
  bool ShapeWord(const TRtfToken& token);
  void SetCharProp(int prop, int64_t value);
  void SetToggle(int prop, const TRtfToken& token);
  void SetParProp(int prop, int64_t value);
  void Plain();
  void Pard();
  void EndParagraph();
  void EndCell();
  void EndRow();
  void EndSection();
  void FinishParagraph();
  void InternPending();
  void ArmBorder(TBorderSide* side);
  void ResetRow();
  TParFormat& ParTarget();
  bool InTable();
  bool PastedOutsideMainText() const;
  const TRtfFontEntry& FontEntry(int32_t number) const;
  // The first font of the table (the default entry without a table).
  const TRtfFontEntry& PlainFont() const;

  TReaderContext& FContext;
  TBoundedReader& FIn;
  std::vector<TGroupState> FStack;
  // The document's own group was closed: the input was not cut short.
  bool FDocumentClosed = false;
  uint16_t FFlags = 0;
  int32_t FCodePage = 1252;
  int32_t FFontCharset = -1;  // -1: not given, the document's code page applies
  int32_t FFallbackCount = 1;
  TCharFormat FChar;
  std::vector<TRtfFontEntry> FFonts;
  int32_t FFirstFontNumber = -1;  // the first number the font table gave
  std::string FPendingBytes;
  std::u16string FPendingText;  // the bytes decoded, room kept between runs
  // Shading words: paragraph \shading and \cfpat, character \chshdng and
  // \chcfpat.
  int32_t FParShading = 0, FParPattern = AutoColor, FCharShading = 0, FCharPattern = AutoColor;
  // Drop cap words, kept for the paragraph end.
  int32_t FDropCapKind = 0, FDropCapLines = 0, FDropCapDistance = 0;
  TSection* FSection;
  int32_t FColumnNumber = 0;
  std::unique_ptr<TTableRow> FRow;
  TTableCell FCell{};
  int32_t FCellCount = 0;
  // The border side the next width, colour, spacing and style words write,
  // each once.
  TBorderSide* FBorderSide = nullptr;
  uint8_t FBorderArmed = 0;
  TBorderSide FIgnoredSide{};
  int32_t FDefaultLanguage;
  std::vector<std::pair<int32_t, std::unique_ptr<TAutoList>>> FPendingLists;
  std::unordered_map<int32_t, TAutoList*> FListsById;
  std::unordered_map<int32_t, TAutoList*> FListsByOverride;
  TRtfToken FToken;
  std::unique_ptr<TStoryBuilder> FStories;
  // Styles and their pending list references (override numbers, which the
  // override table read after the style sheet resolves).
  TStyle* FStyle = nullptr;
  // While set, control words write these formats instead of the text's
  // (style sheet entries, list levels).
  TCharFormat* FCharTarget = nullptr;
  TParFormat* FParTarget = nullptr;
  class TFormatTarget {
   public:
    TFormatTarget(TRtfReader& reader, TCharFormat* charFormat, TParFormat* parFormat);
    ~TFormatTarget();
    TFormatTarget(const TFormatTarget&) = delete;
    TFormatTarget& operator=(const TFormatTarget&) = delete;

   private:
    TRtfReader& FReader;
    TCharFormat* FChar;
    TParFormat* FPar;
  };
  std::vector<std::pair<int32_t, int32_t>> FStyleLists;
  struct TCharStyle {
    int32_t Number;
    std::u16string Name;
    TCharFormat Format;
  };
  std::vector<TCharStyle> FCharStyles;
  // Fields, bookmarks and shapes being read.
  std::vector<TFieldFrame> FFieldFrames;
  // Bookmarks whose end is still to come, with the paragraph list (main
  // text or a story) they began in.
  struct TOpenBookmark {
    TField* Field;
    void* Pars;
  };
  std::vector<TOpenBookmark> FOpenBookmarks;
  std::vector<std::u16string> FBookmarkNames;
  std::vector<std::unique_ptr<TShapeFrame>> FShapeFrames;
  std::vector<TShapeTextFrame> FShapeTextFrames;
  std::string FShapePropName;
  // Pictures of the list picture table, and list levels waiting for theirs.
  std::vector<uint32_t> FListPictures;
  // Private picture data ({\*\jpegdata}, {\*\svgdata}) of the picture
  // being read.
  std::string FPrivatePicture;
  int FPrivateKind = 0;
  // The flags at the end of the last story group read.
  uint16_t FLastStoryFlags = 0;
};
