// The document benchmark: opening, laying out, painting, editing and saving
// documents of 10, 100, 500 and 2,000 pages, measured on RTF files that it
// writes itself into a private temporary folder.
//
//   bench_document [--json] [--cpu-time] [--pages N,N,...] [--kinds plain,mixed]
//                  [--runs N] [--keystrokes N] [--speed-only]
//                  [--keep-documents DIR [--write-documents]]
//
// Two kinds of document: "plain" (Letter pages, 12-point Times New Roman,
// paragraphs of 60 to 140 words with a few bold and italic words) and
// "mixed" (a style sheet with headings and a quotation style, bulleted and
// numbered lists, bordered tables with a shaded heading row, inline PNG
// pictures and a footer with the page number).  The number of paragraphs
// for a page count is found by laying out a sample of each kind first; the
// page counts reached are printed with the figures.
//
// Each size and kind is measured over --runs runs (5 by default), each run
// on a document opened anew: open (the open pipeline reading the RTF file),
// paginate every page, paint every page into the service bitmap, save as
// RTF (to a file, flushed and renamed like every save; and to memory, the
// writer alone).  A figure's median and spread (slowest less fastest run)
// are printed, and for every size the figures per page (median over the
// page count), which stay about the same from size to size while the costs
// grow linearly with the document; for each size larger than the one typed
// in (below), how much each figure per page grew from that size, per cent
// (growth_*).  On the largest document of each kind
// of at most 500 pages (the smallest when all are larger) one character at a
// time is typed in the middle, --keystrokes times (1000 by default), each a
// typing operation of the edit dispatcher in a document with a window, which
// re-lays out and repaints through the post-edit work, --runs times on the
// document opened anew: the median and the spread of the runs' medians and
// 99th percentiles and the slowest keystroke are printed, with the mean
// time of the post-edit pagination and of the painting, once repainting the
// lines the keystroke changed and once the whole page.  Sentence case is timed once over a
// paragraph of 10,001 characters.
// The same document is printed into a PDF file through the print run of
// File > Print to a file (laid out in print layout first, as the render
// tool does), --runs times: the time of the print run and the file's size,
// also per page; and its first page alone into a file of its own (the size
// of one page with its fonts).
// Peak resident memory after opening and paginating is measured for each
// size in a process of its own (the program runs itself with --memory),
// --runs times; that process then paints every page and gives the heap it
// holds afterwards beyond what it held before painting (heap_paint_*: what
// painting leaves behind, as a window scrolled through the document).  The
// system's load average is printed at the start and the end (load_start,
// load_end): figures of a loaded machine compare only with figures of the
// same run conditions.
// With --speed-only only opening, paginating, painting and typing are
// measured (no saving, memory, printing or sentence case): the figures that
// move when drawing or editing code changes, in a run short enough to
// alternate old and new programs many times.
// With --write-documents the documents are only written into the folder of
// --keep-documents, and their page counts printed (bench_start renders
// them).
//
// Output: one line per figure, "name value unit"; with --json the same
// figures as one JSON object.  Exit status 0, 2 with a message on standard
// error when a document cannot be written or read.
#include <fcntl.h>
#include <sched.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/files/pipeline/DocDispFlags.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/BoxPainter.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/pictures/PNG.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/CaseConversion.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/managers/ColorManager.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Line.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "platform/system/HeapUsage.h"
#include "platform/testing/TestSeams.h"
#include "services/printing/PageRanges.h"
#include "services/printing/PrintRun.h"
#include "tools/bench/BenchFigures.h"
#include "tools/common/PrintLayout.h"
#include "foundation/files/TempFiles.h"

namespace {

// Times are read from the wall clock, or with --cpu-time from the process's
// processor time (steadier on a machine that other work shares).
bool CpuTime = false;

double NowMs() {
  timespec t{};
  clock_gettime(CpuTime ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double MsSince(double start) { return NowMs() - start; }

// ---- The documents

// Words in RTF form (the accented ones as code page 1252 escapes).
const char* const Words[] = {
    "the",      "layout",  "of",        "a",         "paragraph", "breaks",    "its",
    "text",     "into",    "lines",     "measuring", "every",     "character", "with",
    "fonts",    "made",    "at",        "sixteen",   "times",     "their",     "size",
    "and",      "records", "positions", "where",     "hyphens,",  "spaces",    "or",
    "tabs",     "allow",   "breaking.", "Kestrane",  "caf\\'e9",  "na\\'efve", "r\\'e9sum\\'e9",
    "document", "pages",   "boxes",     "tables",    "painting"};
constexpr int WordCount = sizeof(Words) / sizeof(Words[0]);

struct TRandom {
  uint32_t Seed;
  uint32_t Next() {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 16) & 0x7FFF;
  }
};

std::string Hex(const uint8_t* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2 + size / 64);
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
    if (i % 64 == 63) out += '\n';
  }
  return out;
}

// A 160 by 100 pixel picture with a colour gradient, as PNG in hex.
std::string PictureHex() {
  TPNGImage png;
  png.SetSize(160, 100);
  png.PixelFormat = TPixelFormat::pf24bit;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 160; ++x) png.SetPixel(x, y, TColor((x * 255 / 159) | ((y * 255 / 99) << 8) | 0x400000));
  TMemoryStream stream;
  png.SaveToStream(stream);
  return Hex(stream.Memory(), static_cast<size_t>(stream.Size()));
}

// A run of words; with formats, some bold, italic, coloured or in the
// character style.
std::string Sentence(TRandom& random, int words, bool formats, bool mixed) {
  std::string out;
  for (int w = 0; w < words; ++w) {
    const uint32_t r = random.Next();
    const char* word = Words[r % WordCount];
    std::string piece = word;
    if (formats && r % 23 == 0) {
      piece = "{\\b " + piece + "}";
    } else if (formats && r % 29 == 0) {
      piece = "{\\i " + piece + "}";
    } else if (mixed && r % 37 == 0) {
      piece = "{\\cs10\\b\\cf2 " + piece + "}";
    } else if (mixed && r % 41 == 0) {
      piece = "{\\f1\\fs20 " + piece + "}";
    } else if (mixed && r % 43 == 0) {
      piece = "{\\ul " + piece + "}";
    }
    out += piece;
    if (w + 1 < words) out += ' ';
  }
  return out;
}

const char* const FontAndColorTables =
    "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}"
    "{\\f2\\fmodern\\fcharset0 Courier New;}}\n"
    "{\\colortbl;\\red0\\green0\\blue0;\\red31\\green73\\blue125;\\red222\\green230\\blue240;}\n";

const char* const PageSetup = "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\n";

const char* const Normal = "\\pard\\plain\\s0\\sa120\\f0\\fs24 ";

std::string BodyParagraph(TRandom& random, bool mixed) {
  const int words = 60 + static_cast<int>(random.Next() % 80);
  std::string out = Normal;
  out += random.Next() % 2 ? "\\qj " : "\\ql ";
  return out + Sentence(random, words, true, mixed) + "\\par\n";
}

std::string PlainRtf(int paragraphs) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n";
  out += FontAndColorTables;
  out += "{\\stylesheet{\\s0\\sa120\\f0\\fs24 Normal;}}\n";
  out += PageSetup;
  TRandom random{20};
  for (int i = 0; i < paragraphs; ++i) out += BodyParagraph(random, false);
  return out + "}\n";
}

std::string Table(TRandom& random) {
  const int columns = 3 + static_cast<int>(random.Next() % 2);
  const int rows = 4 + static_cast<int>(random.Next() % 4);
  std::string definition = "\\trowd\\trgaph108\\trleft0";
  for (int c = 0; c < columns; ++c) {
    definition +=
        "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
    definition += "\\cellx" + std::to_string((c + 1) * 9360 / columns);
  }
  std::string out;
  for (int r = 0; r < rows; ++r) {
    std::string row = definition;
    if (r == 0) {
      row = "\\trowd\\trgaph108\\trleft0\\trhdr";
      for (int c = 0; c < columns; ++c)
        row +=
            "\\clcbpat3\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
            "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
            std::to_string((c + 1) * 9360 / columns);
    }
    out += row + "\n";
    for (int c = 0; c < columns; ++c) {
      out += "\\pard\\plain\\intbl\\f0\\fs20 ";
      if (r == 0) out += "\\b ";
      out += Sentence(random, r == 0 ? 2 : 2 + static_cast<int>(random.Next() % 10), false, false);
      out += "\\cell ";
    }
    out += "\\row\n";
  }
  return out;
}

std::string ListItems(TRandom& random, bool numbered) {
  std::string out;
  const int items = 3 + static_cast<int>(random.Next() % 3);
  for (int i = 0; i < items; ++i) {
    const bool nested = !numbered && i == 1;
    out += "\\pard\\plain\\s0\\sa60\\f0\\fs24";
    out += numbered ? "\\fi-360\\li720\\ls2\\ilvl0{\\listtext " + std::to_string(i + 1) + ".\\tab}"
                    : (nested ? "\\fi-360\\li1440\\ls1\\ilvl1{\\listtext o\\tab}"
                              : "\\fi-360\\li720\\ls1\\ilvl0{\\listtext \\'95\\tab}");
    out += Sentence(random, 8 + static_cast<int>(random.Next() % 20), true, true) + "\\par\n";
  }
  return out;
}

std::string MixedRtf(int units, const std::string& picture) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n";
  out += FontAndColorTables;
  out +=
      "{\\stylesheet{\\s0\\sa120\\f0\\fs24 Normal;}"
      "{\\s1\\sb240\\sa120\\keepn\\b\\f1\\fs32\\sbasedon0\\snext0 heading 1;}"
      "{\\s2\\sb180\\sa60\\keepn\\b\\i\\f1\\fs28\\sbasedon0\\snext0 heading 2;}"
      "{\\s3\\li720\\ri720\\sa120\\f2\\fs20\\sbasedon0\\snext3 Quote;}"
      "{\\*\\cs10\\b\\cf2 Strong;}}\n"
      "{\\*\\listtable"
      "{\\list\\listtemplateid1"
      "{\\listlevel\\levelnfc23\\leveljc0\\levelfollow0\\levelstartat1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}"
      "\\fi-360\\li720}"
      "{\\listlevel\\levelnfc23\\leveljc0\\levelfollow0\\levelstartat1{\\leveltext\\'01o;}{\\levelnumbers;}"
      "\\fi-360\\li1440}\\listid1}"
      "{\\list\\listtemplateid2\\listsimple1"
      "{\\listlevel\\levelnfc0\\leveljc0\\levelfollow0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"
      "\\fi-360\\li720}\\listid2}}\n"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n";
  out += PageSetup;
  out += "{\\footer\\pard\\plain\\qc\\f0\\fs20 Page {\\field{\\*\\fldinst  PAGE }{\\fldrslt 1}}\\par}\n";
  TRandom random{43};
  int heading = 0;
  for (int i = 0; i < units; ++i) {
    if (i % 12 == 0) {
      out += "\\pard\\plain\\s1\\sb240\\sa120\\keepn\\b\\f1\\fs32 " + std::to_string(++heading) + " " +
             Sentence(random, 3 + static_cast<int>(random.Next() % 4), false, false) + "\\par\n";
    } else if (i % 12 == 6) {
      out += "\\pard\\plain\\s2\\sb180\\sa60\\keepn\\b\\i\\f1\\fs28 " +
             Sentence(random, 2 + static_cast<int>(random.Next() % 5), false, false) + "\\par\n";
    } else if (i % 12 == 3) {
      out += ListItems(random, false);
    } else if (i % 24 == 9) {
      out += Table(random);
    } else if (i % 24 == 21) {
      out += ListItems(random, true);
    } else if (i % 36 == 8) {
      out += "\\pard\\plain\\s0\\qc\\sa120{\\pict\\pngblip\\picw160\\pich100\\picwgoal2400\\pichgoal1500\n" + picture +
             "}\\par\n";
    } else if (i % 12 == 10) {
      out += "\\pard\\plain\\s3\\li720\\ri720\\sa120\\f2\\fs20 " +
             Sentence(random, 20 + static_cast<int>(random.Next() % 30), false, false) + "\\par\n";
    } else {
      out += BodyParagraph(random, true);
    }
  }
  return out + "}\n";
}

enum TKind { kPlain, kMixed };
const char* KindName(TKind kind) { return kind == kPlain ? "plain" : "mixed"; }

std::string MakeRtf(TKind kind, int units) {
  static const std::string picture = PictureHex();
  return kind == kPlain ? PlainRtf(units) : MixedRtf(units, picture);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// ---- Opening, layout, painting

std::string LoadError;

// Opens a file as the program opens a document, without questions.
TDocPtr Open(const std::string& path) {
  TDocPtr doc(NewHeadlessDoc());
  TMessageBoxScript::Instance().Begin();
  TDocFiles& files = DocFiles(*doc);
  files.WholeDocument = true;
  files.NoSharingQuestion = true;
  files.NoFormatQuestion = true;
  TDocOpeningOptions options;
  options.FileName = path;
  const bool loaded = files.LoadDocument(options);
  const auto& shown = TMessageBoxScript::Instance().Shown();
  if (!loaded) LoadError = shown.empty() ? "cannot read \"" + path + "\"" : shown.front().Text;
  TMessageBoxScript::Instance().End();
  if (!loaded) return nullptr;
  DocCore(*doc).SetMode(mfNoWindow, true);
  return doc;
}

// Paints a page into the service bitmap, as the window paints it at 100%.
void PaintPage(TPage& page) {
  TServiceBitmap& sb = *ServiceBitmap();
  page.Pixels = TRect{};
  page.UpdatePixelRects();
  sb.ResetClip();
  PaintPageAt(page, sb.Canvas(), 0, 0);
}

int32_t PaintAllPages(TDoc& doc) {
  int32_t painted = 0;
  for (int32_t n = 0; n < GetPageCount(doc); ++n) {
    PaintPage(*GetPage(doc, n));
    ++painted;
  }
  return painted;
}

int SaveRtf(TDoc& doc, const std::string& path, TMemory* memory) {
  TDocSavingOptions options;
  options.Format = dfRtf;
  options.Range = MainTextRange(doc);
  if (memory) {
    options.Destination = sdMemory;
    options.Memory = memory;
  } else {
    options.FileName = path;
  }
  return DocFiles(doc).SaveDocument(options);
}

// ---- Printing into a PDF file

struct TPrintResult {
  bool Printed = false;
  double Ms = 0;
  double Bytes = 0;
};

// Prints the file's document as File > Print to a file does, laid out in
// print layout in a window of its own; the print run is timed.  With
// onePage, the first page alone.
TPrintResult PrintToPdf(const std::string& path, const std::string& pdf, bool onePage = false) {
  TPrintResult r;
  TDocPtr doc = Open(path);
  if (!doc) return r;
  TPageWindow window;
  window.Size = TSize{1024, 768};
  LayOutPrintPages(*doc, window);
  TMessageBoxScript::Instance().Begin();
  const double start = NowMs();
  std::vector<TPageRange> ranges;
  if (onePage) ranges.push_back(TPageRange{0, 0});
  r.Printed = PrintDocumentToPdf(*doc, pdf, ranges) == poPrinted;
  r.Ms = MsSince(start);
  TMessageBoxScript::Instance().End();
  EndPrintLayout(*doc);
  std::error_code error;
  r.Bytes = static_cast<double>(std::filesystem::file_size(pdf, error));
  if (error) r.Printed = false;
  return r;
}

// ---- Typing: a window and a view service that lays out and paints the way
// the document window does after an edit, through the post-edit work of the
// dispatcher: pages again from the queued page to five pages past the one
// shown, then a repaint of the page shown.  The repaint is either the whole page or, as a window repaints
// what it invalidated, the band of the lines the keystroke changed: the
// lines of the paragraph typed into, down to the page's bottom when the
// paragraph gained or lost a line.

class TBenchWindow : public TOffscreenDocWindow {
 public:
  TBenchWindow() : TOffscreenDocWindow(1600, 1100) {}
};

constexpr int32_t PageGapPx = 16;

class TBenchViewService : public NullDocViewService {
 public:
  void Paginate(TDoc& doc, int32_t first, int32_t last) override {
    const auto start = NowMs();
    ::Paginate(doc, first, last);
    PaginateMs += MsSince(start);
  }
  void Repaint(TDoc& doc) override {
    const double start = NowMs();
    const int32_t page = CaretPage(doc);
    if (TPage* p = GetPage(doc, page)) {
      TServiceBitmap& sb = *ServiceBitmap();
      TRect band{};
      if (!FullPage && ChangedBand(doc, *p, band)) {
        p->Pixels = TRect{};
        p->UpdatePixelRects();
        sb.Clip = Rect(0, std::max(band.Top, 0), sb.Bitmap().Width(), std::min(band.Bottom, sb.Bitmap().Height()));
        PaintPageAt(*p, sb.Canvas(), 0, 0);
        sb.ResetClip();
      } else {
        PaintPage(*p);
      }
    }
    PaintMs += MsSince(start);
  }
  int32_t LastVisiblePage(TDoc& doc) override { return std::max(CaretPage(doc), 0); }
  int32_t PageOfLine(TDoc&, const TLine& line) override { return ::PageOfLine(line); }
  TPoint LineBoxOrigin(TDoc& doc, const TLine& line) override {
    const TBox* box = static_cast<const TBox*>(line.Box);
    if (!box) return {};
    const TPoint page = PagePosition(doc, ::PageOfLine(line));
    const TPoint inside = box->GetOriginPixels({}, nullptr);
    return TPoint{page.X + inside.X, page.Y + inside.Y};
  }
  int32_t PageCount(TDoc& doc) override { return GetPageCount(doc); }
  TSection* SectionOfPage(TDoc& doc, int32_t page) override {
    TPage* p = GetPage(doc, page);
    return p ? p->Section : nullptr;
  }
  TPoint PagePosition(TDoc& doc, int32_t page) override {
    return TPoint{0, std::max(page, 0) * (PageHeightPx(doc) + PageGapPx)};
  }
  int32_t PageGap() override { return PageGapPx; }
  // Pages are added until the paragraph is placed; a paragraph within the
  // pages built (whose lines an edit let go) waits for the pagination the
  // edit queued.
  void EnsureParLaidOut(TDoc& doc, int32_t par) override {
    const TLine* last = FindLastPlacedLine(doc);
    if (last && last->Par && last->Par->GetIndex() >= par) return;
    while (!DocCore(doc).GetPar(par)->IsPlaced() && !IsPaginationComplete(doc)) {
      const int32_t count = GetPageCount(doc);
      ::Paginate(doc, count, count);
      if (GetPageCount(doc) == count) break;
    }
  }

  double PaginateMs = 0;
  double PaintMs = 0;
  bool FullPage = false;

 private:
  // The pixel rows of the caret paragraph's lines on the page (laid out
  // again), to the page's bottom when its line count changed.
  bool ChangedBand(TDoc& doc, TPage& page, TRect& band) {
    TPar& par = *DocCore(doc).GetPar(DocSelection(doc).Caret.Pos.Par);
    const int32_t lines = par.GetLineCount();
    const bool moved = lines != LineCount;
    LineCount = lines;
    band = Rect(0, INT32_MAX, 0, INT32_MIN);
    page.Pixels = TRect{};
    page.UpdatePixelRects();
    for (int32_t i = 0; i < lines; ++i) {
      const TLine& line = *static_cast<const TLine*>(par.Lines->Items(i));
      const TBox* box = static_cast<const TBox*>(line.Box);
      if (!box || box->Page != &page) continue;
      const int32_t top =
          box->GetOriginPixels({}, nullptr).Y + box->MarginsPx.Top + DocView(doc).TwipsToPixelsY(line.Y);
      band.Top = std::min(band.Top, top);
      band.Bottom = std::max(band.Bottom, top + line.GetPixelHeight());
    }
    if (band.Top > band.Bottom) return false;
    if (moved) band.Bottom = page.Pixels.Bottom;
    return true;
  }
  int32_t LineCount = -1;

  static int32_t CaretPage(TDoc& doc) { return PageOfPar(doc, DocSelection(doc).Caret.Pos.Par); }
  static int32_t PageHeightPx(TDoc& doc) {
    TPage* first = GetPage(doc, 0);
    return first ? DocView(doc).TwipsToPixelsY(first->Height()) : 1056;
  }
};

// A paragraph of the main text near the middle, outside tables, with room
// for a caret in its middle.
int32_t MiddleParagraph(TDoc& doc) {
  const int32_t first = DocCore(doc).StoryStart(stMain), last = DocCore(doc).GetStoryEnd(stMain);
  for (int32_t p = first + (last - first) / 2; p <= last; ++p)
    if (!DocTables(doc).IsTablePar(p) && DocCore(doc).GetParLength(p) > 200 && !DocLists(doc).GetParList(p)) return p;
  return first;
}

struct TTypingResult {
  std::vector<double> Keystrokes;
  double PaginateMs = 0, PaintMs = 0;
  // The edit lays its paragraph out again itself; otherwise the pages are
  // laid out again from the one before the paragraph's.
  bool EditRelaysOut = false;
};

const std::u16string typed = u"the quick brown fox jumps over the lazy dog ";

TTypingResult Type(TDoc& doc, int keystrokes, bool fullPage) {
  TBenchViewService view;
  view.FullPage = fullPage;
  SetDocViewService(&view);
  DocState(doc).Window = new TBenchWindow;
  DocCore(doc).SetMode(mfNoWindow, false);
  PaginateAll(doc);
  const int32_t par = MiddleParagraph(doc);
  int32_t offset = DocCore(doc).GetParLength(par) / 2;
  {
    TParText text(*DocCore(doc).GetPar(par));
    while (offset > 0 && text.Text[offset - 1] != u' ') --offset;
  }
  DocSelection(doc).PlaceCaret(par, offset, 0, 0);
  TTypingResult result;
  result.Keystrokes.reserve(static_cast<size_t>(keystrokes));
  auto typeOne = [&doc](int k) {
    std::u16string one(1, typed[static_cast<size_t>(k) % typed.size()]);
    uint32_t flags = 0;
    DocState(doc).DoRangeOperation(ocTypeText, &one, &flags);
  };
  // A first keystroke, not measured, shows whether the edit lays its
  // paragraph out again itself (the paragraph stays on its page) or only
  // lets go of its lines.  Then each keystroke queues the pages from the
  // one before the paragraph's for the post-edit work, which lays them out
  // again the way it does after other edits.
  const int32_t page = PageOfPar(doc, par);
  typeOne(0);
  result.EditRelaysOut = DocCore(doc).GetPar(par)->IsPlaced();
  if (!result.EditRelaysOut) ::Paginate(doc, std::max(page - 1, 0), page + 5);
  view.PaginateMs = view.PaintMs = 0;
  for (int k = 1; k <= keystrokes; ++k) {
    const double start = NowMs();
    if (!result.EditRelaysOut) DocState(doc).MarkPageDirty(DocSelection(doc).Caret.Pos.Par);
    typeOne(k);
    result.Keystrokes.push_back(MsSince(start));
  }
  result.PaginateMs = view.PaginateMs;
  result.PaintMs = view.PaintMs;
  SetDocViewService(nullptr);
  return result;
}

// ---- Case conversion

// Sentence case over one paragraph of 10,001 characters (short sentences,
// then a long one), ms; -1 when the document cannot be read.
double SentenceCaseMs(const std::string& folder) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "HELLO WORLD. the NASA rocket. john went. ";
  while (text.size() < 10001) text += "MORE ";
  text.resize(10001);
  const std::string path = folder + "/sentence-case.rtf";
  if (!WriteFile(path, "{\\rtf1\\ansi " + text + "\\par}")) return -1;
  TDocPtr doc = Open(path);
  if (!doc) return -1;
  const int32_t last = DocCore(*doc).GetStoryEnd(stMain);
  DocSelection(*doc).Selection->Reset();
  MakeRange(*DocSelection(*doc).Selection->GetItem(0), 0, 0, last, DocCore(*doc).GetParLength(last));
  const uint8_t mode = cmSentence;
  const TLayoutChoice choice{};
  const double start = NowMs();
  DocState(*doc).DoOperation(ocChangeCaseOrLayout, nullptr, nullptr, &mode, &choice, nullptr);
  return MsSince(start);
}

// ---- Memory

long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
  return -1;
}

// The child's side: opens and paginates a file, then prints the peak
// resident set before and after, kB; then paints every page and prints the
// heap painting left allocated, kB.
int MemoryChild(const std::string& path) {
  const long before = StatusKb("VmHWM");
  auto doc = Open(path);
  if (!doc) return 2;
  PaginateAll(*doc);
  const long peak = StatusKb("VmHWM");
  CreateServiceBitmap(1600, 1100);
  ServiceBitmap()->AllocateDib();
  const uint64_t heap = AllocatedHeapBytes();
  PaintAllPages(*doc);
  const auto painted =
      static_cast<long>((static_cast<int64_t>(AllocatedHeapBytes()) - static_cast<int64_t>(heap)) / 1024);
  std::printf("%ld %ld %ld\n", before, peak, painted);
  FreeServiceBitmap();
  return 0;
}

// Runs this program with --memory on the file; false when that fails.
bool MeasureMemory(const std::string& path, long& baseline, long& peak, long& painted) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    close(fds[0]);
    close(fds[1]);
    char self[] = "/proc/self/exe";
    std::string flag = "--memory", file = path;
    char* argv[] = {self, flag.data(), file.data(), nullptr};
    execv(self, argv);
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(got));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return std::sscanf(out.c_str(), "%ld %ld %ld", &baseline, &peak, &painted) == 3;
}

// ---- Options

struct TOptions {
  std::vector<int> Pages{10, 100, 500, 2000};
  std::vector<TKind> Kinds{kPlain, kMixed};
  int Runs = 5;
  int Keystrokes = 1000;
  std::string KeepFolder;
  // Only write the documents (into KeepFolder) and print their page counts.
  bool WriteOnly = false;
  bool SpeedOnly = false;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "bench_document: %s\n", message.c_str());
  return 2;
}

int Usage() {
  return Fail(
      "usage: bench_document [--json] [--cpu-time] [--pages N,N,...] [--kinds plain,mixed] [--runs N] [--keystrokes N] "
      "[--speed-only] [--keep-documents DIR [--write-documents]]");
}

bool ParseCount(const std::string& text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(part);
  return parts;
}

bool ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--json") {
      Json = true;
    } else if (a == "--cpu-time") {
      CpuTime = true;
    } else if (a == "--pages" && hasValue) {
      o.Pages.clear();
      for (const std::string& p : Split(argv[++i])) {
        int n = 0;
        if (!ParseCount(p, 1, 5000, n)) return false;
        o.Pages.push_back(n);
      }
      if (o.Pages.empty()) return false;
      std::sort(o.Pages.begin(), o.Pages.end());
    } else if (a == "--kinds" && hasValue) {
      o.Kinds.clear();
      for (const std::string& k : Split(argv[++i])) {
        if (k == "plain")
          o.Kinds.push_back(kPlain);
        else if (k == "mixed")
          o.Kinds.push_back(kMixed);
        else
          return false;
      }
      if (o.Kinds.empty()) return false;
    } else if (a == "--runs" && hasValue) {
      if (!ParseCount(argv[++i], 1, 1000, o.Runs)) return false;
    } else if (a == "--keystrokes" && hasValue) {
      if (!ParseCount(argv[++i], 0, 1000000, o.Keystrokes)) return false;
    } else if (a == "--keep-documents" && hasValue) {
      o.KeepFolder = argv[++i];
    } else if (a == "--write-documents") {
      o.WriteOnly = true;
    } else if (a == "--speed-only") {
      o.SpeedOnly = true;
    } else {
      return false;
    }
  }
  return !o.WriteOnly || !o.KeepFolder.empty();
}

// ---- Calibration: paragraphs (units) per page of each kind

// The pages of a file once laid out; 0 when it cannot be read.
int32_t PagesOf(const std::string& path) {
  auto doc = Open(path);
  if (!doc) return 0;
  PaginateAll(*doc);
  return GetPageCount(*doc);
}

// Writes a document of about the page count: the units per page of a
// sample of up to 20 pages, corrected once by the pages the first try
// gave.  False when a document cannot be written or read.
bool WriteDocument(TKind kind, int pages, double& perPage, const std::string& path, std::string& rtf) {
  if (perPage <= 0) {
    const int sample = (kind == kPlain ? 6 : 17) * std::min(pages + 2, 20);
    if (!WriteFile(path, MakeRtf(kind, sample))) return false;
    const int32_t got = PagesOf(path);
    if (got == 0) return false;
    perPage = static_cast<double>(sample) / got;
  }
  int units = std::max(1, static_cast<int>(std::lround(perPage * pages)));
  for (int attempt = 0; attempt < 2; ++attempt) {
    rtf = MakeRtf(kind, units);
    if (!WriteFile(path, rtf)) return false;
    const int32_t got = PagesOf(path);
    if (got == 0) return false;
    if (std::abs(got - pages) <= pages / 100) break;
    units = std::max(1, static_cast<int>(std::lround(static_cast<double>(units) * pages / got)));
  }
  return true;
}

int CpusAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

int Run(const TOptions& o) {
  std::error_code error;
  std::string folder = o.KeepFolder;
  if (folder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path(error) / "kst-bench-XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) return Fail("cannot make a temporary folder");
    folder = pattern;
  } else {
    std::filesystem::create_directories(folder, error);
    if (error) return Fail("cannot make the folder \"" + folder + "\": " + error.message());
  }
  struct TRemove {
    std::string Folder;
    ~TRemove() {
      std::error_code ignored;
      if (!Folder.empty()) std::filesystem::remove_all(Folder, ignored);
    }
  } remove{o.KeepFolder.empty() ? folder : std::string()};

  Report("cores", static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN)), "count");
  Report("cores_allowed", CpusAllowed(), "count");
  Report("cpu_time", CpuTime ? 1 : 0, "flag");
  Report("load_start", LoadAverage(), "load");
  CreateServiceBitmap(1600, 1100);
  ServiceBitmap()->AllocateDib();

  for (TKind kind : o.Kinds) {
    const std::string k = KindName(kind);
    double perPage = 0;
    size_t typingSize = 0;
    struct TPerPage {
      double Open, Paginate, OpenPaginate, Paint, Save, Rss;
    };
    std::map<size_t, TPerPage> perPageAt;
    for (size_t s = 0; s < o.Pages.size(); ++s)
      if (o.Pages[s] <= 500) typingSize = s;
    for (size_t s = 0; s < o.Pages.size(); ++s) {
      const int pages = o.Pages[s];
      const std::string path = folder + "/" + k + "-" + std::to_string(pages) + ".rtf";
      std::string rtf;
      if (!WriteDocument(kind, pages, perPage, path, rtf))
        return Fail(LoadError.empty() ? "cannot write \"" + path + "\"" : LoadError);
      const std::string name = k + "_" + std::to_string(pages);
      Report(name + "_file_size", static_cast<double>(rtf.size()) / 1024, "kB");
      if (o.WriteOnly) {
        Report(name + "_pages", PagesOf(path), "pages");
        continue;
      }

      std::vector<double> open, paginate, openPaginate, paint, save, saveMemory;
      int32_t pageCount = 0, parCount = 0;
      for (int r = 0; r < o.Runs; ++r) {
        auto start = NowMs();
        TDocPtr doc = Open(path);
        if (!doc) return Fail(LoadError);
        open.push_back(MsSince(start));
        start = NowMs();
        PaginateAll(*doc);
        paginate.push_back(MsSince(start));
        openPaginate.push_back(open.back() + paginate.back());
        pageCount = GetPageCount(*doc);
        parCount = DocCore(*doc).ParCount();
        start = NowMs();
        PaintAllPages(*doc);
        paint.push_back(MsSince(start));
        if (o.SpeedOnly) continue;
        start = NowMs();
        if (SaveRtf(*doc, folder + "/saved-" + name + ".rtf", nullptr) != srWritten)
          return Fail("cannot save \"" + name + "\"");
        save.push_back(MsSince(start));
        TMemory memory;
        start = NowMs();
        if (SaveRtf(*doc, std::string(), &memory) != srWritten) return Fail("cannot write \"" + name + "\" to memory");
        saveMemory.push_back(MsSince(start));
      }
      Report(name + "_pages", pageCount, "pages");
      Report(name + "_paragraphs", parCount, "paragraphs");
      ReportRuns("open_" + name, open);
      ReportRuns("paginate_" + name, paginate);
      ReportRuns("open_paginate_" + name, openPaginate);
      ReportRuns("paint_" + name, paint);
      if (!save.empty()) {
        ReportRuns("save_" + name, save);
        ReportRuns("save_memory_" + name, saveMemory);
      }

      // Peak memory in a process of its own for each run: the median and
      // the spread of the runs.
      std::vector<double> baselines, peaks, grown, paintHeap;
      for (int r = 0; r < o.Runs && !o.SpeedOnly; ++r) {
        long baseline = 0, peak = 0, painted = 0;
        if (!MeasureMemory(path, baseline, peak, painted)) continue;
        baselines.push_back(static_cast<double>(baseline) / 1024);
        peaks.push_back(static_cast<double>(peak) / 1024);
        grown.push_back(static_cast<double>(peak - baseline));
        paintHeap.push_back(static_cast<double>(painted) / 1024);
      }
      if (!peaks.empty()) {
        Report("rss_start_" + name, Median(baselines), "MB");
        Report("rss_peak_" + name, Median(peaks), "MB");
        Report("rss_peak_" + name + "_spread", Spread(peaks), "MB");
        Report("heap_paint_" + name, Median(paintHeap), "MB");
      }
      if (pageCount > 0) {
        const double n = pageCount;
        Report("open_per_page_" + name, Median(open) / n, "ms");
        Report("paginate_per_page_" + name, Median(paginate) / n, "ms");
        Report("open_paginate_per_page_" + name, Median(openPaginate) / n, "ms");
        Report("paint_per_page_" + name, Median(paint) / n, "ms");
        Report("paint_per_page_" + name + "_spread", Spread(paint) / n, "ms");
        if (!save.empty()) Report("save_per_page_" + name, Median(save) / n, "ms");
        if (!grown.empty() && Median(grown) > 0) Report("rss_per_page_" + name, Median(grown) / n, "kB");
        // The growth of each per-page figure from the size typed in (at
        // most 500 pages) to this larger one, per cent.
        const TPerPage here{Median(open) / n,  Median(paginate) / n, Median(openPaginate) / n,
                            Median(paint) / n, Median(save) / n,     grown.empty() ? 0 : Median(grown) / n};
        if (s > typingSize && perPageAt.count(typingSize)) {
          const TPerPage& small = perPageAt[typingSize];
          const std::string vs = "_per_page_" + name + "_vs_" + std::to_string(o.Pages[typingSize]);
          auto growth = [&](const char* step, double a, double b) {
            if (a > 0) Report(std::string("growth_") + step + vs, (b / a - 1) * 100, "percent");
          };
          growth("open", small.Open, here.Open);
          growth("paginate", small.Paginate, here.Paginate);
          growth("open_paginate", small.OpenPaginate, here.OpenPaginate);
          growth("paint", small.Paint, here.Paint);
          growth("save", small.Save, here.Save);
          growth("rss", small.Rss, here.Rss);
        }
        perPageAt[s] = here;
      }

      if (s == typingSize && !o.SpeedOnly) {
        std::vector<double> print;
        double bytes = 0;
        for (int r = 0; r < o.Runs; ++r) {
          const TPrintResult printed = PrintToPdf(path, folder + "/printed-" + name + ".pdf");
          if (!printed.Printed) return Fail("cannot print \"" + name + "\" into a PDF file");
          print.push_back(printed.Ms);
          bytes = printed.Bytes;
        }
        ReportRuns("print_pdf_" + name, print);
        Report("pdf_size_" + name, bytes / 1024, "kB");
        if (pageCount > 0) {
          Report("print_pdf_per_page_" + name, Median(print) / pageCount, "ms");
          Report("pdf_size_per_page_" + name, bytes / 1024 / pageCount, "kB");
        }
        // A file of one page of the document: its text and the fonts it
        // uses, as printing a single page gives.
        const TPrintResult one = PrintToPdf(path, folder + "/printed-one-" + name + ".pdf", true);
        if (!one.Printed) return Fail("cannot print a page of \"" + name + "\" into a PDF file");
        Report("pdf_size_one_page_" + name, one.Bytes / 1024, "kB");
      }

      if (s == typingSize && o.Keystrokes > 0) {
        // Each run types into the document opened anew; the median and
        // the 99th percentile are those of the runs' own (their median and
        // spread), the maximum and the means those of all keystrokes.
        for (const bool fullPage : {false, true}) {
          std::vector<double> medians, p99s;
          double count = 0, paginateMs = 0, paintMs = 0, slowest = 0;
          bool relays = false;
          for (int r = 0; r < o.Runs; ++r) {
            TDocPtr doc = Open(path);
            if (!doc) return Fail(LoadError);
            const TTypingResult typing = Type(*doc, o.Keystrokes, fullPage);
            medians.push_back(Median(typing.Keystrokes));
            p99s.push_back(Quantile(typing.Keystrokes, 0.99));
            slowest = std::max(slowest, Quantile(typing.Keystrokes, 1));
            count += static_cast<double>(typing.Keystrokes.size());
            paginateMs += typing.PaginateMs;
            paintMs += typing.PaintMs;
            relays = typing.EditRelaysOut;
          }
          const std::string t = (fullPage ? "keystroke_full_page_" : "keystroke_") + name;
          Report(t + "_median", Median(medians), "ms");
          Report(t + "_median_spread", Spread(medians), "ms");
          Report(t + "_p99", Median(p99s), "ms");
          Report(t + "_p99_spread", Spread(p99s), "ms");
          Report(t + "_max", slowest, "ms");
          Report(t + "_paginate_mean", paginateMs / count, "ms");
          Report(t + "_paint_mean", paintMs / count, "ms");
          Report(t + "_edit_relays_out", relays ? 1 : 0, "flag");
        }
      }
    }
  }
  if (!o.WriteOnly && !o.SpeedOnly) Report("sentence_case_10001", SentenceCaseMs(folder), "ms");
  Report("load_end", LoadAverage(), "load");
  FreeServiceBitmap();
  if (Json) WriteJson();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The private temporary folder goes when the tool ends, as the program's does.
  std::atexit([] { CleanTempFiles(); });
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool memoryChild = argc == 3 && std::string(argv[1]) == "--memory";
  TOptions options;
  if (!memoryChild && !ParseOptions(argc, argv, options)) return Usage();
  TApp app(argc, argv);
  TFontManager fonts;
  CreateColorManager();
  InitConstants(1024, 96, 1024);  // field names among them, so the documents' fields are read
  if (memoryChild) return MemoryChild(argv[2]);
  return Run(options);
}
