#include "services/printing/PrintRun.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/ClipboardText.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/layout/paint/DocumentPaint.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldIndex.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/CommandIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/CommandLine.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/DateTime.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Printers.h"
#include "services/printing/MinMargins.h"
#include "services/printing/PrintDialog.h"
#include "services/printing/PrintingView.h"
#include "services/printing/PrintPlan.h"
#include "services/printing/SheetLayout.h"
#include "services/printing/TwoSidedForms.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/manager/CommandFamilies.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/dialogs/page/PageSettingsDialog.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr uint32_t sePrintDocument = 2080;
constexpr uint8_t omPrintAttachedEnvelopes = 13, omSectionMarginsOutside = 19, omMarginsTooSmall = 20;
constexpr uint32_t kViewHideWhiteSpace = 0x08;
// [General] "Flags": the fields of the main text are updated before printing.
constexpr uint32_t kUpdateFieldsOnPrint = 1u << 29;
constexpr uint8_t ftPrintDate = 23;

bool UpdatesFieldsOnPrint(const TDoc& doc) {
  return (GeneralOptions.Flags & kUpdateFieldsOnPrint) != 0 && !DocState(doc).IsReadOnly();
}

void UpdateMainTextFields(TDoc& doc) {
  TTextRange range{};
  DocText(doc).GetMainTextRange(range);
  UpdateFields(doc, nullptr, &range, UpdatableFieldTypes());
}

// The print time just changed: every PRINTDATE field shows it.
void UpdatePrintDateFields(TDoc& doc) {
  DocFields(doc).RebuildFieldIndex();
  const std::vector<TField*>& fields = DocFields(doc).FieldIndex->Fields;
  if (std::none_of(fields.begin(), fields.end(),
                   [](const TField* f) { return f->Kind == fkField && f->TypeId == ftPrintDate; }))
    return;
  TFieldTypeSet printDate;
  printDate.set(ftPrintDate);
  TCompoundFragment stories;
  DocSelection(doc).GetAllStoryRanges(stories);
  UpdateFields(doc, &stories, nullptr, printDate);
  DocView(doc).FinishPageDependentFields(true);
}

std::string DocumentTitle(const TDoc& doc) {
  std::string name = DocFiles(doc).FilePath.substr(DocFiles(doc).FilePath.rfind('/') + 1);
  return name.empty() ? std::string("Document") : name;
}

// The file of job n of a run: the first takes the chosen name, later ones
// "name-2.pdf" onwards, passing over files that exist already.
std::string NumberedJobFile(const std::string& base, int32_t& lastNumber, int32_t job) {
  if (job == 0 || base.empty()) return base;
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = hasExt ? base.substr(0, dot) : base;
  const std::string ext = hasExt ? base.substr(dot) : std::string();
  for (;;) {
    const std::string path = stem + "-" + std::to_string(++lastNumber) + ext;
    if (!FileExists(path)) return path;
  }
}

class TPrintRun {
 public:
  TPrintRun(TDoc& doc, const TPrintChoice& choice) : FDoc(doc), FChoice(choice) {
    if (!choice.Printer.empty()) FPapers = PrinterPapers(choice.Printer);
    FOutput = TPrintJob::OutputFile(choice.Printer, choice.PdfPath);
  }

  TPrintOutcome Run(std::vector<int32_t> list) {
    LastPrintRunJobs().clear();
    FList = std::move(list);
    for (int32_t p : FList) FGeometry.push_back(Geometry(p));
    if (!Layout()) return poCancelled;
    const int32_t n = static_cast<int32_t>(FList.size());
    TPrintPlanInput in;
    in.Entries = n;
    in.PerSheet = FLayout.PerSheet;
    in.Copies = std::max(1, FChoice.Copies);
    in.Collate = FChoice.Collate;
    in.CopiesReading = std::max(1, FChoice.Copies);
    in.Booklets = FChoice.Booklets;
    in.TwoSided = FChoice.TwoSided || FChoice.Booklets;
    in.Code = in.TwoSided ? FChoice.Code : TTwoSidedCode{};
    int32_t progress = in.Copies * n;
    if (in.Booklets) {
      if (FLayout.Columns % 2 != 0) {
        InfoMsg(Txt(txtBookletLandscape));
        return poRefused;
      }
      in.Booklet = BookletSlotList(n, FChoice.BookletSize, FLayout.PerSheet, FLayout.Columns);
      progress = in.Copies * static_cast<int32_t>(in.Booklet.size());
    }
    FDuplex = in.TwoSided && in.Code.Duplex == 1;
    const std::vector<TPrintPass> plan = PlanPrintRun(in);
    GetMainWindowService().BeginProgress(std::max<int32_t>(1, progress), Txt(txtPrintingProgress));
    struct TEndProgress {
      ~TEndProgress() { GetMainWindowService().EndProgress(false); }
    } endProgress;
    for (size_t j = 0; j < plan.size(); ++j) {
      const TPrintPass& pass = plan[j];
      // The earlier job has reached the printer, complete, before the user
      // is asked to load or turn the stack.
      if (pass.Prompt >= 0 &&
          !ShowTwoSidedPrintPrompt(FChoice.TargetName, pass.PromptSheets, pass.Prompt, FChoice.Code))
        return poStopped;
      const TPrintOutcome outcome = RunJob(static_cast<int32_t>(j), pass);
      if (outcome != poPrinted) return outcome;
    }
    return poPrinted;
  }

 private:
  TPrintOutcome RunJob(int32_t number, const TPrintPass& pass) {
    const std::string file = NumberedJobFile(FOutput, FLastFileNumber, number);
    FJobFile = file;
    LastPrintRunJobs().push_back(TPrintedJob{file, {}});
    FJob = TPrintJob::Create(FChoice.Printer, file);
    if (!FJob) {
      ErrorMsg(Txt(txtCannotInitPrinter));
      return poFailed;
    }
    FSlot = 0;
    FHaveSheet = false;
    FPageStarted = false;
    FCutSide = false;
    FFailed = false;
    if (!FJob->Begin(DocumentTitle(FDoc))) return Fail(true);
    for (const TPrintStep& step : pass.Steps) {
      if (FFailed) break;
      switch (step.Kind) {
        case skSlot:
          if (step.Cut) FCutSide = true;
          PrintSlot(step.Index);
          break;
        case skSkipSlot: ++FSlot; break;
        case skBlankSide: PrintBlankSide(); break;
      }
    }
    if (FFailed) return Fail(false);
    if (FPageStarted) EndSheetSide();
    if (FFailed || !FJob->End()) return Fail(false);
    FJob.reset();
    return poPrinted;
  }

  TPrintPageGeometry Geometry(int32_t pageIndex) {
    TPrintPageGeometry g;
    TPage* page = GetPage(FDoc, pageIndex);
    if (!page || !page->Section) return g;
    const TPageParams& p = page->Section->PageParams;
    g.Width = p.PageWidth;
    g.Height = p.PageHeight;
    g.Landscape = p.Orientation == 1;
    g.Left = p.LeftMargin;
    g.Right = p.RightMargin;
    g.Top = page->HeaderShown ? p.HeaderDistance : p.TopMargin;
    g.Bottom = page->FooterShown ? p.FooterDistance : p.BottomMargin;
    g.Section = page->Section->Index;
    return g;
  }

  TRect Unprintable(const TSheet& sheet) const {
    if (FChoice.Printer.empty()) return TRect{};
    return PrinterMinMarginsTwips(FChoice.Printer, sheet.Width, sheet.Height, sheet.Landscape);
  }

  // The sheet layout and the margin question; false when the user
  // cancels.
  bool Layout() {
    FLayout = ChooseSheetLayout(FChoice.PerSheetChoice, FGeometry, FChoice.PaperRow);
    int32_t problem = -1;
    FFit = MarginFitFactor(FLayout, FGeometry, [this](const TSheet& s) { return Unprintable(s); }, problem);
    if (FFit < 1.0) {
      uint16_t answer;
      if (FLayout.PerSheet > 1 || FLayout.PaperRow >= 0) {
        answer = ShowOptionalMessage(Txt(txtOptMarginsTooSmall), mkConfirm, omMarginsTooSmall);
      } else {
        const int32_t section = problem >= 0 ? FGeometry[static_cast<size_t>(problem)].Section : 0;
        answer = ShowOptionalMessageFmt(Txt(txtOptSectionMarginsOutside), {section + 1}, mkConfirm,
                                        omSectionMarginsOutside);
      }
      if (answer == idCancel) return false;
      if (answer == idNo) FFit = 1.0;
    }
    FSlot = 0;
    return true;
  }

  // A failure is reported once; the job is dropped.
  TPrintOutcome Fail(bool atStart) {
    FJob->Abort();
    FJob.reset();
    if (!FChoice.PdfPath.empty())
      ErrorMsg(::Format(Txt(txtPrintCannotWriteFile), {FJobFile}));
    else
      ErrorMsg(Txt(atStart ? txtCannotInitPrinter : txtPrintJobFailed));
    return poFailed;
  }

  void SelectSheetPaper(const TSheet& sheet) {
    if (FHaveSheet && sheet == FSheet) return;
    std::string name;
    if (!FPapers.empty() && FindPrinterPaper(FPapers, sheet.Width, sheet.Height) < 0)
      name = CustomPaperName(sheet.Width, sheet.Height);
    TPrintJob::TDuplex duplex = TPrintJob::dxNone;
    if (FDuplex) {
      // Book binding turns portrait sheets about the long edge, tablets
      // turn landscape ones so.
      const bool tablet = FChoice.Code.Binding == 1;
      duplex = tablet == sheet.Landscape ? TPrintJob::dxLongEdge : TPrintJob::dxShortEdge;
    }
    FJob->SetDuplex(duplex);
    FJob->SetSheet(sheet.Width, sheet.Height, sheet.Landscape, name);
    FSheet = sheet;
    FHaveSheet = true;
  }

  void PrintSlot(int32_t i) {
    const int32_t per = FLayout.PerSheet;
    if (i < static_cast<int32_t>(FList.size())) {
      PrintPageInSlot(i);
    } else if (per > 1) {
      // In two passes every sheet side counts, a side of blank slots too.
      if (!FPageStarted && FSlot % per == 0 && (FChoice.TwoSided || FChoice.Booklets)) StartBlankSide();
      if (FPageStarted) Recorded().Sides.back().Pages.push_back(-1);
      ++FSlot;
      if (FSlot % per == 0 && FPageStarted) EndSheetSide();
    }
    GetMainWindowService().SetProgress(FSlot);
  }

  // A side starts with nothing on it yet, on the sheet of the first page.
  void StartBlankSide() {
    if (!FHaveSheet && !FGeometry.empty()) SelectSheetPaper(SheetForPage(FLayout, FGeometry.front()));
    StartSide();
  }

  void StartSide() {
    FCanvas = FJob->BeginPage();
    if (!FCanvas) {
      FFailed = true;
      return;
    }
    FPageStarted = true;
    Recorded().Sides.emplace_back();
  }

  TPrintedJob& Recorded() { return LastPrintRunJobs().back(); }

  void PrintBlankSide() {
    if (FPageStarted) EndSheetSide();
    StartBlankSide();
    if (!FFailed) EndSheetSide();
  }

  // Dotted lines between the spreads of a booklet side, a dot every third
  // pixel of the job, on the grid as shrunk by the fit factor.
  void DrawCutLines() {
    if (!FCanvas || !FHaveSheet) return;
    const double sheetW = double(FSheet.Width) * FJob->DpiX() / 1440,
                 sheetH = double(FSheet.Height) * FJob->DpiY() / 1440;
    // Sheet pixels from the paper's corner; the canvas counts from the
    // printable area's.
    const TPoint offset = FJob->PhysicalOffset();
    const int32_t left = static_cast<int32_t>(std::lround(sheetW * (1 - FFit) / 2)) - offset.X;
    const int32_t top = static_cast<int32_t>(std::lround(sheetH * (1 - FFit) / 2)) - offset.Y;
    const int32_t right = static_cast<int32_t>(std::lround(left + sheetW * FFit));
    const int32_t bottom = static_cast<int32_t>(std::lround(top + sheetH * FFit));
    FCanvas->SetTransform(TCanvasTransform{});
    FCanvas->Pen = TPenSpec{clBlack, 1, TPenStyle::psDot, TPenMode::pmCopy};
    auto line = [this](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
      FCanvas->MoveTo(x0, y0);
      FCanvas->LineTo(x1, y1);
    };
    auto vertical = [&](int32_t x) { line(x, top, x, bottom); };
    auto horizontal = [&](int32_t y) { line(left, y, right, y); };
    const int32_t columns = FLayout.Columns, rows = FLayout.Rows;
    for (int32_t m = 1; m <= columns / 2 - 1; ++m) vertical(left + 2 * m * (right - left) / columns);
    for (int32_t m = 1; m <= rows - 1; ++m) horizontal(top + m * (bottom - top) / rows);
    if (FLayout.PaperRow >= 0 || FFit < 1.0) {
      vertical(left);
      vertical(right - 1);
      horizontal(top);
      horizontal(bottom - 1);
    }
  }

  // Pages are laid out at the job's resolution and placed on the sheet by
  // the canvas's transform: scaled into their cell (pages per sheet, the
  // fit factor), turned there when they print turned.
  void PrintPageInSlot(int32_t i) {
    const int32_t pageIndex = FList[static_cast<size_t>(i)];
    TPage* page = GetPage(FDoc, pageIndex);
    if (!page) return;
    const TPrintPageGeometry& g = FGeometry[static_cast<size_t>(i)];
    const TSheet sheet = SheetForPage(FLayout, g);
    // A sheet change reaches the device between sheet sides only.
    if (!(FHaveSheet && sheet == FSheet) && FPageStarted) EndSheetSide();
    SelectSheetPaper(sheet);
    const int32_t zoom = PrintingZoom(FJob->DpiY());
    if (zoom != DocZoom(FDoc).Zoom) DocView(FDoc).SetZoom(zoom);
    page->Pixels = TRect{};
    page->UpdatePixelRects();
    const int32_t pw = page->Pixels.Right - page->Pixels.Left, ph = page->Pixels.Bottom - page->Pixels.Top;
    if (pw <= 0 || ph <= 0) return;
    // The laid-out page to its printed size: its size on paper at the
    // page's scale, along each of its own axes.
    const double scale = PageScale(FLayout, sheet, g) * FFit;
    const double sx = scale * page->Width() * FJob->DpiX() / 1440.0 / pw;
    const double sy = scale * page->Height() * FJob->DpiY() / 1440.0 / ph;
    const bool turned = PageTurned(FLayout, g);
    const double w = turned ? ph * sy : pw * sx, h = turned ? pw * sx : ph * sy;
    // The grid, shrunk by the fit factor, is centred on the sheet; the page
    // is centred in its cell.  Coordinates count from the paper's corner.
    const double sheetW = double(sheet.Width) * FJob->DpiX() / 1440,
                 sheetH = double(sheet.Height) * FJob->DpiY() / 1440;
    const double gridW = sheetW * FFit, gridH = sheetH * FFit;
    const double cellW = gridW / FLayout.Columns, cellH = gridH / FLayout.Rows;
    const int32_t q = FSlot % FLayout.PerSheet;
    const int32_t column = q % FLayout.Columns, row = q / FLayout.Columns;
    const TPoint offset = FJob->PhysicalOffset();
    const double x = (sheetW - gridW) / 2 + column * cellW + (cellW - w) / 2 - offset.X;
    const double y = (sheetH - gridH) / 2 + row * cellH + (cellH - h) / 2 - offset.Y;
    if (!FPageStarted) {
      StartSide();
      if (FFailed) return;
    }
    std::vector<int32_t>& slots = Recorded().Sides.back().Pages;
    while (static_cast<int32_t>(slots.size()) < FSlot % FLayout.PerSheet) slots.push_back(-1);
    slots.push_back(pageIndex);
    // A quarter turn counter-clockwise brings the page's top to the left:
    // its point (u, v) goes to (v, width - u).
    FCanvas->SetTransform(turned ? TCanvasTransform{0, -sx, sy, 0, x, y + pw * sx}
                                 : TCanvasTransform{sx, 0, 0, sy, x, y});
    // Nothing of the page reaches beyond it into the next cell.
    const TRect pageArea = Rect(0, 0, pw, ph);
    FCanvas->BeginPaintPass(&pageArea);
    PaintPageAt(*page, *FCanvas, 0, 0);
    FCanvas->EndPaintPass();
    FCanvas->SetTransform(TCanvasTransform{});
    ++FSlot;
    if (FSlot % FLayout.PerSheet == 0) EndSheetSide();
  }

  void EndSheetSide() {
    if (!FPageStarted) return;
    if (FCutSide && FChoice.CutLines && FLayout.PerSheet > 2) {
      DrawCutLines();
      Recorded().Sides.back().CutLines = true;
    }
    FCutSide = false;
    FPageStarted = false;
    FCanvas = nullptr;
    if (!FJob->EndPage()) FFailed = true;
  }

  TDoc& FDoc;
  const TPrintChoice& FChoice;
  std::unique_ptr<TPrintJob> FJob;
  std::string FOutput, FJobFile;
  int32_t FLastFileNumber = 1;
  bool FDuplex = false;
  bool FCutSide = false;
  std::vector<TPrinterPaper> FPapers;
  std::vector<int32_t> FList;
  std::vector<TPrintPageGeometry> FGeometry;
  TSheetLayout FLayout;
  double FFit = 1.0;
  int32_t FSlot = 0;
  TSheet FSheet;
  bool FHaveSheet = false;
  bool FPageStarted = false;
  bool FFailed = false;
  TCanvas* FCanvas = nullptr;
};

// Selects the attached envelopes (from the first line of the first one to
// the end of the main text) and offers them to the Envelopes command.
void OfferAttachedEnvelopes(TDoc& doc, int32_t envelopes) {
  const int32_t first = GetPageCount(doc) - envelopes;
  int32_t par = INT32_MAX;
  GetDocViewService().ForEachPageTextArea(doc, [&](int32_t page, int32_t p) {
    if (page == first) par = std::min(par, p);
  });
  if (par == INT32_MAX) return;
  const int32_t last = DocCore(doc).GetStoryEnd(stMain);
  DocSelection(doc).SetSelection(par, 0, last, DocCore(doc).GetParLength(last), 0);
  if (IsCommandEnabled(cmdEnvelopes)) {
    ExecuteCommand(cmdEnvelopes);
    const int32_t end = DocCore(doc).GetStoryEnd(stMain);
    DocSelection(doc).SetSelection(end, DocCore(doc).GetParLength(end), end, DocCore(doc).GetParLength(end), 0);
  }
}

// A copy of the selection, laid out in print layout on a window without a
// screen; null when nothing could be copied.
TDocPtr LaidOutCopyOfSelection(TDoc& source) {
  TClipDocumentIo& io = ClipDocumentIo();
  const std::string rtf = io.Write(source, ClipRangeOf(source), cdRtf, -1, std::string());
  if (rtf.empty()) return nullptr;
  TDocPtr copy(NewHeadlessDoc());
  DocFiles(*copy).InitNewDocument();
  DocCore(*copy).SetMode(mfNoWindow, true);
  TClipReadRequest request;
  request.Format = cdRtf;
  request.Data = rtf;
  TClipReadResult result;
  if (!io.Read(*copy, request, result)) return nullptr;
  DocState(*copy).Window = new TOffscreenDocWindow(1024, 768);
  DocCore(*copy).SetMode(mfDestroyWindow, true);
  DocCore(*copy).SetMode(mfNoWindow, false);
  DocView(*copy).ViewMode = vmPrintLayout;
  DocView(*copy).SetZoom(100);
  if (UpdatesFieldsOnPrint(*copy)) UpdateMainTextFields(*copy);
  PaginateAll(*copy);
  return copy;
}

class TPrintCommand : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdPrintDocument; }
  void Execute(TCommandId, const void*) override {
    TDoc* doc = GetCommandTargetDoc();
    if (!doc) return;
    FireSoundEvent(sePrintDocument);
    PrintDocument(*doc);
  }
};

TPrintCommand g_printCommand;

}  // namespace

std::vector<TPrintedJob>& LastPrintRunJobs() {
  static std::vector<TPrintedJob> jobs;
  return jobs;
}

TPrintOutcome RunPrintJob(TDoc& doc, const TPrintChoice& choice, int32_t envelopes) {
  // A printer that cannot be opened is reported before the view changes.
  if (!TPrintJob::Create(choice.Printer, choice.PdfPath)) {
    ErrorMsg(Txt(txtCannotInitPrinter));
    return poFailed;
  }
  TPrintingView view(doc);
  if (choice.Range != prSelection) {
    DocInfo(doc).Properties.Auto.Printed = Now();
    if (!DocState(doc).IsReadOnly()) UpdatePrintDateFields(doc);
  }
  std::vector<TPageRange> ranges = choice.Ranges;
  const int32_t count = GetPageCount(doc);
  if (ranges.empty() && count - envelopes > 0) ranges.push_back(TPageRange{0, count - envelopes - 1});
  TPrintRun run(doc, choice);
  return run.Run(BuildPrintPageList(ranges, choice.Subset, choice.Reverse));
}

namespace {

// What the Print command does around its dialog: white space between pages
// shown, the main text's fields brought up to date when the options ask for
// it, the document in print layout and paginated; and the view put back
// afterwards.
class TPrintPreparation {
 public:
  explicit TPrintPreparation(TDoc& doc)
      : FDoc(doc),
        FMode(DocView(doc).ViewMode),
        FWhiteSpace((ViewOptions.Flags & kViewHideWhiteSpace) != 0 && IsCommandEnabled(cmdWhiteSpace)) {
    if (FWhiteSpace) ExecuteCommand(cmdWhiteSpace);
    if (UpdatesFieldsOnPrint(doc)) UpdateMainTextFields(doc);
    if (DocView(doc).ViewMode != vmPrintLayout) DocView(doc).SetViewMode(vmPrintLayout);
    PaginateAll(doc);
  }
  ~TPrintPreparation() {
    // The session may have ended, closing the document, while a dialog of
    // the print was up: there is nothing left to restore.
    if (!IsOpenDocument(&FDoc)) return;
    if (FWhiteSpace && IsCommandEnabled(cmdWhiteSpace)) ExecuteCommand(cmdWhiteSpace);
    if (DocView(FDoc).ViewMode != FMode) DocView(FDoc).SetViewMode(FMode);
    // The document window takes the keys again.
    if (TDocForm* form = DocFormOf(&FDoc); form && form->CanFocus()) form->SetFocus();
  }
  TPrintPreparation(const TPrintPreparation&) = delete;
  TPrintPreparation& operator=(const TPrintPreparation&) = delete;

 private:
  TDoc& FDoc;
  uint8_t FMode;
  bool FWhiteSpace;
};

}  // namespace

void PrintDocument(TDoc& doc) {
  TPrintPreparation prepared(doc);
  const int32_t count = GetPageCount(doc);
  if (count <= 0) return;
  const int32_t envelopes = DocFormats(doc).CountEnvelopePages();
  const int32_t current = std::clamp(GetDocViewService().PageOfPos(doc, DocSelection(doc).Caret.Pos), 0, count - 1);
  TPrintChoice choice;
  if (StartMode() == smPrint && !PrinterName().empty()) {
    // The printer named on the command line: all pages, one copy, no
    // dialog.
    choice.Printer = PrinterName();
  } else if (!ShowPrintDialog(doc, count, envelopes, current, choice,
                              StartMode() == smPrint && HasSwitch(swNoPrintDialog))) {
    return;
  }
  if (choice.Range == prSelection) {
    // The selection prints from a copy of its own, envelopes and all.
    TDocPtr copy = LaidOutCopyOfSelection(doc);
    if (copy) (void)RunPrintJob(*copy, choice, 0);
    return;
  }
  const TPrintOutcome outcome = RunPrintJob(doc, choice, envelopes);
  if ((outcome == poPrinted || outcome == poStopped) && envelopes > 0 &&
      ShowOptionalMessage(Txt(txtOptPrintAttachedEnvelopes), mkConfirm, omPrintAttachedEnvelopes) == idYes)
    OfferAttachedEnvelopes(doc, envelopes);
}

TPrintOutcome PrintDocumentToPdf(TDoc& doc, const std::string& pdfPath, const std::vector<TPageRange>& ranges) {
  TPrintPreparation prepared(doc);
  if (GetPageCount(doc) <= 0) return poFailed;
  TPrintChoice choice;
  choice.PdfPath = pdfPath;
  choice.TargetName = pdfPath;
  choice.Range = ranges.empty() ? prAllPages : prPageRanges;
  choice.Ranges = ranges;
  return RunPrintJob(doc, choice, DocFormats(doc).CountEnvelopePages());
}

void RegisterPrinting() {
  AddCommandFamilyPart(TCommandFamily::File, &g_printCommand);
  SetPrinterMarginsSource([](int32_t width, int32_t height, uint8_t orientation, TPrinterMargins& out) {
    TRect m{};
    const bool known = DefaultPrinterMinMargins(width, height, orientation, m);
    out = TPrinterMargins{m.Left, m.Top, m.Right, m.Bottom};
    return known;
  });
  SetPrintableAreaSource(&DefaultPrinterMinMargins);
}

void UnregisterPrinting() {
  RemoveCommandFamilyPart(TCommandFamily::File, &g_printCommand);
  SetPrinterMarginsSource(nullptr);
  SetPrintableAreaSource(nullptr);
}
