// The edit_sessions program (tools/edit-sessions): a line per session as
// it ends, a summary, exit status 1 when a session failed; a child that
// crashes or stops moving is reported with its seed and step, and the
// next seed runs in a new child.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/EditSessionFuzzInput.h"
#include "tests/support/SessionToolRun.h"
#include "tests/support/TestSupport.h"

namespace editsessionstooltest {

namespace {

// Runs edit_sessions.
TToolRun RunTool(const TTempFolders& tmp, std::vector<std::string> args,
                 const std::function<void(const std::string&, pid_t)>& onLine = {}) {
  return RunSessionTool(tmp, BuildDir() + "/tools/sessions/edit_sessions", std::move(args), onLine);
}

// A built-in document of the editing sessions, as a file.
std::string WriteDocument(const TTempFolders& tmp) {
  const std::string path = tmp.Path("document.rtf");
  WriteFileBytes(path, EditSessionFixtureRtf(2));
  return path;
}

TEST(EditSessionsTool, EachSessionHasItsLineAndTheSummaryCountsThem) {
  TTempFolders tmp;
  const std::string file = WriteDocument(tmp);
  // Each session in a process of its own, or one after another in one.
  for (const char* shared : {"", "--shared"}) {
    SCOPED_TRACE(shared);
    std::vector<std::string> args = {file, "--seeds", "4:3", "--steps", "5"};
    if (*shared) args.emplace_back(shared);
    const TToolRun run = RunTool(tmp, args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> expected = {"ok " + file + " seed 4", "ok " + file + " seed 5",
                                               "ok " + file + " seed 6"};
    EXPECT_EQ(SessionLines(run), expected);
    ASSERT_FALSE(run.Lines.empty());
    EXPECT_EQ(
        run.Lines.back(),
        "sessions 3: clean 3, inexact undo 0, model check 0, exception 0, crash 0, hang 0; unreadable documents 0");
  }

  const TToolRun missing = RunTool(tmp, {tmp.Path("missing.rtf"), "--steps", "5"});
  EXPECT_EQ(missing.Status, 1);
  ASSERT_EQ(missing.Lines.size(), 2u);
  EXPECT_EQ(missing.Lines[0], "FAIL " + tmp.Path("missing.rtf") + ": cannot be read");
  EXPECT_NE(missing.Lines[1].find("unreadable documents 1"), std::string::npos);

  for (const std::vector<std::string>& wrong :
       std::vector<std::vector<std::string>>{{}, {file, "--seeds", "4"}, {file, "--steps", "0"}, {file, "--bogus"}})
    EXPECT_EQ(RunTool(tmp, wrong).Status, 2);
}

TEST(EditSessionsTool, ACrashIsReportedWithItsSeedAndStepAndTheNextSeedGoesOn) {
  TTempFolders tmp;
  const std::string file = WriteDocument(tmp);
  bool sent = false;
  const TToolRun run = RunTool(tmp, {file, "--seeds", "5:3", "--steps", "300", "--trace"},
                               SignalChildAt("  seed 6 step 3:", SIGSEGV, sent));
  ASSERT_TRUE(sent);
  EXPECT_EQ(run.Status, 1);
  const std::vector<std::string> lines = SessionLines(run);
  ASSERT_EQ(lines.size(), 3u) << run.Err;
  EXPECT_EQ(lines[0], "ok " + file + " seed 5");
  // The step it had reached and what it was doing there.
  const std::string crashed = "FAIL " + file + " seed 6 step ";
  EXPECT_EQ(lines[1].compare(0, crashed.size(), crashed), 0) << lines[1];
  EXPECT_NE(lines[1].find(": crash: signal "), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" | "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "ok " + file + " seed 7");
  EXPECT_NE(run.Lines.back().find(", crash 1, hang 0;"), std::string::npos) << run.Lines.back();
}

TEST(EditSessionsTool, AChildThatStopsMovingIsEndedAsAHang) {
  TTempFolders tmp;
  const std::string file = WriteDocument(tmp);
  bool sent = false;
  // The time allowed leaves a loaded machine room to reach step 2: a child
  // slowed before it is stopped must not be taken for the hang.
  const TToolRun run = RunTool(tmp, {file, "--seeds", "5:2", "--steps", "300", "--trace", "--timeout", "5"},
                               SignalChildAt("  seed 5 step 2:", SIGSTOP, sent));
  ASSERT_TRUE(sent);
  EXPECT_EQ(run.Status, 1);
  const std::vector<std::string> lines = SessionLines(run);
  ASSERT_EQ(lines.size(), 2u) << run.Err;
  EXPECT_NE(lines[0].find(" seed 5 step "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(": hang: no progress for 5 seconds | "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "ok " + file + " seed 6");
  EXPECT_NE(run.Lines.back().find(", hang 1;"), std::string::npos) << run.Lines.back();
}

}  // namespace

}  // namespace editsessionstooltest
