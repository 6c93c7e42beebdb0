/*
 * Converts wrap polygons into band rectangles for layout and closed pixel polygons for editing,
 * and traces a bitmap into such a polygon. Bands come from scanning the scaled polygon row by row,
 * extending a band while the spans repeat and then folding nearly equal bands together. Tracing
 * lays a closed loop around a half-size grid of cells and shrinks it over blank cells until ink or
 * already crossed cells stop it, then thins the loop to its significant corners.
 */
#include "document/model/shapes/WrapOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics/Graphics.h"

namespace {

// Columns from Left up to, but not including, Right.
struct TSpan {
  int32_t Left, Right;
  bool operator==(const TSpan&) const = default;
};

// The spans of one row of the polygon at height y + 0.5, winding rule.
std::vector<TSpan> RowSpans(const std::vector<std::pair<double, double>>& pts, double y) {
  struct TCross {
    double X;
    int Dir;
  };
  std::vector<TCross> crossings;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const auto [x0, y0] = pts[i];
    const auto [x1, y1] = pts[(i + 1) % n];
    if (y0 == y1) continue;
    const bool down = y1 > y0;
    const double top = down ? y0 : y1, bottom = down ? y1 : y0;
    // The lower end of an edge is excluded, so a row through a vertex where two downward edges
    // meet counts one crossing, not two, and the winding sum still returns to 0.
    if (y < top || y >= bottom) continue;
    crossings.push_back({x0 + (y - y0) * (x1 - x0) / (y1 - y0), down ? 1 : -1});
  }
  std::sort(crossings.begin(), crossings.end(), [](const TCross& a, const TCross& b) { return a.X < b.X; });
  std::vector<TSpan> spans;
  int winding = 0;
  double start = 0;
  for (const TCross& c : crossings) {
    const int before = winding;
    winding += c.Dir;
    if (before == 0 && winding != 0) start = c.X;
    if (before != 0 && winding == 0) {
      // A column belongs to the span when its centre lies inside: crossings at 2.5 and 5.2 give l
      // = 2 and r = 5, that is columns 2 to 4. A sliver that covers no centre gives r == l and is
      // dropped.
      const int32_t l = static_cast<int32_t>(std::ceil(start - 0.5)), r = static_cast<int32_t>(std::ceil(c.X - 0.5));
      if (r > l) {
        // Spans that touch after rounding are joined, which leaves at least one free column
        // between neighbours.
        if (!spans.empty() && spans.back().Right >= l)
          spans.back().Right = std::max(spans.back().Right, r);
        else
          spans.push_back({l, r});
      }
    }
  }
  return spans;
}

}  // namespace

std::vector<TRect> MakeWrapBands(const std::vector<TWrapPoint>& polygon, int32_t widthTwips, int32_t heightTwips,
                                 bool tight) {
  const std::vector<TWrapPoint>& poly = polygon.size() >= 3 ? polygon : DefaultWrapPolygon();
  std::vector<std::pair<double, double>> pts;
  double minY = 1e300, maxY = -1e300;
  for (const TWrapPoint& p : poly) {
    // Points from files may lie anywhere; the outline is kept within one
    // shape size around the shape, so that a far point cannot make
    // countless rows.
    const int32_t px = std::clamp(p.X, -WrapPolygonUnit, 2 * WrapPolygonUnit);
    const int32_t py = std::clamp(p.Y, -WrapPolygonUnit, 2 * WrapPolygonUnit);
    // Twips become units of 8 twips: with a width of 1440, a point at half of WrapPolygonUnit
    // lands on x = 90.
    const double x = std::trunc(double(widthTwips) * px / (8.0 * WrapPolygonUnit));
    const double y = std::trunc(double(heightTwips) * py / (8.0 * WrapPolygonUnit));
    pts.emplace_back(x, y);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // The region's rectangles: runs of rows with the same spans form a band.
  std::vector<TRect> rects;
  std::vector<TSpan> previous;
  std::vector<size_t> open;  // indexes of the rectangles of the previous row
  const int32_t top = static_cast<int32_t>(minY), bottom = static_cast<int32_t>(maxY);
  for (int32_t y = top; y < bottom && y - top < 100000; ++y) {
    const std::vector<TSpan> spans = RowSpans(pts, y + 0.5);
    // An empty row never extends anything; it clears the open list, so equal spans below a gap
    // start new rectangles.
    if (spans == previous && !spans.empty()) {
      for (size_t i : open) rects[i].Bottom = y + 1;
      continue;
    }
    open.clear();
    for (const TSpan& s : spans) {
      open.push_back(rects.size());
      rects.push_back(TRect{s.Left, y, s.Right, y + 1});
    }
    previous = spans;
  }
  // Merging bands into the band above them.
  for (int64_t a = int64_t(rects.size()) - 2; a >= 0; --a) {
    // Working from the bottom up, each rectangle absorbs those after it, which have already
    // absorbed their own followers. The index b stays put after an erase, because the next
    // rectangle has moved into its place.
    for (size_t b = size_t(a) + 1; b < rects.size();) {
      TRect& A = rects[size_t(a)];
      const TRect& B = rects[b];
      // The rectangles are ordered by Top, so the first one starting below A ends the search; one
      // that starts exactly at A.Bottom still qualifies.
      if (B.Top > A.Bottom) break;
      const bool same = B.Left == A.Left && B.Right == A.Right;
      // A merged band takes A's edges: with A at 10 to 50, a band at 12 to 53 that is 3 units high
      // disappears into it and only A.Bottom changes.
      const bool near = std::abs(B.Left - A.Left) <= 4 && std::abs(B.Right - A.Right) <= 4 && B.Height() <= 4;
      if (same || near) {
        A.Bottom = B.Bottom;
        rects.erase(rects.begin() + int64_t(b));
      } else {
        ++b;
      }
    }
  }
  if (tight) {
    // The count is fixed first so that the gap rectangles appended below are not paired in turn.
    // They follow the bands, so the list as a whole need not run top to bottom any more.
    const size_t count = rects.size();
    for (size_t i = 0; i < count; ++i)
      for (size_t j = 0; j < count; ++j) {
        // Copies, because push_back may move the vector's storage.
        const TRect A = rects[i], B = rects[j];
        const int32_t t = std::max(A.Top, B.Top), b = std::min(A.Bottom, B.Bottom);
        if (B.Left > A.Right && t < b) rects.push_back(TRect{A.Right, t, B.Left, b});
      }
  }
  return rects;
}

std::vector<TPoint> GetShapeEditPolygon(const std::vector<TWrapPoint>& polygon, int32_t wrapKind, const TRect& r,
                                        int32_t draggedIndex, TWrapPoint dragged) {
  if (wrapKind != wkTight && wrapKind != wkThrough) return {};
  std::vector<TWrapPoint> points = polygon.size() >= 3 ? polygon : DefaultWrapPolygon();
  // An index outside the polygon changes nothing. Index -n with n equal to the point count appends
  // the point; widening to 64 bits before negating keeps the smallest int32_t from overflowing.
  if (draggedIndex >= 0 && size_t(draggedIndex) < points.size())
    points[size_t(draggedIndex)] = dragged;
  else if (draggedIndex < 0 && size_t(-int64_t(draggedIndex)) <= points.size())
    points.insert(points.begin() + (-int64_t(draggedIndex)), dragged);
  std::vector<TPoint> out;
  for (const TWrapPoint& p : points)
    out.push_back(TPoint{r.Left + static_cast<int32_t>(int64_t(p.X) * r.Width() / WrapPolygonUnit),
                         r.Top + static_cast<int32_t>(int64_t(p.Y) * r.Height() / WrapPolygonUnit)});
  out.push_back(out.front());
  return out;
}

namespace {

struct TPt {
  int32_t X, Y;
  bool operator==(const TPt&) const = default;
};

// Shrinks a loop of grid points around the picture. A cell stands for 2 by 2 pixels, points are
// cell corners, and neighbouring points of the loop are one cell side apart until it is
// simplified.
class TOutlineTracer {
 public:
  // Odd sizes round up, so the last pixel column and row get a cell too. FSample grows with the
  // picture between 2 and 8; 600 by 400 pixels give 5.
  explicit TOutlineTracer(const TBitmap& b)
      : FBitmap(b),
        FW((b.Width() + 1) / 2),
        FH((b.Height() + 1) / 2),
        FSample(std::min(8, std::max(2, (b.Width() + b.Height()) / 200))),
        FCells(size_t(FW) * FH, csUnknown) {}

  std::vector<TWrapPoint> Trace() {
    if (FW == 0 || FH == 0) return DefaultWrapPolygon();
    std::vector<TPt> pts;
    // The starting loop runs down the left side, along the bottom, up the right side and back
    // along the top. Each side stops short of its last corner, which the next side adds, so no
    // point occurs twice.
    for (int32_t y = 0; y <= FH - 1; ++y) pts.push_back({0, y});
    for (int32_t x = 0; x <= FW - 1; ++x) pts.push_back({x, FH});
    for (int32_t y = FH; y >= 1; --y) pts.push_back({FW, y});
    for (int32_t x = FW; x >= 1; --x) pts.push_back({x, 0});
    // A pass that changes the loop takes at least one cell and taken cells are never released, so
    // the passes run out by themselves.
    for (int pass = 0; pass < 100000 && Pass(pts); ++pass) {
    }
    RemoveDuplicates(pts);
    pts = Simplify(pts);
    // Simplifying can bring equal points next to each other, so they are removed again before the
    // size is tested.
    RemoveDuplicates(pts);
    if (pts.size() <= 2) return DefaultWrapPolygon();
    std::vector<TWrapPoint> out;
    for (const TPt& p : pts)
      out.push_back({std::clamp(static_cast<int32_t>(int64_t(p.X) * WrapPolygonUnit / FW), 0, WrapPolygonUnit),
                     std::clamp(static_cast<int32_t>(int64_t(p.Y) * WrapPolygonUnit / FH), 0, WrapPolygonUnit)});
    return out;
  }

 private:
  // Cells start unknown and are classified on first use. A taken cell has been crossed by the
  // loop; without that state an edge would see the blank cell behind it and move back.
  enum : uint8_t { csUnknown, csEmpty, csInk, csTaken };

  uint8_t State(int32_t x, int32_t y) {
    // Cells outside the grid count as taken, which keeps the loop from moving outwards.
    if (x < 0 || y < 0 || x >= FW || y >= FH) return csTaken;
    uint8_t& s = FCells[size_t(y) * FW + x];
    if (s == csUnknown) s = Classify(x, y);
    return s;
  }
  void Take(int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < FW && y < FH) FCells[size_t(y) * FW + x] = csTaken;
  }
  // Averages the channel sums over the cell's 2 by 2 pixels and a margin of FSample / 2 on each
  // side, clipped to the bitmap. White sums to 765. One black pixel among white ones makes a 4 by
  // 4 window average 717, which is ink, but a 10 by 10 window 757, which is empty.
  uint8_t Classify(int32_t x, int32_t y) const {
    const int32_t x0 = std::max(0, 2 * x - FSample / 2), x1 = std::min(FBitmap.Width(), 2 * x + FSample / 2 + 2);
    const int32_t y0 = std::max(0, 2 * y - FSample / 2), y1 = std::min(FBitmap.Height(), 2 * y + FSample / 2 + 2);
    int64_t sum = 0, count = 0;
    for (int32_t py = y0; py < y1; ++py)
      for (int32_t px = x0; px < x1; ++px) {
        const TColor c = FBitmap.Pixel(px, py);
        sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
        ++count;
      }
    return count > 0 && sum / count < 744 ? csInk : csEmpty;
  }

  // Goes once along the loop and pushes each edge that borders an empty cell across that cell.
  // Returns whether anything moved.
  bool Pass(std::vector<TPt>& pts) {
    bool changed = false;
    size_t i = 0;
    while (pts.size() >= 4 && i + 1 < pts.size()) {
      const size_t n = pts.size();
      const TPt P = pts[i], Q = pts[i + 1];
      TPt d{0, 0}, cell{0, 0};
      bool move = false;
      if (P.X == Q.X) {
        // The edge may run in either direction; the smaller coordinate names the cell beside it.
        const int32_t m = std::min(P.Y, Q.Y);
        if (State(P.X - 1, m) == csEmpty)
          d = {-1, 0}, cell = {P.X - 1, m}, move = true;
        else if (State(P.X, m) == csEmpty)
          d = {1, 0}, cell = {P.X, m}, move = true;
      } else {
        const int32_t m = std::min(P.X, Q.X);
        if (State(m, P.Y - 1) == csEmpty)
          d = {0, -1}, cell = {m, P.Y - 1}, move = true;
        else if (State(m, P.Y) == csEmpty)
          d = {0, 1}, cell = {m, P.Y}, move = true;
      }
      if (!move) {
        ++i;
        continue;
      }
      Take(cell.X, cell.Y);
      changed = true;
      const TPt Pd{P.X + d.X, P.Y + d.Y}, Qd{Q.X + d.X, Q.Y + d.Y};
      // The edge P, Q is replaced by the detour P, Pd, Qd, Q around the taken cell. Where the
      // neighbouring point already is Pd or Qd, the loop would go out and straight back, so both
      // copies of that stretch are left out.
      const bool removeP = pts[(i + n - 1) % n] == Pd;
      const bool removeQ = pts[(i + 2) % n] == Qd;
      std::vector<TPt> with;
      if (!removeP) with = {P, Pd};
      if (!removeQ) {
        with.push_back(Qd);
        with.push_back(Q);
      }
      pts.erase(pts.begin() + int64_t(i), pts.begin() + int64_t(i) + 2);
      pts.insert(pts.begin() + int64_t(i), with.begin(), with.end());
      if (!removeQ) {
        // Continues at Q, or at Qd when Q was dropped, so the edges just made wait for the next
        // pass and the loop closes in evenly.
        i += with.size() - 1;
      } else {
        if (i + 2 >= n) break;  // Q was the last point: the pass is over
        i += with.size();
      }
    }
    return changed;
  }

  static void RemoveDuplicates(std::vector<TPt>& pts) {
    bool changed = true;
    while (changed && pts.size() >= 3) {
      changed = false;
      for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
        const size_t n = pts.size();
        const TPt& a = pts[(i + n - 1) % n];
        const TPt& p = pts[i];
        const TPt& b = pts[(i + 1) % n];
        // Besides repeated points this removes the tip of a spike: in A, B, A the B goes first,
        // then one of the two equal neighbours. Every erase restarts the scan, as it can create a
        // new case.
        if (a == p || b == p || a == b) {
          pts.erase(pts.begin() + int64_t(i));
          changed = true;
          break;
        }
      }
    }
  }

  // Marks in keep the points needed between first and last, splitting at the point farthest from
  // the chord. An index last equal to the point count means the first point again.
  void DouglasPeucker(const std::vector<TPt>& pts, size_t first, size_t last, std::vector<bool>& keep) const {
    if (last <= first + 1) return;
    const double ax = pts[first].X, ay = pts[first].Y, bx = pts[last % pts.size()].X, by = pts[last % pts.size()].Y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double best = -1;
    size_t at = first;
    for (size_t k = first + 1; k < last; ++k) {
      const double px = pts[k].X - ax, py = pts[k].Y - ay;
      double d2;
      // Both ends coincide on the first call over the whole loop, so there the distance to that
      // point decides.
      if (len2 == 0) {
        d2 = px * px + py * py;
      } else {
        const double cross = px * dy - py * dx;
        d2 = cross * cross / len2;
      }
      if (d2 > best) best = d2, at = k;
    }
    // best is a squared distance in cells: with FSample 4, a point must lie more than 2 cells off
    // the chord to be kept.
    if (best > FSample) {
      keep[at] = true;
      DouglasPeucker(pts, first, at, keep);
      DouglasPeucker(pts, at, last, keep);
    }
  }

  std::vector<TPt> Simplify(const std::vector<TPt>& pts) const {
    if (pts.size() < 3) return pts;
    // Closed: from the first point round to itself.
    std::vector<bool> keep(pts.size() + 1, false);
    keep[0] = true;
    DouglasPeucker(pts, 0, pts.size(), keep);
    std::vector<TPt> out;
    for (size_t k = 0; k < pts.size(); ++k)
      if (keep[k]) out.push_back(pts[k]);
    return out;
  }

  const TBitmap& FBitmap;
  // FCells is sized from FW and FH, so these must stay declared before it.
  int32_t FW, FH;
  int32_t FSample;
  std::vector<uint8_t> FCells;
};

}  // namespace

std::vector<TWrapPoint> TraceBitmapOutline(const TBitmap& bitmap) { return TOutlineTracer(bitmap).Trace(); }
