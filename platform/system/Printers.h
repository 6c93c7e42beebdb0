// The system's printers (through the toolkit's print support, which asks
// CUPS) and print jobs, on a printer or into a PDF file.  A job prints
// sheets one at a time: each sheet takes its own paper size and
// orientation, and is drawn through a canvas over the device (a vector
// device: text stays text, see TCanvas) whose coordinates count pixels of
// the job's resolution from the corner of the printable area, as on a
// printer's device context.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class TCanvas;

// A paper a printer takes, portrait, in tenths of a millimetre.
struct TPrinterPaper {
  int32_t Width = 0;
  int32_t Height = 0;
  std::string Name;
};

std::vector<std::string> PrinterNames();
// Empty when the system has no default printer.
std::string DefaultPrinterName();
bool PrinterExists(const std::string& name);
// The papers of a printer (none for an unknown printer).
std::vector<TPrinterPaper> PrinterPapers(const std::string& name);
// The unprintable edges of a printer for a sheet (twips, orientation),
// in thousandths of an inch (left, top, right, bottom); false when the
// printer cannot be opened.
bool PrinterMinimumMargins(const std::string& name, int32_t widthTwips, int32_t heightTwips, bool landscape,
                           TRect& thousandths);
// The printer's own settings (such as its paper source and colour mode) in
// the toolkit's page setup dialog for that printer.  What the user chooses
// is kept while the program runs and taken by the later jobs on that
// printer; false when the dialog is cancelled or the printer cannot be
// opened.
bool ShowPrinterProperties(const std::string& printer);

// One print job.  Nothing reaches the printer or the file before Begin;
// every step reports whether it worked, and a failed job is aborted.
class TPrintJob {
 public:
  // A job on a printer (by name), or, with a PDF path, into that file.
  // A fake printer (below) writes to pdfPath when one is given.
  static std::unique_ptr<TPrintJob> Create(const std::string& printer, const std::string& pdfPath);
  // The file a job would write: pdfPath, a fake printer's output, or
  // nothing for a real printer.
  static std::string OutputFile(const std::string& printer, const std::string& pdfPath);
  virtual ~TPrintJob() = default;
  // Dots per inch of the job's pages.
  virtual int32_t DpiX() const = 0;
  virtual int32_t DpiY() const = 0;
  // The paper of the next sheet: its portrait size in twips, the
  // orientation, and a name for a size no standard paper has.
  virtual void SetSheet(int32_t widthTwips, int32_t heightTwips, bool landscape, const std::string& customName) = 0;
  // Both sides of each sheet, turned about its long or its short edge
  // (printers that can; a file ignores it).  The job keeps the mode set
  // before its first sheet.
  enum TDuplex : uint8_t { dxNone = 0, dxLongEdge = 1, dxShortEdge = 2 };
  virtual void SetDuplex(TDuplex duplex) = 0;
  // Of the current sheet, in device pixels: the whole paper as oriented,
  // and where the printable area begins on it.
  virtual TSize PhysicalSize() const = 0;
  virtual TPoint PhysicalOffset() const = 0;
  // The job named title starts; false when the device or file cannot be
  // opened.
  virtual bool Begin(const std::string& title) = 0;
  // A sheet starts: its canvas, valid until EndPage (null on failure).
  virtual TCanvas* BeginPage() = 0;
  virtual bool EndPage() = 0;
  // The job ends (false: it failed); Abort drops it.
  virtual bool End() = 0;
  virtual void Abort() = 0;
  virtual int32_t PagesPrinted() const = 0;
};

// Test seam: while set, the system's printers are replaced by these, and a
// job on one of them is written as a PDF file to its Output path (or to the
// file the job names).
struct TFakePrinter {
  std::string Name;
  bool IsDefault = false;
  std::vector<TPrinterPaper> Papers;
  TRect MinMargins{};  // thousandths of an inch
  std::string Output;
};
class TFakePrinters {
 public:
  static TFakePrinters& Instance();
  void Begin(std::vector<TFakePrinter> printers);
  void End();
  bool Active() const { return FActive; }
  std::vector<TFakePrinter>& Printers() { return FPrinters; }
  const TFakePrinter* Find(const std::string& name) const;
  // How often a printer was opened to learn its margins.
  int MarginQueries = 0;
  // A fake printer's properties dialog: how often it was shown and the
  // answer it gives.
  int PropertiesShown = 0;
  bool PropertiesAccepted = true;

 private:
  bool FActive = false;
  std::vector<TFakePrinter> FPrinters;
};
