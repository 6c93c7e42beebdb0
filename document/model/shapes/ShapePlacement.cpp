/*
 * Turns a floating shape's stored position into a rectangle on the page and back, and works out
 * the rectangle text avoids, the selection squares and the result of a resize. Placement first
 * reduces the stored references to ones that suit the page side, table or draft view, then aligns
 * or offsets the shape against them. Page measures come from the frame the caller fills in.
 * Storing a position and changing the wrap kind write to the property set; the other functions
 * only compute.
 */
#include "document/model/shapes/ShapePlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "document/model/formats/FormatRecords.h"
#include "document/model/shapes/Shape.h"
#include "document/model/shapes/ShapeProps.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"

namespace {

// References 6 and 7 by the page's side.
int32_t MapSideRef(int32_t ref, bool evenPage) {
  if (ref == 6) return evenPage ? 5 : 4;
  if (ref == 7) return evenPage ? 4 : 5;
  return ref;
}

int32_t MapSideRefV(int32_t ref, bool evenPage) {
  if (ref == 6) return evenPage ? 4 : 5;
  if (ref == 7) return evenPage ? 5 : 4;
  return ref;
}

}  // namespace

TPlacementRefs ResolvePlacementRefs(const TRect& source, const TPlacementFrame& f, const TShapeProps& props) {
  TPlacementRefs r;
  r.PosH = props.GetProp(spPosH);
  r.PosV = props.GetProp(spPosV);
  // Both axes fall back to reference 2 here, and the early return skips the side mapping and the
  // header rules below.
  if (f.InTable || f.DraftView) {
    r.RelH = r.RelV = 2;
    if (f.DraftView && (r.PosH == 0 || r.PosH > 3)) {
      const int64_t left = std::llabs(int64_t(source.Left) - f.ColumnLeft);
      const int64_t right = std::llabs(int64_t(f.ColumnRight) - source.Right);
      // Only a top-and-bottom shape can come out centred; for other kinds the maximum value keeps
      // the centre from winning.
      const int64_t centre =
          props.WrapKind == wkTopBottom
              ? std::llabs((int64_t(source.Left) + source.Right) / 2 - (int64_t(f.ColumnLeft) + f.ColumnRight) / 2)
              : std::numeric_limits<int64_t>::max();
      // The nearest candidate wins, and a tie between left and right goes left. In a column from 0
      // to 9000, a top-and-bottom shape from 3000 to 6500 is 3000 from the left, 2500 from the
      // right and 250 off centre, so it gets 2.
      if (right < left && right < centre)
        r.PosH = 3;
      else if (right < centre || centre >= left)
        r.PosH = 1;
      else
        r.PosH = 2;
      r.ResolvedAlignment = static_cast<uint8_t>(r.PosH);
    }
    return r;
  }
  // The parity is that of the index itself, so page index 0 takes the even branch.
  const bool even = f.PageIndex % 2 == 0;
  r.RelH = MapSideRef(props.GetProp(spPosRelH), even);
  r.RelV = MapSideRefV(props.GetProp(spPosRelV), even);
  // In a header or footer the body is no useful origin: centred and bottom shapes use the whole
  // page, and other header shapes use the top margin, so their offset counts from the page's top
  // edge.
  if (r.RelV == 0 && f.HeaderFooterArea) {
    if (r.PosV == 2 || r.PosV == 3)
      r.RelV = 1;
    else if (!f.FooterArea)
      r.RelV = 4;
  }
  return r;
}

TRect ResolveShapePosition(const TRect& source, const TPlacementFrame& f, const TShapeProps& props,
                           uint8_t* resolvedAlignment) {
  const TPlacementRefs r = ResolvePlacementRefs(source, f, props);
  if (resolvedAlignment) *resolvedAlignment = r.ResolvedAlignment;
  const int32_t W = source.Width(), H = source.Height();
  int32_t L = source.Left, T = f.DraftView ? 0 : source.Top;
  const int32_t PW = f.PageWidth, PH = f.PageHeight, ML = f.MarginLeft, MR = f.MarginRight;
  const int32_t BT = f.BodyTop, BB = f.BodyBottom, MT = f.MarginTop, MB = f.MarginBottom;
  const int32_t inner = f.BoxInnerWidth;
  // For references 2 and 3 the switches give a position inside the anchor's box; the box's own
  // place is added once at the end.
  const bool boxH = r.RelH == 2 || r.RelH == 3, boxV = r.RelV == 2 || r.RelV == 3;
  switch (r.PosH) {
    case 0:
      // References 1 and 4 need no shift, since their offsets already count from the page's left
      // edge.
      if (r.RelH == 0) L += ML;
      if (r.RelH == 5) L += PW - MR;
      break;
    case 1:
      L = r.RelH == 0   ? ML
          : r.RelH == 1 ? ML - W
          : boxH        ? (f.DraftView ? 0 : f.LeftIndent)
          : r.RelH == 4 ? 0
          : r.RelH == 5 ? PW - MR
                        : L;
      break;
    case 2:
      // With a page of 12240, both margins 1800 and a width of 3000, reference 0 gives (1800 +
      // 12240 - 1800 - 3000) / 2 = 4620.
      L = r.RelH == 0   ? (ML + PW - MR - W) / 2
          : r.RelH == 1 ? (PW - W) / 2
          : boxH        ? (inner - W) / 2
          : r.RelH == 4 ? (ML - W) / 2
          : r.RelH == 5 ? PW - (MR - W) / 2 - W
                        : L;
      break;
    case 3:
      L = r.RelH == 0   ? PW - MR - W
          : r.RelH == 1 ? PW - MR
          : boxH        ? inner - f.RightIndent - W
          : r.RelH == 4 ? ML - W
          : r.RelH == 5 ? PW - W
                        : L;
      break;
    default: break;
  }
  switch (r.PosV) {
    case 0:
      if (r.RelV == 0) T += BT;
      if (r.RelV == 5) T += PH - MB;
      break;
    case 1: T = r.RelV == 0 ? BT : r.RelV == 1 ? 0 : boxV ? T : r.RelV == 4 ? 0 : r.RelV == 5 ? PH - MB : T; break;
    case 2:
      T = r.RelV == 0   ? (BT + PH - BB - H) / 2
          : r.RelV == 1 ? (PH - H) / 2
          : boxV        ? f.AnchorBoxTop - H / 2
          : r.RelV == 4 ? (MT - H) / 2
          : r.RelV == 5 ? PH - MB / 2 - H / 2
                        : T;
      break;
    case 3:
      T = r.RelV == 0   ? PH - BB - H
          : r.RelV == 1 ? PH - H
          : boxV        ? -H
          : r.RelV == 4 ? MT - H
          : r.RelV == 5 ? PH - H
                        : T;
      break;
    default: break;
  }
  // In a table the offsets of the enclosing boxes are left out, so the result is relative to the
  // cell's box and not to the page.
  if (boxH) L += (f.InTable ? 0 : f.BoxOffsetX) + f.BoxInnerLeft;
  if (boxV) T += (f.InTable ? 0 : f.BoxOffsetY) + f.AnchorLineY + f.BoxInnerTop;
  return TRect{L, T, L + W, T + H};
}

TRect StoreShapePosition(const TRect& placed, const TPlacementFrame& f, TShapeProps& props) {
  // References 3 are stored as 2, in tables both are 2, 6 and 7 by side.
  if (f.InTable) {
    props.SetProp(spPosRelH, 2);
    props.SetProp(spPosRelV, 2);
  } else {
    const bool even = f.PageIndex % 2 == 0;
    int32_t h = MapSideRef(props.GetProp(spPosRelH), even), v = MapSideRefV(props.GetProp(spPosRelV), even);
    if (h == 3) h = 2;
    if (v == 3) v = 2;
    props.SetProp(spPosRelH, h);
    props.SetProp(spPosRelV, v);
  }
  // Read back after the normalising above, because the shifts below must match the references now
  // stored.
  const int32_t relH = props.GetProp(spPosRelH), relV = props.GetProp(spPosRelV);
  TRect r = placed;
  int32_t dx = 0, dy = 0;
  // Each shift takes away the origin that placement adds for an offset. With a left margin of
  // 1800, a placed left of 4620 is stored as 2820.
  if (relH == 0) dx = -f.MarginLeft;
  if (relH == 5) dx = f.MarginRight - f.PageWidth;
  if (relV == 0) dy = -f.BodyTop;
  if (relV == 5) dy = f.MarginBottom - f.PageHeight;
  if (relH == 2) dx = -(f.InTable ? 0 : f.BoxOffsetX) - f.BoxInnerLeft;
  if (relV == 2) dy = -(f.InTable ? 0 : f.BoxOffsetY) - f.AnchorLineY - f.BoxInnerTop;
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
  return r;
}

TRect GetShapeWrapRect(const TRect& rect, int32_t areaWidth, int32_t kind, const TShapeProps& props) {
  TRect r = rect;
  // Tight and through widen only sideways, top and bottom only vertically, square both ways; any
  // other kind returns the rectangle unchanged.
  if (kind == wkSquare || kind == wkTight || kind == wkThrough) {
    // The division drops the fraction of a twip: 114300 EMU gives 180 twips.
    r.Left -= props.GetProp(spWrapDistLeft) / EmuPerTwip;
    r.Right += props.GetProp(spWrapDistRight) / EmuPerTwip;
  }
  if (kind == wkTopBottom || kind == wkSquare) {
    r.Top -= props.GetProp(spWrapDistTop) / EmuPerTwip;
    r.Bottom += props.GetProp(spWrapDistBottom) / EmuPerTwip;
  }
  if (kind == wkTopBottom) {
    r.Left = 0;
    r.Right = areaWidth;
  } else if (kind == wkSquare || kind == wkTight || kind == wkThrough) {
    switch (props.WrapSide) {
      case wsLeftOnly: r.Right = areaWidth; break;
      case wsRightOnly: r.Left = 0; break;
      case wsLarger:
        // Doubled centres are compared, using the rectangle before widening. In an area of 9000 a
        // shape from 1000 to 4000 sums to 5000, so the left is closed and text runs on the right;
        // an exactly centred shape keeps text on both sides.
        if ((int64_t(rect.Left) + rect.Right) < areaWidth)
          r.Left = 0;
        else if ((int64_t(rect.Left) + rect.Right) > areaWidth)
          r.Right = areaWidth;
        break;
      default: break;
    }
  }
  return r;
}

TShapeHandles GetShapeHandles(const TRect& p) {
  TShapeHandles h;
  constexpr int32_t s = ShapeHandleSize;
  const int32_t cx = p.Left + (p.Width() - s) / 2, cy = p.Top + (p.Height() - s) / 2;
  // Sets the bit together with the square, so a handle left out has neither.
  const auto put = [&](int n, int32_t x, int32_t y) {
    h.Mask |= 1u << n;
    h.Squares[n] = TRect{x, y, x + s, y + s};
  };
  put(1, p.Left, p.Top);
  put(3, p.Right - s, p.Top);
  put(6, p.Left, p.Bottom - s);
  put(8, p.Right - s, p.Bottom - s);
  // At 24 pixels the middle square just fits between the two corner squares without overlapping
  // them.
  if (p.Width() >= 3 * s) {
    put(2, cx, p.Top);
    put(7, cx, p.Bottom - s);
  }
  if (p.Height() >= 3 * s) {
    put(4, p.Left, cy);
    put(5, p.Right - s, cy);
  }
  return h;
}

TRect GetResizedShapeRect(const TRect& rect, int32_t handle, int32_t newWidth, int32_t newHeight, bool lockAspect) {
  // An empty rectangle counts as 1 wide or high, which keeps the divisions below from dividing by
  // zero.
  const int32_t w = std::max(rect.Width(), 1), h = std::max(rect.Height(), 1);
  double fx = double(newWidth) / w, fy = double(newHeight) / h;
  const bool corner = handle == 1 || handle == 3 || handle == 6 || handle == 8;
  // A 2000 x 1000 shape dragged to 3000 x 1200 has factors 1.5 and 1.2; locked, both become 1.5
  // and the result is 3000 x 1500.
  if (corner && lockAspect) fx = fy = std::max(fx, fy);
  // The minimum applies to each side after scaling, so a very flat or narrow shape can lose its
  // locked aspect here.
  const int32_t width = std::max<int32_t>(72, static_cast<int32_t>(std::lround(w * fx)));
  const int32_t height = std::max<int32_t>(72, static_cast<int32_t>(std::lround(h * fy)));
  TRect r = rect;
  // The edge opposite the handle stays fixed. Handles 2 and 7 leave the width alone, 4 and 5 the
  // height.
  if (handle == 1 || handle == 4 || handle == 6) r.Left = r.Right - width;
  if (handle == 3 || handle == 5 || handle == 8) r.Right = r.Left + width;
  if (handle >= 1 && handle <= 3) r.Top = r.Bottom - height;
  if (handle >= 6 && handle <= 8) r.Bottom = r.Top + height;
  return r;
}

// ---------------------------------------------------------------------------
// Changing the wrap kind

void TShapeProps::ChangeWrapKind(TShape& shape, int32_t kind) {
  const bool floating = WrapKind != wkInline, toFloating = kind != wkInline;
  // A change from one floating kind to another converts nothing and only stores the new kind.
  if (floating != toFloating) {
    TInlinePlace place;
    if (!floating) {
      // Where the inline picture stands: its x in the anchor line, the
      // line's baseline, and the paragraph's alignment.
      if (TLine* line = shape.GetAnchorLine()) {
        // Keeps the index within the line's characters; without a line the x and baseline stay 0.
        const int32_t n = std::clamp(shape.AnchorOffset - line->FirstChar, 0, std::max(line->Count, 0));
        place.AnchorX = line->XBefore(n);
        place.Baseline = line->Ascent;
      }
      if (shape.AnchorPar) {
        const int32_t align = ParFormatGetProp(shape.AnchorPar->Format, ppAlignment);
        place.Alignment = align == UndefinedProp ? 0 : align;
      }
    }
    // Must run before the kind is stored, since the old kind tells it which way to convert.
    PrepareWrapChange(shape, place);
  }
  WrapKind = kind;
}
