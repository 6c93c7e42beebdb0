// render: opens a document through the open pipeline and paints its pages
// as the print layout view shows them, one PNG picture per page.
//   render FILE OUTDIR [--pages FIRST-LAST] [--zoom PERCENT]
// writes OUTDIR/page-1.png, ... (page numbers from 1; OUTDIR is made when
// missing).
//   render --pdf FILE OUT.pdf [--pages FIRST-LAST]
// prints the pages into a PDF file through the print run of File > Print
// to a file (every page but attached envelopes without --pages).
// Exit status 0 on success, 2 with a one-line message on standard error
// when the file cannot be read or the pictures or the PDF file cannot be
// written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/FontManager.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/Constant.h"
#include "foundation/files/TempFiles.h"
#include "foundation/settings/Options.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "platform/testing/TestSeams.h"
#include "services/printing/PageRanges.h"
#include "services/printing/PrintRun.h"
#include "tools/common/PrintLayout.h"
#include "tools/common/QuietLoad.h"

namespace {

int Fail(const std::string& message) { return FailLine("render", message); }

int Usage() {
  return Fail(
      "usage: render FILE OUTDIR [--pages FIRST-LAST] [--zoom PERCENT] | render --pdf FILE OUT.pdf "
      "[--pages FIRST-LAST]");
}

bool ParseRange(const std::string& text, int32_t& first, int32_t& last) {
  char* end = nullptr;
  const long a = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || a < 1) return false;
  long b = a;
  if (*end == '-') {
    const char* rest = end + 1;
    b = std::strtol(rest, &end, 10);
    if (end == rest || b < a) return false;
  }
  if (*end) return false;
  first = static_cast<int32_t>(a);
  last = static_cast<int32_t>(std::min<long>(b, 100000));
  return true;
}

// Prints the laid-out document into the PDF file as File > Print does; the
// message the print run gave when it failed.
int PrintToPdf(TDoc& doc, const std::string& pdf, bool ranged, int32_t first, int32_t last) {
  std::vector<TPageRange> ranges;
  if (ranged) ranges.push_back(TPageRange{first - 1, std::min(last, GetPageCount(doc)) - 1});
  if (ranged && ranges[0].First > ranges[0].Last)
    return Fail("the document has " + std::to_string(GetPageCount(doc)) + " pages");
  TMessageBoxScript::Instance().Begin();
  const TPrintOutcome outcome = PrintDocumentToPdf(doc, pdf, ranges);
  const std::vector<TShownMessage> shown = TMessageBoxScript::Instance().Shown();
  TMessageBoxScript::Instance().End();
  if (outcome == poPrinted && shown.empty()) return 0;
  return Fail(shown.empty() ? "cannot print \"" + pdf + "\"" : shown.front().Text);
}

}  // namespace

int main(int argc, char** argv) {
  // The private temporary folder goes when the tool ends, as the program's does.
  std::atexit([] { CleanTempFiles(); });
  const bool pdf = argc > 1 && std::string(argv[1]) == "--pdf";
  if (argc < (pdf ? 4 : 3)) return Usage();
  const std::string file = argv[pdf ? 2 : 1], folder = argv[pdf ? 3 : 2];
  int32_t first = 1, last = INT32_MAX, zoom = 100;
  bool ranged = false;
  for (int i = pdf ? 4 : 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pages" && i + 1 < argc) {
      if (!ParseRange(argv[++i], first, last)) return Usage();
      ranged = true;
    } else if (a == "--zoom" && i + 1 < argc && !pdf) {
      zoom = std::atoi(argv[++i]);
      if (zoom < MinZoom || zoom > MaxZoom)
        return Fail("the zoom runs from " + std::to_string(MinZoom) + " to " + std::to_string(MaxZoom));
    } else {
      return Usage();
    }
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TApp app(argc, argv);
  RegisterFilterReaders();
  // The program's start-up constants (field names among them), for a 1024-pixel screen at 96 dpi.
  InitConstants(1024, 96, 1024);
  TFontManager fonts;
  InstallLayoutServices();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  std::string error;
  if (!LoadQuietly(doc, file, error)) return Fail(error);
  DocCore(doc).SetMode(mfNoWindow, true);
  DocView(doc).SetZoom(zoom);
  if (pdf) {
    CreateColorManager();
    TPageWindow window;
    window.Size = TSize{1024, 768};
    LayOutPrintPages(doc, window);
    const int status = PrintToPdf(doc, folder, ranged, first, last);
    EndPrintLayout(doc);
    return status;
  }
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return Fail("cannot make the folder \"" + folder + "\": " + made.message());
  // The print layout in one column of pages, each shown alone in a window
  // of its size, painted as the document window paints.
  GeneralOptions.FlagsDOff |= 0x02;
  TPageWindow window;
  const int32_t count = LayOutPrintPages(doc, window);
  int32_t widest = 1, tallest = 1;
  // A page's size at the zoom; the pages' boxes take their pixels when
  // the pages are arranged below.
  for (int32_t i = 0; i < count; ++i) {
    const TPage& page = *GetPage(doc, i);
    widest = std::max(widest, DocView(doc).TwipsToPixelsX(page.Width()));
    tallest = std::max(tallest, DocView(doc).TwipsToPixelsY(page.Height()));
  }
  CreateServiceBitmap(widest, tallest);
  window.Size = TSize{widest, tallest};
  DocView(doc).ArrangePages();
  DocCore(doc).SetMode(mfFirstVisiblePageOnly, true);
  int status = 0;
  // Each page is painted into the service bitmap's top left corner (no
  // copy to a picture of its own) and encoded from there.
  for (int32_t n = first; n <= std::min(last, count) && status == 0; ++n) {
    TPage* page = GetPage(doc, n - 1);
    if (!page) break;
    const TRect r = page->Pixels;
    window.Size = TSize{r.Right - r.Left, r.Bottom - r.Top};
    DocView(doc).ViewOrigin = TPoint{r.Left, r.Top};
    DocView(doc).PaintDocument(nullptr, nullptr);
    const std::string out = folder + "/page-" + std::to_string(n) + ".png";
    try {
      TFileStream stream(out, fmCreate);
      SavePngArea(ServiceBitmap()->Bitmap(), TRect{0, 0, window.Size.cx, window.Size.cy}, stream, TPngEffort::Fastest);
    } catch (const std::exception& e) {
      status = Fail("cannot write \"" + out + "\": " + e.what());
    }
  }
  EndPrintLayout(doc);
  FreeServiceBitmap();
  return status;
}
