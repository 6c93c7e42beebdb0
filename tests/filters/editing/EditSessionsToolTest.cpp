// The edit_sessions program (tools/edit-sessions): a line per session as
// it ends, a summary, exit status 1 when a session failed; a child that
// crashes or stops moving is reported with its seed and step, and the
// next seed runs in a new child.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/EditSessionFuzzInput.h"
#include "tests/support/TestSupport.h"

namespace editsessionstooltest {

namespace {

struct TToolRun {
  int Status = -1;
  std::vector<std::string> Lines;
  std::string Err;
};

// The process that the tool started (its running child), 0 when none.
pid_t ChildOf(pid_t parent) {
  const std::string id = std::to_string(parent);
  if (const int child = std::atoi(ReadFileBytes("/proc/" + id + "/task/" + id + "/children").c_str()); child > 0)
    return child;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  pid_t found = 0;
  while (const dirent* entry = readdir(proc)) {
    const std::string stat = ReadFileBytes(std::string("/proc/") + entry->d_name + "/stat");
    // "pid (name) state ppid ...": the name may hold spaces.
    const size_t close = stat.rfind(')');
    int ppid = 0;
    char state = 0;
    if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
        ppid == parent) {
      found = static_cast<pid_t>(std::atoi(entry->d_name));
      break;
    }
  }
  closedir(proc);
  return found;
}

// Runs the tool; each line of its standard output goes to onLine as it
// comes, with the tool's process.
TToolRun RunTool(const TTempFolders& tmp, std::vector<std::string> args,
                 const std::function<void(const std::string&, pid_t)>& onLine = {}) {
  const std::string exe = BuildDir() + "/tools/sessions/edit_sessions";
  EXPECT_EQ(access(exe.c_str(), X_OK), 0) << exe;
  const std::string err = tmp.Path("tool.err");
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    UseFoldersAsEnvironment(tmp);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (e < 0 || dup2(out[1], 1) < 0 || dup2(e, 2) < 0) _exit(126);
    close(out[0]);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  TToolRun run;
  std::string pending;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      run.Lines.push_back(pending.substr(0, end));
      if (onLine) onLine(run.Lines.back(), pid);
    }
  }
  close(out[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  run.Err = ReadFileBytes(err);
  return run;
}

// A handler of the tool's lines that sends its running child the signal
// at the first line that begins with the prefix (a step of --trace), and
// says so in sent.  The session goes on meanwhile: it must have steps
// enough left to be still running.
std::function<void(const std::string&, pid_t)> SignalChildAt(const std::string& prefix, int signal, bool& sent) {
  return [prefix, signal, &sent](const std::string& line, pid_t tool) {
    if (sent || line.compare(0, prefix.size(), prefix) != 0) return;
    const pid_t child = ChildOf(tool);
    ASSERT_GT(child, 0);
    kill(child, signal);
    sent = true;
  };
}

// A built-in document of the editing sessions, as a file.
std::string WriteDocument(const TTempFolders& tmp) {
  const std::string path = tmp.Path("document.rtf");
  WriteFileBytes(path, EditSessionFixtureRtf(2));
  return path;
}

// The lines of the sessions (the trace and the summary left out).
std::vector<std::string> SessionLines(const TToolRun& run) {
  std::vector<std::string> lines;
  for (const std::string& l : run.Lines)
    if (l.compare(0, 3, "ok ") == 0 || l.compare(0, 5, "FAIL ") == 0) lines.push_back(l);
  return lines;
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
  const TToolRun run = RunTool(tmp, {file, "--seeds", "5:2", "--steps", "300", "--trace", "--timeout", "1"},
                               SignalChildAt("  seed 5 step 2:", SIGSTOP, sent));
  ASSERT_TRUE(sent);
  EXPECT_EQ(run.Status, 1);
  const std::vector<std::string> lines = SessionLines(run);
  ASSERT_EQ(lines.size(), 2u) << run.Err;
  EXPECT_NE(lines[0].find(" seed 5 step "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(": hang: no progress for 1 seconds | "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "ok " + file + " seed 6");
  EXPECT_NE(run.Lines.back().find(", hang 1;"), std::string::npos) << run.Lines.back();
}

}  // namespace

}  // namespace editsessionstooltest
