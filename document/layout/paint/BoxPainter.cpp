#include "document/layout/paint/BoxPainter.h"

#include <algorithm>
#include <map>
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/paint/LinePainter.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/text/Line.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/ScreenUnits.h"
#include "foundation/core/List.h"
#include "foundation/settings/Options.h"
#include "platform/graphics/Graphics.h"

namespace {

constexpr TColor Silver = 0xC0C0C0;
constexpr TColor Grey = 0x808080;

bool IsAuto(int32_t color) { return color == AutoColor || color == UndefinedProp || (color & 0xFF000000) != 0; }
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
    Preview = d.Mode(mfPreview);
    if (!Preview && sb && &sb->Canvas() == &c) Bitmap = sb;
  }
  TDoc& Doc;
  TCanvas& Dc;
  TServiceBitmap* Bitmap = nullptr;
  bool Preview = false;

  void Fill(const TRect& r, TColor color) {
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    if (Bitmap) {
      Bitmap->FillRect(r, color);
      return;
    }
    const TBrushSpec saved = Dc.Brush;
    Dc.Brush.Color = color;
    Dc.Brush.Style = TBrushStyle::bsSolid;
    Dc.FillRect(r);
    Dc.Brush = saved;
  }
  void DashH(int32_t x0, int32_t x1, int style, TColor c, int32_t y) {
    if (Bitmap) {
      Bitmap->DrawDashLineH(x0, x1, style, c, y);
      return;
    }
    for (int32_t x = x0; x <= x1; x += 2) Fill(Rect(x, y, x + 1, y + BorderThickness()), c);
  }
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
TRect g_cellClip{};

bool LineGeometry(const TLine& line, TLineBoxGeometry& g) {
  const TBox* box = static_cast<const TBox*>(line.Box);
  if (!box) return false;
  // The text of a line box starts at its inner left margin (boxes of the
  // main flow span the page and carry the page margins as inner margins).
  g.PixelLeft = box->MarginsPx.Left;
  g.PixelWidth = std::max(box->Pixels.Right - box->Pixels.Left - box->MarginsPx.Left - box->MarginsPx.Right, 0);
  g.InCell = g_inCell;
  g.CellClip = g_cellClip;
  return true;
}

bool GridlinesShown(const TDoc& doc) {
  return (ViewOptions.Flags & vfGridlines) && !doc.Mode(mfPreview) && !doc.PrintPreview;
}

void PaintLines(TBoxPaint& p, TBox& box, int32_t x, int32_t y) {
  TRect clip = p.Bitmap ? p.Bitmap->Clip : Rect(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2);
  const int32_t top = y + box.MarginsPx.Top;
  for (int i = 0; i < box.LineCount(); ++i) {
    TLine* line = box.Line(i);
    if (!line || !line->Par) continue;
    const int32_t ly = top + p.Doc.TwipsToPixelsY(line->Y);
    const int32_t h = line->GetPixelHeight();
    if (ly + h + 5 < clip.Top || ly - 5 > clip.Bottom) continue;
    CacheParText(line->Par);
    line->Paint(p.Dc, x, p.Doc.PaintPass, ly);
  }
}

void PaintCellBackground(TBoxPaint& p, TCellBox& cell, const TRect& r) {
  if (!p.Preview && cell.IsCellSelected()) p.Doc.HighlightRects[0].push_back(r);
  const int32_t shading = GetCellShadingColor(cell);
  if (IsAuto(shading) || p.Doc.IsParDimmed(cell.CellRange.Start.Pos.Par)) return;
  p.Fill(r, TColor(shading) & 0xFFFFFF);
}

// ---------------------------------------------------------------------------
// Table borders

struct TSegment {
  uint8_t Orientation = 0;  // 0 horizontal, 1 vertical
  TBorderSide Side{};
  int32_t Coord = 0;
  int32_t Start = 0, End = 0;
};

int32_t SidePixels(const TDoc& doc, const TBorderSide& side, bool vertical) {
  int32_t width = side.Width;
  if (side.Style == BorderNone) width = 10;
  if (width == UndefinedProp || side.Style == UndefinedProp) width = 0;
  const int32_t px = vertical ? doc.TwipsToPixelsX(width) : doc.TwipsToPixelsY(width);
  return std::max(px, 1);
}

bool SameSide(const TBorderSide& a, const TBorderSide& b) {
  return a.Width == b.Width && a.Style == b.Style && a.Color == b.Color;
}

// The segments of one line (orientation and coordinate): where several
// overlap the strongest side takes the part; equal neighbours join.
void ResolveLine(std::vector<TSegment>& line, std::vector<TSegment>& out) {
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
    for (const TSegment& s : line)
      if (s.Start <= a && s.End >= b &&
          (!best || CompareBorderSides(s.Side, best->Side, &s.Orientation, &best->Orientation) > 0))
        best = &s;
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

void PaintTableBorders(TBoxPaint& p, TBox& table, int32_t x, int32_t y) {
  TDoc& doc = p.Doc;
  const bool print = doc.ViewMode == vmPrintLayout;
  const bool grid = GridlinesShown(doc);
  const TColor pageColor = PaletteColor(csPageBackground, clWhite);
  const TColor textColor = PaletteColor(csAutoText, clBlack);
  const TColor gridColor = Contrast(Grey);
  std::map<std::pair<int, int32_t>, std::vector<TSegment>> lines;
  auto add = [&](uint8_t orientation, const TBorderSide& side, int32_t coord, int32_t start, int32_t end,
                 int32_t crossStart, int32_t crossEnd) {
    if (side.Style == BorderNone && !grid) return;
    if (end <= start) return;
    const int32_t own = SidePixels(doc, side, orientation == 1);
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
    if (child->Kind != bkCell || child->Is(bfMergedCont) || child->Is(bfRowEnd)) continue;
    TCellBox& cell = *static_cast<TCellBox*>(child);
    const TTableCell* e = cell.Entry();
    if (!e) continue;
    const TRect r = Rect(x + cell.Pixels.Left, y + cell.Pixels.Top, x + cell.Pixels.Right, y + cell.Pixels.Bottom);
    const int32_t above = doc.TwipsToPixelsY(cell.SharedAbove), below = doc.TwipsToPixelsY(cell.SharedBelow);
    const int32_t left = doc.TwipsToPixelsX(cell.BorderLeft), right = doc.TwipsToPixelsX(cell.BorderRight);
    add(1, e->Borders[bsLeft], r.Left, r.Top, r.Bottom, above, below);
    add(1, e->Borders[bsRight], r.Right, r.Top, r.Bottom, above, below);
    if (print || (cell.Is(bfCellBegins) && (!cell.Is(bfFirstRow) || table.Is(bfTableBegins))))
      add(0, e->Borders[bsTop], r.Top, r.Left, r.Right, left, right);
    if (print || cell.Is(bfCellEnds)) add(0, e->Borders[bsBottom], r.Bottom, r.Left, r.Right, left, right);
  }
  std::vector<TSegment> segments;
  for (auto& [key, line] : lines) ResolveLine(line, segments);
  std::stable_sort(segments.begin(), segments.end(), [](const TSegment& a, const TSegment& b) {
    return CompareBorderSides(a.Side, b.Side, &a.Orientation, &b.Orientation) < 0;
  });
  const TRect box = Rect(x, y, x + table.Pixels.Right - table.Pixels.Left, y + table.Pixels.Bottom - table.Pixels.Top);
  const bool dimmed = doc.IsParDimmed(static_cast<TTableBox&>(table).FirstPar);
  const TColor defaultColor = dimmed ? Contrast(Silver) : textColor;
  (void)pageColor;
  for (const TSegment& s : segments) {
    const bool vertical = s.Orientation == 1;
    const int32_t t = SidePixels(doc, s.Side, vertical);
    if (s.Side.Style == BorderNone) {
      if (!grid) continue;
      if (vertical)
        p.DashV(s.Coord, std::max(s.Start, box.Top), 2, gridColor, std::min(s.End, box.Bottom) - 1);
      else
        p.DashH(std::max(s.Start, box.Left), std::min(s.End, box.Right) - 1, 2, gridColor, s.Coord);
      continue;
    }
    const TColor c = (IsAuto(s.Side.Color) || dimmed) ? defaultColor : TColor(s.Side.Color) & 0xFFFFFF;
    if (vertical) {
      int32_t l = s.Coord - t / 2;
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
  const int32_t length = std::min(doc.TwipsToPixelsX(2880), width);
  const int32_t t = std::max(doc.TwipsToPixelsY(16), 1);
  const int32_t top = y + (area.MarginsPx.Top - t) / 2;
  const TColor c = (p.Preview || doc.PrintPreview) ? PaletteColor(csAutoText, clBlack) : Contrast(Silver);
  p.Fill(Rect(x + area.MarginsPx.Left, top, x + area.MarginsPx.Left + length, top + t), c);
}

void PaintColumnRules(TBoxPaint& p, TBox& body, int32_t x, int32_t y) {
  TDoc& doc = p.Doc;
  const int32_t h = doc.TwipsToPixelsY(body.ColumnRuleHeight);
  int columns = 0;
  for (int i = 0; i < body.ChildCount(); ++i) columns += body.Child(i)->Is(bfColumn);
  int seen = 0;
  for (int i = 0; i < body.ChildCount(); ++i) {
    TBox& column = *body.Child(i);
    if (!column.Is(bfColumn) || ++seen == columns) continue;
    const int32_t edge = x + column.Pixels.Right;
    const int32_t top = y + column.Pixels.Top;
    if (p.Preview) {
      const int32_t w = std::max(doc.TwipsToPixelsX(16), 1);
      const int32_t centre = edge - doc.TwipsToPixelsX(8);
      p.Fill(Rect(centre - w / 2, top, centre - w / 2 + w, top + h), PaletteColor(csAutoText, clBlack));
    } else {
      const TColor c =
          doc.EditedHeaderFooter && !doc.PrintPreview ? Contrast(Silver) : PaletteColor(csAutoText, clBlack);
      p.Fill(Rect(edge - BorderThickness(), top, edge, top + h), c);
    }
  }
}

bool PageHasText(const TPage& page) { return page.GetFirstLine(AreaBit(akMain)) != nullptr; }

// The page's text area in pixels relative to the page.
TRect TextArea(TBoxPaint& p, TPage& page) {
  TDoc& doc = p.Doc;
  const int32_t w = page.Pixels.Right - page.Pixels.Left, h = page.Pixels.Bottom - page.Pixels.Top;
  if (!page.Section) return Rect(0, 0, w, h);
  const TPageParams& pp = page.Section->PageParams;
  TRect r = Rect(doc.TwipsToPixelsX(pp.LeftMargin), doc.TwipsToPixelsY(pp.TopMargin),
                 w - doc.TwipsToPixelsX(pp.RightMargin), h - doc.TwipsToPixelsY(pp.BottomMargin));
  if (page.HeaderArea) r.Top = std::max(r.Top, page.HeaderArea->Pixels.Bottom);
  if (page.FooterArea) r.Bottom = std::min(r.Bottom, page.FooterArea->Pixels.Top);
  if ((ViewOptions.Flags & vfHideWhiteSpace) || doc.EditedHeaderFooter) {
    r.Top = 0;
    r.Bottom = h;
  }
  return r;
}

void PaintMarginShading(TBoxPaint& p, TPage& page, int32_t x, int32_t y) {
  const TColor margin = PaletteColor(csPageMargin, clWhite);
  const TColor pageColor = PaletteColor(csPageBackground, clWhite);
  if (margin == pageColor) return;
  const int32_t w = page.Pixels.Right - page.Pixels.Left, h = page.Pixels.Bottom - page.Pixels.Top;
  const TRect t = TextArea(p, page);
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
  if (!(ViewOptions.Flags & vfHideWhiteSpace) && !p.Doc.EditedHeaderFooter) {
    p.DashH(x, x + w - 1, style, c, y + t.Top - BorderThickness());
    p.DashH(x, x + w - 1, style, c, y + t.Bottom);
  }
  p.DashV(x + t.Left - BorderThickness(), y, style, c, y + h - 1);
  p.DashV(x + t.Right, y, style, c, y + h - 1);
}

void PaintTree(TBoxPaint& p, TBox& box, int32_t x, int32_t y, int depth);

// The floating shapes of one layer of the page (1 headers and footers, 0 the
// body), behind the text (over false) or in front of it.
void PaintShapes(TBoxPaint& p, TPage& page, int32_t x, int32_t y, int layer, bool over) {
  if (!page.Shapes || !(p.Doc.PaintPass & (over ? pmOverlay : pmBackground))) return;
  for (int i = 0; i < page.Shapes->Count(); ++i) {
    TShape* shape = static_cast<TShape*>(page.Shapes->Items(i));
    if (!shape || !shape->Picture) continue;
    if ((shape->Story == stHeadersFooters ? 1 : 0) != layer) continue;
    if (shape->IsBehindTextOrPolygon() == over) continue;
    const TRect r = p.Doc.TwipsRectToPixels(shape->Rectangle);
    TPicturePaint paint;
    paint.Rect = Rect(x + r.Left, y + r.Top, x + r.Right, y + r.Bottom);
    paint.AutoColor = PaletteColor(csAutoText, clBlack);
    paint.Faded = shape->AnchorPar && p.Doc.IsParDimmed(shape->AnchorPar->GetIndex());
    paint.Printing = p.Doc.PrintPreview != 0;
    shape->Picture->Paint(p.Dc, paint);
  }
}

// The children of a page: the header and footer layer, then the body, each
// with its shapes behind and in front of the text.
void PaintPageChildren(TBoxPaint& p, TPage& page, int32_t x, int32_t y, int depth) {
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
    PaintTree(p, child, x + child.Pixels.Left, y + child.Pixels.Top, depth + 1);
  }
}

void PaintTree(TBoxPaint& p, TBox& box, int32_t x, int32_t y, int depth) {
  TDoc& doc = p.Doc;
  if (box.Is(bfMergedCont)) return;
  const TRect r = Rect(x, y, x + box.Pixels.Right - box.Pixels.Left, y + box.Pixels.Bottom - box.Pixels.Top);
  if (p.Bitmap) {
    const TRect& c = p.Bitmap->Clip;
    if (r.Right <= c.Left || r.Left >= c.Right || r.Bottom <= c.Top || r.Top >= c.Bottom) return;
  }
  if (!p.Preview && doc.Mode(mfPaintHeadersFootersOnly) && box.Kind != bkPage && box.AreaKind != akHeaderFooter &&
      depth <= 1)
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
  if (box.Kind == bkCell) {
    g_inCell = true;
    g_cellClip = r;
    if (doc.PaintPass & pmBackground) PaintCellBackground(p, static_cast<TCellBox&>(box), r);
  }
  if (box.Kind == bkPage) {
    TPage& page = static_cast<TPage&>(box);
    if (!p.Preview && !doc.PrintPreview && doc.ViewMode == vmPrintLayout && PageHasText(page))
      PaintMarginShading(p, page, x, y);
    // The direct children's subtrees, in the passes of the text renderer.
    const uint8_t passes[3] = {pmBackground, pmText, pmOverlay};
    if (UseDirectWrite(doc)) {
      for (uint8_t pass : passes) {
        doc.PaintPass = pass;
        PaintPageChildren(p, page, x, y, depth);
      }
    } else {
      doc.PaintPass = pmAll;
      PaintPageChildren(p, page, x, y, depth);
    }
    doc.PaintPass = pmAll;
    if (!p.Preview && !doc.PrintPreview && doc.ViewMode == vmPrintLayout && PageHasText(page) &&
        (ViewOptions.Flags & vfTextBoundaries))
      PaintTextBoundaries(p, page, x, y);
    doc.PaintPass = 0;
  } else {
    if (box.LineCount() > 0) PaintLines(p, box, x, y);
    PaintChildren(p, box, x, y, depth);
    if (box.Kind == bkTable && (doc.PaintPass & pmOverlay)) PaintTableBorders(p, box, x, y);
    if ((doc.PaintPass & pmOverlay) && box.Is(bfArea) && box.MarginsPx.Top > 0 &&
        ((box.AreaKind == akFootnotes && (doc.NoteSeparators & 1)) ||
         (box.AreaKind == akEndnotes && (doc.NoteSeparators & 2))))
      PaintNoteSeparator(p, box, x, y);
    if (box.Is(bfSectionBody) && box.ColumnRuleHeight > 0 && (doc.PaintPass & pmOverlay))
      PaintColumnRules(p, box, x, y);
  }
  g_inCell = savedInCell;
  g_cellClip = savedCell;
  if (p.Bitmap) p.Bitmap->Clip = savedClip;
}

}  // namespace

void PaintBox(TBox& box, TCanvas& dc, int32_t x, int32_t y, const TCompoundFragment* /*fragment*/) {
  if (!box.Doc) return;
  SetLineBoxQuery(&LineGeometry);
  TBoxPaint p(*box.Doc, dc);
  if (box.Kind != bkPage && box.Doc->PaintPass == 0) box.Doc->PaintPass = pmAll;
  PaintTree(p, box, x, y, 0);
}

TPoint GetCellXBounds(const TBox& box) {
  if (box.Kind != bkCell || box.Is(bfRowEnd)) return TPoint{0x3fffffff, 0x3fffffff};
  const TCellBox& cell = static_cast<const TCellBox&>(box);
  if (!cell.Row) return TPoint{0x3fffffff, 0x3fffffff};
  int32_t left = 0, right = 0;
  cell.Doc->GetCellXBounds(cell.CellRange.Start.Pos.Par, left, right);
  return TPoint{left, right};
}

void PaintPageAt(TPage& page, TCanvas& dc, int32_t x, int32_t y) {
  TDoc& doc = *page.Doc;
  const TRect r = Rect(x, y, x + page.Pixels.Right - page.Pixels.Left, y + page.Pixels.Bottom - page.Pixels.Top);
  TBoxPaint p(doc, dc);
  p.Fill(r, PaletteColor(csPageBackground, clWhite));
  PaintBox(page, dc, x, y, nullptr);
}
