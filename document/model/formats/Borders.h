// Borders.  Paragraph formats name a border set by its index in one shared,
// append-only table of distinct sets for the whole program run (index 0 is
// "no border"); table cells keep their four border sides in their cell
// records.  Also the precedence of two sides meeting on a shared table
// edge, the tolerance helpers for column edges and the distribution of cell
// widths over a table's rows.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class TList;
struct TRowDefinition;
struct TTableCell;

// Border style of an absent side.
constexpr int32_t BorderNone = 255;
// Border style of a single line.
constexpr int32_t BorderSingle = 1;
// Spacings stored in the shared table are limited to 0..620 twips.
constexpr int32_t MaxBorderSpacing = 620;

struct TBorderSide {
  int32_t Width = 0;          // twips
  int32_t Style = BorderNone; // a byte value; 255 none, UndefinedProp in a read selection
  int32_t Color = int32_t(0xff000000);
  int32_t Spacing = 80;       // distance from the text, twips
  int32_t Extra[3] = {0, 0, 0};  // kept with the side, not compared when interning
};
static_assert(sizeof(TBorderSide) == 28);

enum TBorderSideIndex : int { bsLeft = 0, bsTop = 1, bsRight = 2, bsBottom = 3, bsBetween = 4 };

struct TBorderSet {
  TBorderSide Sides[5];  // left, top, right, bottom, between
};
static_assert(sizeof(TBorderSet) == 140);

// Five sides of width 0, style none, automatic colour, spacing 80.
void ClearBorderSet(TBorderSet& set);
// Index of an equal set in the shared table; a normalised copy is appended
// when there is none.
int32_t InternBorderSet(const TBorderSet& set);
// The set at an index of the shared table (valid until the next append).
const TBorderSet* GetBorderSet(int32_t index);
int32_t BorderSetCount();

// A width in points as text: "1 1/2" for 30 twips, "3/4" for 15; a width
// that is not a multiple of 5 twips as a decimal number of points.
std::string FormatBorderWidth(int32_t twips);

// Copies the four border sides of one cell record into another.
void CopyCellBorders(const TTableCell& source, TTableCell& dest);

// 1 when side a takes precedence, -1 when b does, 0 when they are equal.
// Owners, when given, point at records whose first byte is the orientation
// of the segment being painted (0 horizontal, 1 vertical); with equal widths
// the horizontal one wins.  The order is total (an undefined or absent side
// never beats a present one), so it may be used for sorting.
int CompareBorderSides(const TBorderSide& a, const TBorderSide& b, const void* ownerA = nullptr,
                       const void* ownerB = nullptr);
// Sorts items stably by the precedence of their sides, weakest first, so
// that the side painted last is the one that wins.  sideOf(item) gives an
// item's side, ownerOf(item) its owner or nil.
template <class It, class SideOf, class OwnerOf>
void SortBySidePrecedence(It first, It last, SideOf sideOf, OwnerOf ownerOf) {
  std::stable_sort(first, last, [&](const auto& x, const auto& y) {
    return CompareBorderSides(sideOf(x), sideOf(y), ownerOf(x), ownerOf(y)) < 0;
  });
}

// a - b, or 0 when they differ by 3 twips or less.
int32_t DiffBeyondTolerance(int32_t a, int32_t b);
// True when a and b differ by less than 4 twips (table edges that close are
// the same edge).
bool NearlyEqualTwips(int32_t a, int32_t b);
// The last edge of the list (integer items) within the tolerance of x, else x.
int32_t SnapToKnownEdge(int32_t x, const TList& edges);

// Fills undefined cell edges of the rows (a list of TTableRow) for the
// available width and, unless the widths are kept, scales the rows to their
// preferred width.
void DistributeCellWidths(const TList& rows, int32_t availableWidth, bool keepWidths);
void DistributeCellWidths(const std::vector<TRowDefinition*>& rows, int32_t availableWidth, bool keepWidths);
// Whether the layout fills the widths of a table of these rows again before
// it places them in the available width: a row filled for another width,
// one whose widths changed, or an undefined edge.
bool RowWidthsNeedFilling(const std::vector<const TRowDefinition*>& rows, int32_t availableWidth);
