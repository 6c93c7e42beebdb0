// The undo records other than the insert/delete record (InsDelOperation.h).
// Almost every record is a swap: executing it exchanges the stored state
// with the document's, so the same routine serves undo and redo.  A record
// never checks that the document still matches what it stored: records are
// undone in reverse order of execution and redone in order.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/undo/SubOperation.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"

class TField;
class TMemory;
class TOperation;
class TSection;

// Ends the overtype of a multiple selection when its operation is undone
// or redone; added without being executed.
class TDeactivate_OvertypeMulSelection_Operation : public TSubOperation {
 public:
  using TSubOperation::TSubOperation;
  void Undo() override;
};

// Paragraph properties.  The block is a sequence of groups: paragraph index
// (int32), count (byte), then count entries of property index (byte) and
// value (int32, UndefinedProp for undefined).
class TFormatParsOperation : public TSubOperation {
 public:
  // Takes over the block.
  TFormatParsOperation(TDoc& doc, TMemory* block);
  // The change of the defined properties of a format to the paragraphs
  // first..last.
  static TFormatParsOperation* ForRange(TDoc& doc, int32_t first, int32_t last, const TParFormat& change);
  ~TFormatParsOperation() override;
  void Undo() override;
  TMemory* Block;
};

// A character format change over a range: the properties that the change
// defines get its values from the start to the end (the first paragraph
// from the start offset, the last up to the end offset, a row-end
// paragraph skipped).  Executing it forward cuts the codes of those
// properties out of the range, puts codes with the new values at its start
// and codes restoring the values in effect behind it at its end; executing
// it backward gives the bytes of the part back, from behind the character
// before it to the character behind it, so each character gets its format
// back even when the codes were tidied in between (and the text comes back
// byte for byte when they were not).
class TFormatFontOperation : public TSubOperation {
 public:
  TFormatFontOperation(TDoc& doc, const TTextPos& start, const TTextPos& end, const TCharFormat& change)
      : TSubOperation(doc), Start(start), End(end), Change(change) {}
  void Undo() override;
  void Redo() override;
  TTextPos Start;
  TTextPos End;
  TCharFormat Change;

 private:
  // What one forward execution did to one paragraph: the characters of
  // the part (first to last - 1) and the bytes from behind the character
  // before it up to the character behind it as they were.
  struct TParChange {
    int32_t Par;
    int32_t First;
    int32_t Last;
    std::vector<uint8_t> Before;
  };
  std::vector<TParChange> FChanges;
};

// The document's default tab distance and a tab table given to paragraphs
// first..last (a table id of UndefinedProp gives none).  The same routine
// serves both ways: the distances swap; the first execution gives the
// paragraphs the table through paragraph-property records in a nested
// operation, later ones execute those records again (swaps).
class TFormatTabsOperation : public TSubOperation {
 public:
  TFormatTabsOperation(TDoc& doc, int32_t defaultTab, int32_t tabTable, int32_t first, int32_t last)
      : TSubOperation(doc), DefaultTab(defaultTab), TabTable(tabTable), First(first), Last(last) {}
  ~TFormatTabsOperation() override;
  void Undo() override;
  TOperation* Nested = nullptr;
  int32_t Executions = 0;
  int32_t DefaultTab;
  int32_t TabTable;
  int32_t First;
  int32_t Last;
};

// Characters of one paragraph replaced by as many others (a field result
// of the same length): the stored string and the text from the offset on
// swap, inline codes stepped over.
class TFastReplaceTextOperation : public TSubOperation {
 public:
  TFastReplaceTextOperation(TDoc& doc, int32_t par, int32_t offset, std::u16string text)
      : TSubOperation(doc), Par(par), Offset(offset), Text(std::move(text)) {}
  void Undo() override;
  int32_t Par;
  int32_t Offset;
  std::u16string Text;
};

// A paragraph's whole text and character count swapped with stored ones:
// the text as the records left a header or footer paragraph before the
// layout wrote page field results into it (TDocUndo::LayoutRewrites).
class TSwapParTextOperation : public TSubOperation {
 public:
  TSwapParTextOperation(TDoc& doc, int32_t par, int32_t charCount, std::vector<uint8_t> text)
      : TSubOperation(doc), Par(par), CharCount(charCount), Text(std::move(text)) {}
  void Undo() override;
  int32_t Par;
  int32_t CharCount;
  std::vector<uint8_t> Text;
};

// The kind of one break character: 2 paragraph mark, 6 column break, 7
// line break, 8 page break (special characters) or 4 a cell end.
class TFastReplaceTextOperation2 : public TSubOperation {
 public:
  TFastReplaceTextOperation2(TDoc& doc, int32_t par, int32_t offset, uint8_t kind)
      : TSubOperation(doc), Par(par), Offset(offset), Kind(kind) {}
  void Undo() override;
  int32_t Par;
  int32_t Offset;
  uint8_t Kind;
};

// A block of paragraphs moved: the count paragraphs from First go to the
// gap opened before paragraph Target (Target outside the block, in the same
// story).  Each execution stores where the block went and where it came
// from, so the next one moves it back.  A move to another story names both
// stories (StoryMove): the block leaves the source story's count and joins
// the target story at Target, which may be one past the target story's
// last paragraph; the next execution takes it back.
class TMoveParsOperation : public TSubOperation {
 public:
  TMoveParsOperation(TDoc& doc, int32_t first, int32_t count, int32_t target)
      : TSubOperation(doc), First(first), Count(count), Target(target) {}
  static TMoveParsOperation* ToStory(TDoc& doc, int32_t first, int32_t count, int32_t target, uint8_t targetStory);
  void Undo() override;
  int32_t First;
  int32_t Count;
  int32_t Target;
  bool StoryMove = false;
  uint8_t SourceStory = 0;
  uint8_t TargetStory = 0;
};

// Paragraphs first..last sorted by their texts (the user's locale, case
// sensitive; order 1 descending).  The first execution sorts and records
// each exchange of two paragraphs; later ones replay the exchanges, which
// are reversed after every execution so that the next one takes them back.
class TSortParsOperation : public TSubOperation {
 public:
  TSortParsOperation(TDoc& doc, int32_t first, int32_t last, uint8_t order)
      : TSubOperation(doc), First(first), Last(last), Order(order) {}
  void Undo() override;
  int32_t Executions = 0;
  std::vector<std::pair<int32_t, int32_t>> Exchanges;
  int32_t First;
  int32_t Last;
  uint8_t Order;

 private:
  void Exchange(int32_t i, int32_t j);
};

// The kind of the break that ends a section (the first byte of its
// section properties), by the paragraph of the break.
class TChangeSectBreakOperation : public TSubOperation {
 public:
  TChangeSectBreakOperation(TDoc& doc, int32_t par, uint8_t kind) : TSubOperation(doc), Par(par), Kind(kind) {}
  void Undo() override;
  int32_t Par;
  uint8_t Kind;
};

// Section properties (or, with the page-number flag, the page-number
// settings) of a list of sections, each swapped with its stored copy.
class TFormatSectOperation : public TSubOperation {
 public:
  TFormatSectOperation(TDoc& doc, bool pageNumbers) : TSubOperation(doc), PageNumbers(pageNumbers) {}
  // Adds a section with the values it is to get.
  void Add(TSection* section, const TSectionProps& props);
  void AddPageNumbers(TSection* section, uint8_t format, int32_t start);
  void Undo() override;
  struct TEntry {
    TSection* Section;
    TSectionProps Props;
    uint8_t PageNumberFormat;
    int32_t PageNumberStart;
  };
  std::vector<TEntry> Entries;
  bool PageNumbers;
};

// Page parameters of a list of sections, each swapped with its stored
// copy; mirror margins and facing pages are kept document-wide.
class TChangePageParamsOperation : public TSubOperation {
 public:
  using TSubOperation::TSubOperation;
  void Add(TSection* section, const TPageParams& params);
  void Undo() override;
  std::vector<TSection*> Sections;
  std::vector<TPageParams> Params;
};

// Footnote and endnote settings of the sections of the main-text
// paragraphs first..last (one stored block of each per section, in order)
// and the document's footnote and endnote reference formats: each block or
// format that differs swaps.  The endnote position holds for the whole
// document: when a section changed, every section takes the position of
// the first changed one.
class TFormatNotesOperation : public TSubOperation {
 public:
  TFormatNotesOperation(TDoc& doc, int32_t first, int32_t last) : TSubOperation(doc), First(first), Last(last) {}
  void Undo() override;
  std::vector<TNoteSettings> Footnotes;
  std::vector<TNoteSettings> Endnotes;
  TCharFormat Formats[2];
  int32_t First;
  int32_t Last;
  bool Changed = false;
};

// The six header and footer containers of a section.
class TChangeSectHeadersOperation : public TSubOperation {
 public:
  TChangeSectHeadersOperation(TDoc& doc, TSection* section, TField* const (&containers)[HeaderFooterCount]);
  void Undo() override;
  TSection* Section;
  TField* Containers[HeaderFooterCount];
};

// Two sections exchange their formatting: section properties, page
// parameters, header and footer containers, page-number settings and note
// settings.
class TExchangeSectFormattingOperation : public TSubOperation {
 public:
  TExchangeSectFormattingOperation(TDoc& doc, TSection* a, TSection* b) : TSubOperation(doc), A(a), B(b) {}
  void Undo() override;
  TSection* A;
  TSection* B;
};

// A target section takes the formatting of a source section (the header
// and footer containers are shared, not copied); undo puts the target's
// own back.
class TAssignSectOperation : public TSubOperation {
 public:
  TAssignSectOperation(TDoc& doc, TSection* target, TSection* source)
      : TSubOperation(doc), Target(target), Source(source) {}
  void Undo() override;
  void Redo() override;
  // Pagination from the earlier of the two sections.
  void NoteAssignedSections();
  TField* Containers[HeaderFooterCount] = {};
  uint8_t PageNumberFormat = 0;
  int32_t PageNumberStart = 0;
  TNoteSettings Footnotes{};
  TNoteSettings Endnotes{};
  TSectionProps Props{};
  TPageParams PageParams{};
  TSection* Target;
  TSection* Source;
};

// The marks of a field in or out of the text.  State 1: the marks are in
// the text (the next execution takes them out, the end mark first); 0: they
// are out (the next execution puts them in, the start mark first).  Mark
// flags: 1 the start mark, 2 the end mark.  A mark index is the number of
// codes that stand before the mark at its position, so a mark comes back
// to its exact place among the other marks and codes there; it never
// passes the field's other mark standing there.  A mark taken out also
// notes how many field marks stood before it: tidying and the codes other
// records put at a cut may change the format codes around it in between,
// but never the order of the marks, so a mark that comes back always
// stands behind as many marks as before (nested fields whose marks meet
// at one place keep their nesting).
class TInsDelFieldOperation : public TSubOperation {
 public:
  TInsDelFieldOperation(TDoc& doc, uint8_t state, TField* field) : TSubOperation(doc), State(state), Field(field) {}
  void Undo() override;
  uint8_t State;
  uint8_t MarkFlags = 3;
  uint8_t OptionFlags = 0;
  TField* Field;
  TTextPos StartPos{};
  int32_t StartMarkIndex = 0;
  TTextPos EndPos{};
  int32_t EndMarkIndex = 0;
  // A mark index past every code at its place: the mark goes behind them all.
  static constexpr int32_t BehindEveryCode = 1 << 20;

 private:
  void RemoveMark(uint8_t code, const TTextPos& pos, int32_t& index, int32_t& marksBefore);
  void InsertMark(uint8_t code, const TTextPos& pos, int32_t index, int32_t marksBefore);
  // The field marks before each mark where it stood when it was last taken
  // out (-1 before then).
  int32_t FStartMarksBefore = -1;
  int32_t FEndMarksBefore = -1;
};

// The instruction text of a field.
class TEditFieldOperation : public TSubOperation {
 public:
  TEditFieldOperation(TDoc& doc, TField* field, std::u16string code)
      : TSubOperation(doc), Field(field), Code(std::move(code)) {}
  void Undo() override;
  TField* Field;
  std::u16string Code;
};

// The type and the instruction text of a field.
class TChangeFieldPropsOperation : public TSubOperation {
 public:
  TChangeFieldPropsOperation(TDoc& doc, TField* field, uint8_t type, std::u16string code)
      : TSubOperation(doc), Field(field), Type(type), Code(std::move(code)) {}
  void Undo() override;
  TField* Field;
  uint8_t Type;
  std::u16string Code;
};
