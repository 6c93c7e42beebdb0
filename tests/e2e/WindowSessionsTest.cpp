// The window_sessions program (tools/window-sessions): seeded sessions of
// random keys, clicks and menu commands in the real main window, each in
// a child process of its own, end with everything undone and redone
// exactly; a line per session, and a child that crashes is reported with
// its seed and step while the next seed goes on.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/EditSessionFuzzInput.h"
#include "tests/support/SessionToolRun.h"
#include "tests/support/TestSupport.h"

namespace windowsessionstest {

namespace {

const std::string& Program() {
  static const std::string exe = BuildDir() + "/tools/sessions/window_sessions";
  return exe;
}

// A document with headings, a list and tables, as a file.
std::string WriteDocument(const TTempFolders& tmp) {
  const std::string path = tmp.Path("document.rtf");
  WriteFileBytes(path, EditSessionFixtureRtf(0));
  return path;
}

}  // namespace

TEST(WindowSessions, SeededInputInTheWindowEndsSoundAndUndoesEverything) {
  TTempFolders tmp;
  const std::string file = WriteDocument(tmp);
  const TToolRun run = RunSessionTool(tmp, Program(), {file, "--seeds", "1:3", "--steps", "100"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> expected = {"ok " + file + " seed 1", "ok " + file + " seed 2",
                                             "ok " + file + " seed 3"};
  EXPECT_EQ(SessionLines(run), expected);
  ASSERT_FALSE(run.Lines.empty());
  EXPECT_EQ(run.Lines.back(),
            "sessions 3: clean 3, inexact undo 0, model check 0, exception 0, crash 0, hang 0; unreadable documents 0");

  for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
           {}, {file, "--seconds", "0"}, {file, "--check-every", "none"}, {file, "--bogus"}})
    EXPECT_EQ(RunSessionTool(tmp, Program(), wrong).Status, 2);
}

// Headers and footers with page numbers, on four pages numbered from 5: a
// session whose steps leave another page in view than the first (its seed
// cuts, types and moves a page down before undoing) compares the header's
// page number as the whole layout leaves it, not as the page painted last.
TEST(WindowSessions, PageNumbersInHeadersCompareTheSameWhicheverPageTheWindowShows) {
  TTempFolders tmp;
  const std::string file = tmp.Path("page-fields.docx");
  WriteFileBytes(file, ReadFileBytes(SourceDir() + "/tests/data/foreign/page-fields.docx"));
  const TToolRun run = RunSessionTool(tmp, Program(), {file, "--seeds", "41:1", "--steps", "5"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(SessionLines(run), std::vector<std::string>{"ok " + file + " seed 41"});
}

// The same document, a session that ends editing the header: its seed
// double-clicks the header, types and puts a table into it.  The session
// leaves the header before the edited document is taken, and Undo and Redo
// of the header's table, made after that, lay the pages out with the
// header's height of the time, so the footer's Page X of Y counts them.
TEST(WindowSessions, ASessionEndingInTheHeaderUndoesAndRedoesItsPageCount) {
  TTempFolders tmp;
  const std::string file = tmp.Path("page-fields.docx");
  WriteFileBytes(file, ReadFileBytes(SourceDir() + "/tests/data/foreign/page-fields.docx"));
  const TToolRun run = RunSessionTool(tmp, Program(), {file, "--seeds", "44:1", "--steps", "85"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(SessionLines(run), std::vector<std::string>{"ok " + file + " seed 44"});
}

TEST(WindowSessions, ACrashInTheWindowIsReportedWithItsSeedAndStepAndTheNextSeedGoesOn) {
  TTempFolders tmp;
  const std::string file = WriteDocument(tmp);
  bool sent = false;
  const TToolRun run = RunSessionTool(tmp, Program(), {file, "--seeds", "1:3", "--steps", "40", "--trace"},
                                      SignalChildAt("  seed 2 step 5:", SIGSEGV, sent));
  ASSERT_TRUE(sent);
  EXPECT_EQ(run.Status, 1);
  const std::vector<std::string> lines = SessionLines(run);
  ASSERT_EQ(lines.size(), 3u) << run.Err;
  EXPECT_EQ(lines[0], "ok " + file + " seed 1");
  const std::string crashed = "FAIL " + file + " seed 2 step ";
  EXPECT_EQ(lines[1].compare(0, crashed.size(), crashed), 0) << lines[1];
  EXPECT_NE(lines[1].find(": crash: signal "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "ok " + file + " seed 3");
}

}  // namespace windowsessionstest
