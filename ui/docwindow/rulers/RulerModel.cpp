/*
 * Turns document measurements into the scale a ruler draws by, and mouse positions into the
 * margins, indents, tab stops and column widths a drag gives. Nothing is kept between calls. The
 * drag functions work from the values at the drag's start and the present mouse position, so
 * rounding does not add up as the mouse moves. The last function reads the document's section
 * table to widen a text range to whole page groups.
 */
#include "ui/docwindow/rulers/RulerModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Tabs.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/core/MeasurementUnits.h"

namespace {

// Per unit: major interval (hundredths), least pixels between labels,
// subdivisions, least pixels between subdivision ticks.
struct TScaleRow {
  int32_t Major, MinMajorPx, Subdivisions, MinSubPx;
};
// Indexed by the unit code, so the rows must keep the order of those codes.
constexpr TScaleRow ScaleRows[5] = {
    {100, 16, 4, 6}, {100, 16, 8, 6}, {3600, 20, 6, 6}, {600, 16, 6, 6}, {2000, 16, 10, 6}};

const TScaleRow& RowOf(uint8_t unit) { return ScaleRows[unit < 5 ? unit : 0]; }

int32_t Snap(int32_t value, int32_t special) { return SnapRulerPosition(value, special, {}, true); }

}  // namespace

int32_t UnitHundredthsToTwips(uint8_t unit, int32_t hundredths) {
  switch (unit) {
    case muInches: return InchHundredthsToTwips(hundredths);
    case muPoints: return PointHundredthsToTwips(hundredths);
    case muPicas: return PicaHundredthsToTwips(hundredths);
    case muMillimeters: return MmHundredthsToTwips(hundredths);
    default: return CmHundredthsToTwips(hundredths);
  }
}

TRulerScale ComputeRulerScale(uint8_t unit, const std::function<int32_t(int32_t)>& twipsToPixels) {
  const TScaleRow& row = RowOf(unit);
  TRulerScale s;
  s.Major = row.Major;
  s.MajorPx = twipsToPixels(UnitHundredthsToTwips(unit, s.Major));
  // A zoom so small that nothing reaches a pixel stops at a very long
  // interval instead of doubling for ever.
  for (int i = 0; i < 24 && s.MajorPx < row.MinMajorPx; ++i) {
    // Measured again from twips rather than doubled in pixels, so rounding does not build up. If
    // an inch takes 5 pixels, the lengths run 5, 10, 20 and the labels stand 4 inches apart.
    s.Major *= 2;
    s.MajorPx = twipsToPixels(UnitHundredthsToTwips(unit, s.Major));
  }
  s.Subdivisions = row.Subdivisions;
  // Six goes straight to 2; the others halve, 10 giving 5, 2, 1. At 20 pixels, 8 subdivisions give
  // 2 pixels and 4 give 5, both under 6, so 2 of 10 pixels remain.
  while (s.Subdivisions >= 2 && s.MajorPx / s.Subdivisions < row.MinSubPx)
    s.Subdivisions = s.Subdivisions == 6 ? 2 : s.Subdivisions / 2;
  s.SubPx = s.MajorPx / std::max(s.Subdivisions, 1);
  return s;
}

double HalfSubdivisionTwips(uint8_t unit) {
  const TScaleRow& row = RowOf(unit);
  // In hundredths first, so that the step is exact (1/16 inch = 90 twips).
  return UnitHundredthsToTwips(unit, row.Major * 100) / 100.0 / row.Subdivisions / 2;
}

// ---------------------------------------------------------------------------

bool RulerSnapshotsEqual(const TRulerSnapshot& a, const TRulerSnapshot& b, bool vertical) {
  auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  if (a.Zoom != b.Zoom || a.Caret.Page != b.Caret.Page || !same(a.PageRect, b.PageRect) ||
      !same(a.DocArea, b.DocArea) || a.Unit != b.Unit || a.PrintPreview != b.PrintPreview || a.Draft != b.Draft)
    return false;
  // Each orientation compares the fields its picture depends on. A value newly drawn by a ruler
  // has to be added here, or a change to it leaves the old picture standing.
  if (vertical)
    return a.Page.PageHeight == b.Page.PageHeight && a.Page.TopMargin == b.Page.TopMargin &&
           a.Page.BottomMargin == b.Page.BottomMargin && a.Page.HeaderDistance == b.Page.HeaderDistance &&
           a.Page.FooterDistance == b.Page.FooterDistance && a.Scroll.Y == b.Scroll.Y &&
           a.WhiteSpaceHidden == b.WhiteSpaceHidden && a.HeaderFooter == b.HeaderFooter;
  return same(a.SelectionFormat, b.SelectionFormat) && same(a.ParagraphFormat, b.ParagraphFormat) &&
         a.Page.PageWidth == b.Page.PageWidth && a.Page.LeftMargin == b.Page.LeftMargin &&
         a.Page.RightMargin == b.Page.RightMargin && a.Page.MirrorMargins == b.Page.MirrorMargins &&
         a.Scroll.X == b.Scroll.X && a.DefaultTab == b.DefaultTab && same(a.Section, b.Section) &&
         a.CaretColumn == b.CaretColumn && a.AtRowEnd == b.AtRowEnd && a.CellCount == b.CellCount &&
         same(a.Cells, b.Cells) && a.CellLeft == b.CellLeft && a.CellRight == b.CellRight &&
         a.DraftMargin == b.DraftMargin && a.DraftTextWidth == b.DraftTextWidth;
}

// ---------------------------------------------------------------------------

int32_t MarginDragValue(int32_t distancePx, int32_t pixelOffset, int32_t start,
                        const std::function<int32_t(int32_t)>& pixelsToTwips) {
  distancePx = std::max(distancePx, 0);
  // With start 1440, offset 96 and distance 100 at 15 twips a pixel this gives 1440 + 60 = 1500
  // before snapping; an unmoved mouse gives back the start value.
  const int32_t raw = pixelOffset == 0 ? pixelsToTwips(distancePx) : start + pixelsToTwips(distancePx - pixelOffset);
  return std::max(Snap(raw, start), 0);
}

// On a page 12240 wide with a right margin of 1800, the left margin stops at 10260.
int32_t ClampMargin(uint8_t which, int32_t value, const TPageParams& p, bool headerFooterDistance) {
  int32_t limit;
  if (headerFooterDistance)
    limit = static_cast<int32_t>(int64_t(p.PageHeight) * HeaderFooterPercent / 100);
  else if (which == rmLeft)
    limit = p.PageWidth - p.RightMargin - MinTextBetweenMargins;
  else if (which == rmRight)
    limit = p.PageWidth - p.LeftMargin - MinTextBetweenMargins;
  else if (which == rmTop)
    limit = p.PageHeight - p.BottomMargin - MinTextBetweenMargins;
  else
    limit = p.PageHeight - p.TopMargin - MinTextBetweenMargins;
  // A page already too small for its margins keeps the margin at 0.
  return std::clamp(value, 0, std::max(limit, 0));
}

TIndents DragIndent(uint8_t marker, const TIndents& start, int32_t x, int32_t xRight, int32_t columnWidth,
                    int32_t leftMargin, int32_t rightMargin) {
  TIndents v = start;
  const int32_t width = std::max(columnWidth, 0);
  auto limitLeft = [&](int32_t value) { return std::clamp(value, -std::max(leftMargin, 0), width); };
  switch (marker) {
    case imFirstLine: {
      // First is relative to Left, but the limits apply to the line's position in the column: at
      // 1000 with Left 720, First becomes 280.
      const int32_t line = limitLeft(Snap(x, start.Left + start.First));
      v.First = line - start.Left;
      break;
    }
    case imHanging:
      // First gives up what Left gains, so the first line stays put: Left going from 720 to 1080
      // turns First 360 into 0.
      v.Left = limitLeft(Snap(x, start.Left));
      v.First = start.First - (v.Left - start.Left);
      break;
    // First is left alone and, being relative to Left, carries the first line along.
    case imLeftBox: v.Left = limitLeft(Snap(x, start.Left)); break;
    default: v.Right = std::clamp(Snap(width - xRight, start.Right), -std::max(rightMargin, 0), width); break;
  }
  return v;
}

bool DragTabStop(const TTabTable& table, int index, int32_t x, bool inRegion, int32_t start, int32_t& position) {
  if (!inRegion) return false;
  const int32_t p = Snap(x, start);
  if (p <= 0) return false;
  // A place held by another stop leaves position as it was but still returns true, so passing over
  // a neighbour does not remove the dragged stop.
  const int at = IndexOfTabPos(table, p);
  if (at < 0 || at == index) position = p;
  return true;
}

int32_t EqualColumnSpacing(const TSectionProps& props, int32_t textWidth, const TColumnDrag& d, int32_t x,
                           double step) {
  const int32_t count = std::clamp(props.ColumnCount, 1, MaxColumns);
  if (count < 2 || step <= 0) return d.Spacing;
  const int32_t multiples = static_cast<int32_t>(std::max(textWidth, 0) / step);
  int32_t best = d.Spacing, bestDistance = INT32_MAX;
  // One spacing moves all the columns, so each multiple is tried. With text 9360 wide, two columns
  // and step 90, the gap's left edge dragged to 4320 gives spacing 720. Counting down with a
  // strict comparison lets the wider spacing win a tie.
  for (int32_t k = multiples; k >= 0; --k) {
    const int32_t s = static_cast<int32_t>(std::lround(k * step));
    const int32_t w = (textWidth - s * (count - 1)) / count;
    if (w < 0) continue;
    // The right border of column i, or the left border of column i + 1.
    const int32_t edge = d.RightEdge ? (d.Index + 1) * (w + s) : d.Index * (w + s) + w;
    const int32_t distance = std::abs(edge - x);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = s;
    }
  }
  return best;
}

void DragColumnEdge(TColumnDrag& d, int32_t x) {
  if (!d.RightEdge) {
    // The column keeps at least a fifth of the shared space. With Left 0, Width 4320, Spacing 720
    // and x 4000 the spacing is 1040 before snapping. The second clamp is needed because snapping
    // may step over the limit.
    const int32_t limit = std::max((d.Width + d.Spacing) * 4 / 5, 0);
    int32_t s = std::clamp(d.Left + d.Width + d.Spacing - x, 0, limit);
    s = std::clamp(Snap(s, d.Spacing), 0, limit);
    d.NewSpacing = s;
    d.NewWidth = d.Width + d.Spacing - s;
    d.NewNextWidth = d.NextWidth;
  } else {
    const int32_t limit = std::max((d.Spacing + d.NextWidth) * 4 / 5, 0);
    int32_t s = std::clamp(x - d.Left - d.Width, 0, limit);
    s = std::clamp(Snap(s, d.Spacing), 0, limit);
    d.NewSpacing = s;
    d.NewWidth = d.Width;
    d.NewNextWidth = d.Spacing + d.NextWidth - s;
  }
}

void DragColumnGap(TColumnDrag& d, int32_t x) {
  const int32_t sum = d.Width + d.NextWidth;
  int32_t w = std::max(std::min(MinColumnWidth, d.Width), x - d.Spacing / 2 - d.Left);
  w = Snap(w, d.Width);
  // With widths 4000 and 500 the cap is 4000, not 3780: a next column already under the minimum
  // keeps its width but cannot shrink further.
  w = std::min(w, std::max(sum - MinColumnWidth, d.Width));
  // The snap may not undo the floor of the first column either.
  w = std::max(w, std::min(MinColumnWidth, d.Width));
  d.NewWidth = w;
  d.NewNextWidth = sum - w;
  d.NewSpacing = d.Spacing;
}

TTextRange ExtendRangeToPageGroups(TDoc& doc, const TTextRange& range) {
  // Sections are looked up by paragraph and index below, so their table is brought up to date
  // first.
  DocSections(doc).UpdateSectionTable();
  TTextRange r = range;
  if (TSection* first = DocSections(doc).GetPageGroupSection(range.Start.Pos.Par))
    r.Start.Pos = MakePos(first->FirstPar, 0);
  TSection* last = DocSections(doc).GetSectionOfPar(range.End.Pos.Par);
  const int32_t count = DocSections(doc).SectionCount();
  int32_t i = 0;
  while (i < count && DocSections(doc).GetSection(i) != last) ++i;
  while (i + 1 < count && DocSections(doc).GetSection(i)->Props.BreakKind == sbContinuous) ++i;
  // i now stands on the first section, from the end's own onward, whose break is not continuous,
  // or on the last one. If the end's section was not found, the range keeps its end.
  if (i < count) {
    TSection* end = DocSections(doc).GetSection(i);
    r.End.Pos = MakePos(end->LastPar, DocCore(doc).GetParLength(end->LastPar));
  }
  return r;
}
