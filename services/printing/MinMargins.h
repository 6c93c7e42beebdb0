// The unprintable edges of a printer for a sheet, in twips.  Answers for
// the default printer are kept per sheet until the default printer
// changes; Page Settings' margin check and the printing run ask here.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/Types.h"

// Thousandths of an inch to twips: value / 10, then x 72 / 5 rounded.
int32_t MarginThousandthsToTwips(int32_t thousandths);

// A printer's edges (left, top, right, bottom) for a sheet of the size as
// oriented; zero when the printer cannot be opened.
TRect PrinterMinMarginsTwips(const std::string& printer, int32_t width, int32_t height, bool landscape);

// The same for the default printer, from the cache when this sheet was
// asked before; false (and zero) without a default printer.
bool DefaultPrinterMinMargins(int32_t width, int32_t height, uint8_t orientation, TRect& margins);
void ClearMinMarginsCache();
