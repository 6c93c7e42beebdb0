/*
 * Works out where tabs, scroll buttons and drop markers of the document bar go, as plain
 * rectangles and indexes, without drawing or keeping state between calls. ScaleDocBarMetrics gives
 * the pixel sizes the other functions take; it makes the row height and tab widths at least 1,
 * which the divisions here rely on. ArrangeDocBar turns a count, a position and a scroll offset
 * into an arrangement, and FindDocBarDropSlot reads such an arrangement back to turn a pointer
 * position into an insertion index. SplitEmbeddedDocBar shares the documents between the tool
 * band's two bars.
 */
#include "ui/commands/docbar/DocBarLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds up for non-negative a: 7 tabs at 3 per row need 3 rows. A divisor of zero or less gives
// 0.
int32_t CeilDiv(int32_t a, int32_t b) { return b > 0 ? (a + b - 1) / b : 0; }

// Brings the active tab into the v visible ones starting at first.
int32_t ScrollActiveIntoView(int32_t first, int32_t active, int32_t visible) {
  // Scrolls no further than needed: with first 0 and 5 visible, active tab 7 gives first 3, so it
  // comes in as the last visible one. A negative active index means no active tab and changes
  // nothing.
  if (active < 0) return first;
  if (active < first) return active;
  if (active >= first + visible) return std::max(0, active - visible + 1);
  return first;
}

// Top, bottom, and the side bar with vertical tabs (the same along the
// other axis): length is the room the tabs share along the bar.
void ArrangeRows(const TDocBarArrangeInput& in, const TDocBarMetrics& m, int32_t length, TDocBarArrangement& out,
                 int32_t& tabLength, int32_t& offset) {
  const int32_t count = in.Count, rows = in.Rows;
  // The tabs each row must hold for all to fit without scrolling, at least 1 so that an empty bar
  // does not divide by zero.
  const int32_t k = std::max(1, CeilDiv(count, rows));
  const int32_t room = length - m.M;
  offset = 0;
  if (room > m.TW * k) {
    int32_t w = std::min(m.TX, room / k);
    // The TX cap can let more than k tabs into a row. With 10 tabs in 2 rows, room 1000 and TX
    // 160, w is 160 and n is 6; as 6 is less than 10, the width then grows to 166 to fill the row.
    const int32_t n = std::max(1, std::min(count, room / w));
    if (n < count)
      w = room / n;
    else if (in.Centred)
      offset = std::max(0, (room - count * w) / 2);
    out.PerRow = n;
    out.First = 0;
    out.Scroll = false;
    out.Visible = std::min(count, rows * n);
    tabLength = w;
  } else {
    // When one row at width TW would need three times the bar's length or more, the tabs may
    // shrink to TN, so more show at once.
    const int32_t t = (k * m.TW + m.M) / std::max(1, length) >= 3 ? m.TN : m.TW;
    const int32_t inner = length - 2 * (m.S + m.SB);
    const int32_t r = std::max(1, inner);
    const int32_t v = std::min(count, (r / t) * rows);
    const int32_t n = std::max(1, v / rows);
    tabLength = std::max(0, inner / n);
    int32_t first = std::max(0, std::min(in.First, count - v));
    if (in.ScrollToActive) first = ScrollActiveIntoView(first, in.Active, v);
    out.PerRow = n;
    out.First = first;
    out.Scroll = true;
    out.Visible = std::min(count - first, rows * n);
    out.BackEnabled = first > 0;
    out.ForwardEnabled = first + v < count;
  }
  // Counts wholly unused rows, which the callers put before the tabs: 3 rows of 6 with 10 tabs
  // leave 8 places, so one empty row.
  out.EmptyRows = std::max(0, rows * out.PerRow - count) / out.PerRow;
}

}  // namespace

// Sizes are given for 96 dpi and scaled with the fraction cut off, but never below 1: 5 becomes 7
// at 144 dpi. The button side and gap are taken as passed, without scaling.
TDocBarMetrics ScaleDocBarMetrics(int32_t dpi, int32_t buttonSide, int32_t gap) {
  TDocBarMetrics m;
  auto scale = [dpi](int32_t v) { return v * std::max(1, dpi) / 96; };
  for (int32_t* v : {&m.RH, &m.MinSize, &m.BandWidth, &m.EmbeddedRoom, &m.TW, &m.TN, &m.TX, &m.SB, &m.CaptionReserve,
                     &m.B, &m.S, &m.L, &m.Close, &m.Icon})
    *v = std::max(1, scale(*v));
  // Derived after the scaling so that it stays exactly two S; scaling it separately could round
  // differently.
  m.M = 2 * m.S;
  m.BS = buttonSide;
  m.P = gap;
  return m;
}

// Tabs gets one entry per document, so indexes match the documents; tabs scrolled out of view keep
// an empty rectangle. Top and bottom bars replace the given height, a vertical-tab side bar the
// given width, and the single column keeps both.
TDocBarArrangement ArrangeDocBar(const TDocBarArrangeInput& in, const TDocBarMetrics& m) {
  TDocBarArrangement out;
  out.Width = in.Width;
  out.Height = in.Height;
  out.Tabs.assign(static_cast<size_t>(std::max(0, in.Count)), TRect{});
  const int32_t count = in.Count;
  const int32_t rows = std::clamp(in.Rows, 1, 5);
  TDocBarArrangeInput input = in;
  input.Rows = rows;
  switch (in.Position) {
    case dpTop:
    case dpBottom: {
      out.Height = rows * m.RH + 2 * m.S + m.B;
      const int32_t w0 = out.Width;
      int32_t w = 0, o = 0;
      ArrangeRows(input, m, w0, out, w, o);
      if (out.Scroll) {
        out.Back = Bounds(m.S, m.S + m.B, m.SB, rows * m.RH);
        out.Forward = Bounds(w0 - m.S - m.SB, m.S + m.B, m.SB, rows * m.RH);
      }
      for (int32_t i = out.First; i < count && i < out.First + rows * out.PerRow; ++i) {
        const int32_t r = (i - out.First) / out.PerRow, c = (i - out.First) % out.PerRow;
        const int32_t left = (out.Scroll ? m.SB : 0) + m.S + o + c * w;
        const int32_t top = m.S + m.B + (out.EmptyRows + r) * m.RH;
        out.Tabs[static_cast<size_t>(i)] = Bounds(left, top, w, m.RH);
      }
      break;
    }
    case dpLeft:
    case dpRight:
      if (in.Vertical) {
        out.Width = m.B + rows * m.RH + m.M;
        const int32_t h0 = out.Height;
        int32_t w = 0, o = 0;
        ArrangeRows(input, m, h0, out, w, o);
        if (out.Scroll) {
          out.Back = Bounds(m.S, m.S, rows * m.RH, m.SB);
          out.Forward = Bounds(m.S, h0 - m.S - m.SB, rows * m.RH, m.SB);
        }
        // On the right side the tabs move over by B, leaving that strip free at the bar's left
        // edge.
        const int32_t edge = in.Position == dpRight ? m.B : 0;
        for (int32_t i = out.First; i < count && i < out.First + rows * out.PerRow; ++i) {
          const int32_t c = (i - out.First) / out.PerRow, j = (i - out.First) % out.PerRow;
          out.Tabs[static_cast<size_t>(i)] =
              Bounds(m.S + (out.EmptyRows + c) * m.RH + edge, (out.Scroll ? m.SB : 0) + m.S + o + j * w, m.RH, w);
        }
      } else {
        // One column of horizontal tabs, the user's width.
        const int32_t W = out.Width, H = out.Height;
        const int32_t tabWidth = std::max(0, W - m.M - (in.Position == dpLeft ? 1 : 0));
        int32_t upHeight = 0;
        if (count * m.RH + 2 * m.S + m.B < H) {
          out.PerRow = std::max(1, (H - 2 * m.S - m.B) / m.RH);
          out.First = 0;
          out.Visible = count;
        } else {
          const int32_t rest = H - 2 * m.S - m.B - 2 * m.SB;
          const int32_t n = std::max(1, rest / m.RH);
          int32_t first = std::max(0, in.First);
          // Pulls the start back so the last page is full: with 10 tabs, 4 visible and first 8, it
          // becomes 6.
          if (first + n > count) first = std::max(0, count - n);
          if (in.ScrollToActive) first = ScrollActiveIntoView(first, in.Active, n);
          out.PerRow = n;
          out.First = first;
          out.Scroll = true;
          out.Visible = std::min(n, count - first);
          // Half of the height that no whole tab fills goes to the back button, the rest to the
          // forward button, which runs to the bottom. If 107 pixels remain for rows of 20, there
          // are 5 tabs and the back button gains 3.
          upHeight = m.SB + std::max(0, rest % m.RH) / 2;
          const int32_t downTop = upHeight + m.S + n * m.RH;
          out.Back = Bounds(m.S, 0, tabWidth, upHeight);
          out.Forward = Rect(m.S, downTop, m.S + tabWidth, std::max(downTop, H));
          out.BackEnabled = first > 0;
          out.ForwardEnabled = first + n < count;
        }
        for (int32_t i = out.First; i < count && i < out.First + out.PerRow; ++i)
          out.Tabs[static_cast<size_t>(i)] = Bounds(m.S, upHeight + m.S + (i - out.First) * m.RH, tabWidth, m.RH);
      }
      break;
    default: {
      // Inside the tool band: rows of toolbar-high tabs, all shown.
      const int32_t n = std::max(1, in.EmbeddedPerRow);
      // No scrolling here: each of the count tabs gets a place, so the caller must pass no more
      // than the bar has room for.
      const int32_t inset = m.P - m.B;
      const int32_t w = std::max(0, (out.Width - 2 * inset) / n);
      const int32_t top = in.OverflowBar && !in.VerticalBand ? 0 : m.P - 2 * m.B;
      out.PerRow = n;
      out.First = 0;
      out.Visible = count;
      for (int32_t i = 0; i < count; ++i)
        out.Tabs[static_cast<size_t>(i)] = Bounds(inset + (i % n) * w, (i / n) * (m.BS + m.P) + top, w, m.BS);
      if (in.OverflowBar) {
        // The overflow bar is as high as its rows (and "More..." under them).
        const int32_t used = CeilDiv(count, n);
        if (in.More) out.More = Bounds(inset, used * (m.BS + m.P) + top, std::max(0, out.Width - 2 * inset), m.BS);
        // With 5 tabs, 2 per row and "More...", this is 3 + 1 rows. An overflow bar without tabs
        // or that button would come out negative, hence the clamp below.
        out.Height = (used + (in.More ? 1 : 0)) * (m.BS + m.P) - 2 * m.B + (in.VerticalBand ? m.P - 2 * m.B : 0);
        out.Height = std::max(0, out.Height);
      }
      break;
    }
  }
  return out;
}

// The main bar fills first, up to its rows times the tabs per row; the overflow bar takes what it
// can of the rest, and More is set when documents are still left over.
TDocBarSplit SplitEmbeddedDocBar(const TDocBarSplitInput& in, const TDocBarMetrics& m) {
  TDocBarSplit out;
  const int32_t open = std::max(0, in.Open);
  const int32_t width = std::max(0, in.BandBarWidth - 4 * m.B);
  const int32_t n = std::max(1, width / std::max(1, m.EmbeddedRoom));
  out.PerRow = n;
  out.Main = std::min(std::max(1, in.Rows) * n, open);
  out.OverflowPerRow = n;
  out.OverflowWidth = width;
  const int32_t remaining = open - out.Main;
  if (remaining <= 0) return out;
  // A side band's overflow bar grows to two columns of tabs for many
  // documents, while it stays within a third of the monitor.
  if (in.VerticalBand && remaining >= 2 * out.Main && width < in.MonitorWidth / 3) {
    // Doubled together with the width, so a tab keeps its size.
    out.OverflowPerRow *= 2;
    out.OverflowWidth *= 2;
  }
  // At most 15 rows, and no more than half the monitor's height holds: at 1080 pixels and 26 per
  // row, 20 would fit and 15 are used.
  const int32_t rows = std::min(15, (in.MonitorHeight / 2) / std::max(1, m.BS + m.P));
  out.Overflow = std::min(remaining, out.OverflowPerRow * std::max(0, rows));
  out.More = out.Main + out.Overflow < open;
  return out;
}

// Moves by a page less one tab, so one stays in view for orientation. The result is held between 0
// and the start of the last full page: 20 tabs, pages of 6, first 12 going forward gives 17, cut
// to 14.
int32_t ScrollDocBar(int32_t first, int32_t count, int32_t perRow, int32_t rowsPerPage, int32_t direction) {
  const int32_t step = std::max(1, perRow * std::max(1, rowsPerPage));
  return std::max(0, std::min(count - step, std::max(0, first + std::max(1, step - 1) * direction)));
}

TDocBarDropSlot FindDocBarDropSlot(const TDocBarSlotInput& in, const TDocBarMetrics& m) {
  TDocBarDropSlot slot;
  const TPoint p = in.Point;
  const TRect& c = in.Client;
  const TDocBarArrangement& a = in.Arranged;
  const int32_t count = static_cast<int32_t>(a.Tabs.size());
  const bool inside = p.X >= c.Left && p.X < c.Right && p.Y >= c.Top && p.Y < c.Bottom;
  if (!inside || count == 0) {
    const int32_t gx = 2 * in.DragDistance, gy = 2 * in.DragDistance;
    const bool near = p.X >= c.Left - gx && p.X < c.Right + gx && p.Y >= c.Top - gy && p.Y < c.Bottom + gy;
    // Just beyond the edge is neither a slot nor outside, so a small slip does not count as
    // leaving the bar. With a drag distance of 4, fewer than 8 pixels past the right edge is still
    // near.
    slot.Outside = !inside && !near;
    return slot;
  }
  const bool side = in.Position == dpLeft || in.Position == dpRight;
  const int32_t n = std::max(1, a.PerRow);
  const int32_t rows = std::clamp(in.Rows, 1, 5);
  int32_t firstCandidate = 0;
  if (in.Position == dpEmbedded) {
    const int32_t pp = in.OverflowBar ? 0 : m.P;
    const int32_t row = std::max(0, std::min(CeilDiv(count, n), CeilDiv(std::max(0, p.Y - pp), m.BS + m.P)) - 1);
    firstCandidate = row * n;
  } else if (side && !in.Vertical) {
    firstCandidate = a.First;
  } else {
    const int32_t across = side ? p.X : p.Y;
    const int32_t line = std::min(rows - 1, std::max(0, CeilDiv(std::max(0, across - m.S), m.RH) - 1));
    // A pointer over the empty rows counts as being on the first row with tabs.
    firstCandidate = std::max(0, line - a.EmptyRows) * n + a.First;
  }
  if (firstCandidate >= count) firstCandidate = count - 1;
  const int32_t last = std::min(count - 1, firstCandidate + n - 1);
  const bool alongY = side;  // side columns scan down, rows scan right
  const int32_t inward = m.L + m.L / 2;
  // Translates a tab's index on this bar to its index in the open list; an index without an entry
  // stands for itself.
  auto openIndex = [&](int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(in.OpenIndex.size()) ? in.OpenIndex[static_cast<size_t>(i)] : i;
  };
  for (int32_t i = firstCandidate; i <= last; ++i) {
    const TRect& r = a.Tabs[static_cast<size_t>(i)];
    // The slot is before the first tab whose middle lies past the pointer. For tabs 100 wide at 0
    // and 100, a pointer at 60 gives slot 1.
    const bool beyond = alongY ? r.Top + r.Height() / 2 > p.Y : r.Left + r.Width() / 2 > p.X;
    if (!beyond) continue;
    slot.Slot = i;
    slot.Target = openIndex(i);
    slot.Marker = TPoint{r.Left, r.Top};
    if (i == firstCandidate) (alongY ? slot.Marker.Y : slot.Marker.X) += inward;
    return slot;
  }
  const TRect& r = a.Tabs[static_cast<size_t>(last)];
  // The end of one row and the start of the next give the same slot number, and only the marker
  // tells them apart. The target is counted from the last tab because there may be no tab after
  // it.
  slot.Slot = last + 1;
  slot.Target = openIndex(last) + 1;
  slot.Marker = alongY ? TPoint{r.Left, r.Bottom - inward} : TPoint{r.Right - inward, r.Top};
  return slot;
}

// Reverses the bar's thickness formula to the nearest whole row: with M 4 and RH 20, a distance of
// 50 gives 2.3, so 2 rows. The 1 to 5 range matches the clamp in ArrangeDocBar.
int32_t DocBarRowsForDistance(int32_t d, const TDocBarMetrics& m) {
  const double rows = std::round(static_cast<double>(d - m.M) / m.RH);
  return std::clamp(static_cast<int32_t>(rows), 1, 5);
}

// A side bar with vertical tabs is built across from the same RH and M, so the same sum serves.
int32_t DocBarColumnsForWidth(int32_t width, const TDocBarMetrics& m) { return DocBarRowsForDistance(width, m); }
