/*
 * Stores paragraph border sets once and hands out their indexes, ranks two sides that compete for
 * one table edge, and computes the cell edges of table rows. Interning appends to one process-wide
 * table whose byte length gives the count, so an index stays good while the table grows. Width
 * distribution first fills missing edges, then scales towards the preferred width, and finally
 * records the width it worked for, which RowWidthsNeedFilling reads to tell whether another pass
 * is due.
 */
#include "document/model/formats/Borders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/TableRow.h"
#include "foundation/controls/ColorContrast.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"

namespace {

int32_t LimitSpacing(int32_t s) { return s < 0 ? 0 : s > MaxBorderSpacing ? MaxBorderSpacing : s; }

// The shared table of border sets, created holding one cleared set.
TMemory& SharedTable() {
  // Built on the first call with the cleared set at index 0, so a set whose five sides are absent
  // interns to 0.
  static TMemory* table = [] {
    auto* t = NewMemory();
    TBorderSet cleared;
    ClearBorderSet(cleared);
    t->AppendBytes(&cleared, sizeof cleared);
    return t;
  }();
  return *table;
}

// t (stored) equals s (asked) when the styles are equal and both are none,
// or width, colour and the limited spacing agree.
bool SidesMatch(const TBorderSide& t, const TBorderSide& s, int32_t spacing) {
  if (t.Style != s.Style) return false;
  if (t.Style == BorderNone) return true;
  return t.Width == s.Width && t.Color == s.Color && t.Spacing == LimitSpacing(spacing);
}

// Relative luminance of a border colour (automatic counts as black).
double Luminance(int32_t color) {
  return color == AutoColor ? 0 : RelativeLuminance(static_cast<TColor>(color));
}

template <class T>
int Order(T a, T b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

void ClearBorderSet(TBorderSet& set) {
  for (TBorderSide& side : set.Sides) side = TBorderSide{};
}

int32_t InternBorderSet(const TBorderSet& set) {
  TMemory& table = SharedTable();
  const int32_t count = BorderSetCount();
  // The between side has no spacing of its own: it is both compared and stored with the top
  // side's, and the two must agree or an equal set would be appended again.
  const int32_t topSpacing = set.Sides[bsTop].Spacing;
  for (int32_t i = 0; i < count; ++i) {
    const TBorderSet& t = *GetBorderSet(i);
    bool equal = true;
    for (int s = 0; s < 5 && equal; ++s)
      equal = SidesMatch(t.Sides[s], set.Sides[s], s == bsBetween ? topSpacing : set.Sides[s].Spacing);
    if (equal) return i;
  }
  TBorderSet stored = set;
  // SidesMatch limits just the asked spacing, so the stored one must be limited here: 700 is
  // stored as 620 and found again as 620.
  for (int s = bsLeft; s <= bsBottom; ++s) stored.Sides[s].Spacing = LimitSpacing(stored.Sides[s].Spacing);
  stored.Sides[bsBetween].Spacing = stored.Sides[bsTop].Spacing;
  table.AppendBytes(&stored, sizeof stored);
  return count;
}

const TBorderSet* GetBorderSet(int32_t index) {
  return reinterpret_cast<const TBorderSet*>(SharedTable().Data()) + index;
}

int32_t BorderSetCount() { return SharedTable().Length() / static_cast<int32_t>(sizeof(TBorderSet)); }

void CopyCellBorders(const TTableCell& source, TTableCell& dest) {
  std::memcpy(dest.Borders, source.Borders, sizeof dest.Borders);
}

int CompareBorderSides(const TBorderSide& a, const TBorderSide& b, const void* ownerA, const void* ownerB) {
  // An undefined side loses to a defined one, an absent side to a present
  // one; two of either kind are equal.
  const bool aUndefined = a.Style == UndefinedProp, bUndefined = b.Style == UndefinedProp;
  // The flags are passed swapped: a undefined and b defined gives Order(false, true), which is -1,
  // so b wins.
  if (aUndefined || bUndefined) return Order(bUndefined, aUndefined);
  const bool aNone = a.Style == BorderNone, bNone = b.Style == BorderNone;
  if (aNone || bNone) return Order(bNone, aNone);
  // Between different styles a single line wins.
  if (a.Style != b.Style && (a.Style == BorderSingle || b.Style == BorderSingle))
    return a.Style == BorderSingle ? 1 : -1;
  if (int c = Order(a.Width, b.Width)) return c;
  if (ownerA && ownerB) {
    const uint8_t oa = *static_cast<const uint8_t*>(ownerA), ob = *static_cast<const uint8_t*>(ownerB);
    if (oa != ob) return oa == 0 ? 1 : -1;
  }
  if (a.Style == b.Style && a.Color == b.Color) return 0;
  // The darker colour wins; what is still equal is ordered by style and
  // colour value so that the order stays total.
  if (int c = Order(Luminance(b.Color), Luminance(a.Color))) return c;
  if (int c = Order(b.Style, a.Style)) return c;
  // The comparison is unsigned: automatic and explicit black (0) both have luminance 0, and with
  // equal styles 0 beats 0xff000000.
  return Order(static_cast<uint32_t>(b.Color), static_cast<uint32_t>(a.Color));
}

int32_t DiffBeyondTolerance(int32_t a, int32_t b) { return std::abs(a - b) <= 3 ? 0 : a - b; }

bool NearlyEqualTwips(int32_t a, int32_t b) { return std::abs(a - b) < 4; }

// Searches from the end and takes the first hit, not the nearest: with edges 100 and 105, x = 102
// gives 105.
int32_t SnapToKnownEdge(int32_t x, const TList& edges) {
  for (int i = edges.Count() - 1; i >= 0; --i)
    if (NearlyEqualTwips(edges.IntItem(i), x)) return edges.IntItem(i);
  return x;
}

void DistributeCellWidths(const TList& rows, int32_t availableWidth, bool keepWidths) {
  std::vector<TRowDefinition*> defs;
  defs.reserve(static_cast<size_t>(rows.Count()));
  for (int i = 0; i < rows.Count(); ++i) defs.push_back(&static_cast<TTableRow*>(rows.Items(i))->Def);
  DistributeCellWidths(defs, availableWidth, keepWidths);
}

bool RowWidthsNeedFilling(const std::vector<const TRowDefinition*>& rows, int32_t availableWidth) {
  for (const TRowDefinition* d : rows) {
    if (d->FillWidth != availableWidth || d->WidthsChanged) return true;
    for (int i = 0; i < d->CellCount(); ++i)
      if (d->Cells[i].RightEdge == UndefinedProp) return true;
  }
  return false;
}

void DistributeCellWidths(const std::vector<TRowDefinition*>& rows, int32_t availableWidth, bool keepWidths) {
  const int32_t w = availableWidth;
  const int count = static_cast<int>(rows.size());
  auto rowAt = [&](int i) -> TRowDefinition& { return *rows[static_cast<size_t>(i)]; };
  auto cellCount = [](const TRowDefinition& d) { return d.CellCount(); };

  for (int i = 0; i < count; ++i) {
    TRowDefinition& d = rowAt(i);
    const int n = cellCount(d);
    bool undefined = false;
    for (int j = 0; j < n && !undefined; ++j) undefined = d.Cells[j].RightEdge == UndefinedProp;
    if (!undefined) continue;
    // One undefined edge makes the whole row be laid out anew in equal cells. Adding n before
    // dividing by 2n rounds to the nearest twip, and starting from the total width keeps errors
    // from adding up: 1000 in three cells gives 333, 667 and 1000 from Left.
    for (int j = 0; j < n; ++j)
      d.Cells[j].RightEdge = d.Left + static_cast<int32_t>((2 * int64_t(w) * (j + 1) + n) / (2 * int64_t(n)));
    d.FillWidth = w;
    d.AppliedWidth = w;
  }

  // The first row's preference sets the target for the whole table in parts of 5000: 2500 with
  // 9000 available gives 4500.
  if (!keepWidths && count > 0 && rowAt(0).PreferredWidth != 0) {
    const int32_t target = static_cast<int32_t>(int64_t(w) * rowAt(0).PreferredWidth / 5000);
    // b: the leftmost row start; c: the widest row measured from b.  Rows
    // without cells take no part, and nothing is scaled when no row has a
    // width.
    int32_t b = 0, c = 0;
    bool first = true;
    for (int i = 0; i < count; ++i) {
      const TRowDefinition& d = rowAt(i);
      if (first || d.Left < b) b = d.Left;
      first = false;
    }
    for (int i = 0; i < count; ++i) {
      const TRowDefinition& d = rowAt(i);
      const int n = cellCount(d);
      if (n > 0) c = std::max(c, d.Cells[n - 1].RightEdge - b);
    }
    if (c > 0) {
      const double factor = double(target) / c;
      // Scaling keeps b in place: with b = -100 and factor 0.8, an edge at 2400 moves to 1900. A
      // move of 3 twips or less is dropped, so rounding alone does not shift an edge.
      auto scale = [&](int32_t& x) {
        const int32_t scaled = b + static_cast<int32_t>(std::lround((x - b) * factor));
        if (!NearlyEqualTwips(scaled, x)) x = scaled;
      };
      for (int i = 0; i < count; ++i) {
        TRowDefinition& d = rowAt(i);
        // Rows without a preference keep their edges although they counted in c; AppliedWidth
        // stops a repeated call from scaling a row again for the same target.
        if (d.PreferredWidth == 0 || d.AppliedWidth == target) continue;
        scale(d.Left);
        for (int j = 0; j < cellCount(d); ++j) scale(d.Cells[j].RightEdge);
        d.AppliedWidth = target;
      }
    }
  }

  for (int i = 0; i < count; ++i) {
    // Rows that were not changed are marked too, otherwise RowWidthsNeedFilling would go on asking
    // for another pass at this width.
    rowAt(i).FillWidth = w;
    rowAt(i).WidthsChanged = 0;
  }
}

std::string FormatBorderWidth(int32_t twips) {
  if (twips == 0) return "0";
  // A point has 20 twips and a quarter point 5; other widths go out as decimals, so 12 gives 0.60
  // and then 0.6.
  if (twips % 5 != 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", twips / 20.0);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  }
  std::string s;
  if (twips >= 20) s = std::to_string(twips / 20);
  const int32_t rest = twips % 20;
  if (rest == 0) return s;
  if (!s.empty()) s += ' ';
  s += rest == 10 ? "1/2" : std::to_string(rest / 5) + "/4";
  return s;
}
