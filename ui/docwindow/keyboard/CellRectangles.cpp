// Shift and the arrow keys over a selection of whole cells: the selected
// cells form a rectangle that grows and shrinks by a row or a column; the
// anchor's cell stays in it.  Past the table's top or bottom (or back inside
// the anchor's own cell) the selection goes on as text.
#include <algorithm>
#include <vector>

#include "document/editing/text/TextEditing.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/CompoundFragment.h"
#include "platform/input/Keys.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

struct TGridCell {
  int32_t First = 0, Last = 0;  // paragraphs
  int32_t Left = 0, Right = 0;  // twips
};

struct TGridRow {
  std::vector<TGridCell> Cells;
};

// The rows of the table that holds the paragraph, their cells without the
// row-end marks.
std::vector<TGridRow> ReadGrid(TDoc& doc, int32_t par, int32_t& first, int32_t& last) {
  std::vector<TGridRow> rows;
  first = DocTables(doc).GetTableStartPar(par);
  last = DocTables(doc).GetTableEndPar(par);
  TGridRow row;
  for (int32_t p = first; p <= last;) {
    if (DocTables(doc).IsRowEndPar(p)) {
      rows.push_back(std::move(row));
      row = TGridRow{};
      ++p;
      continue;
    }
    TGridCell cell;
    cell.First = p;
    cell.Last = std::max(DocTables(doc).GetCellEndPar(p), p);
    DocTables(doc).GetCellXBounds(p, cell.Left, cell.Right);
    row.Cells.push_back(cell);
    p = cell.Last + 1;
  }
  return rows;
}

// Row and cell index of the cell that holds a paragraph; false when none.
bool Locate(const std::vector<TGridRow>& rows, int32_t par, int32_t& row, int32_t& cell) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].Cells.size(); ++c)
      if (par >= rows[r].Cells[c].First && par <= rows[r].Cells[c].Last) {
        row = static_cast<int32_t>(r);
        cell = static_cast<int32_t>(c);
        return true;
      }
  return false;
}

bool Selected(const TCompoundFragment& selection, const TGridCell& cell) {
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const TTextRange& r = *selection.GetItem(i);
    if (r.Start.Pos.Par <= cell.First && r.End.Pos.Par >= cell.First) return true;
  }
  return false;
}

}  // namespace

bool TDocForm::CellRectangleKey(uint16_t key) {
  TDoc& doc = *FDoc;
  const TCaretPos anchor = TypingStateOf(doc).Anchor;
  const TTextRange span = DocSelection(doc).Selection->GetSpan();
  if (!DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection) || !DocTables(doc).IsTablePar(anchor.Pos.Par) ||
      PosBefore(anchor.Pos, span.Start.Pos) || PosBefore(span.End.Pos, anchor.Pos))
    return false;
  int32_t tableFirst = 0, tableLast = 0;
  const std::vector<TGridRow> rows = ReadGrid(doc, anchor.Pos.Par, tableFirst, tableLast);
  int32_t r0 = 0, a = 0;
  if (!Locate(rows, anchor.Pos.Par, r0, a)) return false;
  // The rectangle: the anchor's row and the selected row farthest from it,
  // the leftmost and rightmost selected cells of the anchor's row.
  int32_t top = -1, bottom = -1, left = -1, right = -1;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].Cells.size(); ++c) {
      if (!Selected(*DocSelection(doc).Selection, rows[r].Cells[c])) continue;
      if (top < 0) top = static_cast<int32_t>(r);
      bottom = static_cast<int32_t>(r);
      if (static_cast<int32_t>(r) == r0) {
        if (left < 0) left = static_cast<int32_t>(c);
        right = static_cast<int32_t>(c);
      }
    }
  if (left < 0) return false;
  int32_t r1 = r0 == top ? bottom : top;
  const int32_t lastCell = static_cast<int32_t>(rows[r0].Cells.size()) - 1;
  // The active column: the right one when the caret lies in its span.
  int32_t active = left;
  if (int32_t cr = 0, cc = 0; Locate(rows, DocSelection(doc).Caret.Pos.Par, cr, cc)) {
    const TGridCell& caretCell = rows[cr].Cells[cc];
    const TGridCell& r = rows[r0].Cells[right];
    if (caretCell.Left < r.Right && caretCell.Right > r.Left) active = right;
  }
  const bool caretAfter = PosBefore(anchor.Pos, DocSelection(doc).Caret.Pos);
  auto asText = [&](const TTextPos& pos) {
    DocSelection(doc).MoveCaretTo(TCaretPos{pos, 0, LineNotLocated}, 0, key);
    return true;
  };
  switch (key) {
    case VK_LEFT:
      if (active == a && r1 == r0 && caretAfter) {
        // Back inside the anchor's cell: a text selection again.
        TTextPos end = span.End.Pos;
        end.Offset = std::max(end.Offset - 1, 0);
        return asText(end);
      }
      if (a < active)
        --right;
      else if (left == 0)
        --r1;
      else
        --left;
      active = std::max(active - 1, 0);
      break;
    case VK_RIGHT:
      if (active == a && r1 == r0 && !caretAfter) {
        TTextPos start = span.Start.Pos;
        start.Offset = std::min(start.Offset + 1, DocCore(doc).GetParLength(start.Par) - 1);
        return asText(start);
      }
      if (active < a)
        ++left;
      else if (right == lastCell)
        ++r1;
      else
        ++right;
      active = std::min(active + 1, lastCell);
      break;
    case VK_UP: --r1; break;
    case VK_DOWN: ++r1; break;
    default: return false;
  }
  // Past the table the selection goes on as text.
  if (r1 < 0) {
    if (tableFirst <= DocCore(doc).GetStoryStart(DocCore(doc).GetStoryOfPar(tableFirst))) return true;
    return asText(MakePos(tableFirst - 1, std::max(DocCore(doc).GetParLength(tableFirst - 1) - 1, 0)));
  }
  if (r1 >= static_cast<int32_t>(rows.size())) {
    const int32_t after = tableLast + 1;
    if (after >= DocCore(doc).ParCount()) return true;
    return asText(MakePos(after, std::min(1, DocCore(doc).GetParLength(after))));
  }
  // The cells of the rows whose x extent meets the columns' become the
  // selection.
  const int32_t x0 = rows[r0].Cells[left].Left, x1 = rows[r0].Cells[right].Right;
  TCompoundFragment& selection = *DocSelection(doc).Selection;
  selection.Reset();
  int32_t count = 0;
  for (int32_t r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
    for (const TGridCell& cell : rows[r].Cells) {
      if (cell.Left >= x1 || cell.Right <= x0) continue;
      if (count++ == 0)
        *selection.GetItem(0) = TTextRange{{MakePos(cell.First, 0), 0, 0}, {MakePos(cell.Last, 0), 0, 0}};
      else
        selection.Add(cell.First, 0, cell.Last, 0);
      selection.Last()->End.Pos.Offset = DocCore(doc).GetParLength(cell.Last);
    }
  DocSelection(doc).ExtendSelectionToCells();
  DocSelection(doc).SelectionChanged();
  // The caret goes to the end the keys move.
  bool toStart;
  if (count == 1)
    toStart = !caretAfter;
  else if (key == VK_LEFT || key == VK_RIGHT)
    toStart = active < a;
  else
    toStart = r1 < r0;
  const TTextRange now = selection.GetSpan();
  DocSelection(doc).MoveCaretTo(TCaretPos{toStart ? now.Start.Pos : now.End.Pos, 0, LineNotLocated}, 2, key);
  return true;
}
