// The record of one table row, carried by the row-end mark of the row's own
// one-character paragraph: the row definition and up to 63 cell records.
#pragma once
#include <cstdint>
#include <type_traits>

#include "document/model/formats/Borders.h"
#include "document/model/text/TextPositions.h"
#include "platform/base/Object.h"

constexpr int MaxRowCells = 63;

struct TTableCell {
  int32_t RightEdge;      // twips, in the row's coordinates; UndefinedProp undefined
  int32_t Padding[4];     // top, left, right, bottom; UndefinedProp: the row's
  uint8_t RelativeWidth;
  uint8_t VertAlign;      // 0 top, 1 centre, 2 bottom
  uint8_t MergeFirst;     // first cell of a vertical merge
  uint8_t Merged;         // set in every cell of a vertical merge
  int32_t BgColor;
  int32_t PatternColor;
  int16_t Shading;        // hundredths of a percent
  int16_t Reserved;
  TBorderSide Borders[4]; // left, top, right, bottom
  // Used only while a table template is applied: slots of the template
  // cell's paragraph and character formats.
  uint32_t TemplateParFormat;
  uint32_t TemplateCharFormat;
};
static_assert(sizeof(TTableCell) == 156);
static_assert(sizeof(TTableCell) % 4 == 0);

// The cell records of a row definition: always MaxRowCells + 1 of them to
// the code that indexes them, but only those up to the last one ever written
// take memory (a row of 4 cells keeps 4, not 64).  Reading a cell beyond the
// stored ones gives a blank cell (TTableCell{}, as in a new definition); the
// first write into an empty array makes room for FirstRoom cells (or up to
// the one written), a write beyond them for all of them at once, and the
// previous storage is kept until the next assignment, so a reference taken
// before still reads what it read.  An index outside 0..MaxRowCells reads a blank
// cell and writes to a scratch cell that nothing reads: never outside the
// storage.  A copy keeps only the cells up to the last one that is not blank.
class TCellArray {
 public:
  static constexpr int32_t Size = MaxRowCells + 1;
  static constexpr int32_t FirstRoom = 8;

  TCellArray() = default;
  TCellArray(const TCellArray& other);
  TCellArray(TCellArray&& other) noexcept;
  TCellArray& operator=(const TCellArray& other);
  TCellArray& operator=(TCellArray&& other) noexcept;
  ~TCellArray();

  const TTableCell& operator[](int32_t i) const { return i >= 0 && i < FStored ? FData[i] : BlankCell(); }
  TTableCell& operator[](int32_t i) {
    if (i >= 0 && i < FStored) return FData[i];
    return Grow(i);
  }

  // The number of cells that take memory (0 to Size).
  int32_t Stored() const { return FStored; }
  // Gives back the memory of the cells after the last one that is not blank
  // (references into the cells are no longer valid afterwards).
  void Compact();

 private:
  static const TTableCell& BlankCell();
  TTableCell& Grow(int32_t i);
  void Assign(const TTableCell* cells, int32_t count);
  void Release();

  TTableCell* FData = nullptr;
  TTableCell* FRetired = nullptr;
  int32_t FStored = 0;
};

// The words of a row definition other than its cells.  Value-initialise a
// definition (TRowDefinition d{}) to get a zero-filled one.
struct TRowFields {
  int32_t Alignment;       // 0 left, 1 centred, 2 right
  int32_t Left;            // twips, left edge of the first cell
  int32_t Height;          // twips, 0 automatic
  int32_t PreferredWidth;  // fiftieths of a percent of the available width
  int32_t Padding[4];      // left, top, right, bottom
  int32_t BgColor;
  int32_t PatternColor;
  int32_t Shading;

 protected:
  int32_t FCellCount = 0;

 public:
  uint8_t Keep;           // keep the row on one page
  uint8_t Header;         // repeated at the top of each page
  uint8_t WidthsChanged;  // cleared when the widths were distributed
  uint8_t Reserved0;
  int32_t FillWidth;     // available width for which the edges were last filled
  int32_t AppliedWidth;  // width last applied from the preferred width
  int32_t PreferredWidthType;
  int32_t Reserved[3];
};
static_assert(std::is_trivially_copyable_v<TRowFields>);
static_assert(sizeof(TRowFields) % 4 == 0);

// A row's preferred width is a share of the width the layout has for it
// (5000 the whole width, 0 none); its kind, as the files name it, says so:
// a percentage, or 0 without a width.
constexpr int32_t PreferredWidthPercent = 2;
inline void SetRowPreferredWidth(TRowFields& row, int32_t fiftieths) {
  row.PreferredWidth = fiftieths;
  row.PreferredWidthType = fiftieths != 0 ? PreferredWidthPercent : 0;
}

// Row definition and its cells.
struct TRowDefinition : TRowFields {
  // The number of cells in use, 0 to MaxRowCells.  The count is changed
  // only here, so loops over the cells never pass the array: a 64th cell is
  // refused (false, nothing changed).
  int32_t CellCount() const { return FCellCount; }
  [[nodiscard]] bool SetCellCount(int32_t count);
  // Appends a cell, or inserts one before cell at (0 <= at <= count).
  [[nodiscard]] bool AddCell(const TTableCell& cell);
  [[nodiscard]] bool InsertCell(int32_t at, const TTableCell& cell);
  // Removes cell at (0 <= at < count); the cells after it move down.
  [[nodiscard]] bool DeleteCell(int32_t at);

  // The definition as 32-bit words (the fields, then every cell of the
  // array), for keeping only the words an edit changes.
  static constexpr int32_t FieldWords = sizeof(TRowFields) / 4;
  static constexpr int32_t CellWords = sizeof(TTableCell) / 4;
  static constexpr int32_t WordCount = FieldWords + TCellArray::Size * CellWords;
  uint32_t Word(int32_t i) const;
  void SetWord(int32_t i, uint32_t value);

  TCellArray Cells;  // the last one is never used
};

// Two definitions hold the same bytes (a cell that is not stored counts as
// blank).
bool RowDefinitionsEqual(const TRowDefinition& a, const TRowDefinition& b);

class TTableRow : public TObject {
 public:
  // Created zero-filled.
  TTableRow();
  ~TTableRow() override;
  TTableRow(const TTableRow&) = delete;
  TTableRow& operator=(const TTableRow&) = delete;

  // The handle that the row-end mark carries.
  uint32_t Handle() const { return FHandle; }
  static TTableRow* FromHandle(uint32_t handle);

  // Layout state.
  int32_t RowNumber = 0;
  TTextRange RowRange{};

  TRowDefinition Def{};

 private:
  uint32_t FHandle;
};
