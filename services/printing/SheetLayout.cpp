/*
 * Works out where pages land on sheets, by arithmetic alone, without touching a printer.
 * ChooseSheetLayout picks grid and sheet once per run, and its result feeds SheetForPage,
 * PageTurned and PageScale, on which MarginFitFactor builds its check page by page. The paper
 * functions compare and name sizes regardless of orientation. The booklet functions deal in
 * indexes of listed pages: FoldedBookletList gives the order for two pages per side, and
 * BookletSlotList spreads it over larger grids.
 */
#include "services/printing/SheetLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/core/MeasurementUnits.h"
#include "platform/system/Printers.h"

namespace {

struct TGrid {
  int32_t Columns, Rows;
};

// Columns times Rows must equal PagesPerSheet of the same choice. The order matters too, since on
// equal scales ChooseSheetLayout keeps the earlier grid.
std::vector<TGrid> CandidateGrids(int32_t choice) {
  switch (choice) {
    case 1: return {{1, 2}, {2, 1}};
    case 2: return {{2, 2}};
    case 3: return {{2, 3}, {3, 2}};
    case 4: return {{2, 4}, {4, 2}};
    case 5: return {{2, 8}, {4, 4}, {8, 2}};
    default: return {{1, 1}};
  }
}

// An inch is 1440 twips or 254 tenths of a millimetre, hence 127/720; 11906 twips give 2100. The
// product is taken in 64 bits so that it can't overflow.
int32_t TenthsOfMm(int32_t twips) { return static_cast<int32_t>(int64_t(twips) * 127 / 720); }

}  // namespace

int32_t PagesPerSheet(int32_t choice) {
  static constexpr int32_t kPages[] = {1, 2, 4, 6, 8, 16};
  return choice >= 0 && choice < 6 ? kPages[choice] : 1;
}

TSheetLayout ChooseSheetLayout(int32_t choice, const std::vector<TPrintPageGeometry>& pages, int32_t paperRow) {
  TSheetLayout layout;
  layout.PerSheet = PagesPerSheet(choice);
  layout.PaperRow = paperRow;
  layout.AllLandscape =
      !pages.empty() && std::all_of(pages.begin(), pages.end(), [](const auto& p) { return p.Landscape; });
  // Past this point there is at least one page, which pages.front() below relies on.
  if (layout.PerSheet == 1 || pages.empty()) return layout;
  int32_t widest = 1, tallest = 1;
  for (const TPrintPageGeometry& p : pages) {
    // A landscape page among portrait ones will be turned, so it counts with its sides swapped.
    // The cell must hold the widest and the tallest page, even when these are two different pages.
    const bool turn = p.Landscape && !layout.AllLandscape;
    widest = std::max(widest, turn ? p.Height : p.Width);
    tallest = std::max(tallest, turn ? p.Width : p.Height);
  }
  int32_t baseW = pages.front().Width, baseH = pages.front().Height;
  if (paperRow >= 0 && paperRow < PaperSizeCount) {
    baseW = PaperSizeRow(paperRow).Width;
    baseH = PaperSizeRow(paperRow).Height;
  }
  const int32_t shortSide = std::min(baseW, baseH), longSide = std::max(baseW, baseH);
  double best = 0;
  for (bool landscape : {false, true}) {
    const int32_t w = landscape ? longSide : shortSide, h = landscape ? shortSide : longSide;
    for (const TGrid& g : CandidateGrids(choice)) {
      // For A4 pages (11906 x 16838) two per side, a portrait sheet gives 0.5 with either grid,
      // while a landscape sheet with 2 columns and 1 row gives min(16838/11906/2, 11906/16838),
      // about 0.707, and wins.
      const double scale = std::min(double(w) / widest / g.Columns, double(h) / tallest / g.Rows);
      if (scale > best) {
        best = scale;
        layout.Columns = g.Columns;
        layout.Rows = g.Rows;
        layout.Sheet = TSheet{w, h, landscape};
      }
    }
  }
  return layout;
}

TSheet SheetForPage(const TSheetLayout& layout, const TPrintPageGeometry& page) {
  auto oriented = [](int32_t a, int32_t b, bool landscape) {
    const int32_t s = std::min(a, b), l = std::max(a, b);
    return landscape ? TSheet{l, s, true} : TSheet{s, l, false};
  };
  if (layout.PaperRow >= 0 && layout.PaperRow < PaperSizeCount) {
    const TPaperSize& row = PaperSizeRow(layout.PaperRow);
    // With several pages per side the whole run shares the chosen orientation; with one, each page
    // decides its own.
    return oriented(row.Width, row.Height, layout.PerSheet > 1 ? layout.Sheet.Landscape : page.Landscape);
  }
  if (layout.PerSheet > 1) return layout.Sheet;
  return TSheet{page.Width, page.Height, page.Landscape};
}

bool PageTurned(const TSheetLayout& layout, const TPrintPageGeometry& page) {
  return layout.PerSheet > 1 && page.Landscape && !layout.AllLandscape;
}

double PageScale(const TSheetLayout& layout, const TSheet& sheet, const TPrintPageGeometry& page) {
  const bool turn = PageTurned(layout, page);
  // The floor of 1 keeps a page without a size from dividing by zero.
  const double w = std::max(1, turn ? page.Height : page.Width), h = std::max(1, turn ? page.Width : page.Height);
  return std::min(double(sheet.Width) / layout.Columns / w, double(sheet.Height) / layout.Rows / h);
}

// Takes the shortfall u - m off both ends of the extent: b = 10000, m = 200 and u = 300 give 9800
// / 10000 = 0.98.
double EdgeFitFactor(double b, double m, double u) {
  if (m >= u || b <= 0) return 1.0;
  return (b + 2 * m - 2 * u) / b;
}

double MarginFitFactor(const TSheetLayout& layout, const std::vector<TPrintPageGeometry>& pages,
                       const std::function<TRect(const TSheet&)>& unprintable, int32_t& firstProblem) {
  double fit = 1.0;
  firstProblem = -1;
  // Runs backwards so that the last index written to firstProblem is the lowest one.
  for (int32_t i = static_cast<int32_t>(pages.size()) - 1; i >= 0; --i) {
    const TPrintPageGeometry& page = pages[static_cast<size_t>(i)];
    const TSheet sheet = SheetForPage(layout, page);
    const double e = PageScale(layout, sheet, page);
    // The scale is a divisor below.
    if (e <= 0) continue;
    const TRect u = unprintable(sheet);
    const bool turn = PageTurned(layout, page);
    // The page's margins facing the sheet's left, top, right and bottom
    // edges: a turned page has its top at the sheet's left.
    const int32_t facing[4] = {turn ? page.Top : page.Left, turn ? page.Right : page.Top,
                               turn ? page.Bottom : page.Right, turn ? page.Left : page.Bottom};
    const int32_t unprintableEdge[4] = {u.Left, u.Top, u.Right, u.Bottom};
    const double pageW = turn ? page.Height : page.Width, pageH = turn ? page.Width : page.Height;
    double pageFit = 1.0;
    for (int edge = 0; edge < 4; ++edge) {
      const bool across = edge % 2 == 0;
      // From here on lengths are in the page's own units, so a sheet length is divided by the
      // scale: at scale 0.5 an unprintable edge of 360 twips covers 720 twips of the page.
      const double b = (across ? sheet.Width : sheet.Height) / e;
      const double cells = across ? layout.Columns : layout.Rows;
      // A page smaller than its cell is taken as centred, and the free strip on each side absorbs
      // part of the unprintable edge. What remains may be negative, which EdgeFitFactor answers
      // with 1.
      const double freeHalf = (b / cells - (across ? pageW : pageH)) / 2;
      const double unprintablePart = unprintableEdge[edge] / e - freeHalf;
      pageFit = std::min(pageFit, EdgeFitFactor(b, facing[edge], unprintablePart));
    }
    if (pageFit < 1.0) firstProblem = i;
    fit = std::min(fit, pageFit);
  }
  return fit;
}

int32_t FindPrinterPaper(const std::vector<TPrinterPaper>& papers, int32_t widthTwips, int32_t heightTwips) {
  // Both sizes are sorted into short and long side, so a paper listed as landscape matches too.
  // Paper sizes are compared in tenths of a millimetre, hence the limit of 10.
  const int32_t w = TenthsOfMm(std::min(widthTwips, heightTwips)), h = TenthsOfMm(std::max(widthTwips, heightTwips));
  for (size_t i = 0; i < papers.size(); ++i) {
    const int32_t pw = std::min(papers[i].Width, papers[i].Height), ph = std::max(papers[i].Width, papers[i].Height);
    if (std::abs(pw - w) <= 10 && std::abs(ph - h) <= 10) return static_cast<int32_t>(i);
  }
  return -1;
}

std::string CustomPaperName(int32_t widthTwips, int32_t heightTwips) {
  char name[64];
  // An A4 sheet gives "_kst_210000 x 297000".
  std::snprintf(name, sizeof name, "_kst_%d x %d", TenthsOfMm(std::min(widthTwips, heightTwips)) * 100,
                TenthsOfMm(std::max(widthTwips, heightTwips)) * 100);
  return name;
}

namespace {

int32_t RoundUp4(int64_t v) { return static_cast<int32_t>((v + 3) / 4 * 4); }

}  // namespace

// Each pass adds one spread, pairing the outermost pages left: the last page goes left of the
// first, and every second spread is swapped because it is the back of the leaf. Five pages in one
// booklet are rounded up to 8 and give 7,0, 1,6, 5,2, 3,4, where 5 to 7 are past the list and so
// blank.
std::vector<int32_t> FoldedBookletList(int32_t n, int32_t perBooklet) {
  std::vector<int32_t> list;
  if (n <= 0) return list;
  const int64_t b = std::max(4, perBooklet);
  const int64_t booklets = (n + b - 1) / b;
  for (int64_t k = 0; k < booklets; ++k) {
    const int64_t first = k * b;
    // Only the last booklet can be short; it is rounded up to whole folded leaves of 4 pages.
    const int64_t count = k == booklets - 1 ? RoundUp4(n - first) : b;
    for (int64_t i = 0; i < count / 2; ++i) {
      int64_t a = first + count - 1 - i, c = first + i;
      if (i % 2 == 1) std::swap(a, c);
      list.push_back(static_cast<int32_t>(a));
      list.push_back(static_cast<int32_t>(c));
    }
  }
  return list;
}

std::vector<int32_t> BookletSlotList(int32_t n, int32_t perBooklet, int32_t perSheet, int32_t columns,
                                     int32_t* stride) {
  std::vector<int32_t> folded = FoldedBookletList(n, perBooklet);
  const int32_t per = std::max(2, perSheet);
  const int32_t spreads = per / 2;
  // The folded list is cut into one part per spread of a side, and t is the length of a part.
  // Sixteen pages, four per side, make two spreads and t = 8.
  const int32_t t = RoundUp4(std::max<int64_t>(4, RoundUp4(n) / spreads));
  if (stride) *stride = t;
  while (folded.size() % static_cast<size_t>(2 * per) != 0) folded.push_back(kBlankSlot);
  // The list was padded to whole sheets of two sides above; with one spread per side it is already
  // in slot order.
  if (per == 2) return folded;
  const int32_t h = std::max(1, columns / 2);
  const int32_t sides = static_cast<int32_t>(folded.size()) / per;
  auto at = [&](int64_t j) {
    return j < static_cast<int64_t>(folded.size()) ? folded[static_cast<size_t>(j)] : kBlankSlot;
  };
  std::vector<int32_t> slots;
  slots.reserve(folded.size());
  for (int32_t s = 0; s < sides; ++s)
    for (int32_t u = 0; u < spreads; ++u) {
      // On the back of a sheet the spreads of each grid row come mirrored.
      const int32_t v = s % 2 == 0 ? u : u - u % h + (h - 1 - u % h);
      // Consecutive sides take consecutive spreads of each part. With t = 8 and two columns, side
      // 0 holds entries 0,1 and 8,9, and side 1 holds 2,3 and 10,11.
      const int64_t j = 2 * static_cast<int64_t>(s) + static_cast<int64_t>(v) * t;
      slots.push_back(at(j));
      slots.push_back(at(j + 1));
    }
  return slots;
}
