// The docdump program: the plain text of a document, its page count, and a one-line message
// with exit status 2 when the file cannot be read.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/PngBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

struct TDocDumpRun {
  int Status = -1;
  std::string Out, Err;
};

TDocDumpRun RunDocDump(const TTempFolders& tmp, std::vector<std::string> args, const std::string& folder = "") {
  const std::string exe = BuildDir() + "/tools/docdump/docdump";
  EXPECT_EQ(access(exe.c_str(), X_OK), 0) << exe;
  const std::string out = tmp.Path("docdump.out"), err = tmp.Path("docdump.err");
  std::filesystem::create_directories(tmp.Path("temp"));
  // Qt warns when the runtime folder is not set.
  std::filesystem::create_directories(tmp.Path("runtime"));
  std::filesystem::permissions(tmp.Path("runtime"), std::filesystem::perms::owner_all);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("TMPDIR", tmp.Path("temp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", tmp.Path("runtime").c_str(), 1);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(125);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  TDocDumpRun run;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  run.Out = ReadFileBytes(out);
  run.Err = ReadFileBytes(err);
  return run;
}

TEST(DocDump, PagesCountsThePrintLayoutsPages) {
  TTempFolders tmp;
  // Pages of 2880 by 1440 twips with margins of 360: page breaks, and more
  // paragraphs than one page holds.
  const std::string page =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw2880\\paperh1440\\margl360\\margr360"
      "\\margt360\\margb360\\f0\\fs24 ";
  std::string manyParagraphs;
  for (int i = 0; i < 30; ++i) manyParagraphs += "Paragraph\\par ";
  const struct {
    const char* Name;
    std::string Rtf;
    std::string Out;
  } cases[] = {{"one", page + "One\\par}", "1\n"},
               {"breaks", page + "One\\page Two\\page Three\\par}", "3\n"},
               {"many", page + manyParagraphs + "}", ""}};
  for (const auto& c : cases) {
    const std::string path = tmp.Path(std::string(c.Name) + ".rtf");
    WriteFileBytes(path, c.Rtf);
    const TDocDumpRun run = RunDocDump(tmp, {"--pages", path});
    EXPECT_EQ(run.Status, 0) << c.Name << run.Err;
    EXPECT_EQ(run.Err, "") << c.Name;
    if (!c.Out.empty()) {
      EXPECT_EQ(run.Out, c.Out) << c.Name;
    } else {
      EXPECT_GT(std::atoi(run.Out.c_str()), 2) << c.Name << run.Out;
    }
  }
}

TEST(DocDump, TextOfRtfAndPlainText) {
  TTempFolders tmp;
  WriteFileBytes(tmp.Path("a.rtf"), "{\\rtf1\\ansi Caf\\'e9 {\\b bold}\\par Second\\par}");
  WriteFileBytes(tmp.Path("b.txt"), "one\ntwo\n\nfour");
  TDocDumpRun rtf = RunDocDump(tmp, {"--text", tmp.Path("a.rtf")});
  EXPECT_EQ(rtf.Status, 0);
  EXPECT_EQ(rtf.Out, "Caf\xC3\xA9 bold\r\nSecond");
  EXPECT_EQ(rtf.Err, "");
  // Plain text keeps its own line ends.
  TDocDumpRun text = RunDocDump(tmp, {"--text", tmp.Path("b.txt")});
  EXPECT_EQ(text.Status, 0);
  EXPECT_EQ(text.Out, "one\ntwo\n\nfour");
}

TEST(DocDump, SavesInTheFormatsThatHaveWriters) {
  TTempFolders tmp;
  WriteFileBytes(tmp.Path("a.rtf"), "{\\rtf1\\ansi Caf\\'e9 {\\b bold}\\par Second\\par}");
  TDocDumpRun save = RunDocDump(tmp, {"--save", "txt", tmp.Path("a.rtf"), tmp.Path("a.txt")});
  EXPECT_EQ(save.Status, 0) << save.Err;
  EXPECT_EQ(ReadFileBytes(tmp.Path("a.txt")).find("Caf\xC3\xA9 bold"), 0u);
  // RTF written and read again gives the same text.
  save = RunDocDump(tmp, {"--save", "rtf", tmp.Path("a.rtf"), tmp.Path("b.rtf")});
  EXPECT_EQ(save.Status, 0) << save.Err;
  EXPECT_EQ(ReadFileBytes(tmp.Path("b.rtf")).rfind("{\\rtf1", 0), 0u);
  EXPECT_EQ(RunDocDump(tmp, {"--text", tmp.Path("b.rtf")}).Out, "Caf\xC3\xA9 bold\r\nSecond");
  // So does DOCX.
  save = RunDocDump(tmp, {"--save", "docx", tmp.Path("a.rtf"), tmp.Path("c.docx")});
  EXPECT_EQ(save.Status, 0) << save.Err;
  EXPECT_EQ(ReadFileBytes(tmp.Path("c.docx")).rfind("PK\x03\x04", 0), 0u);
  EXPECT_EQ(RunDocDump(tmp, {"--text", tmp.Path("c.docx")}).Out, "Caf\xC3\xA9 bold\r\nSecond");
  // So does a Word 97 file.
  save = RunDocDump(tmp, {"--save", "doc", tmp.Path("a.rtf"), tmp.Path("c.doc")});
  EXPECT_EQ(save.Status, 0) << save.Err;
  EXPECT_EQ(ReadFileBytes(tmp.Path("c.doc")).rfind("\xD0\xCF\x11\xE0", 0), 0u) << "a compound file";
  EXPECT_EQ(RunDocDump(tmp, {"--text", tmp.Path("c.doc")}).Out, "Caf\xC3\xA9 bold\r\nSecond");
  // An eBook: the stored "mimetype" first.
  save = RunDocDump(tmp, {"--save", "epub", tmp.Path("a.rtf"), tmp.Path("a.epub")});
  EXPECT_EQ(save.Status, 0) << save.Err;
  EXPECT_EQ(ReadFileBytes(tmp.Path("a.epub")).substr(30, 28), "mimetypeapplication/epub+zip");
}

// A file named relative to the working folder is read as the program reads
// it, by its absolute name: a web page finds the picture beside it.
TEST(DocDump, AWebPageNamedRelativelyFindsThePictureBesideIt) {
  TTempFolders tmp;
  std::filesystem::create_directories(tmp.Path("site"));
  WriteFileBytes(tmp.Path("site/dot.png"), pngtest::Build(pngtest::Noise(4, 3, 8, 2), false));
  WriteFileBytes(tmp.Path("site/page.html"), "<html><body><p>A <img src=\"dot.png\"> B</p></body></html>");
  const TDocDumpRun save = RunDocDump(tmp, {"--save", "rtf", "site/page.html", tmp.Path("page.rtf")}, tmp.Path(""));
  EXPECT_EQ(save.Status, 0) << save.Err;
  EXPECT_NE(ReadFileBytes(tmp.Path("page.rtf")).find("\\pict"), std::string::npos);
}

// Every story's paragraphs with the marks spelled out, then what each
// section shows in the header and footer slots its page setup uses.
TEST(DocDump, StoriesListEveryParagraphAndTheHeadersOfEachSection) {
  TTempFolders tmp;
  WriteFileBytes(tmp.Path("a.rtf"),
                 "{\\rtf1\\ansi\\sectd{\\header\\pard Head\\par}\\pard Text\\tab x{\\super\\chftn"
                 "{\\footnote\\pard\\plain {\\super\\chftn} Note}}\\par"
                 "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell B\\cell\\row"
                 "\\pard caf\\u233?\\~end\\sect\\sectd\\titlepg{\\headerf\\pard First\\par}\\pard Two\\par}");
  const TDocDumpRun run = RunDocDump(tmp, {"--stories", tmp.Path("a.rtf")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "M\tText<tab>x<note>\nM\tA<cell>\nM\tB<cell>\nM\t<row>\nM\tcaf\xC3\xA9<nbsp>end<sect>\nM\tTwo\n"
            "F\t<note> Note\nH\tHead\nH\tFirst\n"
            "S\t0 header\tHead\nS\t0 footer\t\nS\t1 header\tHead\nS\t1 footer\t\n"
            "S\t1 first header\tFirst\nS\t1 first footer\t\n");
}

TEST(DocDump, FilesThatCannotBeReadAndWrongRequests) {
  TTempFolders tmp;
  WriteFileBytes(tmp.Path("a.rtf"), "{\\rtf1 x}");
  struct {
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {{"--text", tmp.Path("missing.rtf")}, "docdump: Cannot open file \"" + tmp.Path("missing.rtf") + "\".\n"},
      {{"--text", tmp.Root()}, "docdump: Cannot open file \"" + tmp.Root() + "\".\n"},
      {{"--pages", tmp.Path("missing.rtf")}, "docdump: Cannot open file \"" + tmp.Path("missing.rtf") + "\".\n"},
      {{"--save", "pdf", tmp.Path("a.rtf"), tmp.Path("out.rtf")}, "docdump: unknown format \"pdf\"\n"},
      {{"--save", "odt", tmp.Path("a.rtf"), tmp.Path("out.rtf")}, "docdump: no writer for the format \"odt\"\n"},
  };
  for (auto& c : cases) {
    TDocDumpRun run = RunDocDump(tmp, c.Args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, c.Err);
    EXPECT_EQ(run.Out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.Path("out.rtf")));
  EXPECT_EQ(RunDocDump(tmp, {}).Status, 2);
}

// Long text that starts at the top of a page is spread over the pages
// another word processor gives it: a first paragraph of 2,400 words, a
// table cell of 1,500 words and a footnote of 1,500 words, all in a font
// both programs measure from the same file.  Text forced onto one page and
// drawn below its bottom gives fewer pages.  Skipped when LibreOffice is
// absent.
TEST(DocDump, LongTextTakesThePagesAnotherWordProcessorGivesIt) {
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the page counts are not compared";
  static const char* const kWords[] = {"lorem",  "ipsum", "dolor",  "sit",     "amet",   "consectetur", "adipiscing",
                                       "elit",   "sed",   "do",     "eiusmod", "tempor", "incididunt",  "ut",
                                       "labore", "et",    "dolore", "magna",   "aliqua"};
  auto words = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += std::string(i ? " " : "") + kWords[i % std::size(kWords)];
    return out;
  };
  const std::string head =
      "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}}\\paperw12240\\paperh15840\\margl1440\\margr1440"
      "\\margt1440\\margb1440\\f0\\fs24\\widctlpar ";
  const struct {
    const char* Name;
    std::string Rtf;
  } cases[] = {
      {"paragraph", head + "\\pard " + words(2400) + "\\par\\pard After.\\par}"},
      {"cell", head + "\\trowd\\trgaph108\\cellx4000\\cellx9000\\pard\\intbl " + words(1500) +
                   "\\cell Right\\cell\\row\\pard After.\\par}"},
      {"footnote", head + "\\pard Start{\\super\\chftn}{\\footnote\\pard\\plain\\f0\\fs24 {\\super\\chftn} " +
                       words(1500) + "} " + words(200) + "\\par}"},
  };
  TTempFolders tmp;
  std::vector<std::string> args = {"--headless",   "-env:UserInstallation=file://" + tmp.Path("profile"),
                                   "--convert-to", "pdf",
                                   "--outdir",     tmp.Path("pdf")};
  for (const auto& c : cases) {
    WriteFileBytes(tmp.Path(std::string(c.Name) + ".rtf"), c.Rtf);
    args.push_back(tmp.Path(std::string(c.Name) + ".rtf"));
  }
  ASSERT_EQ(RunProgramWithTimeout(office, args, 300), TProgramRun::Succeeded);
  for (const auto& c : cases) {
    const std::string pdf = ReadFileBytes(tmp.Path("pdf/" + std::string(c.Name) + ".pdf"));
    ASSERT_FALSE(pdf.empty()) << c.Name;
    // Page objects ("/Type /Page", not "/Pages").
    int theirs = 0;
    for (size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 5)) {
      size_t k = at + 5;
      while (k < pdf.size() && (pdf[k] == ' ' || pdf[k] == '\n' || pdf[k] == '\r')) ++k;
      if (pdf.compare(k, 5, "/Page") == 0 && (k + 5 >= pdf.size() || pdf[k + 5] != 's')) ++theirs;
    }
    const TDocDumpRun run = RunDocDump(tmp, {"--pages", tmp.Path(std::string(c.Name) + ".rtf")});
    ASSERT_EQ(run.Status, 0) << c.Name << run.Err;
    EXPECT_GT(theirs, 2) << c.Name;
    EXPECT_EQ(std::atoi(run.Out.c_str()), theirs) << c.Name;
  }
}

}  // namespace
