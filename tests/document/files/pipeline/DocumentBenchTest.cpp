// The document benchmark, run small: the documents it writes hold what its
// kinds promise and reach the page count asked for, every figure comes out
// as "name value unit" (or as JSON), the figures agree with each other, and
// a wrong request ends with a usage message.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/managers/FontManager.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/Paragraph.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the bench_document program as a child process and checks its exit status, its printed
// figures and the RTF files it leaves behind. Each test makes its own temporary folders, starts
// the program through RunBench and looks at the status before anything else. ParseFigures turns
// the text output into a map by name, while the JSON test reads its lines itself. Kept documents
// are loaded again and paginated by ContentsOf, so their page counts are confirmed apart from what
// the program reports. Status stays -1 when a signal ended the child, a value no real exit status
// has.
struct TBenchRun {
  int Status = -1;
  std::string Out, Err;
};

// Output goes into files rather than pipes, so a long report cannot block the child while the
// parent waits for it. The status tells the failures apart: 126 means the redirection failed, 127
// that the program could not be started, and other values come from the program itself.
TBenchRun RunBench(const TTempFolders& tmp, std::vector<std::string> args) {
  const std::string exe = BuildDir() + "/tools/bench/bench_document";
  // A fatal ASSERT works only in functions returning void, so a missing program is noted here and
  // the run goes on, to end with 127.
  EXPECT_EQ(access(exe.c_str(), X_OK), 0) << exe;
  const std::string out = tmp.Path("bench.out"), err = tmp.Path("bench.err");
  std::filesystem::create_directories(tmp.Path("temp"));
  std::filesystem::create_directories(tmp.Path("runtime"));
  // The XDG rules ask for a runtime folder that only its owner can enter, so the mode is set and
  // not left to the umask.
  std::filesystem::permissions(tmp.Path("runtime"), std::filesystem::perms::owner_all);
  const pid_t pid = fork();
  if (pid == 0) {
    // Set after the fork, so only the child's environment changes and the test process keeps its
    // own.
    setenv("TMPDIR", tmp.Path("temp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", tmp.Path("runtime").c_str(), 1);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and the stdio buffers copied from the test process, which exit
    // would run and flush a second time.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  TBenchRun run;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  // Read only after waitpid, when the child has written everything.
  run.Out = ReadFileBytes(out);
  run.Err = ReadFileBytes(err);
  return run;
}

struct TFigureValue {
  double Value = 0;
  std::string Unit;
};

// The figures of the text output; a line of another form fails the test.
std::map<std::string, TFigureValue> ParseFigures(const std::string& out) {
  // The line "open_plain_3_median 12.5 ms" gives the name in group 1, 12.5 in group 2 and the unit
  // in group 4; group 3 is just the fraction ".5". Exponents are not accepted here, unlike in the
  // JSON form.
  static const std::regex line(R"(([a-z0-9_]+) (-?[0-9]+(\.[0-9]+)?) ([A-Za-z]+))");
  std::map<std::string, TFigureValue> figures;
  std::istringstream in(out);
  std::string text;
  while (std::getline(in, text)) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) {
      ADD_FAILURE() << "not a figure: \"" << text << "\"";
      continue;
    }
    // Checked before the assignment, which would otherwise replace the earlier figure without a
    // trace.
    EXPECT_EQ(figures.count(m[1]), 0u) << "twice: " << m[1];
    figures[m[1]] = TFigureValue{std::stod(m[2]), m[4]};
  }
  return figures;
}

// A failed load is only recorded, and the document is returned all the same, so the caller's
// checks still run on it.
TDocPtr Load(const std::string& path) {
  TDocPtr doc(NewHeadlessDoc());
  DocFiles(*doc).WholeDocument = true;
  TDocOpeningOptions options;
  options.FileName = path;
  EXPECT_TRUE(DocFiles(*doc).LoadDocument(options)) << path;
  return doc;
}

struct TContents {
  int32_t TablePars = 0, ListPars = 0, Styles = 0, Pages = 0;
  size_t Pictures = 0;
  bool Footer = false;
};

// The paragraph loop covers the main story only, so text in the footer adds nothing to the counts.
// Styles counts the different style numbers in use there, not the styles the document defines.
TContents ContentsOf(const std::string& path) {
  TFontManager fonts;
  TDocPtr doc = Load(path);
  TContents c;
  std::set<int32_t> styles;
  // GetStoryEnd gives the last paragraph itself, not the one after it, hence <=.
  for (int32_t p = DocCore(*doc).StoryStart(stMain); p <= DocCore(*doc).GetStoryEnd(stMain); ++p) {
    c.TablePars += DocTables(*doc).IsTablePar(p);
    c.ListPars += DocLists(*doc).GetParList(p) != nullptr;
    styles.insert(ParFormatGetProp(DocCore(*doc).GetPar(p)->Format, ppStyle));
  }
  c.Styles = static_cast<int32_t>(styles.size());
  c.Pictures = DocObjects(*doc).Shapes.size();
  c.Footer = DocSections(*doc).GetHeaderFooter(0, hfFooter) != nullptr;
  // The page count is a result of the layout, so pagination has to come first.
  PaginateAll(*doc);
  c.Pages = GetPageCount(*doc);
  return c;
}

// The larger size is listed first, yet printing and typing are expected for 3 pages only; a
// program that simply took the last size listed would fail here.
TEST(DocumentBench, WritesDocumentsOfThePagesAskedAndReportsEveryFigure) {
  TTempFolders tmp;
  const std::string kept = tmp.Path("documents");
  TBenchRun run = RunBench(tmp, {"--pages", "3,1", "--runs", "3", "--keystrokes", "30", "--keep-documents", kept});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto figures = ParseFigures(run.Out);

  // The plain kind is paragraphs only; the mixed kind has every ingredient.
  const TContents plain = ContentsOf(kept + "/plain-3.rtf");
  EXPECT_EQ(plain.Pages, 3);
  EXPECT_EQ(plain.TablePars + plain.ListPars, 0);
  EXPECT_EQ(plain.Pictures, 0u);
  const TContents mixed = ContentsOf(kept + "/mixed-3.rtf");
  EXPECT_EQ(mixed.Pages, 3);
  EXPECT_GT(mixed.TablePars, 0);
  EXPECT_GT(mixed.ListPars, 0);
  EXPECT_GT(mixed.Pictures, 0u);
  EXPECT_GE(mixed.Styles, 3);
  EXPECT_TRUE(mixed.Footer);
  EXPECT_EQ(ContentsOf(kept + "/mixed-1.rtf").Pages, 1);

  for (const std::string kind : {"plain", "mixed"}) {
    for (const std::string size : {"1", "3"}) {
      const std::string name = kind + "_" + size;
      // A name missing from the map makes at() throw, which fails the test, so each lookup also
      // checks that the figure was reported.
      EXPECT_EQ(figures.at(name + "_pages").Value, std::stod(size)) << name;
      for (const std::string step : {"open", "paginate", "open_paginate", "paint", "save", "save_memory"}) {
        const TFigureValue& median = figures.at(step + "_" + name + "_median");
        EXPECT_EQ(median.Unit, "ms");
        EXPECT_GT(median.Value, 0) << step << " " << name;
        EXPECT_GE(figures.at(step + "_" + name + "_spread").Value, 0) << step << " " << name;
      }
      EXPECT_GT(figures.at("rss_peak_" + name).Value, figures.at("rss_start_" + name).Value) << name;
      EXPECT_EQ(figures.at("rss_peak_" + name).Unit, "MB");
      // Painting keeps the screen widths of what it painted, at least.
      EXPECT_GT(figures.at("heap_paint_" + name).Value, 0) << name;
      EXPECT_EQ(figures.at("heap_paint_" + name).Unit, "MB");
      // The figures per page: the medians over the pages laid out.
      for (const std::string step : {"open", "paginate", "open_paginate", "paint", "save"}) {
        const TFigureValue& perPage = figures.at(step + "_per_page_" + name);
        EXPECT_EQ(perPage.Unit, "ms");
        // Printed figures are rounded, so an exact comparison would fail: a median of 10 over 3
        // pages is 3.3333, for which 3.333 passes and 3.33 does not.
        EXPECT_NEAR(perPage.Value, figures.at(step + "_" + name + "_median").Value / std::stod(size), 0.002)
            << step << " " << name;
      }
      EXPECT_GT(figures.at("rss_per_page_" + name).Value, 0) << name;
      EXPECT_GE(figures.at("rss_peak_" + name + "_spread").Value, 0) << name;
      EXPECT_GE(figures.at("paint_per_page_" + name + "_spread").Value, 0) << name;
      EXPECT_EQ(figures.at("rss_per_page_" + name).Unit, "kB");
    }
    // Printing into a PDF file too: the print run and the file's size.
    const std::string printed = kind + "_3";
    EXPECT_GT(figures.at("print_pdf_" + printed + "_median").Value, 0);
    EXPECT_EQ(figures.at("print_pdf_per_page_" + printed).Unit, "ms");
    EXPECT_GT(figures.at("pdf_size_per_page_" + printed).Value, 0);
    EXPECT_EQ(figures.at("pdf_size_per_page_" + printed).Unit, "kB");
    EXPECT_EQ(figures.count("print_pdf_" + kind + "_1_median"), 0u);
    // Typing is measured on the largest size of at most 500 pages only,
    // repainting the lines that changed and repainting the whole page.
    EXPECT_EQ(figures.count("keystroke_" + kind + "_1_median"), 0u);
    for (const std::string repaint : {"keystroke_", "keystroke_full_page_"}) {
      const std::string typing = repaint + kind + "_3";
      EXPECT_GT(figures.at(typing + "_median").Value, 0);
      // All three come from the same keystrokes, so they can only rise in this order; with 30 of
      // them, neighbours may well be equal.
      EXPECT_GE(figures.at(typing + "_p99").Value, figures.at(typing + "_median").Value);
      EXPECT_GE(figures.at(typing + "_max").Value, figures.at(typing + "_p99").Value);
      EXPECT_GE(figures.at(typing + "_p99_spread").Value, 0);
      // Every keystroke paints again; the post-edit pagination runs only
      // when the edit moved lines (or always, while edits do not re-lay out
      // their paragraph themselves).
      EXPECT_GT(figures.at(typing + "_paint_mean").Value, 0);
      EXPECT_GE(figures.at(typing + "_paginate_mean").Value, 0);
      const double relays = figures.at(typing + "_edit_relays_out").Value;
      EXPECT_TRUE(relays == 0 || relays == 1) << relays;
    }
  }
  EXPECT_GE(figures.at("cores").Value, figures.at("cores_allowed").Value);
  EXPECT_GE(figures.at("cores_allowed").Value, 1);
  EXPECT_GE(figures.at("load_start").Value, 0);
  // Per-page growth is reported only from the size typed in to a larger one.
  for (const auto& [name, value] : figures) EXPECT_NE(name.rfind("growth_", 0), 0u) << name;
}

// With --write-documents the run reports the page count but takes no timings, which the missing
// open figure shows.
TEST(DocumentBench, WritesTheDocumentsOnlyWhenAsked) {
  TTempFolders tmp;
  const std::string kept = tmp.Path("documents");
  TBenchRun run = RunBench(tmp, {"--pages", "2", "--kinds", "plain", "--keep-documents", kept, "--write-documents"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto figures = ParseFigures(run.Out);
  EXPECT_EQ(figures.at("plain_2_pages").Value, 2);
  EXPECT_EQ(figures.count("open_plain_2_median"), 0u);
  EXPECT_EQ(ContentsOf(kept + "/plain-2.rtf").Pages, 2);
}

TEST(DocumentBench, JsonHoldsTheSameFigures) {
  TTempFolders tmp;
  TBenchRun run = RunBench(tmp, {"--json", "--pages", "1", "--kinds", "plain", "--runs", "1", "--keystrokes", "0"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // One object, one member a line, commas between members only.
  std::istringstream in(run.Out);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  // Two braces and at least one member; front() and back() below need a list that is not empty.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "{");
  EXPECT_EQ(lines.back(), "}");
  // The delimiter "re" is needed because the pattern itself contains )" and would end a plain raw
  // string there.
  static const std::regex member(R"re(  "([a-z0-9_]+)": \{"value": (-?[0-9.e+-]+), "unit": "([A-Za-z]+)"\}(,?))re");
  std::set<std::string> names;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, member)) << lines[i];
    EXPECT_EQ(m[4] == ",", i + 2 < lines.size()) << lines[i];
    names.insert(m[1]);
  }
  for (const char* name : {"cores", "plain_1_pages", "open_plain_1_median", "save_plain_1_spread", "rss_peak_plain_1"})
    EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(names.count("mixed_1_pages"), 0u);
  EXPECT_EQ(names.count("keystroke_plain_1_median"), 0u);
}

// Each request must end with status 2, which also differs from the 126 and 127 of RunBench.
// "--keystrokes" lacks its number, and "--write-documents" comes without the folder that
// --keep-documents names.
TEST(DocumentBench, WrongRequestsGiveTheUsage) {
  TTempFolders tmp;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--pages", "0"},
                                                                                    {"--pages", "10,x"},
                                                                                    {"--kinds", "fancy"},
                                                                                    {"--runs", "0"},
                                                                                    {"--keystrokes"},
                                                                                    {"extra"},
                                                                                    {"--write-documents"}}) {
    TBenchRun run = RunBench(tmp, args);
    EXPECT_EQ(run.Status, 2) << args[0];
    EXPECT_EQ(run.Out, "") << args[0];
    EXPECT_NE(run.Err.find("usage: bench_document"), std::string::npos) << args[0];
  }
}

}  // namespace
