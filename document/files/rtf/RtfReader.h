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

class TStoryBuilder;
class TPar;

class TReaderContext;
class TSection;
class TAutoList;
struct TListLevel;

// Groups nest at most this deep; deeper groups are skipped whole.
constexpr int32_t MaxRtfGroupDepth = 3000;
// The largest \bin block the reader accepts.
constexpr int64_t MaxRtfBinaryLength = int64_t(1) << 30;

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
  };

  // Group parser.  Parse returns at the end of the input, or when the group
  // whose state made the stack stopDepth deep closes.
  void Parse(size_t stopDepth = 0);
  void OpenGroup();
  void CloseGroup();
  void PushState(bool restores);
  void PopState();
  void Destination(int index);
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
  void ReadListLevel(TListLevel& level);
  // The items of a group whose opening brace and first word were taken, up
  // to its closing brace: control words go to word, nested groups to group
  // by their first word (false, or no callback, steps over the group), and
  // text (bytes, hex escapes, \u characters) into text when given.
  void ReadGroupItems(const std::function<void(const TRtfToken&)>& word,
                      const std::function<bool(const TRtfToken&)>& group, std::u16string* text);
  TAutoList* ListByOverride(int32_t number) const;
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
  uint16_t FFlags = 0;
  int32_t FCodePage = 1252;
  int32_t FFontCharset = -1;  // -1: not given, the document's code page applies
  int32_t FFallbackCount = 1;
  TCharFormat FChar;
  std::vector<TRtfFontEntry> FFonts;
  int32_t FFirstFontNumber = -1;  // the first number the font table gave
  std::string FPendingBytes;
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
  // The flags at the end of the last story group read.
  uint16_t FLastStoryFlags = 0;
};
