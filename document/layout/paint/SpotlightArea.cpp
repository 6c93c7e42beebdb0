/*
 * Turns a text range into the one window rectangle that is kept bright. Both ends of the range are
 * looked up as placed lines, whose positions go from twips to document pixels and then to window
 * pixels; the width comes from a cell, a column or the window. The area is written only once both
 * lines are found and, in print layout, share a column or cell. The range source is a single
 * pointer shared by all documents.
 */
#include "document/layout/paint/SpotlightArea.h"

#include <algorithm>

#include "document/layout/boxes/Box.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/seams/SeamRegistry.h"

namespace {

TSpotlightRangeSource gSource = nullptr;

// The placed line that holds a position; nil when there is none.
TLine* PlacedLineAt(TDoc& doc, const TTextPos& pos, bool preferEarlier) {
  if (pos.Par < 0 || pos.Par >= DocCore(doc).ParCount()) return nullptr;
  TPar& par = *DocCore(doc).GetPar(pos.Par);
  if (par.GetLineCount() == 0) return nullptr;
  const int32_t i = par.FindLineOfChar(pos.Offset, preferEarlier ? 0 : LineNotLocated, preferEarlier);
  if (i < 0 || i >= par.GetLineCount()) return nullptr;
  TLine* line = static_cast<TLine*>(par.Lines->Items(i));
  // The caller dereferences Box without a further test, so a line without one counts as not
  // placed.
  return line->Box ? line : nullptr;
}

}  // namespace

void SetSpotlightRangeSource(TSpotlightRangeSource source) { gSource = source; }
KST_SEAM("SpotlightRangeSource", [] { return gSource == nullptr; });
TSpotlightRangeSource GetSpotlightRangeSource() { return gSource; }

int SpotlightDimLevel(uint32_t options) {
  for (int level = 4; level >= 1; --level)
    if (options & soDimLevels[level - 1]) return level;
  return 0;
}

bool GetSpotlightArea(TDoc& doc, const TTextRange& range, int32_t minHeight, TRect& area) {
  TLine* first = PlacedLineAt(doc, range.Start.Pos, false);
  TLine* last = PlacedLineAt(doc, range.End.Pos, true);
  if (!first || !last) return false;
  TBox& firstBox = *static_cast<TBox*>(first->Box);
  TBox& lastBox = *static_cast<TBox*>(last->Box);
  const bool draft = DocView(doc).ViewMode != vmPrintLayout;
  TBox* column = firstBox.GetCellBox();
  if (!column) column = firstBox.GetColumn();
  // A cell goes before its column, so two cells within one column count as different places here.
  if (!draft && first != last) {
    TBox* other = lastBox.GetCellBox();
    if (!other) other = lastBox.GetColumn();
    if (other != column) return false;
  }
  const TPoint o = DocView(doc).ViewOrigin;
  const TPoint offset = DocState(doc).Window ? DocState(doc).Window->ClientOffset() : TPoint{};
  // The line's Y counts from below the box's top margin; taking off the view origin and adding the
  // client offset gives window pixels.
  auto toWindow = [&](const TBox& box, int32_t y) {
    const TPoint p = box.GetDocPixelOrigin();
    return p.Y + box.MarginsPx.Top + y - o.Y + offset.Y;
  };
  area.Top = toWindow(firstBox, DocView(doc).TwipsToPixelsY(first->Y)) - 1;
  area.Bottom = toWindow(lastBox, DocView(doc).TwipsToPixelsY(last->Y)) + last->GetPixelHeight() + 1;
  if (draft && !firstBox.GetCellBox()) {
    area.Left = offset.X;
    area.Right = offset.X + (DocState(doc).Window ? DocState(doc).Window->ClientWidth() : 0);
  } else if (column) {
    const TPoint c = column->GetDocPixelOrigin();
    area.Left = c.X - o.X + offset.X;
    area.Right = area.Left + (column->Pixels.Right - column->Pixels.Left);
  }
  // An area from 100 to 121 with a minimum of 40 has its middle at 110 and becomes 90 to 130.
  if (minHeight > 0 && area.Bottom - area.Top < minHeight) {
    const int32_t middle = (area.Top + area.Bottom) / 2;
    area.Top = middle - minHeight / 2;
    area.Bottom = area.Top + minHeight;
  }
  return area.Bottom > area.Top;
}
