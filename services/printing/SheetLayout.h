// How the pages of a print run sit on the sheets: pages per sheet side and
// their grid, the sheet's size and orientation, the check of the page
// margins against the printer's unprintable edges with the extra shrink it
// may ask for, and the paper a sheet asks of the printer.  Lengths are
// twips unless said otherwise.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Types.h"

struct TPrinterPaper;

// Pages per sheet side of the Print dialog's choice 0..5: 1, 2, 4, 6, 8, 16.
int32_t PagesPerSheet(int32_t choice);

// One listed page: its size as oriented, and the margin that faces each of
// its edges (the header or footer distance where it shows one).
struct TPrintPageGeometry {
  int32_t Width = 0, Height = 0;
  bool Landscape = false;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Section = 0;
};

struct TSheet {
  int32_t Width = 0, Height = 0;  // as oriented
  bool Landscape = false;
  bool operator==(const TSheet&) const = default;
};

struct TSheetLayout {
  int32_t PerSheet = 1;
  int32_t Columns = 1, Rows = 1;
  // The sheet chosen for several pages per side.
  TSheet Sheet;
  bool AllLandscape = false;
  // The row of the paper-size table chosen as the actual paper, or -1.
  int32_t PaperRow = -1;
};

// Pages per side, the grid and the sheet: for one page per side the grid
// is 1 x 1 and each page keeps its own paper; otherwise, over portrait and
// then landscape sheets of the base paper (the chosen paper row, else the
// first page's size), the first candidate grid with the largest scale.
TSheetLayout ChooseSheetLayout(int32_t choice, const std::vector<TPrintPageGeometry>& pages, int32_t paperRow);

// The sheet a page prints on.
TSheet SheetForPage(const TSheetLayout& layout, const TPrintPageGeometry& page);
// True when the page prints turned a quarter (a landscape page among
// portrait ones, several pages per side).
bool PageTurned(const TSheetLayout& layout, const TPrintPageGeometry& page);
// The page's scale in its cell of the sheet.
double PageScale(const TSheetLayout& layout, const TSheet& sheet, const TPrintPageGeometry& page);

// The factor that brings a margin m back over the unprintable part u of a
// sheet extent b (all at page scale): 1 when m >= u.
double EdgeFitFactor(double b, double m, double u);

// The extra shrink F (at most 1) that keeps every listed page's margins
// inside the printable area: unprintable(sheet) gives the unprintable
// edges of a sheet (left, top, right, bottom).  firstProblem receives the
// index of the first listed page that needs it, or -1.
double MarginFitFactor(const TSheetLayout& layout, const std::vector<TPrintPageGeometry>& pages,
                       const std::function<TRect(const TSheet&)>& unprintable, int32_t& firstProblem);

// The first paper of the list whose sides each differ from the sheet's by
// at most 1 mm (either orientation); -1 when none.
int32_t FindPrinterPaper(const std::vector<TPrinterPaper>& papers, int32_t widthTwips, int32_t heightTwips);
// The name of a paper made for a sheet no paper matches: "_kst_<width> x
// <length>" in thousandths of a millimetre, portrait.
std::string CustomPaperName(int32_t widthTwips, int32_t heightTwips);

// Booklets: the slot list of n listed pages folded into booklets of
// perBooklet pages (INT32_MAX: one booklet of all), perSheet pages on each
// sheet side in a grid of columns (even).  Side s holds the entries
// s x perSheet onwards; an entry of INT32_MAX or n and above is a blank
// slot.  stride, when given, receives the distance between the spreads of
// one side in the folded list.
constexpr int32_t kBlankSlot = INT32_MAX;
std::vector<int32_t> FoldedBookletList(int32_t n, int32_t perBooklet);
std::vector<int32_t> BookletSlotList(int32_t n, int32_t perBooklet, int32_t perSheet, int32_t columns,
                                     int32_t* stride = nullptr);
