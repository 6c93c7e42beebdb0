/*
 * Asks a printer for its minimum margins, converts them from thousandths of an inch to twips, and
 * remembers the default printer's answers. A lookup names the current default printer, scans the
 * cached sheets, and queries the printer only on a miss. One cache serves the whole program and
 * holds the entries of a single printer at a time. It has no lock, so calls must not overlap
 * across threads.
 */
#include "services/printing/MinMargins.h"

#include <vector>

#include "platform/system/Printers.h"

namespace {

struct TCachedMinMargins {
  int32_t Width, Height;
  uint8_t Orientation;
  TRect Margins;
};

struct TMinMarginsCache {
  std::string Printer;
  std::vector<TCachedMinMargins> Entries;
};

TMinMarginsCache& Cache() {
  static TMinMarginsCache cache;
  return cache;
}

}  // namespace

int32_t MarginThousandthsToTwips(int32_t thousandths) {
  const int32_t hundredths = thousandths / 10;
  // Integer division truncates toward zero, so adding 2 with the value's own sign rounds to the
  // nearest twip: 170 gives 17, then 1226 / 5 = 245 for an exact 244.8.
  return (hundredths * 72 + (hundredths >= 0 ? 2 : -2)) / 5;
}

TRect PrinterMinMarginsTwips(const std::string& printer, int32_t width, int32_t height, bool landscape) {
  TRect t{};
  if (!PrinterMinimumMargins(printer, width, height, landscape, t)) return TRect{};
  return TRect{MarginThousandthsToTwips(t.Left), MarginThousandthsToTwips(t.Top), MarginThousandthsToTwips(t.Right),
               MarginThousandthsToTwips(t.Bottom)};
}

bool DefaultPrinterMinMargins(int32_t width, int32_t height, uint8_t orientation, TRect& margins) {
  margins = TRect{};
  const std::string printer = DefaultPrinterName();
  if (printer.empty()) return false;
  TMinMarginsCache& cache = Cache();
  if (printer == cache.Printer)
    for (auto it = cache.Entries.rbegin(); it != cache.Entries.rend(); ++it)
      if (it->Width == width && it->Height == height && it->Orientation == orientation) {
        margins = it->Margins;
        return true;
      }
  TRect thousandths{};
  // A printer that cannot be opened gives no answer and no entry.
  if (!PrinterMinimumMargins(printer, width, height, orientation != 0, thousandths)) return false;
  margins = TRect{MarginThousandthsToTwips(thousandths.Left), MarginThousandthsToTwips(thousandths.Top),
                  MarginThousandthsToTwips(thousandths.Right), MarginThousandthsToTwips(thousandths.Bottom)};
  // Entries carry no printer name, so those of the former printer must go before this one is
  // added.
  if (printer != cache.Printer) {
    cache.Entries.clear();
    cache.Printer = printer;
  }
  cache.Entries.push_back(TCachedMinMargins{width, height, orientation, margins});
  return true;
}

void ClearMinMarginsCache() {
  Cache().Entries.clear();
  Cache().Printer.clear();
}
