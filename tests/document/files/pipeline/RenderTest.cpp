// The render program: page pictures of a document, the document printed
// into a PDF file, and a one-line message with exit status 2 when the file
// cannot be read or the request is wrong.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document/layout/pictures/PNG.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/PrintedReport.h"
#include "tests/support/TestSupport.h"

namespace {

struct TRenderRun {
  int Status = -1;
  std::string Out, Err;
};

TRenderRun RunRender(const TTempFolders& tmp, std::vector<std::string> args) {
  const std::string exe = BuildDir() + "/tools/render/render";
  EXPECT_EQ(access(exe.c_str(), X_OK), 0) << exe;
  const std::string out = tmp.Path("render.out"), err = tmp.Path("render.err");
  std::filesystem::create_directories(tmp.Path("temp"));
  // Qt warns when the runtime folder is not set.
  std::filesystem::create_directories(tmp.Path("runtime"));
  std::filesystem::permissions(tmp.Path("runtime"), std::filesystem::perms::owner_all);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TMPDIR", tmp.Path("temp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", tmp.Path("runtime").c_str(), 1);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  TRenderRun run;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  run.Out = ReadFileBytes(out);
  run.Err = ReadFileBytes(err);
  return run;
}

// Pages of 2880 by 1440 twips with margins of 360, one paragraph a page.
const char* const ThreePages =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw2880\\paperh1440\\margl360\\margr360\\margt360\\margb360"
    "\\f0\\fs24 One\\page Two\\page Three\\par}";

struct TPicture {
  bool Read = false;
  int32_t Width = 0, Height = 0;
  int Inked = 0;        // pixels that are not white
  int InkedMargin = 0;  // of them, left of the text's left margin
};

TPicture ReadPicture(const std::string& path, int32_t margin) {
  TPicture p;
  if (!std::filesystem::exists(path)) return p;
  TPNGImage png;
  TFileStream in(path, fmOpenRead);
  png.LoadFromStream(in);
  p.Read = true;
  p.Width = png.Width();
  p.Height = png.Height();
  for (int32_t y = 0; y < p.Height; ++y)
    for (int32_t x = 0; x < p.Width; ++x)
      if ((png.Pixel(x, y) & 0xFFFFFF) != clWhite) {
        ++p.Inked;
        p.InkedMargin += x < margin;
      }
  return p;
}

TEST(Render, WritesTheAskedPagesAtTheZoom) {
  TTempFolders tmp;
  WriteFileBytes(tmp.Path("a.rtf"), ThreePages);
  struct {
    std::vector<std::string> Options;
    int32_t Zoom;
    std::vector<int> Pages;  // the pictures written, of pages 1 to 3
  } cases[] = {
      {{}, 100, {1, 2, 3}},
      {{"--zoom", "50"}, 50, {1, 2, 3}},
      {{"--pages", "2-3", "--zoom", "200"}, 200, {2, 3}},
      {{"--pages", "2"}, 100, {2}},
      {{"--pages", "3-9"}, 100, {3}},
  };
  int n = 0;
  for (auto& c : cases) {
    // A folder that does not exist yet is made.
    const std::string folder = tmp.Path("out" + std::to_string(++n) + "/pages");
    std::vector<std::string> args{tmp.Path("a.rtf"), folder};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TRenderRun run = RunRender(tmp, args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    for (int page = 1; page <= 3; ++page) {
      const bool asked = std::find(c.Pages.begin(), c.Pages.end(), page) != c.Pages.end();
      const TPicture p = ReadPicture(folder + "/page-" + std::to_string(page) + ".png", 360 * c.Zoom / 1500);
      ASSERT_EQ(p.Read, asked) << n << " page " << page;
      if (!asked) continue;
      EXPECT_EQ(p.Width, 2880 * c.Zoom / 1500) << n;
      EXPECT_EQ(p.Height, 1440 * c.Zoom / 1500) << n;
      // The page's word, inside the margins.
      EXPECT_GT(p.Inked, 10) << n << " page " << page;
      EXPECT_EQ(p.InkedMargin, 0) << n << " page " << page;
    }
  }
}

TEST(Render, FilesThatCannotBeReadAndWrongRequests) {
  TTempFolders tmp;
  WriteFileBytes(tmp.Path("a.rtf"), ThreePages);
  WriteFileBytes(tmp.Path("file"), "not a folder");
  const std::string usage =
      "render: usage: render FILE OUTDIR [--pages FIRST-LAST] [--zoom PERCENT] | render --pdf FILE OUT.pdf "
      "[--pages FIRST-LAST]\n";
  struct {
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {{tmp.Path("missing.rtf"), tmp.Path("out")}, "render: Cannot open file \"" + tmp.Path("missing.rtf") + "\".\n"},
      {{tmp.Root(), tmp.Path("out")}, "render: Cannot open file \"" + tmp.Root() + "\".\n"},
      {{tmp.Path("a.rtf"), tmp.Path("out"), "--zoom", "5"}, "render: the zoom runs from 10 to 500\n"},
      {{tmp.Path("a.rtf"), tmp.Path("out"), "--zoom", "x"}, "render: the zoom runs from 10 to 500\n"},
      {{tmp.Path("a.rtf"), tmp.Path("out"), "--pages", "3-1"}, usage},
      {{tmp.Path("a.rtf"), tmp.Path("out"), "--pages", "0"}, usage},
      {{tmp.Path("a.rtf"), tmp.Path("out"), "--pages"}, usage},
      {{tmp.Path("a.rtf"), tmp.Path("out"), "--colour"}, usage},
      {{tmp.Path("a.rtf")}, usage},
      {{"--pdf", tmp.Path("a.rtf")}, usage},
      {{"--pdf", tmp.Path("a.rtf"), tmp.Path("out.pdf"), "--zoom", "50"}, usage},
      {{"--pdf", tmp.Path("a.rtf"), tmp.Path("out.pdf"), "--pages", "4-5"}, "render: the document has 3 pages\n"},
      {{"--pdf", tmp.Path("missing.rtf"), tmp.Path("out.pdf")},
       "render: Cannot open file \"" + tmp.Path("missing.rtf") + "\".\n"},
      {{"--pdf", tmp.Path("a.rtf"), tmp.Path("no/such/out.pdf")},
       "render: The file \"" + tmp.Path("no/such/out.pdf") + "\" cannot be written. Nothing was printed.\n"},
  };
  for (auto& c : cases) {
    const TRenderRun run = RunRender(tmp, c.Args);
    EXPECT_EQ(run.Status, 2) << c.Err;
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("out")));
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("out.pdf")));
  // The output folder cannot be made: one line, status 2.
  const TRenderRun run = RunRender(tmp, {tmp.Path("a.rtf"), tmp.Path("file/out")});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err.rfind("render: cannot make the folder \"" + tmp.Path("file/out") + "\"", 0), 0u) << run.Err;
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1);
}

// The pixels of the rows above y, as text of "." and "#".
std::string TopRows(const std::string& path, int32_t rows) {
  if (!std::filesystem::exists(path)) return {};
  TPNGImage png;
  TFileStream in(path, fmOpenRead);
  png.LoadFromStream(in);
  std::string out;
  for (int32_t y = 0; y < std::min(rows, png.Height()); ++y)
    for (int32_t x = 0; x < png.Width(); ++x) out += (png.Pixel(x, y) & 0xFFFFFF) != clWhite ? '#' : '.';
  return out;
}

TEST(Render, HeadersShowThePageNumberOfTheirPage) {
  // A header "P<page> of <pages>" whose stored results say 9 of 9, over
  // pages whose text begins 720 twips (48 pixels) down.
  TTempFolders tmp;
  WriteFileBytes(tmp.Path("a.rtf"),
                 "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw2880\\paperh2880\\margl360\\margr360"
                 "\\margt720\\margb360\\headery200{\\header\\pard\\f0\\fs40 P{\\field{\\*\\fldinst PAGE}"
                 "{\\fldrslt 9}} of {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}\\par}"
                 "\\f0\\fs24 One\\page Two\\page Three\\par}");
  const TRenderRun run = RunRender(tmp, {tmp.Path("a.rtf"), tmp.Path("out")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string one = TopRows(tmp.Path("out/page-1.png"), 46), two = TopRows(tmp.Path("out/page-2.png"), 46),
                    three = TopRows(tmp.Path("out/page-3.png"), 46);
  ASSERT_FALSE(one.empty());
  EXPECT_NE(one.find('#'), std::string::npos);
  // "P1 of 3", "P2 of 3", "P3 of 3": the headers differ, in the page
  // number only.
  EXPECT_NE(one, two);
  EXPECT_NE(two, three);
  EXPECT_NE(one, three);
}

// The printed file holds the document's text page by page, in fonts it
// embeds, and the picture at its own size; it is small.
TEST(Render, APdfHoldsTheDocumentsTextInEmbeddedFontsAndThePictureAtItsOwnSize) {
  TTempFolders tmp;
  const TPrintedReport report;
  WriteFileBytes(tmp.Path("report.rtf"), report.Rtf());
  const std::string pdf = tmp.Path("report.pdf");
  const TRenderRun run = RunRender(tmp, {"--pdf", tmp.Path("report.rtf"), pdf});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // Three pages of text and a small picture, not three pictures of pages.
  EXPECT_LT(std::filesystem::file_size(pdf), 80000u);
  if (!pdfcheck::HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  ASSERT_EQ(pdfcheck::Info(pdf).Pages, 3);
  for (size_t page = 1; page <= 3; ++page)
    EXPECT_EQ(SortedWords(pdfcheck::Words(pdfcheck::PageText(pdf, int(page)))), report.PageWords(page)) << page;
  const std::vector<pdfcheck::TPdfFont> fonts = pdfcheck::Fonts(pdf);
  std::vector<std::string> names;
  for (const pdfcheck::TPdfFont& f : fonts) {
    EXPECT_TRUE(f.Embedded) << f.Name;
    names.push_back(f.Name);
  }
  EXPECT_EQ(SortedWords(names), (std::vector<std::string>{"LiberationSans", "LiberationSerif", "LiberationSerif-Bold",
                                                          "LiberationSerif-Italic"}));
  const std::vector<pdfcheck::TPdfImage> images = pdfcheck::Images(pdf);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Page, 1);
  EXPECT_EQ(images[0].Width, 64);
  EXPECT_EQ(images[0].Height, 48);

  // Pages asked for: the second alone.
  const std::string second = tmp.Path("second.pdf");
  ASSERT_EQ(RunRender(tmp, {"--pdf", tmp.Path("report.rtf"), second, "--pages", "2"}).Status, 0);
  ASSERT_EQ(pdfcheck::Info(second).Pages, 1);
  EXPECT_EQ(SortedWords(pdfcheck::Words(pdfcheck::PageText(second, 1))), report.PageWords(2));
}

// Where ink lies on a page, in squares of eight pixels of a picture at 96
// dots per inch: a square is inked when a pixel of it is darker than mid
// grey.
struct TInkGrid {
  int Columns = 0, Rows = 0;
  std::vector<bool> Ink;
  bool At(int c, int r) const { return c >= 0 && r >= 0 && c < Columns && r < Rows && Ink[size_t(r * Columns + c)]; }
  // Inked squares with no inked square at or beside them in the other.
  int Unmatched(const TInkGrid& other) const {
    int n = 0;
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) {
        if (!At(c, r)) continue;
        bool near = false;
        for (int dr = -1; dr <= 1 && !near; ++dr)
          for (int dc = -1; dc <= 1 && !near; ++dc) near = other.At(c + dc, r + dr);
        n += near ? 0 : 1;
      }
    return n;
  }
  int Count() const { return int(std::count(Ink.begin(), Ink.end(), true)); }
};

template <typename Grey>
TInkGrid InkGrid(int width, int height, Grey grey) {
  TInkGrid g;
  g.Columns = (width + 7) / 8;
  g.Rows = (height + 7) / 8;
  g.Ink.assign(size_t(g.Columns * g.Rows), false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (grey(x, y) < 128) g.Ink[size_t((y / 8) * g.Columns + x / 8)] = true;
  return g;
}

// The printed page lies where the screen's page does: its text, the
// table's borders and the picture, square by square.
TEST(Render, APrintedPageLooksAsTheScreensPage) {
  if (!pdfcheck::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  TTempFolders tmp;
  std::string rtf = TPrintedReport().Rtf();
  // Without the header, the footer and the note, whose text or separator
  // the screen shows in grey.
  for (const char* part : {"{\\header", "{\\footer"}) {
    const size_t at = rtf.find(part);
    rtf.erase(at, rtf.find("\\par}", at) + 5 - at);
  }
  const size_t note = rtf.find("{\\super\\chftn{\\footnote");
  rtf.erase(note, rtf.find("figures.}}", note) + 10 - note);
  WriteFileBytes(tmp.Path("page.rtf"), rtf);
  ASSERT_EQ(RunRender(tmp, {tmp.Path("page.rtf"), tmp.Path("screen"), "--pages", "1"}).Status, 0);
  ASSERT_EQ(RunRender(tmp, {"--pdf", tmp.Path("page.rtf"), tmp.Path("page.pdf"), "--pages", "1"}).Status, 0);
  TPNGImage screen;
  {
    TFileStream in(tmp.Path("screen/page-1.png"), fmOpenRead);
    screen.LoadFromStream(in);
  }
  const pdfcheck::TGreyPage paper = pdfcheck::RenderPage(tmp.Path("page.pdf"), 1, 96);
  ASSERT_EQ(paper.Width, screen.Width());
  ASSERT_EQ(paper.Height, screen.Height());
  const TInkGrid onScreen = InkGrid(screen.Width(), screen.Height(), [&](int x, int y) {
    const TColor c = screen.Pixel(x, y);
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
  });
  const TInkGrid onPaper = InkGrid(paper.Width, paper.Height, [&](int x, int y) { return paper.At(x, y); });
  ASSERT_GT(onScreen.Count(), 100);
  EXPECT_GT(onPaper.Count(), onScreen.Count() * 9 / 10);
  EXPECT_LT(onPaper.Count(), onScreen.Count() * 11 / 10);
  EXPECT_EQ(onScreen.Unmatched(onPaper), 0);
  EXPECT_EQ(onPaper.Unmatched(onScreen), 0);
}

}  // namespace
