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

// Row definition, cells and the words after them: copied as one block.
// Value-initialise it (TRowDefinition d{}) to get a zero-filled one.
struct TRowDefinition {
  int32_t Alignment;       // 0 left, 1 centred, 2 right
  int32_t Left;            // twips, left edge of the first cell
  int32_t Height;          // twips, 0 automatic
  int32_t PreferredWidth;  // fiftieths of a percent of the available width
  int32_t Padding[4];      // left, top, right, bottom
  int32_t BgColor;
  int32_t PatternColor;
  int32_t Shading;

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

 private:
  int32_t FCellCount = 0;

 public:
  uint8_t Keep;            // keep the row on one page
  uint8_t Header;          // repeated at the top of each page
  uint8_t WidthsChanged;   // cleared when the widths were distributed
  uint8_t Reserved0;
  int32_t FillWidth;       // available width for which the edges were last filled
  int32_t AppliedWidth;    // width last applied from the preferred width
  TTableCell Cells[MaxRowCells + 1];  // the last one is never used
  int32_t PreferredWidthType;
  int32_t Reserved[3];
};
static_assert(std::is_trivially_copyable_v<TRowDefinition>);

// Two definitions hold the same bytes.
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
