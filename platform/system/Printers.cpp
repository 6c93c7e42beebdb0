/*
 * Answers questions about printers and runs print jobs through Qt, or through a list of fake
 * printers while that is active. A job is set up with SetSheet and SetDuplex, started with Begin,
 * given its sheets by pairs of BeginPage and EndPage, and finished by End or Abort; FStarted and
 * FInPage make the page calls refuse a wrong order. One QPainter stays open across the sheets of a
 * job. Choices accepted in ShowPrinterProperties are kept by printer name and applied when a later
 * job is created.
 */
#include "platform/system/Printers.h"

#include <QApplication>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "platform/graphics/Graphics.h"
#include "platform/qt/QtGraphics.h"

namespace {

// The coordinates of a sheet's canvas count pixels of this resolution on
// every device: the layout's zoom follows it and stays within its limits.
constexpr int32_t kJobDpi = 300;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A point is 20 twips: 12240 by 15840 twips are 612 by 792 points, US Letter. Without a custom
// name a nearly equal standard size is taken; with one, the size must match exactly, so a custom
// sheet is not swapped for a similar standard one.
QPageSize SheetSize(int32_t widthTwips, int32_t heightTwips, const std::string& customName) {
  const QSizeF points(widthTwips / 20.0, heightTwips / 20.0);
  if (customName.empty()) return QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
  return QPageSize(points, QPageSize::Point, Q(customName), QPageSize::ExactMatch);
}

// What the user chose in a printer's properties, by printer name, for the
// rest of the run.
struct TChosenPrinterSettings {
  QPrinter::PaperSource Source = QPrinter::Auto;
  QPrinter::ColorMode Color = QPrinter::Color;
};
std::map<std::string, TChosenPrinterSettings>& ChosenSettings() {
  static std::map<std::string, TChosenPrinterSettings> s;
  return s;
}

void ApplyChosenSettings(const std::string& printer, QPrinter& target) {
  const auto it = ChosenSettings().find(printer);
  if (it == ChosenSettings().end()) return;
  target.setPaperSource(it->second.Source);
  target.setColorMode(it->second.Color);
}

// Rounds to the nearest thousandth: 0.1667 inches give 167.
int32_t Thousandths(double inches) { return static_cast<int32_t>(std::lround(inches * 1000.0)); }

// The toolkit's PDF writer takes two buffers of 10 MB for every page it
// compresses and frees them again.  By default the C library hands that
// memory back to the system each time and has it mapped again for the next
// page, which costs more than the rest of the page.  While a job runs,
// freed memory is kept (it is given back when the job ends).
class TJobMemory {
 public:
  TJobMemory() {
    // A 10 MB buffer lies below this 32 MB threshold and so comes from the heap, where up to 64 MB
    // of free memory at the top may stay. Both settings apply to the whole process.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
  }
  ~TJobMemory() {
    // The library's defaults.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    // Setting the thresholds back frees nothing by itself; this call returns the memory that the
    // job left unused.
    malloc_trim(0);
  }
  TJobMemory(const TJobMemory&) = delete;
  TJobMemory& operator=(const TJobMemory&) = delete;
};

class TQtPrintJob : public TPrintJob {
 public:
  // An explicit PDF path comes first, then a fake printer's output file, then a real printer.
  // While fakes are active, an unknown name without a path leaves the job invalid, and Create
  // returns null.
  TQtPrintJob(const std::string& printer, const std::string& pdfPath) : FPrinter(QPrinter::HighResolution) {
    const TFakePrinter* fake = TFakePrinters::Instance().Active() ? TFakePrinters::Instance().Find(printer) : nullptr;
    std::string output = pdfPath;
    if (fake) {
      if (output.empty()) output = fake->Output;
      // Fake margins are kept in thousandths of an inch: 250 becomes 0.25. Without a fake printer
      // they stay 0.
      FMinMargins = QMarginsF(fake->MinMargins.Left / 1000.0, fake->MinMargins.Top / 1000.0,
                              fake->MinMargins.Right / 1000.0, fake->MinMargins.Bottom / 1000.0);
    }
    if (!output.empty()) {
      FPrinter.setOutputFormat(QPrinter::PdfFormat);
      FPrinter.setOutputFileName(Q(output));
      FPdfPath = output;
      FValid = true;
    } else if (!TFakePrinters::Instance().Active()) {
      const QPrinterInfo info = QPrinterInfo::printerInfo(Q(printer));
      if (!info.isNull()) {
        FPrinter.setPrinterName(info.printerName());
        ApplyChosenSettings(printer, FPrinter);
        FValid = FPrinter.isValid();
      }
    }
    FPrinter.setResolution(kJobDpi);
    FPrinter.setFullPage(false);
  }
  // A job dropped before End is cancelled and its PDF file removed; after End this does nothing.
  ~TQtPrintJob() override { Abort(); }

  bool Valid() const { return FValid; }
  int32_t DpiX() const override { return FPrinter.resolution(); }
  int32_t DpiY() const override { return FPrinter.resolution(); }

  void SetSheet(int32_t widthTwips, int32_t heightTwips, bool landscape, const std::string& customName) override {
    // The paper is described upright, short side first, and the orientation turns it: 15840 by
    // 12240 twips with landscape set become a 12240 by 15840 sheet, turned.
    QPageLayout layout(SheetSize(std::min(widthTwips, heightTwips), std::max(widthTwips, heightTwips), customName),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, FMinMargins, QPageLayout::Inch);
    // The smallest margins the device allows: the printable area.
    layout.setMode(QPageLayout::StandardMode);
    // If the layout is refused as a whole, size and orientation are set one by one; the margins
    // follow in both cases.
    if (!FPrinter.setPageLayout(layout)) {
      FPrinter.setPageSize(layout.pageSize());
      FPrinter.setPageOrientation(layout.orientation());
    }
    FPrinter.setPageMargins(FMinMargins, QPageLayout::Inch);
  }

  // The toolkit takes the duplex mode for the whole job: it is set before
  // the first sheet starts.
  void SetDuplex(TDuplex duplex) override {
    if (FPainter.isActive()) return;
    FPrinter.setDuplex(duplex == dxLongEdge    ? QPrinter::DuplexLongSide
                       : duplex == dxShortEdge ? QPrinter::DuplexShortSide
                                               : QPrinter::DuplexNone);
  }

  TSize PhysicalSize() const override {
    // The full sheet including its margins: Letter upright at 300 dots per inch is 2550 by 3300
    // pixels.
    const QRect r = FPrinter.pageLayout().fullRectPixels(FPrinter.resolution());
    return TSize{r.width(), r.height()};
  }
  TPoint PhysicalOffset() const override {
    const QMargins m = FPrinter.pageLayout().marginsPixels(FPrinter.resolution());
    return TPoint{m.left(), m.top()};
  }

  bool Begin(const std::string& title) override {
    if (!FValid || FStarted) return false;
    // A file that cannot be written fails here, before any page.
    if (!FPdfPath.empty()) {
      QFile file(Q(FPdfPath));
      // Opening also empties an existing file. On failure FStarted stays false, so a later Abort
      // does not remove the file.
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    }
    FPrinter.setDocName(Q(title));
    FPrinter.setCopyCount(1);
    FStarted = true;
    FMemory.emplace();
    return true;
  }

  // The device opens with the first sheet, which takes the paper set for it.
  // The sheet's canvas draws on the device itself: (0, 0) is the corner of
  // the printable area.
  TCanvas* BeginPage() override {
    if (!FStarted || FInPage) return nullptr;
    if (!FPainter.isActive()) {
      if (!FPainter.begin(&FPrinter)) return nullptr;
    } else if (!FPrinter.newPage()) {
      return nullptr;
    }
    const TSize size = PhysicalSize();
    const TPoint offset = PhysicalOffset();
    // The rectangle is the whole sheet seen from the printable corner: margins of 75 pixels make
    // it start at (-75, -75).
    FSheet = TDeviceCanvas::Make(FPainter, QRect(-offset.X, -offset.Y, size.cx, size.cy));
    FInPage = true;
    return FSheet.get();
  }

  // Only closes the sheet's canvas and counts it; the painter stays active for the next sheet.
  bool EndPage() override {
    if (!FInPage || !FSheet) return false;
    FInPage = false;
    FSheet.reset();
    ++FPages;
    return FPrinter.printerState() != QPrinter::Error;
  }

  bool End() override {
    if (!FStarted) return false;
    FStarted = false;
    FInPage = false;
    FSheet.reset();
    if (!FPainter.isActive()) {
      // No sheet: nothing was printed, and no empty file stays.
      if (!FPdfPath.empty()) QFile::remove(Q(FPdfPath));
      return true;
    }
    // Ending the painter finishes the document, so the memory settings are kept until it has
    // returned.
    const bool ended = FPainter.end();
    FMemory.reset();
    return ended && FPrinter.printerState() != QPrinter::Error;
  }

  void Abort() override {
    if (!FStarted) return;
    FStarted = false;
    if (FPainter.isActive()) {
      FPrinter.abort();
      // The painter must be inactive before the file is removed below, so that nothing more is
      // written to it.
      if (FPainter.isActive()) FPainter.end();
    }
    if (!FPdfPath.empty()) QFile::remove(Q(FPdfPath));
    FSheet.reset();
    FInPage = false;
    FMemory.reset();
  }

  int32_t PagesPrinted() const override { return FPages; }

 private:
  QPrinter FPrinter;
  // Declared after the printer and therefore destroyed before it: a painter must not outlive the
  // device it draws on.
  QPainter FPainter;
  QMarginsF FMinMargins;
  std::unique_ptr<TCanvas> FSheet;
  std::optional<TJobMemory> FMemory;
  bool FValid = false;
  bool FStarted = false;
  std::string FPdfPath;
  bool FInPage = false;
  int32_t FPages = 0;
};

}  // namespace

std::vector<std::string> PrinterNames() {
  std::vector<std::string> names;
  if (TFakePrinters::Instance().Active()) {
    for (const TFakePrinter& p : TFakePrinters::Instance().Printers()) names.push_back(p.Name);
    return names;
  }
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
  return names;
}

std::string DefaultPrinterName() {
  if (TFakePrinters::Instance().Active()) {
    for (const TFakePrinter& p : TFakePrinters::Instance().Printers())
      if (p.IsDefault) return p.Name;
    return {};
  }
  return QPrinterInfo::defaultPrinterName().toStdString();
}

bool PrinterExists(const std::string& name) {
  if (name.empty()) return false;
  const std::vector<std::string> names = PrinterNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<TPrinterPaper> PrinterPapers(const std::string& name) {
  if (TFakePrinters::Instance().Active()) {
    const TFakePrinter* p = TFakePrinters::Instance().Find(name);
    return p ? p->Papers : std::vector<TPrinterPaper>{};
  }
  std::vector<TPrinterPaper> papers;
  const QPrinterInfo info = QPrinterInfo::printerInfo(Q(name));
  if (info.isNull()) return papers;
  for (const QPageSize& size : info.supportedPageSizes()) {
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // Sizes are in tenths of a millimetre, short side first, whichever way the driver lists them:
    // A4 gives 2100 and 2970.
    papers.push_back(TPrinterPaper{static_cast<int32_t>(std::lround(std::min(mm.width(), mm.height()) * 10)),
                                   static_cast<int32_t>(std::lround(std::max(mm.width(), mm.height()) * 10)),
                                   size.name().toStdString()});
  }
  return papers;
}

bool PrinterMinimumMargins(const std::string& name, int32_t widthTwips, int32_t heightTwips, bool landscape,
                           TRect& thousandths) {
  // Cleared first, so the caller finds zeros when the printer is unknown.
  thousandths = TRect{};
  if (TFakePrinters::Instance().Active()) {
    const TFakePrinter* p = TFakePrinters::Instance().Find(name);
    if (!p) return false;
    ++TFakePrinters::Instance().MarginQueries;
    const TRect& m = p->MinMargins;
    // The edges turn with the sheet.
    thousandths = landscape ? TRect{m.Top, m.Right, m.Bottom, m.Left} : m;
    return true;
  }
  const QPrinterInfo info = QPrinterInfo::printerInfo(Q(name));
  if (info.isNull()) return false;
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setPageSize(SheetSize(std::min(widthTwips, heightTwips), std::max(widthTwips, heightTwips), {}));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPageLayout layout = printer.pageLayout();
  // The unit is changed before the margins are read, since Thousandths expects inches.
  layout.setUnits(QPageLayout::Inch);
  const QMarginsF m = layout.minimumMargins();
  thousandths = TRect{Thousandths(m.left()), Thousandths(m.top()), Thousandths(m.right()), Thousandths(m.bottom())};
  return true;
}

bool ShowPrinterProperties(const std::string& name) {
  if (TFakePrinters::Instance().Active()) {
    if (!TFakePrinters::Instance().Find(name)) return false;
    ++TFakePrinters::Instance().PropertiesShown;
    return TFakePrinters::Instance().PropertiesAccepted;
  }
  const QPrinterInfo info = QPrinterInfo::printerInfo(Q(name));
  if (info.isNull()) return false;
  QPrinter printer(info, QPrinter::HighResolution);
  // The dialog starts from what was chosen earlier in this run.
  ApplyChosenSettings(name, printer);
  QPageSetupDialog dialog(&printer, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return false;
  // The printer object ends with this call, so only the paper source and colour mode stored here
  // reach later jobs. The key is the name as passed in, the same one a job looks up. A cancelled
  // dialog leaves the earlier choice in place.
  ChosenSettings()[name] = TChosenPrinterSettings{printer.paperSource(), printer.colorMode()};
  return true;
}

std::unique_ptr<TPrintJob> TPrintJob::Create(const std::string& printer, const std::string& pdfPath) {
  auto job = std::make_unique<TQtPrintJob>(printer, pdfPath);
  if (!job->Valid()) return nullptr;
  return job;
}

// Follows the order of the TQtPrintJob constructor, so both name the same file. The result is
// empty when the output goes to a real printer.
std::string TPrintJob::OutputFile(const std::string& printer, const std::string& pdfPath) {
  if (!pdfPath.empty()) return pdfPath;
  if (TFakePrinters::Instance().Active())
    if (const TFakePrinter* fake = TFakePrinters::Instance().Find(printer)) return fake->Output;
  return {};
}

TFakePrinters& TFakePrinters::Instance() {
  static TFakePrinters s;
  return s;
}

// Also resets the counters and the dialog's answer, so each use starts from known values.
void TFakePrinters::Begin(std::vector<TFakePrinter> printers) {
  FActive = true;
  FPrinters = std::move(printers);
  MarginQueries = 0;
  PropertiesShown = 0;
  PropertiesAccepted = true;
}

// The counters are left as they are and can still be read afterwards.
void TFakePrinters::End() {
  FActive = false;
  FPrinters.clear();
}

// The pointer leads into FPrinters and holds only until Begin or End changes the list. A print job
// therefore copies what it needs in its constructor.
const TFakePrinter* TFakePrinters::Find(const std::string& name) const {
  for (const TFakePrinter& p : FPrinters)
    if (p.Name == name) return &p;
  return nullptr;
}
