// Distributing rows evenly, and what the table operations read from the
// page layout.
#include "document/editing/tables/TableLayoutMeasures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "document/editing/tables/TableEditing.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"

bool LayOutTableToEnd(TDoc& doc, int32_t tablePar) {
  const std::vector<TRowInfo> rows = CollectTableRows(doc, tablePar);
  if (rows.empty()) return false;
  const TPar& end = *DocCore(doc).GetPar(rows.back().RowEnd);
  while (!end.IsPlaced() && !IsPaginationComplete(doc)) {
    // One page more each time: what is placed already stays.  A page that
    // places nothing ends the walk, as it ends a pagination: the next one
    // would place nothing either, and pages would be made without end.
    const int32_t pages = GetPageCount(doc);
    Paginate(doc, pages, pages);
    if (GetPageCount(doc) == pages) break;
    const TPage* added = GetPage(doc, GetPageCount(doc) - 1);
    if (!added || !added->GetFirstLine(asMainAndNotes)) break;
  }
  return end.IsPlaced();
}

int32_t PlacedCellBoxHeight(TDoc& doc, int32_t par) {
  if (par < 0 || par >= DocCore(doc).ParCount()) return -1;
  const TPar& p = *DocCore(doc).GetPar(par);
  if (!p.IsPlaced()) return -1;
  const TLine& line = *static_cast<const TLine*>(p.Lines->Items(0));
  const TBox* cell = static_cast<TBox*>(line.Box)->GetCellBox();
  return cell ? cell->Height() : -1;
}

namespace {

// The table boxes of a table on the pages, one per portion, in page order.
void CollectTableBoxes(TBox& box, int32_t tablePar, std::vector<TTableBox*>& out) {
  for (int i = 0; i < box.ChildCount(); ++i) {
    TBox& child = *box.Child(i);
    if (child.Kind == bkTable && static_cast<TTableBox&>(child).FirstPar == tablePar) {
      out.push_back(static_cast<TTableBox*>(&child));
      continue;
    }
    CollectTableBoxes(child, tablePar, out);
  }
}

// The sum of the heights of the lines in one cell box.
int32_t ContentHeight(const TBox& box) {
  int32_t height = 0;
  for (int i = 0; i < box.LineCount(); ++i) height += box.Line(i)->Height;
  for (int i = 0; i < box.ChildCount(); ++i) height += ContentHeight(*box.Child(i));
  return height;
}

// A row's measures summed over the portions in which it has height.
struct TRowMeasure {
  int64_t Height = 0;
  int64_t Content = 0;
  int32_t Portions = 0;
};

// Measures the rows of a table in each of its portions: a row's height there
// is its tallest cell box, its content height the most line height in one
// of its cells.  Cells of vertical merges are passed over, except the first
// cell box of a table in one portion when it starts a merge and nothing
// else was measured.
std::map<const TTableRow*, TRowMeasure> MeasureRows(TDoc& doc, int32_t tablePar) {
  std::vector<TTableBox*> portions;
  for (int32_t k = 0; k < GetPageCount(doc); ++k) CollectTableBoxes(*GetPage(doc, k), tablePar, portions);
  std::map<const TTableRow*, TRowMeasure> measures;
  for (TTableBox* table : portions) {
    std::map<const TTableRow*, std::pair<int32_t, int32_t>> here;  // height, content
    const TCellBox* first = nullptr;
    bool firstSeen = false;
    for (int i = 0; i < table->ChildCount(); ++i) {
      TBox& child = *table->Child(i);
      if (child.Kind != bkCell || (child.Flags & (bfRowEnd | bfMergedCont))) continue;
      const TCellBox& cell = static_cast<const TCellBox&>(child);
      if (!firstSeen) first = &cell;
      firstSeen = true;
      const TTableCell* entry = cell.Entry();
      if (!cell.Row || (entry && entry->Merged)) continue;
      auto& [height, content] = here[cell.Row];
      height = std::max(height, cell.Height());
      content = std::max(content, ContentHeight(cell));
    }
    if (here.empty() && portions.size() == 1 && first && first->Row && first->Entry() && first->Entry()->MergeFirst)
      here[first->Row] = {first->Height(), ContentHeight(*first)};
    for (const auto& [row, m] : here) {
      if (m.first <= 0) continue;
      TRowMeasure& total = measures[row];
      total.Height += m.first;
      total.Content += m.second;
      ++total.Portions;
    }
  }
  return measures;
}

// The indexes of the rows that the selection's ranges touch in the table;
// every row without a selection.
std::set<int32_t> RowsToDistribute(TDoc& doc, const std::vector<TRowInfo>& rows) {
  std::set<int32_t> chosen;
  if (!DocSelection(doc).HasSelection()) {
    for (size_t k = 0; k < rows.size(); ++k) chosen.insert(static_cast<int32_t>(k));
    return chosen;
  }
  for (int i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
    const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
    int32_t last = r.End.Pos.Par;
    if (r.End.Pos.Offset == 0 && last > r.Start.Pos.Par) --last;
    for (int32_t p = r.Start.Pos.Par; p <= last; ++p) {
      const int32_t k = RowIndexOf(rows, p);
      if (k < 0) continue;
      chosen.insert(k);
      p = rows[static_cast<size_t>(k)].RowEnd;
    }
  }
  return chosen;
}

}  // namespace

void TDocTables::DistributeRows() {
  TDoc& doc = Doc();
  const int32_t anchor = DocSelection(doc).HasSelection() ? DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par
                                                          : DocSelection(doc).Caret.Pos.Par;
  if (!IsTablePar(anchor)) return;
  const int32_t tablePar = GetTableStartPar(anchor);
  const std::vector<TRowInfo> rows = CollectTableRows(doc, tablePar);
  const std::set<int32_t> chosen = RowsToDistribute(doc, rows);
  if (chosen.empty()) return;
  (void)LayOutTableToEnd(doc, tablePar);
  const std::map<const TTableRow*, TRowMeasure> measures = MeasureRows(doc, tablePar);
  int64_t heights = 0, content = 0;
  bool measured = false;
  for (int32_t k : chosen) {
    const auto it = measures.find(rows[static_cast<size_t>(k)].Row);
    if (it == measures.end() || it->second.Portions == 0) continue;
    const TRowMeasure& m = it->second;
    measured = true;
    heights += m.Height / m.Portions;
    content = std::max<int64_t>(content, std::llround(static_cast<double>(m.Content) / m.Portions));
  }
  // Without a laid-out row there is nothing to even out.
  if (!measured) return;
  const int64_t average =
      static_cast<int64_t>(std::nearbyint(static_cast<double>(heights) / static_cast<double>(chosen.size())));
  const int32_t height = static_cast<int32_t>(std::min<int64_t>(std::max(average, content), INT32_MAX));
  std::vector<TTableRow*> changed;
  std::vector<TRowDefinition> defs;
  for (int32_t k : chosen) {
    TRowDefinition d = rows[static_cast<size_t>(k)].Row->Def;
    // A negative height is exact, a positive one (or automatic) a minimum.
    d.Height = d.Height < 0 ? -height : height;
    changed.push_back(rows[static_cast<size_t>(k)].Row);
    defs.push_back(d);
  }
  DocState(doc).SaveSelectionToPostActions();
  if (RecordRowDefinitions(doc, changed, defs)) DocState(doc).MarkPageDirty(tablePar);
}
