// Runs a session program (tools/sessions/: edit_sessions,
// window_sessions) for the tests of its command line: its lines as they
// come, its exit status and its standard error, and signals sent to the
// child that runs its sessions.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

struct TToolRun {
  int Status = -1;
  std::vector<std::string> Lines;
  std::string Err;
};

// The process that the tool started (its running child), 0 when none.
inline pid_t ChildOf(pid_t parent) {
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

// Runs the program exe; each line of its standard output goes to onLine as it
// comes, with the tool's process.
inline TToolRun RunSessionTool(const TTempFolders& tmp, const std::string& exe, std::vector<std::string> args,
                               const std::function<void(const std::string&, pid_t)>& onLine = {}) {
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
inline std::function<void(const std::string&, pid_t)> SignalChildAt(const std::string& prefix, int signal, bool& sent) {
  return [prefix, signal, &sent](const std::string& line, pid_t tool) {
    if (sent || line.compare(0, prefix.size(), prefix) != 0) return;
    const pid_t child = ChildOf(tool);
    ASSERT_GT(child, 0);
    kill(child, signal);
    sent = true;
  };
}

// The lines of the sessions (the trace and the summary left out).
inline std::vector<std::string> SessionLines(const TToolRun& run) {
  std::vector<std::string> lines;
  for (const std::string& l : run.Lines)
    if (l.compare(0, 3, "ok ") == 0 || l.compare(0, 5, "FAIL ") == 0) lines.push_back(l);
  return lines;
}
