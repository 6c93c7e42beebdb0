/*
 * Works out and paints a small picture of a page or of two facing pages. LayoutPageSample() does
 * the geometry: it picks one scale, centres the pages in the rectangle and cuts the text area into
 * boxes. PaintPageSample() calls it, fills in the result on a bitmap of its own and copies that to
 * the canvas. The background is the colour the canvas's brush holds on entry, so callers have to
 * set that first.
 */
#include "ui/dialogs/page/PageSample.h"

#include <algorithm>

#include "document/layout/view/ViewGeometry.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/ColorManager.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/settings/Options.h"
#include "platform/graphics/Graphics.h"

namespace {

// A framed page reaches 2 pixels past its right edge and 1 before its left, so 5 pixels leave 2
// free between two pages.
constexpr int32_t kPageGapBetween = 5;

// The document palette's entries: 0 text, 3 page, 6 frame, 7 light grey.
TColor PaletteColor(int slot) {
  if (TColorManager* m = ColorManager()) return m->ActivePalette().Color(slot);
  switch (slot) {
    case 0: return 0x000000;
    case 3: return 0xFFFFFF;
    case 6: return 0x808080;
    default: return 0xC0C0C0;
  }
}

bool Undefined(int32_t v) { return v == UndefinedProp; }

// At least 1, because the bar loops advance by twice this value and would never end with 0.
int32_t Unit() { return std::max(ScaleByDpi(1), 1); }

void Fill(TCanvas& c, const TRect& r, TColor color) {
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = color;
  c.FillRect(r);
}

// Rows of bars over a box; every sixth bar (offset 4) is 6 pixels shorter
// unless asked not to be.
void Bars(TCanvas& c, const TRect& box, TColor color, bool paragraphEnds) {
  const int32_t unit = Unit();
  int i = 0;
  for (int32_t y = box.Top; y + unit <= box.Bottom; y += 2 * unit, ++i) {
    int32_t right = box.Right;
    if (paragraphEnds && i % 6 == 4) right -= 6;
    // In a box no wider than 6 pixels a shortened bar has no width left and is skipped.
    if (right > box.Left) Fill(c, TRect{box.Left, y, right, y + unit}, color);
  }
}

}  // namespace

int32_t PageSampleBarUnit() { return Unit(); }

TPageSampleLayout LayoutPageSample(const TRect& rect, const TPageParams& p, uint32_t flags, uint8_t layoutKind,
                                   const TSectionProps* columns) {
  TPageSampleLayout out;
  // Undefined or empty measures return the layout as constructed, with no page placed.
  if (Undefined(p.PageWidth) || Undefined(p.PageHeight) || Undefined(p.LeftMargin) || Undefined(p.RightMargin) ||
      Undefined(p.TopMargin) || Undefined(p.BottomMargin) || p.MirrorMargins == UndefinedByteProp || p.PageWidth <= 0 ||
      p.PageHeight <= 0)
    return out;
  // Margins that leave no text area: only the background.
  if (!(flags & psfEnvelope) &&
      (p.PageWidth - p.LeftMargin - p.RightMargin <= 0 || p.PageHeight - p.TopMargin - p.BottomMargin <= 0))
    return out;
  // Facing pages are for mirrored margins only; when column settings are given, a single page is
  // shown.
  const bool mirror = p.MirrorMargins == 1 && !columns;
  const int pages = mirror ? 2 : 1;
  const int32_t margin = PageGap();
  const int32_t w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  const int32_t availW = w - margin - (pages - 1) * kPageGapBetween, availH = h - margin;
  if (availW <= 0 || availH <= 0) return out;
  // Page units per pixel, taken from the tighter direction so that the page keeps its proportions.
  // A page of 12240 by 15840 in 120 by 120 pixels gives the larger of 102 and 132, and so a page
  // of 92 by 120.
  out.Scale = std::max({p.PageWidth * pages / availW, p.PageHeight / availH, 1});
  out.Pages = pages;
  const int32_t pw = p.PageWidth / out.Scale, ph = p.PageHeight / out.Scale;
  const int32_t total = pages * pw + (pages - 1) * kPageGapBetween;
  const int32_t left = rect.Left + (w - total) / 2, top = rect.Top + (h - ph) / 2;
  for (int i = 0; i < pages; ++i) {
    const int32_t x = left + i * (pw + kPageGapBetween);
    out.Page[i] = TRect{x, top, x + pw, top + ph};
    // The left page of a pair swaps its margins, which puts the left margin's value at the inner
    // edge of both pages.
    const bool leftHand = pages == 2 && i == 0;
    out.LeftMargin[i] = (leftHand ? p.RightMargin : p.LeftMargin) / out.Scale;
    out.RightMargin[i] = (leftHand ? p.LeftMargin : p.RightMargin) / out.Scale;
    if (flags & psfEnvelope) continue;
    if (columns && Undefined(columns->ColumnCount)) continue;
    const int32_t textTop = top + p.TopMargin / out.Scale;
    const int32_t th = (p.PageHeight - p.TopMargin - p.BottomMargin) / out.Scale;
    const int32_t tl = x + out.LeftMargin[i], tr = x + pw - out.RightMargin[i];
    auto box = [&](int32_t from, int32_t height, bool columned) {
      out.Boxes[i].push_back({TRect{tl, textTop + from, tr, textTop + from + height}, columned});
    };
    // With a text height of 100 the two boxes cover 0 to 22 and 24 to 100; the three-box case
    // gives 0 to 22, 24 to 76 and 78 to 100. Only a box marked as columned shows the column
    // settings.
    if (layoutKind == pslPointForward) {
      box(0, th / 5 + 2, false);
      box(th / 5 + 4, 4 * th / 5 - 4, true);
    } else if (layoutKind >= 2 && layoutKind <= 4) {
      box(0, th / 5 + 2, false);
      box(th / 5 + 4, 3 * th / 5 - 8, true);
      box(4 * th / 5 - 2, th / 5 + 2, false);
    } else {
      box(0, th, true);
    }
  }
  return out;
}

void PaintPageSample(TCanvas& canvas, const TRect& rect, const TPageParams& params, uint32_t flags, uint8_t layoutKind,
                     const TPageNumberMark* pageNumber, const TSectionProps* columns) {
  const int32_t w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  if (w <= 0 || h <= 0) return;
  TBitmap bmp;
  bmp.SetSize(w, h);
  TCanvas& c = bmp.Canvas();
  Fill(c, TRect{0, 0, w, h}, canvas.Brush.Color);
  const TPageSampleLayout layout = LayoutPageSample(TRect{0, 0, w, h}, params, flags, layoutKind, columns);
  const TColor text = PaletteColor(0), page = PaletteColor(3), frame = PaletteColor(6), faded = PaletteColor(7);
  const int32_t unit = Unit();
  for (int i = 0; i < layout.Pages; ++i) {
    const TRect& pr = layout.Page[i];
    const int32_t pw = pr.Right - pr.Left, ph = pr.Bottom - pr.Top;
    Fill(c, pr, page);
    if (flags & psfEnvelope) {
      // Positions in the options are ten-thousandths of the page size: 2500 across a page 200
      // pixels wide is 50 pixels.
      const TEnvelopeOptions& env = EnvelopeOptions;
      if (!env.Flags[0]) {
        const int32_t x0 = pr.Left + pw * env.RA_Left / 10000 + 1, y0 = pr.Top + ph * env.RA_Top / 10000 + 1;
        for (int32_t y = y0; y < y0 + ph / 7 && y < pr.Bottom; y += 2)
          Fill(c, TRect{x0, y, std::min(x0 + pw / 4, pr.Right), y + 1}, text);
      }
      const int32_t x0 = pr.Left + pw * env.DA_Left / 10000, y0 = pr.Top + ph * env.DA_Top / 10000;
      for (int32_t y = y0; y < y0 + ph / 3 && y < pr.Bottom; y += 3)
        Fill(c, TRect{x0, y, std::min(x0 + pw / 2, pr.Right), y + 1}, text);
      const int32_t side = (pw + ph) / 16, right = pr.Right - pw / 20, top = pr.Top + ph / 20;
      Fill(c, TRect{right - side, top, right, top + side}, text);
    } else {
      TPageParams g = params;
      // Recomputed from the margins, since GetColumnBounds() is given this record and the caller's
      // may lack a text width.
      g.TextWidth = g.PageWidth - g.LeftMargin - g.RightMargin;
      const bool multi = columns && columns->ColumnCount >= 2;
      for (const auto& box : layout.Boxes[i]) {
        if (!box.Columned) {
          Bars(c, box.Rect, faded, true);
        } else if (!multi) {
          Bars(c, box.Rect, text, !columns);
        } else {
          for (int32_t n = 0; n < columns->ColumnCount; ++n) {
            const TColumnBounds b = GetColumnBounds(*columns, g, n);
            const int32_t x = box.Rect.Left + b.X / layout.Scale;
            Bars(c, TRect{x, box.Rect.Top, x + b.Width / layout.Scale, box.Rect.Bottom}, text, false);
            if (columns->LineBetween && n > 0) {
              const TColumnBounds prev = GetColumnBounds(*columns, g, n - 1);
              // Half way between the previous column's right edge and this one's left: 4320 and
              // 5040 give 4680, or 36 pixels at a scale of 130.
              const int32_t lx = box.Rect.Left + (prev.X + prev.Width + b.X) / 2 / layout.Scale;
              int32_t height = box.Rect.Bottom - box.Rect.Top;
              // An odd height ends the line level with the last bar when the bar unit is 1.
              if (height % 2 == 0) --height;
              Fill(c, TRect{lx, box.Rect.Top, lx + unit, box.Rect.Top + height}, text);
            }
          }
        }
      }
      if (pageNumber) {
        uint8_t align = pageNumber->Alignment;
        const bool leftHand = layout.Pages == 2 && i == 0;
        // Alignment 3 is the inner edge of a pair and 4 the outer one; on a single page they come
        // out as left and right.
        if (align == 3)
          align = leftHand ? 2 : 0;
        else if (align == 4)
          align = leftHand ? 0 : 2;
        const int32_t tl = pr.Left + layout.LeftMargin[i], tr = pr.Right - layout.RightMargin[i];
        const int32_t x = align == 0 ? tl : align == 1 ? (tl + tr) / 2 - 1 : tr - 2;
        const int32_t topMargin = params.TopMargin / layout.Scale, bottomMargin = params.BottomMargin / layout.Scale;
        // Centred in the margin: the mark is 3 pixels high, so a top margin of 11 puts it 4 pixels
        // down.
        const int32_t y = pageNumber->Position == 0 ? pr.Top + (topMargin - 3) / 2
                                                    : pr.Bottom - bottomMargin + (bottomMargin - 3) / 2;
        Fill(c, TRect{x, y, x + 2, y + 3}, text);
      }
    }
    if (flags & psfFrame) {
      c.Brush.Style = TBrushStyle::bsSolid;
      c.Brush.Color = frame;
      c.FrameRect(TRect{pr.Left - 1, pr.Top - 1, pr.Right + 1, pr.Bottom + 1});
      Fill(c, TRect{pr.Left, pr.Bottom + 1, pr.Right + 2, pr.Bottom + 2}, frame);
      Fill(c, TRect{pr.Right + 1, pr.Top, pr.Right + 2, pr.Bottom + 2}, frame);
    }
  }
  canvas.Draw(rect.Left, rect.Top, bmp);
}
