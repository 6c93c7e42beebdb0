// The state of one paste, shared by the paste routine and the table, cell
// and block insertions.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/Paste.h"
#include "document/model/formats/FormatRecords.h"
#include "platform/base/Types.h"

class TClipboardManager;
class TDoc;
class TShape;
class TField;
class TSection;

struct TCarrierDeleter {
  void operator()(TDoc* doc) const;
};

class TStyleMap;
class TMemory;

// The moves of a carrier's objects into the target (styles used up to the
// paragraph, sections, shapes, lists, objects the reader made), done once;
// then any of its main-text paragraphs as fragment text.
class TCarrierMerge {
 public:
  TCarrierMerge(TDoc& target, TDoc& source, int32_t lastPar);
  ~TCarrierMerge();
  TCarrierMerge(const TCarrierMerge&) = delete;
  TCarrierMerge& operator=(const TCarrierMerge&) = delete;
  // Whole paragraphs first..last, each with its separator and format.
  void AppendPars(TMemory& fragment, int32_t first, int32_t last);
  // The text of one paragraph without its end (it merges where it goes).
  void AppendText(TMemory& fragment, int32_t par);
  // The text of one paragraph between its tab number part - 1 and tab
  // number part (the whole text for part 0 of a paragraph without tabs),
  // the character formats before it kept, fields left out.
  void AppendTextPart(TMemory& fragment, int32_t par, int32_t part);
  // The target's section at the end of its main text takes the page
  // setup, section properties, page numbering, note settings and header
  // and footer containers of the source's last section.
  void TakeLastSectionSetup();

 private:
  void MoveNotes();
  // The texts of the source's header and footer containers that sections
  // now in the target show go to the end of the target's header and footer
  // story (each container once).
  void MoveHeaderTexts(const std::vector<TField*>& containers);
  std::vector<TField*> FMovedContainers;
  TDoc& FTarget;
  TDoc& FSource;
  std::unique_ptr<TStyleMap> FStyles;
};

// The section has a page setup of its own: page measures other than the
// defaults, or header and footer containers.
bool HasOwnPageSetup(const TSection& section);

// The paragraph holds nothing to paste: no character at all, or only its
// mark.  (A carrier's last paragraph has no mark when the content ended
// without one, so one character there is content.)
bool ParHoldsNothing(TDoc& doc, int32_t par);

// The lines of a plain text: CR, LF and CR LF end a line; a break at the
// very end starts no further line.
std::vector<std::u16string> SplitLines(const std::u16string& text);

// The first paragraph of each cell of the row that ends at rowEnd.
std::vector<int32_t> CellStartsOfRow(TDoc& doc, int32_t rowEnd);

// The changes the after-paste formatting of an internal paste applies:
// the content's formats (read over the whole content) adjusted to the
// target's (the insertion point's paragraph and typing formats).
TParFormat PasteParFormatChange(const TParFormat& content, const TParFormat& target);
TCharFormat PasteCharFormatChange(const TCharFormat& content, const TCharFormat& target, bool keepFont);

// Moves a pasted floating shape's bounds (twips) off the bounds of the
// page's shapes in steps of 180 twips: right when its left or right edge lies on
// one's, down when its top or bottom edge does, until nothing lies on
// anything.
void MoveOffPageShapes(TRect& bounds, const std::vector<TRect>& pageShapes);

// Shrinks a picture shape (keeping its aspect) to fit the area, twips.
void FitPicture(TShape& shape, int32_t width, int32_t height);

class TPasteState {
 public:
  TPasteState(TDoc& target, const TPasteData& data);
  ~TPasteState();
  TPasteState(const TPasteState&) = delete;
  TPasteState& operator=(const TPasteState&) = delete;

  // Reads the content; false when there is nothing to insert.
  bool ReadContent();
  void ChooseMode();
  void Insert();
  // The selection takes in the last paragraph mark of a note.
  bool SelectionHoldsNoteEnd();

  TDoc& Target;
  const TPasteData& Data;
  TClipboardManager* Manager = nullptr;
  uint32_t Format = 0;
  uint32_t FormatUsed = 0;
  uint16_t NativeWord = 0;
  bool PlainText = false;
  bool FlattenTables = false;
  int32_t AreaWidth = 9360, AreaHeight = 12960;
  int32_t Mode = pmPaste;
  // A normal paste of rows over the selected rows.
  bool RowPaste = false;

  // What was read: a carrier, a plain text, a picture shape of the target
  // or the address of a dropped link file.
  std::unique_ptr<TDoc, TCarrierDeleter> Carrier;
  TClipReadResult Result;
  bool HasTables = false;
  bool SingleTable = false;
  std::u16string PlainContent;
  TShape* PictureShape = nullptr;
  bool IsPicture = false;
  std::string LinkAddress;
  // The carrier's common formats, read before it is merged.
  TParFormat ContentParFormat{};
  TCharFormat ContentCharFormat{};
  // The selection's ranges as the paste found them (several-range paste).
  std::vector<TTextRange> KeptRanges;

 private:
  void NewCarrier();
  bool ReadRich(int32_t format, std::string_view data, bool fromFile, const std::string& fileName);
  bool ReadPicture(std::string_view bytes);
  uint32_t InsertionFlags() const;
  TTextPos InsertionStart() const;
  bool IsFirstRow(int32_t par);
  void InsertNormal();
  void InsertLink();
  void InsertCharacter(uint32_t flags);
  // The carrier's floating shapes moved off those of the page the paste
  // goes to; bounds cleared in a table (ShapePlacing.cpp).
  void PlacePastedShapes();
  // The after-paste formatting (PasteFormatting.cpp).
  void ReadContentFormats();
  void AfterPasteFormatting(const TTextPos& start, const TParFormat& targetPar, const TCharFormat& targetChar);
  // The table insertions (TablePaste.cpp).
  void PasteNewRows();
  void PasteNewColumns();
  void PasteCells();
  void PasteCellContents();
  // The block paste and the paste onto several ranges (BlockPaste.cpp).
  void PasteBlock();
  void PasteSeveralRanges();
  // Pastes onto selected cells and onto ranges within a table
  // (CellPaste.cpp).
  void PasteTableOntoCells();
  void PasteTextOntoCells();
  // Copied rows onto selected whole rows: they take the rows' place.
  void PasteOverRows();
  // The content into the target's cell at the selection or the caret.
  void InsertIntoCell();
  // The kept ranges as a fragment cut by rows and widened to whole cells:
  // the first paragraph of each cell, in order, without row ends.
  std::vector<int32_t> KeptCellStarts(bool dropContinuations);
  // Replaces the contents of the cell that starts at cellStart by the
  // fragment (pars paragraph breaks; its last text merges into the cell's
  // end paragraph).
  void ReplaceCellContents(int32_t cellStart, const TMemory& fragment, int32_t pars);
  // The carrier's first table: the row-end paragraphs of its rows.
  std::vector<int32_t> CarrierRowEnds();
  // The content's fields and bookmarks that reach from a cell out of it
  // lose their marks (their text stays): its cells go in one by one, and
  // such a field would keep one mark only.
  void DropCarrierFieldsAcrossCells();
  // Likewise for fields that reach from one of its paragraphs into
  // another, where each paragraph goes on its own.
  void DropCarrierFieldsAcrossPars();
  void AddRowsBelowTable(int32_t tablePar, int32_t count);
};
