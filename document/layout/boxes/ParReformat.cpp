// Re-breaking one edited paragraph in place: when its lines keep their
// count and heights, the new lines take the old lines' places in the page
// trees and nothing is paginated again.
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"

namespace {

// Bits of a line that a line keeps only in the place it was given.
constexpr uint32_t lfJoined = lfSharedY | lfSharedYSecond;

const TLine& LineAt(const TList& lines, int i) { return *static_cast<const TLine*>(lines.Items(i)); }

}  // namespace

bool CanRelayoutInPlace(const TPar& par) {
  // Lines are in page trees only where the document has pages.
  if (!par.Doc || GetPageCount(*par.Doc) == 0 || !par.Lines || par.Lines->Count() == 0) return false;
  if (par.Flags & (pfWrapsShape | pfDropCap)) return false;
  const TList& lines = *par.Lines;
  const TLine& first = LineAt(lines, 0);
  if (!first.Box) return false;
  for (int i = 0; i < lines.Count(); ++i) {
    const TLine& line = LineAt(lines, i);
    if (line.AvailableWidth != first.AvailableWidth) return false;
    if (line.Flags & (lfBesideShapes | lfJoined | lfSectionBreak | lfDropCap)) return false;
  }
  return !par.HasPageOrColumnBreak(false) && !par.HasNoteReference();
}

bool RelayoutPlacedPar(TDoc& doc, int32_t p) {
  TPar& par = *DocCore(doc).GetPar(p);
  if (!CanRelayoutInPlace(par)) return false;
  // The old lines leave the paragraph with their places, so that the new
  // lines cannot be the same objects.
  TList* old = par.Lines;
  par.Lines = nullptr;
  std::vector<TPaginatedLineInfo> saved;
  saved.reserve(static_cast<size_t>(old->Count()));
  for (int i = 0; i < old->Count(); ++i) saved.emplace_back(LineAt(*old, i));
  const TBox& firstBox = *static_cast<const TBox*>(saved.front().Box);
  par.Flags &= ~pfNormalized;
  CacheParText(&par);
  par.Relayout(true, firstBox.GetTextWidth(p));

  bool kept = par.GetLineCount() == static_cast<int32_t>(saved.size());
  for (int i = 0; kept && i < par.GetLineCount(); ++i) {
    const TLine& line = LineAt(*par.Lines, i);
    const TPaginatedLineInfo& info = saved[static_cast<size_t>(i)];
    kept = line.Height == info.Height && !(line.Flags & lfScaledShape) && !(info.Flags & lfScaledShape);
  }
  if (kept) {
    for (int i = 0; i < par.GetLineCount(); ++i) {
      const TPaginatedLineInfo& info = saved[static_cast<size_t>(i)];
      if (!info.Box) break;
      TLine& line = *static_cast<TLine*>(par.Lines->Items(i));
      TPaginatedLineInfo::Restore(info, line);
      static_cast<TBox*>(info.Box)->Lines->SetItem(info.IndexInBox, &line);
    }
    // The lines took their places' flags.
    par.StampLines();
    if (DocTables(doc).IsTablePar(p)) {
      // The cell's range ends at the paragraph's new length.
      if (TBox* cell = static_cast<TBox*>(saved.front().Box)->GetCellBox(); cell && cell->Kind == bkCell) {
        TCellBox& c = *static_cast<TCellBox*>(cell);
        if (c.CellRange.End.Pos.Par == p) c.CellRange.End.Pos.Offset = DocCore(doc).GetParLength(p);
      }
    }
  }
  // The old lines are gone from every box that now holds a new one; the
  // others are released with their pages when these are laid out again.
  for (int i = 0; i < old->Count(); ++i) {
    TLine* line = static_cast<TLine*>(old->Items(i));
    if (kept) line->Box = nullptr;
    ReleaseLine(line);
  }
  delete old;
  return kept;
}
