#include <gtest/gtest.h>

#include "document/model/shapes/ShapePlacement.h"
#include "document/model/shapes/ShapeProps.h"

namespace {

// A letter page: 12240 x 15840, margins 1800 left, 1440 elsewhere; the
// anchor's box 8000 wide at (1800, 1440) with inner margins 100 and 50,
// its line 600 down.
TPlacementFrame Letter() {
  TPlacementFrame f;
  f.PageWidth = 12240;
  f.PageHeight = 15840;
  f.MarginLeft = 1800;
  f.MarginRight = 1440;
  f.BodyTop = f.BodyBottom = f.MarginTop = f.MarginBottom = 1440;
  f.PageIndex = 1;
  f.BoxInnerWidth = 8000;
  f.BoxInnerLeft = 100;
  f.BoxInnerTop = 50;
  f.BoxOffsetX = 1800;
  f.BoxOffsetY = 1440;
  f.AnchorLineY = 600;
  f.AnchorBoxTop = 2000;
  f.LeftIndent = 360;
  f.RightIndent = 240;
  f.ColumnLeft = 0;
  f.ColumnRight = 8640;
  return f;
}

TShapeProps Props(int32_t posh, int32_t relh, int32_t posv, int32_t relv) {
  TShapeProps p;
  p.WrapKind = wkSquare;
  p.SetProp(spPosH, posh);
  p.SetProp(spPosRelH, relh);
  p.SetProp(spPosV, posv);
  p.SetProp(spPosRelV, relv);
  return p;
}

// Stored offsets (100, 200), size 1000 x 500.
const TRect Source{100, 200, 1100, 700};

}  // namespace

TEST(ShapePlacement, HorizontalPlacementByAlignmentAndReference) {
  struct TCase {
    int32_t PosH, RelH, Left;
  };
  const TCase cases[] = {
      {0, 0, 1900},                // offset from the left margin
      {0, 1, 100},                 // from the page edge
      {0, 2, 100 + 1800 + 100},    // from the box, plus its offsets and inner margin
      {0, 4, 100},                 // from the left margin area's edge (the page)
      {0, 5, 100 + 12240 - 1440},  // from the right margin's start
      {1, 0, 1800},                // left at the margin
      {1, 1, 800},                 // against the outside of the left margin
      {1, 2, 360 + 1800 + 100},    // the paragraph's left indent
      {1, 4, 0},                   // the page's left edge
      {1, 5, 10800},
      {2, 0, (1800 + 12240 - 1440 - 1000) / 2},
      {2, 1, (12240 - 1000) / 2},
      {2, 3, (8000 - 1000) / 2 + 1800 + 100},
      {2, 4, (1800 - 1000) / 2},
      {2, 5, 12240 - (1440 - 1000) / 2 - 1000},
      {3, 0, 12240 - 1440 - 1000},
      {3, 1, 12240 - 1440},  // its left edge on the right margin
      {3, 2, 8000 - 240 - 1000 + 1800 + 100},
      {3, 4, 800},
      {3, 5, 11240},
      {9, 0, 100},  // unknown alignments keep the offset
  };
  for (const TCase& c : cases) {
    const TRect r = ResolveShapePosition(Source, Letter(), Props(c.PosH, c.RelH, 0, 1));
    EXPECT_EQ(r.Left, c.Left) << "posh " << c.PosH << " ref " << c.RelH;
    EXPECT_EQ(r.Width(), 1000);
    EXPECT_EQ(r.Top, 200);
  }
}

TEST(ShapePlacement, VerticalPlacementByAlignmentAndReference) {
  struct TCase {
    int32_t PosV, RelV, Top;
  };
  const TCase cases[] = {
      {0, 0, 200 + 1440},
      {0, 1, 200},
      {0, 2, 200 + 1440 + 600 + 50},  // box offsets, the anchor line, the inner margin
      {0, 5, 15840 - 1440 + 200},
      {1, 0, 1440},
      {1, 1, 0},
      {1, 2, 200 + 1440 + 600 + 50},
      {1, 4, 0},
      {1, 5, 14400},
      {2, 0, (1440 + 15840 - 1440 - 500) / 2},
      {2, 1, (15840 - 500) / 2},
      {2, 2, 2000 - 250 + 1440 + 600 + 50},
      {2, 4, (1440 - 500) / 2},
      {2, 5, 15840 - 720 - 250},
      {3, 0, 15840 - 1440 - 500},
      {3, 1, 15840 - 500},
      {3, 3, -500 + 1440 + 600 + 50},
      {3, 4, 940},
      {3, 5, 15340},
  };
  for (const TCase& c : cases) {
    const TRect r = ResolveShapePosition(Source, Letter(), Props(0, 1, c.PosV, c.RelV));
    EXPECT_EQ(r.Top, c.Top) << "posv " << c.PosV << " ref " << c.RelV;
    EXPECT_EQ(r.Height(), 500);
  }
}

TEST(ShapePlacement, ReferencesFollowPageSideTablesHeadersAndDraftViews) {
  struct TCase {
    const char* Name;
    int32_t PageIndex;
    bool InTable, Draft, HeaderFooter, Footer;
    int32_t PosH, RelH, PosV, RelV;
    int32_t ExpectRelH, ExpectRelV;
  };
  const TCase cases[] = {
      {"inside on an even page", 0, false, false, false, false, 0, 6, 0, 6, 5, 4},
      {"inside on an odd page", 1, false, false, false, false, 0, 6, 0, 6, 4, 5},
      {"outside on an even page", 2, false, false, false, false, 0, 7, 0, 7, 4, 5},
      {"tables use the box", 1, true, false, false, false, 0, 0, 0, 0, 2, 2},
      {"draft views use the box", 1, false, true, false, false, 1, 0, 0, 0, 2, 2},
      {"header, margin ref, centred", 1, false, false, true, false, 0, 0, 2, 0, 0, 1},
      {"header, margin ref, absolute", 1, false, false, true, false, 0, 0, 0, 0, 0, 4},
      {"footer, margin ref, absolute", 1, false, false, true, true, 0, 0, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    TPlacementFrame f = Letter();
    f.PageIndex = c.PageIndex;
    f.InTable = c.InTable;
    f.DraftView = c.Draft;
    f.HeaderFooterArea = c.HeaderFooter;
    f.FooterArea = c.Footer;
    const TPlacementRefs r = ResolvePlacementRefs(Source, f, Props(c.PosH, c.RelH, c.PosV, c.RelV));
    EXPECT_EQ(r.RelH, c.ExpectRelH) << c.Name;
    EXPECT_EQ(r.RelV, c.ExpectRelV) << c.Name;
  }
  // Draft views choose the nearest alignment and move the shape to the top.
  TPlacementFrame draft = Letter();
  draft.DraftView = true;
  struct TAlign {
    TRect Rect;
    int32_t Wrap;
    uint8_t Expected;
  };
  const TAlign aligns[] = {
      {{7000, 300, 8000, 800}, wkSquare, 3},     // nearer the right edge
      {{100, 300, 1100, 800}, wkSquare, 1},      // nearer the left edge
      {{3800, 300, 4800, 800}, wkSquare, 1},     // centred, but only top-and-bottom counts the centre
      {{3800, 300, 4800, 800}, wkTopBottom, 2},  // centred
  };
  for (const TAlign& a : aligns) {
    TShapeProps p = Props(0, 0, 0, 0);
    p.WrapKind = a.Wrap;
    uint8_t resolved = 0;
    const TRect r = ResolveShapePosition(a.Rect, draft, p, &resolved);
    EXPECT_EQ(resolved, a.Expected) << a.Rect.Left << " wrap " << a.Wrap;
    EXPECT_EQ(r.Top, 0 + 600 + 50 + 1440);
  }
}

TEST(ShapePlacement, StoringTurnsAPlacedRectangleBackIntoOffsets) {
  struct TCase {
    int32_t RelH, RelV;
    int32_t StoredRelH, StoredRelV;
  };
  const TCase cases[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 2, 2}, {5, 5, 5, 5}, {6, 7, 4, 4}};
  for (const TCase& c : cases) {
    TShapeProps p = Props(0, c.RelH, 0, c.RelV);
    const TRect placed = ResolveShapePosition(Source, Letter(), p);
    const TRect stored = StoreShapePosition(placed, Letter(), p);
    EXPECT_EQ(p.GetProp(spPosRelH), c.StoredRelH) << c.RelH;
    EXPECT_EQ(p.GetProp(spPosRelV), c.StoredRelV) << c.RelV;
    // Placing the stored offsets again gives the same rectangle.
    EXPECT_EQ(ResolveShapePosition(stored, Letter(), p), placed) << c.RelH << "/" << c.RelV;
  }
}

TEST(ShapePlacement, WrapRectanglesByKindAndSide) {
  TShapeProps p;
  p.SetProp(spWrapDistLeft, 100 * EmuPerTwip);
  p.SetProp(spWrapDistRight, 200 * EmuPerTwip);
  p.SetProp(spWrapDistTop, 30 * EmuPerTwip);
  p.SetProp(spWrapDistBottom, 40 * EmuPerTwip);
  const TRect left{1000, 1000, 3000, 2000}, right{6000, 1000, 8000, 2000};
  struct TCase {
    int32_t Kind, Side;
    TRect Rect, Expected;
  };
  const TCase cases[] = {
      {wkTopBottom, wsBoth, left, {0, 970, 9000, 2040}},
      {wkSquare, wsBoth, left, {900, 970, 3200, 2040}},
      {wkTight, wsBoth, left, {900, 1000, 3200, 2000}},
      {wkThrough, wsBoth, left, {900, 1000, 3200, 2000}},
      {wkSquare, wsLeftOnly, left, {900, 970, 9000, 2040}},
      {wkSquare, wsRightOnly, right, {0, 970, 8200, 2040}},
      {wkSquare, wsLarger, left, {0, 970, 3200, 2040}},
      {wkSquare, wsLarger, right, {5900, 970, 9000, 2040}},
      {wkNone, wsBoth, left, left},
  };
  for (const TCase& c : cases) {
    p.WrapSide = c.Side;
    EXPECT_EQ(GetShapeWrapRect(c.Rect, 9000, c.Kind, p), c.Expected) << "kind " << c.Kind << " side " << c.Side;
  }
}

TEST(ShapePlacement, HandlesAndResizing) {
  // A wide, short rectangle: corners and the middles of top and bottom.
  const TShapeHandles wide = GetShapeHandles(TRect{10, 10, 110, 30});
  EXPECT_EQ(wide.Mask, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 6) | (1u << 7) | (1u << 8));
  EXPECT_EQ(wide.Squares[1], (TRect{10, 10, 18, 18}));
  EXPECT_EQ(wide.Squares[2], (TRect{56, 10, 64, 18}));
  EXPECT_EQ(wide.Squares[8], (TRect{102, 22, 110, 30}));
  EXPECT_EQ(GetShapeHandles(TRect{0, 0, 24, 24}).Mask, 0x1FEu);
  EXPECT_EQ(GetShapeHandles(TRect{0, 0, 23, 23}).Mask, (1u << 1) | (1u << 3) | (1u << 6) | (1u << 8));

  const TRect r{1000, 1000, 3000, 2000};  // 2000 x 1000
  struct TCase {
    int32_t Handle, W, H;
    bool Lock;
    TRect Expected;
  };
  const TCase cases[] = {
      {8, 3000, 1200, false, {1000, 1000, 4000, 2200}},
      {8, 3000, 1200, true, {1000, 1000, 4000, 2500}},  // the larger factor both ways
      {1, 1000, 1000, true, {1000, 1000, 3000, 2000}},  // top-left, aspect kept: 1.0 wins
      {5, 4000, 1000, true, {1000, 1000, 5000, 2000}},  // a side handle ignores the lock
      {4, 10, 1000, false, {2928, 1000, 3000, 2000}},   // never below 72 twips
      {7, 2000, 0, false, {1000, 1000, 3000, 1072}},
      {2, 2000, 500, false, {1000, 1500, 3000, 2000}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(GetResizedShapeRect(r, c.Handle, c.W, c.H, c.Lock), c.Expected) << "handle " << c.Handle;
}
