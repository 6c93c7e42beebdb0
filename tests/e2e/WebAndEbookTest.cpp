// Save As Web Page and Save As eBook in the running program: a document with
// a picture and a footnote becomes a page with its picture beside it and a
// book (checked by tidy and epubcheck when they are installed), and a named
// converter is started on the book.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/editing/clipboard/ClipboardFormats.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "filters/epub/EbookConverter.h"
#include "foundation/CommandIds.h"
#include "foundation/forms/DlgButtons.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/documents/EbookDialog.h"
#include "ui/dialogs/documents/WebPageDialog.h"

// Each test runs the program through RunKdr on an RTF file in a temporary folder, drives it by
// menu commands and checks what comes out: clipboard data in one test, files and shell requests in
// the other. File names and dialog steps are queued before the menu command, because that command
// does not return until its modal dialog has closed. The files are read again and handed to
// outside checkers only once the session is over. Those checkers are started with environ, so they
// inherit the test's own environment.
extern char** environ;

namespace webandebooktest {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison. Binary mode keeps picture bytes exact.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ChooseFile(const std::string& path) { AnswerFileDialogWith(path); }

// The exit status of a tool, its output in the text.
int RunTool(const std::vector<std::string>& args, std::string& output, const std::string& scratch) {
  // The pointers borrow the strings in args, which outlive the spawn. The closing nullptr ends the
  // list, as exec expects.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries these actions out in the order they were added. Standard output goes to the
  // scratch file first and standard error is then made a copy of it; the other way round, errors
  // would still go to the test's own output.
  posix_spawn_file_actions_addopen(&actions, 1, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  // Searches PATH for a bare name such as "tidy". Failure comes back as the return value, and
  // output is then left untouched.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // The scratch file is complete only once the child has ended, so the wait comes before the read.
  waitpid(pid, &status, 0);
  output = ReadFile(scratch);
  // A tool ended by a signal has no exit status and gives -1, the same as one that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Copying text with a picture offers HTML whose picture lies in the
// clipboard's private folder under a web-page picture name.
TEST(WebAndEbook, ACopyWithAPictureOffersHtmlWithThePictureBesideIt) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/copy.rtf");
  const std::string png = RedPngBytes(20, 20);
  WriteFileBytes(path, "{\\rtf1\\ansi before {\\pict\\pngblip\\picw20\\pich20\\picwgoal300\\pichgoal300 " +
                           HexOfBytes(png) + "} after\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    DocSelection(*doc).SetSelection(0, 0, 0, DocCore(*doc).GetParLength(0), 0);
    kdr.Idle();
    ASSERT_TRUE(kdr.ClickMenu(cmdCopy));
    kdr.Idle();
    const std::string html = Clipboard().GetData(HtmlClipFormat());
    const size_t src = html.find("src=\"file://");
    ASSERT_NE(src, std::string::npos) << html;
    const size_t start = src + 12, end = html.find('"', start);
    const std::string picture = html.substr(start, end - start);
    const std::string name = fs::path(picture).filename().string();
    EXPECT_EQ(fs::path(picture).parent_path().filename(), "clip_files") << picture;
    EXPECT_EQ(name.substr(0, 3), "Img") << name;
    // Only the two ends of the name are fixed; the digits between them differ from copy to copy.
    // The last 10 characters are the picture number and extension.
    EXPECT_EQ(name.substr(name.size() - 10), "000001.png") << name;
    EXPECT_GT(name.size(), std::string("Img000001.png").size()) << "the copy's tick count comes first";
    EXPECT_EQ(ReadFile(picture), png);
    EXPECT_NE(html.find("before"), std::string::npos);
  }));
}

TEST(WebAndEbook, APageAndABookOfADocumentWithAPictureAndANote) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/Report.rtf");
  // The goal size is in twips, 1440 to the inch, so the 20-pixel picture is shown one inch square.
  const std::string pict =
      "{\\pict\\pngblip\\picw20\\pich20\\picwgoal1440\\pichgoal1440 " + HexOfBytes(RedPngBytes(20, 20)) + "}";
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
                 "\\pard A picture " +
                     pict +
                     " and a note{\\super\\chftn{\\footnote\\pard{\\super\\chftn} "
                     "The note.}} here.\\par\n\\pard Second paragraph.\\par}");
  const std::string page = tmp.Path("documents/Report.htm");
  const std::string book = tmp.Path("documents/Report book.epub");
  const std::string converter = tmp.Path("convert.sh");
  WriteFileBytes(converter, "#!/bin/sh\nexit 0\n");
  ::chmod(converter.c_str(), 0755);
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc* doc = kdr.ActiveDoc();
    ASSERT_NE(doc, nullptr);
    // Compared again after each export, since neither may alter the open document.
    const std::string before = kdr.DocText(*doc);

    ChooseFile(page);
    TModalDriver web;
    web.Then([] {
      TSaveAsWebForm* form = FindOpenForm<TSaveAsWebForm>();
      ASSERT_NE(form, nullptr);
      form->TitleEdt()->SetCaption("Report");
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdSaveAsWebPage));
    EXPECT_TRUE(web.Done());
    EXPECT_TRUE(fs::exists(page));
    EXPECT_TRUE(fs::exists(tmp.Path("documents/Report_files/Img000001.png")));
    EXPECT_EQ(kdr.DocText(*doc), before);
    // The page does not become the document's file; the document stays tied to its RTF.
    EXPECT_EQ(DocFiles(*doc).FilePath, path);

    // The book, with a converter named: it is started on the book.
    EbookConverterPath() = converter;
    // Recording starts after the page was saved, so the single request expected below can only
    // come from the book.
    TShellScript::Instance().Begin();
    ChooseFile(book);
    TModalDriver ebook;
    ebook.Then([] {
      TEbookForm* form = FindOpenForm<TEbookForm>();
      ASSERT_NE(form, nullptr);
      // The title comes from the book's file name.
      EXPECT_EQ(form->Field(0)->Caption(), "Report book");
      SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdSaveAsEbook));
    EXPECT_TRUE(ebook.Done());
    EXPECT_TRUE(fs::exists(book));
    const auto& requests = TShellScript::Instance().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Action, TShellAction::saStartProgram);
    EXPECT_EQ(requests[0].Target, converter);
    // The book's name contains a space, yet it must arrive as one argument, not split in two.
    EXPECT_EQ(requests[0].Arguments, std::vector<std::string>{book});
    TShellScript::Instance().End();
    EXPECT_EQ(kdr.DocText(*doc), before);
    EXPECT_TRUE(kdr.Shown().empty());
  }));
  const std::string html = ReadFile(page);
  EXPECT_NE(html.find("<title>Report</title>"), std::string::npos) << html;
  // The address is relative to the page, so the page and its picture folder can be moved together.
  EXPECT_NE(html.find("src=\"Report_files/Img000001.png\""), std::string::npos) << html;
  EXPECT_NE(html.find("The note."), std::string::npos);
  std::string output;
  if (pdfcheck::HaveTool("tidy")) {
    // 0 clean, 1 warnings only.
    const int status = RunTool({"tidy", "-q", "-e", page}, output, tmp.Path("tidy.txt"));
    // The lower bound catches the -1 of a tool that did not start or was killed, which the upper
    // bound alone would let through.
    EXPECT_GE(status, 0);
    EXPECT_LE(status, 1) << output;
  }
  if (pdfcheck::HaveTool("epubcheck")) {
    std::string tool;
    // A shell is needed because "command -v" is built into it. readlink then follows links to the
    // real file, whose extension decides how it is started.
    RunTool({"sh", "-c", "readlink -f \"$(command -v epubcheck)\""}, tool, tmp.Path("which.txt"));
    while (!tool.empty() && (tool.back() == '\n' || tool.back() == '\r')) tool.pop_back();
    std::vector<std::string> command = {tool, book};
    // A path such as /opt/epubcheck.jar cannot be run directly and goes through java. The length
    // test keeps size() - 4 from wrapping round on a shorter name.
    if (tool.size() > 4 && tool.substr(tool.size() - 4) == ".jar") command = {"java", "-jar", tool, book};
    EXPECT_EQ(RunTool(command, output, tmp.Path("epubcheck.txt")), 0) << output;
  }
}

}  // namespace

}  // namespace webandebooktest
