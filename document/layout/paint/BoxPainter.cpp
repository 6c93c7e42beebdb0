/*
 * Paints a tree of layout boxes onto a canvas, going through the service bitmap when the canvas
 * belongs to it. PaintBox builds a TBoxPaint and starts PaintTree, which narrows the clip, handles
 * the box by its kind and recurses into the children. A page box chooses the painting passes
 * through the view's PaintPass, and the code below it tests that value to decide whether
 * backgrounds, text or borders are due. A fragment limits the work to changed lines and reports
 * the touched rectangles to the update region. Clip, fragment and cell state are shared along the
 * recursion, so PaintTree saves them on entry and puts them back on exit.
 */
#include "document/layout/paint/BoxPainter.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxLayout.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/LinePainter.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/text/Line.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapePlacement.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/core/List.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SystemFonts.h"

namespace {

constexpr TColor Silver = 0xC0C0C0;
// The room between a highlighted shape and its selection frame, pixels.
constexpr int32_t ShapeSelectionMargin = 2;
constexpr TColor Grey = 0x808080;

// Any bit in the top byte also counts as automatic, so 0x010000FF is not taken as a red. Callers
// test this first and mask with 0xFFFFFF afterwards.
bool IsAuto(int32_t color) { return color == AutoColor || color == UndefinedProp || (color & 0xFF000000) != 0; }
// The fallback is used just when there is no colour manager; otherwise the palette's colour is
// returned with its top byte cleared.
TColor PaletteColor(int32_t slot, TColor fallback) {
  if (TColorManager* m = ColorManager()) return m->ActivePalette().Color(slot) & 0xFFFFFF;
  return fallback;
}
TColor Contrast(TColor color) {
  if (TColorManager* m = ColorManager()) return m->AdjustForContrast(color) & 0xFFFFFF;
  return color;
}

// The painter of one call: the device context, and the service bitmap when
// it is the one painted into.
struct TBoxPaint {
  TBoxPaint(TDoc& d, TCanvas& c) : Doc(d), Dc(c) {
    TServiceBitmap* sb = ServiceBitmap();
    Preview = DocCore(d).Mode(mfPreview);
    // In preview the bitmap stays nil even when the canvas is the bitmap's own, so fills then go
    // through the canvas brush and PaintTree keeps no clip.
    if (!Preview && sb && &sb->Canvas() == &c) Bitmap = sb;
  }
  TDoc& Doc;
  TCanvas& Dc;
  TServiceBitmap* Bitmap = nullptr;
  bool Preview = false;
  // The changed ranges of a partial repaint; nil paints everything.
  const TCompoundFragment* Fragment = nullptr;

  // Empty and inverted rectangles end here, so callers can pass the result of clamping or
  // subtracting without testing it first.
  void Fill(const TRect& r, TColor color) {
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    if (Bitmap) {
      Bitmap->FillRect(r, color);
      return;
    }
    // The canvas is shared with the line and picture painters, so the brush is put back as it was
    // after the fill.
    const TBrushSpec saved = Dc.Brush;
    Dc.Brush.Color = color;
    Dc.Brush.Style = TBrushStyle::bsSolid;
    Dc.FillRect(r);
    Dc.Brush = saved;
  }
  // Both ends are inclusive. Without the bitmap the style is ignored and one pixel in two is
  // filled: x0 = 10 and x1 = 14 give dots at 10, 12 and 14.
  void DashH(int32_t x0, int32_t x1, int style, TColor c, int32_t y) {
    if (Bitmap) {
      Bitmap->DrawDashLineH(x0, x1, style, c, y);
      return;
    }
    for (int32_t x = x0; x <= x1; x += 2) Fill(Rect(x, y, x + 1, y + BorderThickness()), c);
  }
  // The vertical twin of DashH, with y1 inclusive as well. Note the parameter order: the end
  // coordinate comes last, after style and colour.
  void DashV(int32_t x, int32_t y0, int style, TColor c, int32_t y1) {
    if (Bitmap) {
      Bitmap->DrawDashLineV(x, y0, style, c, y1);
      return;
    }
    for (int32_t y = y0; y <= y1; y += 2) Fill(Rect(x, y, x + BorderThickness(), y + 1), c);
  }
};

// The cell a line box lies in while it is painted, for the line painter.
bool g_inCell = false;
// In paint coordinates, and meaningful while g_inCell is true. PaintTree sets both for a cell and
// restores both on leaving it, so after a nested table the outer cell's rectangle is in force
// again.
TRect g_cellClip{};

// PaintBox registers this as the line painter's query. It answers false for a line that lies in no
// box and then leaves g untouched.
bool LineGeometry(const TLine& line, TLineBoxGeometry& g) {
  const TBox* box = static_cast<const TBox*>(line.Box);
  if (!box) return false;
  // The text of a line box starts at its inner left margin (boxes of the
  // main flow span the page and carry the page margins as inner margins).
  g.PixelLeft = box->MarginsPx.Left;
  // Margins wider than the box would give a negative width, hence the floor of 0.
  g.PixelWidth = std::max(box->Pixels.Right - box->Pixels.Left - box->MarginsPx.Left - box->MarginsPx.Right, 0);
  g.InCell = g_inCell;
  g.CellClip = g_cellClip;
  return true;
}

// Gridlines are an aid for editing on screen, so both preview modes suppress them whatever the
// view option says.
bool GridlinesShown(const TDoc& doc) {
  return (ViewOptions.Flags & vfGridlines) && !DocCore(doc).Mode(mfPreview) && !DocView(doc).PrintPreview;
}

// A range of the fragment meets the line's characters (its end included).
bool LineMeetsFragment(const TLine& line, const TCompoundFragment& fragment) {
  const int32_t par = line.Par->GetIndex();
  const TTextPos start{par, line.FirstChar}, end{par, line.FirstChar + line.Count};
  for (int32_t i = 0; i < fragment.Count(); ++i) {
    const TTextRange& r = *fragment.GetItem(i);
    TTextPos a = r.Start.Pos, b = r.End.Pos;
    // A range can be stored with its end before its start, so it is put in order before comparing.
    if (PosBefore(b, a)) std::swap(a, b);
    // Touching is enough on both sides. A line with FirstChar 10 and Count 10 ends at 20, so a
    // range from 20 to 25 still meets it, as does one from 5 to 10.
    if (!PosBefore(end, a) && !PosBefore(b, start)) return true;
  }
  return false;
}

// The lines of a line box that a partial repaint paints: those the changed
// ranges meet with up to four lines before and after each (all of them
// when the box holds a drop cap); the bands of the hit lines go to the
// update region.
std::vector<bool> LinesToRepaint(TBoxPaint& p, TBox& box, int32_t x, int32_t y) {
  const int n = box.LineCount();
  // One flag per line of the box, by index; PaintLines reads it with the same index.
  std::vector<bool> paint(static_cast<size_t>(n), false);
  bool dropCap = false;
  for (int i = 0; i < box.ChildCount(); ++i) dropCap |= box.Child(i)->Is(bfDropCap);
  const int32_t top = y + box.MarginsPx.Top;
  const int32_t innerBottom = y + (box.Pixels.Bottom - box.Pixels.Top) - box.MarginsPx.Bottom;
  const int32_t width = box.Pixels.Right - box.Pixels.Left;
  // A line's Y is in twips below the box's inner top, so it is converted and then added to the top
  // margin's pixel position.
  auto lineTop = [&](int i) { return top + DocView(p.Doc).TwipsToPixelsY(box.Line(i)->Y); };
  auto lineBottom = [&](int i) { return lineTop(i) + box.Line(i)->GetPixelHeight(); };
  bool any = false;
  for (int i = 0; i < n; ++i) {
    const TLine* line = box.Line(i);
    if (!line || !line->Par || !LineMeetsFragment(*line, *p.Fragment)) continue;
    any = true;
    for (int k = std::max(0, i - 4); k <= std::min(n - 1, i + 4); ++k) paint[static_cast<size_t>(k)] = true;
    // The band sent to the update region is narrower than the set of painted lines: it runs from
    // the top of the previous line to the bottom of the next one, and at least 3 pixels below the
    // hit line.
    int32_t bandTop = i > 0 ? lineTop(i - 1) : lineTop(i);
    int32_t bandBottom = lineBottom(i) + 3;
    if (i + 1 < n) bandBottom = std::max(bandBottom, lineBottom(i + 1));
    // The band must not reach into the bottom margin. This cap can bring its bottom above its top,
    // which the max in the rectangle below turns into an empty band.
    bandBottom = std::min(bandBottom, innerBottom);
    bandTop = std::min(bandTop, lineTop(i));
    DocView(p.Doc).AddUpdateRect(Rect(x, bandTop, x + width, std::max(bandBottom, bandTop)));
  }
  // A drop cap stands beside several lines, so one hit repaints the whole box instead of a group
  // of neighbours.
  if (any && dropCap) paint.assign(static_cast<size_t>(n), true);
  return paint;
}

void PaintLines(TBoxPaint& p, TBox& box, int32_t x, int32_t y) {
  // Without the bitmap there is no clip to read. Half the integer range stands in for it, so the
  // test in the loop rejects nothing at ordinary coordinates.
  TRect clip = p.Bitmap ? p.Bitmap->Clip : Rect(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2);
  const int32_t top = y + box.MarginsPx.Top;
  std::vector<bool> selected;
  // Computed once before the loop, because it also adds the bands of the hit lines to the update
  // region.
  if (p.Fragment) selected = LinesToRepaint(p, box, x, y);
  for (int i = 0; i < box.LineCount(); ++i) {
    TLine* line = box.Line(i);
    if (!line || !line->Par) continue;
    if (p.Fragment && !selected[static_cast<size_t>(i)]) continue;
    const int32_t ly = top + DocView(p.Doc).TwipsToPixelsY(line->Y);
    const int32_t h = line->GetPixelHeight();
    // Lines up to five pixels outside the clip are still painted. With the clip's top at 100 and a
    // height of 14, a line at 81 is painted (81 + 14 + 5 = 100) and one at 80 is skipped.
    if (ly + h + 5 < clip.Top || ly - 5 > clip.Bottom) continue;
    CacheParText(line->Par);
    // The current pass goes along, so the line itself decides what to draw in it.
    line->Paint(p.Dc, x, DocView(p.Doc).PaintPass, ly);
  }
}

// The highlight is recorded before the shading is looked at, so a selected cell without shading is
// highlighted too. In preview no selection is recorded.
void PaintCellBackground(TBoxPaint& p, TCellBox& cell, const TRect& r) {
  if (!p.Preview && cell.IsCellSelected()) DocView(p.Doc).AddHighlightRect(r);
  const int32_t shading = GetCellShadingColor(cell);
  // Automatic shading means no fill, so what lies behind the cell stays visible. Cells in dimmed
  // or left-out paragraphs lose their shading as well.
  if (IsAuto(shading) || DocSections(p.Doc).IsParDimmed(cell.CellRange.Start.Pos.Par) ||
      DocSections(p.Doc).IsParLeftOut(cell.CellRange.Start.Pos.Par))
    return;
  p.Fill(r, TColor(shading) & 0xFFFFFF);
}

// ---------------------------------------------------------------------------
// Table borders

struct TSegment {
  uint8_t Orientation = 0;  // 0 horizontal, 1 vertical
  TBorderSide Side{};
  // The fixed coordinate of the line: y for a horizontal segment, x for a vertical one.
  int32_t Coord = 0;
  // The extent along the line, in pixels, with End exclusive.
  int32_t Start = 0, End = 0;
};

// A side without a border counts as 10 twips wide and an undefined one as 0, but the result is at
// least one pixel, so thin lines survive small zooms. The thickness of a vertical line is measured
// across the page, hence the X scale for it.
int32_t SidePixels(const TDoc& doc, const TBorderSide& side, bool vertical) {
  int32_t width = side.Width;
  if (side.Style == BorderNone) width = 10;
  if (width == UndefinedProp || side.Style == UndefinedProp) width = 0;
  const int32_t px = vertical ? DocView(doc).TwipsToPixelsX(width) : DocView(doc).TwipsToPixelsY(width);
  return std::max(px, 1);
}

bool SameSide(const TBorderSide& a, const TBorderSide& b) {
  return a.Width == b.Width && a.Style == b.Style && a.Color == b.Color;
}

// The segments of one line (orientation and coordinate): where several
// overlap the strongest side takes the part; equal neighbours join.
void ResolveLine(std::vector<TSegment>& line, std::vector<TSegment>& out) {
  // The ends of all segments cut the line into elementary parts, and each part is decided by
  // itself. A weak side from 0 to 100 with a strong one from 40 to 60 gives the cuts 0, 40, 60,
  // 100, and so weak, strong and weak pieces.
  std::vector<int32_t> cuts;
  for (const TSegment& s : line) {
    cuts.push_back(s.Start);
    cuts.push_back(s.End);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<TSegment> parts;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    const int32_t a = cuts[k], b = cuts[k + 1];
    const TSegment* best = nullptr;
    // A segment competes for a part if it covers it fully; partial cover cannot occur, since its
    // own ends are among the cuts. On a tie the segment added first stays.
    for (const TSegment& s : line)
      if (s.Start <= a && s.End >= b &&
          (!best || CompareBorderSides(s.Side, best->Side, &s.Orientation, &best->Orientation) > 0))
        best = &s;
    // No segment covers this part: the gap stays open, and the End test below then keeps the
    // pieces on its two sides from being joined.
    if (!best) continue;
    if (!parts.empty() && parts.back().End == a && SameSide(parts.back().Side, best->Side)) {
      parts.back().End = b;
    } else {
      TSegment piece = *best;
      piece.Start = a;
      piece.End = b;
      parts.push_back(piece);
    }
  }
  out.insert(out.end(), parts.begin(), parts.end());
}

// Works in three steps: collect the sides of all cells by the line they lie on, let ResolveLine
// settle overlaps within each line, then fill the pieces from weakest to strongest. Nothing is
// drawn until all cells have been read, since neighbours compete for a shared edge.
void PaintTableBorders(TBoxPaint& p, TBox& table, int32_t x, int32_t y) {
  TDoc& doc = p.Doc;
  const bool print = DocView(doc).ViewMode == vmPrintLayout;
  const bool grid = GridlinesShown(doc);
  const TColor pageColor = PaletteColor(csPageBackground, clWhite);
  const TColor textColor = PaletteColor(csAutoText, clBlack);
  const TColor gridColor = Contrast(Grey);
  // Keyed by orientation and pixel coordinate, so the right side of one cell and the left side of
  // the next land in the same list when their edges coincide.
  std::map<std::pair<int, int32_t>, std::vector<TSegment>> lines;
  auto add = [&](uint8_t orientation, const TBorderSide& side, int32_t coord, int32_t start, int32_t end,
                 int32_t crossStart, int32_t crossEnd) {
    // A side without a border is worth keeping when gridlines are shown, as it then becomes a
    // dashed line.
    if (side.Style == BorderNone && !grid) return;
    if (end <= start) return;
    const int32_t own = SidePixels(doc, side, orientation == 1);
    // The line is lengthened at both ends to fill the corners, but by no more than its own
    // thickness. With own = 3 and a crossing line of 4, it starts 1 pixel earlier and ends 2
    // later, which is exactly where a 3-pixel line centred on the corner lies.
    const int32_t a = std::min(own, crossStart), b = std::min(own, crossEnd);
    TSegment s;
    s.Orientation = orientation;
    s.Side = side;
    s.Coord = coord;
    s.Start = start - a / 2;
    s.End = end + (b + 1) / 2;
    lines[{orientation, coord}].push_back(s);
  };
  for (int i = 0; i < table.ChildCount(); ++i) {
    TBox* child = table.Child(i);
    // Continuations of merged cells and the end-of-row box contribute no sides.
    if (child->Kind != bkCell || child->Is(bfMergedCont) || child->Is(bfRowEnd)) continue;
    TCellBox& cell = *static_cast<TCellBox*>(child);
    const TTableCell* e = cell.Entry();
    if (!e) continue;
    const TRect r = Rect(x + cell.Pixels.Left, y + cell.Pixels.Top, x + cell.Pixels.Right, y + cell.Pixels.Bottom);
    // Vertical sides are lengthened by the horizontal borders they meet above and below;
    // horizontal sides by those at the left and right.
    const int32_t above = DocView(doc).TwipsToPixelsY(cell.SharedAbove),
                  below = DocView(doc).TwipsToPixelsY(cell.SharedBelow);
    const int32_t left = DocView(doc).TwipsToPixelsX(cell.BorderLeft),
                  right = DocView(doc).TwipsToPixelsX(cell.BorderRight);
    add(1, e->Borders[bsLeft], r.Left, r.Top, r.Bottom, above, below);
    add(1, e->Borders[bsRight], r.Right, r.Top, r.Bottom, above, below);
    // In print layout each portion of a cell gets its top and bottom sides. In the other view
    // modes a side is drawn just where the cell really begins or ends, and a first row gets its
    // top side only in the box in which the table begins.
    if (print || (cell.Is(bfCellBegins) && (!cell.Is(bfFirstRow) || table.Is(bfTableBegins))))
      add(0, e->Borders[bsTop], r.Top, r.Left, r.Right, left, right);
    if (print || cell.Is(bfCellEnds)) add(0, e->Borders[bsBottom], r.Bottom, r.Left, r.Right, left, right);
  }
  std::vector<TSegment> segments;
  for (auto& [key, line] : lines) ResolveLine(line, segments);
  // Weakest first, so that where lines cross the stronger one is painted over the weaker. The sort
  // is stable, which keeps equal sides in the order of the map.
  std::stable_sort(segments.begin(), segments.end(), [](const TSegment& a, const TSegment& b) {
    return CompareBorderSides(a.Side, b.Side, &a.Orientation, &b.Orientation) < 0;
  });
  const TRect box = Rect(x, y, x + table.Pixels.Right - table.Pixels.Left, y + table.Pixels.Bottom - table.Pixels.Top);
  if (DocSections(doc).IsParLeftOut(static_cast<TTableBox&>(table).FirstPar)) return;
  const bool dimmed = DocSections(doc).IsParDimmed(static_cast<TTableBox&>(table).FirstPar);
  // For a dimmed table this colour also replaces the explicit border colours, not just the
  // automatic ones.
  const TColor defaultColor = dimmed ? Contrast(Silver) : textColor;
  (void)pageColor;
  for (const TSegment& s : segments) {
    const bool vertical = s.Orientation == 1;
    const int32_t t = SidePixels(doc, s.Side, vertical);
    if (s.Side.Style == BorderNone) {
      if (!grid) continue;
      // The dash functions take an inclusive end while segments end exclusively, hence the - 1 on
      // both ends.
      if (vertical)
        p.DashV(s.Coord, std::max(s.Start, box.Top), 2, gridColor, std::min(s.End, box.Bottom) - 1);
      else
        p.DashH(std::max(s.Start, box.Left), std::min(s.End, box.Right) - 1, 2, gridColor, s.Coord);
      continue;
    }
    const TColor c = (IsAuto(s.Side.Color) || dimmed) ? defaultColor : TColor(s.Side.Color) & 0xFFFFFF;
    if (vertical) {
      // The line is centred on the edge and then pushed wholly into the table's box, where the
      // clip would otherwise cut it. With the box ending at 500 and t = 4, an edge at 500 gives
      // 498, moved to 496.
      int32_t l = s.Coord - t / 2;
      // The max keeps the upper limit from falling below the lower one when the box is narrower
      // than the line, which std::clamp does not allow.
      l = std::clamp(l, box.Left, std::max(box.Left, box.Right - t));
      p.Fill(Rect(l, std::max(s.Start, box.Top), l + t, std::min(s.End, box.Bottom)), c);
    } else {
      int32_t top = s.Coord - t / 2;
      top = std::clamp(top, box.Top, std::max(box.Top, box.Bottom - t));
      p.Fill(Rect(std::max(s.Start, box.Left), top, std::min(s.End, box.Right), top + t), c);
    }
  }
}

// ---------------------------------------------------------------------------
// Notes, columns and the page view

void PaintNoteSeparator(TBoxPaint& p, TBox& area, int32_t x, int32_t y) {
  TDoc& doc = p.Doc;
  const int32_t width = area.Pixels.Right - area.Pixels.Left - area.MarginsPx.Left - area.MarginsPx.Right;
  // 2880 twips are two inches; a narrower area shortens the separator to its inner width.
  const int32_t length = std::min(DocView(doc).TwipsToPixelsX(2880), width);
  const int32_t t = std::max(DocView(doc).TwipsToPixelsY(16), 1);
  // Centred in the area's top margin: a margin of 20 pixels and a thickness of 1 put it 9 pixels
  // below the area's top. PaintTree therefore asks for it just when that margin is positive.
  const int32_t top = y + (area.MarginsPx.Top - t) / 2;
  const TColor c = (p.Preview || DocView(doc).PrintPreview) ? PaletteColor(csAutoText, clBlack) : Contrast(Silver);
  p.Fill(Rect(x + area.MarginsPx.Left, top, x + area.MarginsPx.Left + length, top + t), c);
}

void PaintColumnRules(TBoxPaint& p, TBox& body, int32_t x, int32_t y) {
  TDoc& doc = p.Doc;
  const int32_t h = DocView(doc).TwipsToPixelsY(body.ColumnRuleHeight);
  int columns = 0;
  // The columns are counted first, because the last one gets no rule and other children may stand
  // between or after them.
  for (int i = 0; i < body.ChildCount(); ++i) columns += body.Child(i)->Is(bfColumn);
  int seen = 0;
  for (int i = 0; i < body.ChildCount(); ++i) {
    TBox& column = *body.Child(i);
    // seen advances for column boxes alone, as the left test already ends the condition for other
    // children.
    if (!column.Is(bfColumn) || ++seen == columns) continue;
    const int32_t edge = x + column.Pixels.Right;
    const int32_t top = y + column.Pixels.Top;
    // In preview the rule's width scales with the zoom and it is centred 8 twips left of the
    // column's edge. Otherwise it has the fixed border thickness and ends at the edge, in silver
    // while a header or footer is edited.
    if (p.Preview) {
      const int32_t w = std::max(DocView(doc).TwipsToPixelsX(16), 1);
      const int32_t centre = edge - DocView(doc).TwipsToPixelsX(8);
      p.Fill(Rect(centre - w / 2, top, centre - w / 2 + w, top + h), PaletteColor(csAutoText, clBlack));
    } else {
      const TColor c = DocSections(doc).EditedHeaderFooter && !DocView(doc).PrintPreview
                           ? Contrast(Silver)
                           : PaletteColor(csAutoText, clBlack);
      p.Fill(Rect(edge - BorderThickness(), top, edge, top + h), c);
    }
  }
}

// PaintTree leaves out margin shading, text boundaries and header labels on pages for which this
// is false.
bool PageHasText(const TPage& page) { return page.GetFirstLine(AreaBit(akMain)) != nullptr; }

// The page's text area in pixels relative to the page.
TRect TextArea(TBoxPaint& p, TPage& page) {
  TDoc& doc = p.Doc;
  const int32_t w = page.Pixels.Right - page.Pixels.Left, h = page.Pixels.Bottom - page.Pixels.Top;
  // Without a section no margins are known, so the whole page counts as text area and the margin
  // bands come out empty.
  if (!page.Section) return Rect(0, 0, w, h);
  const TPageParams& pp = page.Section->PageParams;
  TRect r = Rect(DocView(doc).TwipsToPixelsX(pp.LeftMargin), DocView(doc).TwipsToPixelsY(pp.TopMargin),
                 w - DocView(doc).TwipsToPixelsX(pp.RightMargin), h - DocView(doc).TwipsToPixelsY(pp.BottomMargin));
  // A header or footer that outgrows its margin pushes the text area back: a top margin of 96
  // pixels with a header ending at 120 gives 120.
  if (page.HeaderArea) r.Top = std::max(r.Top, page.HeaderArea->Pixels.Bottom);
  if (page.FooterArea) r.Bottom = std::min(r.Bottom, page.FooterArea->Pixels.Top);
  // In these two states the area takes the full page height. The bands above and below then have
  // no height, and Fill drops them.
  if ((ViewOptions.Flags & vfHideWhiteSpace) || DocSections(doc).EditedHeaderFooter) {
    r.Top = 0;
    r.Bottom = h;
  }
  return r;
}

// Fills the margins as eight separate rectangles, four sides and four corners, and leaves the text
// area as it is. It must run before the page's content, which would be covered otherwise.
void PaintMarginShading(TBoxPaint& p, TPage& page, int32_t x, int32_t y) {
  const TColor margin = PaletteColor(csPageMargin, clWhite);
  const TColor pageColor = PaletteColor(csPageBackground, clWhite);
  if (margin == pageColor) return;
  const int32_t w = page.Pixels.Right - page.Pixels.Left, h = page.Pixels.Bottom - page.Pixels.Top;
  const TRect t = TextArea(p, page);
  // Moves each colour part by 4 without leaving the byte range: 255 becomes 251 and 10 becomes 14.
  // The corners so differ slightly from the sides, except with a white margin, where they stay
  // white.
  auto shift = [](uint8_t c) { return uint8_t(c >= 64 ? c - 4 : c + 4); };
  const TColor corner = margin == clWhite
                            ? clWhite
                            : RGBColor(shift(GetRValue(margin)), shift(GetGValue(margin)), shift(GetBValue(margin)));
  p.Fill(Rect(x + t.Left, y, x + t.Right, y + t.Top), margin);
  p.Fill(Rect(x + t.Left, y + t.Bottom, x + t.Right, y + h), margin);
  p.Fill(Rect(x, y + t.Top, x + t.Left, y + t.Bottom), margin);
  p.Fill(Rect(x + t.Right, y + t.Top, x + w, y + t.Bottom), margin);
  p.Fill(Rect(x, y, x + t.Left, y + t.Top), corner);
  p.Fill(Rect(x + t.Right, y, x + w, y + t.Top), corner);
  p.Fill(Rect(x, y + t.Bottom, x + t.Left, y + h), corner);
  p.Fill(Rect(x + t.Right, y + t.Bottom, x + w, y + h), corner);
}

void PaintTextBoundaries(TBoxPaint& p, TPage& page, int32_t x, int32_t y) {
  const int32_t w = page.Pixels.Right - page.Pixels.Left, h = page.Pixels.Bottom - page.Pixels.Top;
  const TRect t = TextArea(p, page);
  const TColor c = PaletteColor(csPageMarginBorder, Silver);
  const int style = 3;
  // With the text area stretched to the full page height, the horizontal lines would fall on the
  // page's own edges, so they are left out.
  if (!(ViewOptions.Flags & vfHideWhiteSpace) && !DocSections(p.Doc).EditedHeaderFooter) {
    p.DashH(x, x + w - 1, style, c, y + t.Top - BorderThickness());
    p.DashH(x, x + w - 1, style, c, y + t.Bottom);
  }
  // The lines lie just outside the text area: this one ends where the area begins, the next one
  // starts where it ends.
  p.DashV(x + t.Left - BorderThickness(), y, style, c, y + h - 1);
  p.DashV(x + t.Right, y, style, c, y + h - 1);
}

// Declared ahead because PaintPageChildren and PaintChildren call it while it calls them.
void PaintTree(TBoxPaint& p, TBox& box, int32_t x, int32_t y, int depth);

// The anchor paragraph lies wholly inside a range of the selection.
bool AnchorWhollySelected(TDoc& doc, const TShape& shape) {
  if (!shape.AnchorPar || !DocSelection(doc).Selection) return false;
  const int32_t par = shape.AnchorPar->GetIndex();
  const TTextPos start{par, 0}, end{par, DocCore(doc).GetParLength(par)};
  for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
    const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
    TTextPos a = r.Start.Pos, b = r.End.Pos;
    if (PosBefore(b, a)) std::swap(a, b);
    // An empty range is ruled out first. A paragraph of length 12 needs a range that covers 0 to
    // 12; one from 0 to 11 is not enough, while a longer one across several paragraphs is.
    if (PosBefore(a, b) && !PosBefore(start, a) && !PosBefore(b, end)) return true;
  }
  return false;
}

// A shape whose anchor paragraph is wholly selected is drawn as part of the
// selection: a frame of four bars around it in the extra highlight region,
// the enlarged rectangle in the selection's.  In a partial repaint its
// rectangle goes to the update region instead.
void HighlightShape(TBoxPaint& p, const TShape& shape, const TRect& r) {
  TViewGeometry& g = DocView(p.Doc).GetGeometry();
  // The list outlives the paint: a shape found in it makes NeedsFullRepaint turn the next partial
  // repaint of its page into a full one, so that an old frame can disappear.
  auto& marked = g.HighlightedShapes;
  const auto it = std::find(marked.begin(), marked.end(), &shape);
  // A partial repaint draws no frame, so the shape also leaves the list of those drawn as
  // selected.
  if (p.Fragment) {
    DocView(p.Doc).AddUpdateRect(r);
    if (it != marked.end()) marked.erase(it);
    return;
  }
  if (!AnchorWhollySelected(p.Doc, shape)) {
    if (it != marked.end()) marked.erase(it);
    return;
  }
  const int32_t m = ShapeSelectionMargin, f = BorderThickness();
  const TRect e = Rect(r.Left - m, r.Top - m, r.Right + m, r.Bottom + m);
  // The top and bottom bars include the corners and the side bars fit between them, so the four do
  // not overlap. For a shape from 100 to 200 and f = 1, the left bar is column 97 and the right
  // one column 202.
  g.ExtraHighlight.push_back(Rect(e.Left - f, e.Top - f, e.Right + f, e.Top));
  g.ExtraHighlight.push_back(Rect(e.Left - f, e.Bottom, e.Right + f, e.Bottom + f));
  g.ExtraHighlight.push_back(Rect(e.Left - f, e.Top, e.Left, e.Bottom));
  g.ExtraHighlight.push_back(Rect(e.Right, e.Top, e.Right + f, e.Bottom));
  DocView(p.Doc).AddHighlightRect(e);
  // Added once at most, so a single erase is enough to forget the shape.
  if (it == marked.end()) marked.push_back(&shape);
}

// The wrap polygon of the shape whose wrap points are edited, over its
// rectangle r (pixels of the paint): its edges and a square on every vertex,
// a vertex being dragged in its new place.
void PaintWrapPolygon(TBoxPaint& p, const TShape& shape, const TRect& r) {
  const TViewGeometry& g = DocView(p.Doc).GetGeometry();
  // A copy is edited, so a drag in progress shows here without changing the shape. Fewer than
  // three points enclose nothing, and the default polygon takes their place.
  std::vector<TWrapPoint> polygon =
      shape.Props.WrapPolygon.size() >= 3 ? shape.Props.WrapPolygon : DefaultWrapPolygon();
  const int32_t n = static_cast<int32_t>(polygon.size());
  const TWrapPoint dragged{std::clamp(g.WrapDragPoint.X, 0, WrapPolygonUnit),
                           std::clamp(g.WrapDragPoint.Y, 0, WrapPolygonUnit)};
  // A value from 0 up moves that vertex; a negative one inserts a new vertex before index -value.
  // With four vertices, -2 inserts between 1 and 2, and -4 appends on the closing edge. INT32_MIN
  // is excluded before the negation, which would overflow.
  if (g.WrapDragVertex >= 0 && g.WrapDragVertex < n)
    polygon[g.WrapDragVertex] = dragged;
  else if (g.WrapDragVertex < 0 && g.WrapDragVertex != INT32_MIN && -g.WrapDragVertex <= n)
    polygon.insert(polygon.begin() + (-g.WrapDragVertex), dragged);
  const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  std::vector<TPoint> points;
  // Vertices are fractions of the rectangle, with WrapPolygonUnit as the full side, so half of it
  // is the middle. The product is taken in 64 bits because it may exceed 32 before the division.
  for (const TWrapPoint& v : polygon)
    points.push_back(
        TPoint{r.Left + static_cast<int32_t>(int64_t(std::clamp(v.X, 0, WrapPolygonUnit)) * w / WrapPolygonUnit),
               r.Top + static_cast<int32_t>(int64_t(std::clamp(v.Y, 0, WrapPolygonUnit)) * h / WrapPolygonUnit)});
  const TColor line = Contrast(0x0000FF), fill = PaletteColor(csAutoText, clBlack);
  for (size_t i = 0; i < points.size(); ++i) {
    // The remainder leads the last vertex back to the first and closes the outline.
    const TPoint a = points[i], b = points[(i + 1) % points.size()];
    // The longer axis sets the number of steps, and every second step gets a pixel. From (0, 0) to
    // (10, 4) there are 10 steps, and k = 6 gives (6, 2). Two equal vertices give 0 steps, which
    // the test below keeps out of the divisions.
    const int32_t steps = std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
    for (int32_t k = 0; k <= steps; k += 2) {
      const int32_t x = a.X + (steps ? (b.X - a.X) * k / steps : 0), y = a.Y + (steps ? (b.Y - a.Y) * k / steps : 0);
      p.Fill(Rect(x, y, x + 1, y + 1), line);
    }
  }
  const int32_t half = 3;
  for (const TPoint& v : points) {
    // The square is 7 pixels wide, with the vertex on its middle pixel.
    const TRect q = Rect(v.X - half, v.Y - half, v.X + half + 1, v.Y + half + 1);
    p.Fill(q, fill);
    if (p.Fragment) DocView(p.Doc).AddUpdateRect(q);
  }
  // Squares on the border reach past the shape by half, so the update rectangle is widened by the
  // same amount.
  if (p.Fragment)
    DocView(p.Doc).AddUpdateRect(Rect(r.Left - half, r.Top - half, r.Right + half + 1, r.Bottom + half + 1));
}

// The frames and sizing handles of the shapes selected in the window.
void PaintShapeSelection(TBoxPaint& p, TPage& page, int32_t x, int32_t y) {
  TDoc& doc = p.Doc;
  if (DocObjects(doc).SelectedShapes.empty() || !page.Shapes) return;
  // While a header or footer is edited, frames and handles appear on the page of the edit alone.
  if (DocSections(doc).EditedHeaderFooter && DocSections(doc).EditedPage != page.PageIndex) return;
  const TColor frame = PaletteColor(csSelection, 0xFF9933);
  const TColor handle = PaletteColor(csPageBackground, clWhite);
  const TColor handleFrame = PaletteColor(csAutoText, clBlack);
  for (TShape* shape : DocObjects(doc).SelectedShapes) {
    if (page.Shapes->IndexOf(shape) < 0) continue;
    const TRect pr = DocView(doc).TwipsRectToPixels(shape->Rectangle);
    const TRect r = Rect(x + pr.Left, y + pr.Top, x + pr.Right, y + pr.Bottom);
    const int32_t t = BorderThickness();
    // Each turn draws a ring one pixel wide outside the previous one, beginning just outside the
    // shape, so the frame does not cover the picture.
    for (int k = 0; k < t; ++k) {
      const TRect f = Rect(r.Left - 1 - k, r.Top - 1 - k, r.Right + 1 + k, r.Bottom + 1 + k);
      p.Fill(Rect(f.Left, f.Top, f.Right, f.Top + 1), frame);
      p.Fill(Rect(f.Left, f.Bottom - 1, f.Right, f.Bottom), frame);
      p.Fill(Rect(f.Left, f.Top, f.Left + 1, f.Bottom), frame);
      p.Fill(Rect(f.Right - 1, f.Top, f.Right, f.Bottom), frame);
    }
    // Editing the wrap points replaces the sizing handles, and only while this shape is the single
    // selected one.
    if (shape == DocView(doc).GetGeometry().WrapEditShape && DocObjects(doc).SelectedShapes.size() == 1) {
      PaintWrapPolygon(p, *shape, r);
      continue;
    }
    const TShapeHandles handles = GetShapeHandles(r);
    for (int h = 1; h <= 8; ++h) {
      // Bit h of the mask says whether handle h exists. The squares are numbered from 1 to 8, so
      // bit 0 and square 0 are not used here.
      if (!(handles.Mask & (1u << h))) continue;
      const TRect& q = handles.Squares[h];
      // The handle is filled twice: the full square in the text colour, then a smaller one in the
      // page colour, which leaves a border of t.
      p.Fill(q, handleFrame);
      p.Fill(Rect(q.Left + t, q.Top + t, q.Right - t, q.Bottom - t), handle);
      if (p.Fragment) DocView(doc).AddUpdateRect(q);
    }
  }
}

// The anchor symbol of the selected shapes: the line of their common anchor
// paragraph on this page, left of its first character.  Answers false when
// no symbol stands on the page.
bool PlaceAnchorMarker(TDoc& doc, TPage& page, TRect& marker) {
  if (DocObjects(doc).SelectedShapes.empty()) return false;
  if (DocSections(doc).EditedHeaderFooter && DocSections(doc).EditedPage != page.PageIndex) return false;
  TPar* anchor = nullptr;
  int32_t offset = 0;
  const TViewGeometry& g = DocView(doc).GetGeometry();
  // A valid drag target takes precedence over the shapes' present anchor, and an index out of
  // range means that no drag is shown.
  if (g.AnchorTargetPar >= 0 && g.AnchorTargetPar < DocCore(doc).ParCount()) {
    // A drag shows where the anchor would go, on whatever page that is.
    anchor = DocCore(doc).GetPar(g.AnchorTargetPar);
    offset = g.AnchorTargetOffset;
  } else {
    if (!page.Shapes) return false;
    // All selected shapes must be on this page and share one anchor paragraph; the first that does
    // not ends the search without a symbol.
    for (TShape* shape : DocObjects(doc).SelectedShapes) {
      if (page.Shapes->IndexOf(shape) < 0 || !shape->AnchorPar) return false;
      if (anchor && shape->AnchorPar != anchor) return false;
      anchor = shape->AnchorPar;
    }
  }
  if (!anchor || !anchor->Lines) return false;
  // The paragraph's first line on the page (the one holding the target's
  // offset during a drag).
  TLine* line = nullptr;
  // The last line on the page that starts at or before the offset wins. With lines starting at 0,
  // 40 and 80 and offset 50, the one at 40 is kept. If all of them start later, the first on the
  // page is taken.
  for (int32_t i = 0; i < anchor->GetLineCount(); ++i) {
    TLine* l = static_cast<TLine*>(anchor->Lines->Items(i));
    if (!l->Box || static_cast<TBox*>(l->Box)->Page != &page) continue;
    if (line && l->FirstChar > offset) break;
    line = l;
  }
  if (!line) return false;
  TBox& box = *static_cast<TBox*>(line->Box);
  const int32_t W = AnchorSymbolWidth, H = AnchorSymbolHeight;
  const bool inTable = box.GetCellBox() != nullptr;
  const TPoint o = box.GetOriginPixels({}, &page);
  // The symbol begins 8/3 of its width left of the first character, which leaves a gap of 5/3 of a
  // width between them.
  int32_t left = line->GetCharX(0) - W * 8 / 3;
  // Inside a table the symbol may stick out of the text's left edge by a third of its width at
  // most, so it stays near its own cell.
  if (inTable) left = std::max(left, -W / 3);
  left += box.MarginsPx.Left;
  int32_t top = DocView(doc).TwipsToPixelsY(line->Y + line->GetTopSpace()) + box.MarginsPx.Top;
  if (!inTable) {
    const int32_t bw = box.Pixels.Right - box.Pixels.Left, bh = box.Pixels.Bottom - box.Pixels.Top;
    // Outside a table it is held within the box. The max calls keep each upper limit at or above
    // the lower one in boxes smaller than the symbol.
    left = std::clamp(left, W / 3, std::max(W / 3, bw - W));
    top = std::clamp(top, 0, std::max(0, bh - H));
  }
  marker = Bounds(page.Pixels.Left + o.X + left, page.Pixels.Top + o.Y + top, W, H);
  return true;
}

// The anchor symbol by inverting rectangles: a ring at the top, a shank
// down from it, and stepped arms at the bottom on both sides.
void PaintAnchorSymbol(TBoxPaint& p, const TRect& r) {
  // Everything is measured from the width: 14 pixels give u = 2 and h = 1, and so a ring of 4 by
  // 4. The minimums keep the parts visible at small sizes.
  const int32_t u = std::max((r.Right - r.Left) / 7, 2), h = std::max(u / 2, 1);
  const int32_t cx = r.Left + (r.Right - r.Left) / 2;
  // Inverting a pixel twice restores it, so the parts must not overlap. That is why the ring's
  // sides run between its top and bottom bars and the shank starts below the ring. It works on the
  // canvas directly, not through Fill.
  auto invert = [&](int32_t l, int32_t t, int32_t rr, int32_t b) {
    if (l < rr && t < b) p.Dc.InvertRect(Rect(l, t, rr, b));
  };
  // The ring: a square frame of h around a hole of u.
  const int32_t ringLeft = cx - u / 2 - h, ringTop = r.Top;
  const int32_t ringSize = u + 2 * h;
  invert(ringLeft, ringTop, ringLeft + ringSize, ringTop + h);
  invert(ringLeft, ringTop + ringSize - h, ringLeft + ringSize, ringTop + ringSize);
  invert(ringLeft, ringTop + h, ringLeft + h, ringTop + ringSize - h);
  invert(ringLeft + ringSize - h, ringTop + h, ringLeft + ringSize, ringTop + ringSize - h);
  // The shank.
  invert(cx - h / 2, ringTop + ringSize, cx - h / 2 + h, r.Bottom);
  // The arms: steps rising outwards from the shank's foot.
  for (int k = 1; k <= 3; ++k) {
    // Each step is h higher than the last and 2 * h further out. With h = 1 and cx = 50, the left
    // steps cover 48 to 50, 46 to 48 and 44 to 46.
    const int32_t bottom = r.Bottom - (k - 1) * h, top = bottom - h;
    invert(cx - h / 2 - k * 2 * h, top, cx - h / 2 - (k - 1) * 2 * h, bottom);
    invert(cx - h / 2 + h + (k - 1) * 2 * h, top, cx - h / 2 + h + k * 2 * h, bottom);
  }
}

// The marker of a row or column insertion the mouse hovers over: a square
// in the page colour framed in red with a plus sign, and a guide across the
// row (interrupted at vertically merged cells) or down the column edge
// through the cells that meet it.  It may stand outside the page.
void PaintInsertionHover(TBoxPaint& p, TPage& page, TTableBox& table, TPoint origin, int32_t x, int32_t y) {
  TDoc& doc = p.Doc;
  const TViewGeometry& g = DocView(doc).GetGeometry();
  // Kind 1 draws the guide across a row, kind 2 the one down a column edge; other values mean that
  // no marker is shown.
  if (g.InsertHoverKind != 1 && g.InsertHoverKind != 2) return;
  if (g.InsertMarker.Left >= g.InsertMarker.Right || g.InsertMarker.Top >= g.InsertMarker.Bottom) return;
  // The marker is kept in canvas pixels, so it is moved by the distance between the page's own
  // place and the one it is painted at.
  const int32_t dx = x - page.Pixels.Left, dy = y - page.Pixels.Top;
  const TRect m =
      Rect(g.InsertMarker.Left + dx, g.InsertMarker.Top + dy, g.InsertMarker.Right + dx, g.InsertMarker.Bottom + dy);
  TRect savedClip{};
  // The clip is that of the page at this point and would cut off a marker beside it. It is put
  // back at the end of the function.
  if (p.Bitmap) {
    savedClip = p.Bitmap->Clip;
    p.Bitmap->ResetClip();
  }
  const TColor red = Contrast(0x0000FF), pageColor = PaletteColor(csPageBackground, clWhite);
  const int32_t t = BorderThickness();
  const int32_t cx = (m.Left + m.Right) / 2, cy = (m.Top + m.Bottom) / 2;
  // The guide: a band of twice the border thickness between two red lines.
  auto guideH = [&](int32_t from, int32_t to) {
    if (from >= to) return;
    p.Fill(Rect(from, cy - t - 1, to, cy - t), red);
    p.Fill(Rect(from, cy - t, to, cy + t), pageColor);
    p.Fill(Rect(from, cy + t, to, cy + t + 1), red);
  };
  auto guideV = [&](int32_t from, int32_t to) {
    if (from >= to) return;
    p.Fill(Rect(cx - t - 1, from, cx - t, to), red);
    p.Fill(Rect(cx - t, from, cx + t, to), pageColor);
    p.Fill(Rect(cx + t, from, cx + t + 1, to), red);
  };
  // Cell edges of different rows may differ slightly, so an edge within 3 twips, and at least one
  // pixel, counts as meeting the guide.
  const int32_t near = std::max(DocView(doc).TwipsToPixelsX(3), 1);
  for (int i = 0; i < table.ChildCount(); ++i) {
    TBox* child = table.Child(i);
    if (child->Kind != bkCell || child->Is(bfRowEnd)) continue;
    const TRect c = Rect(origin.X + child->Pixels.Left, origin.Y + child->Pixels.Top, origin.X + child->Pixels.Right,
                         origin.Y + child->Pixels.Bottom);
    if (g.InsertHoverKind == 1) {
      const TTableCell* e = static_cast<TCellBox*>(child)->Entry();
      // A cell that continues one from the row above is recognised by its box or by its table
      // entry. The guide is left out across it, because no row can be split off there.
      const bool merged = child->Is(bfMergedCont) || (e && e->Merged && !e->MergeFirst);
      // The guide is drawn cell by cell and begins at the marker's right side, so the pieces of
      // one row join into a line except at merged cells.
      if (cy >= c.Top && cy < c.Bottom && !merged) guideH(std::max(c.Left, m.Right), c.Right);
    } else if (!child->Is(bfMergedCont) && (std::abs(c.Left - cx) <= near || std::abs(c.Right - cx) <= near)) {
      guideV(std::max(c.Top, m.Bottom), c.Bottom);
    }
  }
  // Painted after the guides, so the square lies over whatever they left beneath it.
  p.Fill(m, red);
  p.Fill(Rect(m.Left + t, m.Top + t, m.Right - t, m.Bottom - t), pageColor);
  const int32_t half = std::max((m.Right - m.Left) / 4, 1);
  // The two halves add up to t for odd values too: t = 3 puts 2 pixels above the centre and 1
  // below.
  p.Fill(Rect(cx - half, cy - t / 2 - t % 2, cx + half, cy + t / 2), red);
  p.Fill(Rect(cx - t / 2 - t % 2, cy - half, cx + t / 2, cy + half), red);
  if (p.Bitmap) p.Bitmap->Clip = savedClip;
}

// The move handle of a table that begins on the page and the size handle
// of one that ends there, for the table under the mouse.
void PaintTableHandles(TBoxPaint& p, TPage& page, int32_t x, int32_t y) {
  TDoc& doc = p.Doc;
  // The table is identified by the index of its first paragraph; a negative value means that the
  // mouse is over none.
  const int32_t first = DocView(doc).GetGeometry().TableUnderMouse;
  if (first < 0) return;
  TTableBox* table = nullptr;
  TPoint origin{};
  // A search with its own stack. Each entry carries the box's position in the paint, since child
  // rectangles are relative to their parent, and so a nested table is found together with its
  // origin.
  std::vector<std::pair<TBox*, TPoint>> stack{{&page, TPoint{x, y}}};
  while (!stack.empty() && !table) {
    // Copied before the pop, because the loop below pushes onto the same vector.
    auto [b, o] = stack.back();
    stack.pop_back();
    for (int i = 0; i < b->ChildCount(); ++i) {
      TBox* c = b->Child(i);
      const TPoint co{o.X + c->Pixels.Left, o.Y + c->Pixels.Top};
      if (c->Kind == bkTable && static_cast<TTableBox*>(c)->FirstPar == first) {
        table = static_cast<TTableBox*>(c);
        origin = co;
        break;
      }
      if (c->Kind != bkCell || c->ChildCount() > 0) stack.push_back({c, co});
    }
  }
  if (!table) return;
  const TColor red = Contrast(0x0000FF);
  const int32_t t = BorderThickness();
  auto frame = [&](const TRect& r) {
    p.Fill(Rect(r.Left, r.Top, r.Right, r.Top + t), red);
    p.Fill(Rect(r.Left, r.Bottom - t, r.Right, r.Bottom), red);
    p.Fill(Rect(r.Left, r.Top, r.Left + t, r.Bottom), red);
    p.Fill(Rect(r.Right - t, r.Top, r.Right, r.Bottom), red);
  };
  // Handles are in pixels relative to the table box.
  if (table->Is(bfTableBegins) && DocView(doc).ViewMode == vmPrintLayout &&
      table->MoveHandle.Right > table->MoveHandle.Left) {
    // The move handle needs print layout and the box in which the table begins; the size handle
    // further down has no such condition on the view mode.
    const TRect m = table->MoveHandle;
    const TRect r = Rect(origin.X + m.Left, origin.Y + m.Top, origin.X + m.Right, origin.Y + m.Bottom);
    frame(r);
    const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
    const int32_t mid = r.Top + h / 2;
    // A bar across the middle with a tick at each end, set in from the frame by twice the border
    // thickness.
    p.Fill(Rect(r.Left + 2 * t, mid - t / 2, r.Right - 2 * t, mid - t / 2 + t), red);
    const int32_t tick = std::max(h / 4, 1);
    p.Fill(Rect(r.Left + 2 * t, mid - tick, r.Left + 3 * t, mid + tick), red);
    p.Fill(Rect(r.Right - 3 * t, mid - tick, r.Right - 2 * t, mid + tick), red);
    (void)w;
  }
  if (table->Is(bfTableEnds) && table->SizeHandle.Right > table->SizeHandle.Left) {
    const TRect m = table->SizeHandle;
    frame(Rect(origin.X + m.Left, origin.Y + m.Top, origin.X + m.Right, origin.Y + m.Bottom));
  }
  // Runs even when neither handle is shown, and last, so its marker lies over them.
  PaintInsertionHover(p, page, *table, origin, x, y);
}

}  // namespace

// Returns the label's text, or an empty string when the page has no section, and reports through
// sameAsPrevious whether the header or footer comes from another section. The first-page label
// takes precedence over the odd and even ones.
std::string HeaderFooterLabel(TPage& page, bool footer, bool& sameAsPrevious) {
  sameAsPrevious = false;
  TDoc& doc = *page.Doc;
  TSection* section = page.GetSection();
  if (!section) section = page.Section;
  if (!section) return {};
  const TPageParams& g = section->PageParams;
  // The page is the section's first when its first main-text line is the
  // first line of the section's first paragraph.
  bool firstPage = false;
  if (g.TitlePage == 1)
    if (const TLine* first = page.GetFirstLine(AreaBit(akMain)))
      firstPage = first->Par->GetIndex() == section->FirstPar && first->FirstChar == 0;
  // PageIndex counts from 0, so index 0 is page 1 and odd. The position in the document decides
  // here, not a displayed page number.
  const bool odd = (page.PageIndex + 1) % 2 == 1;
  uint16_t id = footer ? txtLabelFooter : txtLabelHeader;
  if (firstPage)
    id = footer ? txtLabelFirstPageFooter : txtLabelFirstPageHeader;
  else if (g.OddEvenHeaders == 1)
    id = footer ? (odd ? txtLabelOddPageFooter : txtLabelEvenPageFooter)
                : (odd ? txtLabelOddPageHeader : txtLabelEvenPageHeader);
  std::string label = Txt(id);
  // The section number is worth showing when there are several sections; it is counted from 1 for
  // the reader.
  if (DocSections(doc).SectionCount() > 1) label = Format(Txt(txtLabelSectionArea), {section->Index + 1, label});
  const TField* shown = footer ? page.FooterShown : page.HeaderShown;
  // A field shown on the page but missing from the section's own list is inherited. A page that
  // shows none is not marked as the same.
  bool own = false;
  for (const TField* f : section->HeadersFooters) own |= f != nullptr && f == shown;
  sameAsPrevious = shown != nullptr && !own;
  return label;
}

namespace {

// The labels of the header and footer areas while they are edited.
void PaintHeaderFooterLabels(TBoxPaint& p, TPage& page, int32_t x, int32_t y) {
  TDoc& doc = p.Doc;
  if (!page.Section) return;
  const int32_t w = page.Pixels.Right - page.Pixels.Left;
  const TColor lineColor = PaletteColor(csPageMarginBorder, Silver);
  const bool boundaries = (ViewOptions.Flags & vfTextBoundaries) != 0;
  TPageMargins margins;
  DocView(doc).GetPageMargins(page.Section->PageParams, page.PageIndex, margins);
  const TSystemFontInfo ui = SystemMessageFont();
  const int32_t points = DocZoom(doc).Zoom <= 50 ? 7 : 8;
  TCanvas& dc = p.Dc;
  // Font and brush are restored at the end, as the canvas is used for further painting after the
  // labels.
  const TFontSpec savedFont = dc.Font;
  const TBrushSpec savedBrush = dc.Brush;
  // Starting from a default font drops attributes left over from earlier text, such as bold or a
  // rotation.
  dc.Font = TFontSpec{};
  dc.Font.Name = ui.FaceName.empty() ? "Arial" : ui.FaceName;
  // Points to pixels, with 36 added to round to the nearest: 8 points at 96 dots per inch give 804
  // / 72, so -11. By the Windows convention a negative height means the character height without
  // the internal leading.
  dc.Font.Height = -(points * UiMetrics.Dpi + 36) / 72;
  dc.Font.Color = PaletteColor(csAutoText, clBlack);
  // A clear brush keeps TextOut from filling a background behind the label.
  dc.Brush.Style = TBrushStyle::bsClear;
  const int32_t indent = LabelIndent(), gapPx = 2;
  for (int k = 0; k < 2; ++k) {
    TBox* area = k == 0 ? page.HeaderArea : page.FooterArea;
    if (!area) continue;
    const TRect a = Rect(x + area->Pixels.Left, y + area->Pixels.Top, x + area->Pixels.Right, y + area->Pixels.Bottom);
    p.DashH(x, x + w - 1, 3, lineColor, a.Top - BorderThickness());
    p.DashH(x, x + w - 1, 3, lineColor, a.Bottom);
    bool same = false;
    const std::string label = HeaderFooterLabel(page, k == 1, same);
    const int32_t height = dc.TextHeight(label);
    // The header's label stands above its area and the footer's below, both outside the dashed
    // lines. The height has to be measured after the font is set.
    const int32_t top = k == 0 ? a.Top - gapPx - height : a.Bottom + gapPx;
    // With text boundaries shown the label lines up with the text margin, otherwise with the
    // page's edge.
    dc.TextOut(x + (boundaries ? margins.LeftPx : 0) + indent, top, label);
    if (same) {
      const std::string text = Txt(txtLabelSameAsPrevious);
      // This text is aligned to the right, so its measured width is subtracted from the limit.
      const int32_t right = x + w - (boundaries ? margins.RightPx : 0) - indent;
      dc.TextOut(right - dc.TextWidth(text), top, text);
    }
  }
  dc.Font = savedFont;
  dc.Brush = savedBrush;
}

// A partial repaint of the page must become a full one when a shape lies
// behind the text or was or must be drawn as selected.
bool NeedsFullRepaint(TBoxPaint& p, TPage& page) {
  if (!page.Shapes) return false;
  const auto& marked = DocView(p.Doc).GetGeometry().HighlightedShapes;
  for (int i = 0; i < page.Shapes->Count(); ++i) {
    const TShape* shape = static_cast<const TShape*>(page.Shapes->Items(i));
    if (!shape) continue;
    // Such shapes can share pixels with text outside the changed lines, so repainting those lines
    // alone would leave the picture inconsistent. The kind wkNone counts whether the shape lies
    // behind or in front.
    if (shape->IsBehindTextOrPolygon() || shape->Props.WrapKind == wkNone ||
        std::find(marked.begin(), marked.end(), shape) != marked.end() || AnchorWhollySelected(p.Doc, *shape))
      return true;
  }
  return false;
}

// The floating shapes of one layer of the page (1 headers and footers, 0 the
// body), behind the text (over false) or in front of it.
void PaintShapes(TBoxPaint& p, TPage& page, int32_t x, int32_t y, int layer, bool over) {
  // Shapes behind the text belong to the background pass and those in front to the overlay pass,
  // so a pure text pass ends here.
  if (!page.Shapes || !(DocView(p.Doc).PaintPass & (over ? pmOverlay : pmBackground))) return;
  for (int i = 0; i < page.Shapes->Count(); ++i) {
    TShape* shape = static_cast<TShape*>(page.Shapes->Items(i));
    if (!shape || !shape->Picture) continue;
    if ((shape->Story == stHeadersFooters ? 1 : 0) != layer) continue;
    // over asks for the shapes in front, so one that lies behind is skipped when it is true, and
    // the reverse when it is false.
    if (shape->IsBehindTextOrPolygon() == over) continue;
    if (shape->AnchorPar && DocSections(p.Doc).IsParLeftOut(shape->AnchorPar->GetIndex())) continue;
    const TRect r = DocView(p.Doc).TwipsRectToPixels(shape->Rectangle);
    // Records the selection frame or the update rectangle in the same pass that draws the shape,
    // so each shape is handled once per page paint.
    if (!p.Preview) HighlightShape(p, *shape, Rect(x + r.Left, y + r.Top, x + r.Right, y + r.Bottom));
    TPicturePaint paint;
    paint.Rect = Rect(x + r.Left, y + r.Top, x + r.Right, y + r.Bottom);
    paint.AutoColor = PaletteColor(csAutoText, clBlack);
    paint.Faded = shape->AnchorPar && DocSections(p.Doc).IsParDimmed(shape->AnchorPar->GetIndex());
    paint.Printing = PaintsAsPrinted(p.Doc, p.Dc);
    shape->Picture->Paint(p.Dc, paint);
  }
}

// The children of a page: the header and footer layer, then the body, each
// with its shapes behind and in front of the text.
void PaintPageChildren(TBoxPaint& p, TPage& page, int32_t x, int32_t y, int depth) {
  // The order of painting is the stacking order: the header and footer layer is finished, with its
  // front shapes, before the body begins, so the body lies on top.
  for (int layer = 1; layer >= 0; --layer) {
    PaintShapes(p, page, x, y, layer, false);
    for (int i = 0; i < page.ChildCount(); ++i) {
      TBox& child = *page.Child(i);
      if ((child.AreaKind == akHeaderFooter ? 1 : 0) != layer) continue;
      PaintTree(p, child, x + child.Pixels.Left, y + child.Pixels.Top, depth + 1);
    }
    PaintShapes(p, page, x, y, layer, true);
  }
}

void PaintChildren(TBoxPaint& p, TBox& box, int32_t x, int32_t y, int depth) {
  for (int i = 0; i < box.ChildCount(); ++i) {
    TBox& child = *box.Child(i);
    // A child's rectangle is relative to its parent, so its left and top are added to the parent's
    // place in the paint.
    PaintTree(p, child, x + child.Pixels.Left, y + child.Pixels.Top, depth + 1);
  }
}

// A table continued from an earlier page shows its heading rows again above
// the continued rows, in the room the layout left for them: the heading
// cells of the table's first portion are lent to this box as its first
// children for the paint (moved by the difference of the two boxes' left
// inner margins) and given back afterwards.
class THeadingCellsLent {
 public:
  // Does nothing for a box that is not a table, for the portion in which the table begins and for
  // one without heading rows. FCells then stays empty, and the destructor has nothing to undo.
  explicit THeadingCellsLent(TBox& box) : FBox(box) {
    if (box.Kind != bkTable || box.Is(bfTableBegins)) return;
    auto& table = static_cast<TTableBox&>(box);
    if (table.HeadingRows <= 0 || table.HeadingHeight <= 0) return;
    TTableBox* first = FirstTablePortion(table);
    if (!first || first == &table) return;
    FDx = table.Margins.Left - first->Margins.Left;
    FDxPx = table.MarginsPx.Left - first->MarginsPx.Left;
    for (int i = 0; i < first->ChildCount(); ++i) {
      TBox& c = *first->Child(i);
      // A cell whose row starts after the last heading paragraph belongs to the body of the table
      // and stays where it is.
      if (c.Kind != bkCell || static_cast<TCellBox&>(c).RowFirstPar > first->HeadingEnd) continue;
      Move(c, FDx, FDxPx);
      // The count so far is the insert position, so the lent cells keep their order in front of
      // the box's own children.
      box.Insert(static_cast<int>(FCells.size()), &c);
      FCells.push_back(&c);
    }
  }
  // Takes the first FCells.size() children out again, so the box's child list must not change in
  // between. The cells are still read afterwards, when they are moved back by the opposite
  // distance.
  ~THeadingCellsLent() {
    if (FCells.empty()) return;
    FBox.DeleteRange(0, static_cast<int>(FCells.size()));
    for (TBox* c : FCells) Move(*c, -FDx, -FDxPx);
  }
  // A copy would remove and move the same cells a second time, so copying is forbidden.
  THeadingCellsLent(const THeadingCellsLent&) = delete;
  THeadingCellsLent& operator=(const THeadingCellsLent&) = delete;

 private:
  // Twips and pixels are shifted together, so both descriptions of the cell's place agree while it
  // is lent.
  static void Move(TBox& c, int32_t dx, int32_t dxPx) {
    c.Twips.Left += dx;
    c.Twips.Right += dx;
    c.Pixels.Left += dxPx;
    c.Pixels.Right += dxPx;
  }
  TBox& FBox;
  std::vector<TBox*> FCells;
  int32_t FDx = 0, FDxPx = 0;
};

// x and y are the place of the box's top left corner in the paint. The three early returns stand
// before anything is saved or changed; from there on every path must reach the restoring lines at
// the end.
void PaintTree(TBoxPaint& p, TBox& box, int32_t x, int32_t y, int depth) {
  TDoc& doc = p.Doc;
  if (box.Is(bfMergedCont)) return;
  const TRect r = Rect(x, y, x + box.Pixels.Right - box.Pixels.Left, y + box.Pixels.Bottom - box.Pixels.Top);
  if (p.Bitmap) {
    // The clip has already been cut to the ancestors, so a child lying wholly outside its parent
    // is skipped with its whole subtree.
    const TRect& c = p.Bitmap->Clip;
    if (r.Right <= c.Left || r.Left >= c.Right || r.Bottom <= c.Top || r.Top >= c.Bottom) return;
  }
  // In this mode the body is left out. The test applies to the page's direct children, or to a box
  // painted by itself; what lies deeper has passed through one of them.
  if (!p.Preview && DocCore(doc).Mode(mfPaintHeadersFootersOnly) && box.Kind != bkPage &&
      box.AreaKind != akHeaderFooter && depth <= 1)
    return;
  TRect savedClip{};
  if (p.Bitmap) {
    savedClip = p.Bitmap->Clip;
    TRect& c = p.Bitmap->Clip;
    c.Left = std::max(c.Left, r.Left);
    c.Top = std::max(c.Top, r.Top);
    c.Right = std::min(c.Right, r.Right);
    c.Bottom = std::min(c.Bottom, r.Bottom);
  }
  const bool savedInCell = g_inCell;
  const TRect savedCell = g_cellClip;
  // The background comes before lines and children, so that the shading lies beneath the text.
  // Both cell variables are set first, because the lines below ask for them through LineGeometry.
  if (box.Kind == bkCell) {
    g_inCell = true;
    g_cellClip = r;
    if (DocView(doc).PaintPass & pmBackground) PaintCellBackground(p, static_cast<TCellBox&>(box), r);
  }
  const TCompoundFragment* savedFragment = p.Fragment;
  if (box.Kind == bkPage) {
    TPage& page = static_cast<TPage&>(box);
    // The whole page goes to the update region, and clearing the fragment makes the subtree paint
    // in full. The saved value returns at the end, so other pages are not affected.
    if (p.Fragment && !p.Preview && NeedsFullRepaint(p, page)) {
      DocView(doc).AddUpdateRect(r);
      p.Fragment = nullptr;
    }
    if (!p.Preview && !DocView(doc).PrintPreview && DocView(doc).ViewMode == vmPrintLayout && PageHasText(page))
      PaintMarginShading(p, page, x, y);
    // The direct children's subtrees, in the passes of the text renderer.
    const uint8_t passes[3] = {pmBackground, pmText, pmOverlay};
    // With DirectWrite the whole page is walked three times, so all backgrounds are down before
    // the first text and all borders come after the last. Otherwise a single walk has every pass
    // enabled.
    if (UseDirectWrite(doc)) {
      for (uint8_t pass : passes) {
        DocView(doc).PaintPass = pass;
        PaintPageChildren(p, page, x, y, depth);
      }
    } else {
      DocView(doc).PaintPass = pmAll;
      PaintPageChildren(p, page, x, y, depth);
    }
    // The boundaries, labels and handles that follow belong to no single pass, so all are enabled
    // for them.
    DocView(doc).PaintPass = pmAll;
    if (!p.Preview && !DocView(doc).PrintPreview && DocView(doc).ViewMode == vmPrintLayout && PageHasText(page)) {
      if (ViewOptions.Flags & vfTextBoundaries) PaintTextBoundaries(p, page, x, y);
      if (DocSections(doc).EditedHeaderFooter) PaintHeaderFooterLabels(p, page, x, y);
    }
    if (!p.Preview) {
      // After the content, so that handles, selection frames and the anchor symbol lie on top of
      // it.
      PaintTableHandles(p, page, x, y);
      PaintShapeSelection(p, page, x, y);
      TRect marker;
      if (PlaceAnchorMarker(doc, page, marker)) {
        DocView(doc).GetGeometry().AnchorMarker = marker;
        // The marker is in canvas pixels; the page stands at (x, y).
        PaintAnchorSymbol(p, Rect(marker.Left - page.Pixels.Left + x, marker.Top - page.Pixels.Top + y,
                                  marker.Right - page.Pixels.Left + x, marker.Bottom - page.Pixels.Top + y));
        if (p.Fragment)
          DocView(doc).AddUpdateRect(Rect(marker.Left - page.Pixels.Left + x, marker.Top - page.Pixels.Top + y,
                                          marker.Right - page.Pixels.Left + x, marker.Bottom - page.Pixels.Top + y));
      }
    }
    // Zero means that no page is being painted. PaintBox relies on this when it is asked for a
    // single box.
    DocView(doc).PaintPass = 0;
  } else {
    // A header or footer area is laid out for this page while it paints
    // (its page fields show this page's values), unless it is being edited
    // here and holds its live lines.
    bool laidOutNow = false;
    // The paragraphs of a container edited on another page keep their live
    // lines aside meanwhile.
    std::optional<TEditedContainerLent> lent;
    // Children already present are live lines and are used as they are. A partial repaint does not
    // lay the area out anew either.
    if (box.Is(bfArea) && box.AreaKind == akHeaderFooter && box.ChildCount() == 0 && box.Page && !p.Fragment) {
      TPage& page = *box.Page;
      TField* container = &box == page.HeaderArea   ? page.HeaderShown
                          : &box == page.FooterArea ? page.FooterShown
                                                    : nullptr;
      if (container &&
          !(DocSections(doc).EditedHeaderFooter == container && DocSections(doc).EditedPage == page.PageIndex)) {
        // The live lines are set aside before the new layout, which would otherwise replace them.
        lent.emplace(page, container);
        RelayoutHeaderFooter(page, container);
        laidOutNow = true;
      }
    }
    if (box.LineCount() > 0) PaintLines(p, box, x, y);
    {
      // The inner block limits how long the heading cells are lent: they take part in the
      // children's paint and in the borders, and are back in their own table before anything is
      // released below.
      const THeadingCellsLent headings(box);
      PaintChildren(p, box, x, y, depth);
      // After the children, since the shading of the cells would cover the borders.
      if (box.Kind == bkTable && (DocView(doc).PaintPass & pmOverlay)) PaintTableBorders(p, box, x, y);
    }
    // The temporary lines go first; then the reset gives the paragraphs their live lines back.
    if (laidOutNow) ReleaseChildren(&box);
    lent.reset();
    // Bit 1 of NoteSeparators stands for footnotes and bit 2 for endnotes. Without a top margin
    // there is no room for the line.
    if ((DocView(doc).PaintPass & pmOverlay) && box.Is(bfArea) && box.MarginsPx.Top > 0 &&
        ((box.AreaKind == akFootnotes && (DocNotes(doc).NoteSeparators & 1)) ||
         (box.AreaKind == akEndnotes && (DocNotes(doc).NoteSeparators & 2))))
      PaintNoteSeparator(p, box, x, y);
    if (box.Is(bfSectionBody) && box.ColumnRuleHeight > 0 && (DocView(doc).PaintPass & pmOverlay))
      PaintColumnRules(p, box, x, y);
  }
  p.Fragment = savedFragment;
  g_inCell = savedInCell;
  g_cellClip = savedCell;
  if (p.Bitmap) p.Bitmap->Clip = savedClip;
}

}  // namespace

// Entry point for painting any box with its top left corner at (x, y). A box without a document
// paints nothing, and a nil fragment means a full paint.
void PaintBox(TBox& box, TCanvas& dc, int32_t x, int32_t y, const TCompoundFragment* fragment) {
  if (!box.Doc) return;
  // Registered before the tree is walked, since the lines ask for their box's geometry while they
  // paint.
  SetLineBoxQuery(&LineGeometry);
  TBoxPaint p(*box.Doc, dc);
  p.Fragment = fragment;
  // A page sets its passes itself. Any other box would meet a pass of 0, for which backgrounds,
  // borders and separators are all skipped; a pass already in progress is kept.
  if (box.Kind != bkPage && DocView(*box.Doc).PaintPass == 0) DocView(*box.Doc).PaintPass = pmAll;
  PaintTree(p, box, x, y, 0);
}

// The result is a pair, not a position: X holds the left bound and Y the right one. 0x3fffffff in
// both says that the box is not a cell with bounds, as with the end-of-row box or a cell without a
// row.
TPoint GetCellXBounds(const TBox& box) {
  if (box.Kind != bkCell || box.Is(bfRowEnd)) return TPoint{0x3fffffff, 0x3fffffff};
  const TCellBox& cell = static_cast<const TCellBox&>(box);
  if (!cell.Row) return TPoint{0x3fffffff, 0x3fffffff};
  int32_t left = 0, right = 0;
  DocTables(*cell.Doc).GetCellXBounds(cell.CellRange.Start.Pos.Par, left, right);
  return TPoint{left, right};
}

// The tree walk does not fill the page's own background, so it is laid down here first. The
// painter made here serves that fill alone, and PaintBox builds its own for the content.
void PaintPageAt(TPage& page, TCanvas& dc, int32_t x, int32_t y) {
  TDoc& doc = *page.Doc;
  const TRect r = Rect(x, y, x + page.Pixels.Right - page.Pixels.Left, y + page.Pixels.Bottom - page.Pixels.Top);
  TBoxPaint p(doc, dc);
  p.Fill(r, PaletteColor(csPageBackground, clWhite));
  PaintBox(page, dc, x, y, nullptr);
}
