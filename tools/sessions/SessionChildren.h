// What the session programs (edit_sessions, window_sessions) share: their
// command line, the child processes that run the sessions of a document
// (one that crashes, or stops moving, is reported with its seed, its step
// and what it was doing, and the next seed goes on in a new child), the
// line of each session written at once, and the summary.
//   PROGRAM FILE... [--seeds FIRST:COUNT] [--steps N] [--trace] [--shared]
//           [--timeout SECONDS]
// One line per session on standard output:
//   ok FILE seed N
//   FAIL FILE seed N step S: KIND: what failed | what it was doing
// then a summary line; a crash's stack goes to standard error.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class TSessionFault : uint8_t;

struct TSessionOptions {
  uint32_t First = 1;
  uint32_t Count = 20;
  int Steps = 500;
  bool Trace = false;
  bool Shared = false;
  int Timeout = 300;
};

struct TSessionTotals {
  uint32_t Counts[4] = {};  // by TSessionFault
  uint32_t Crashes = 0, Hangs = 0, Unreadable = 0;
};

// The exit status of a child that leaves the next session to a new child,
// and of one whose document cannot be read.
constexpr int kSessionExitGoOn = 4, kSessionExitUnreadable = 3;

// Reads the common options; extra(i) may take argv[i] (and the words after
// it) for the program's own options and gives the index of the last word it
// took, or -1 when it does not know argv[i].  False for a wrong command line
// (the usage is then written).
bool ParseSessionOptions(int argc, char** argv, TSessionOptions& options, std::vector<std::string>& files,
                         const char* usage, const std::function<int(int i)>& extra = {});

// Runs the sessions of the document, seeds options.First on, each child
// made by child(first seed), which runs sessions from there and ends with
// std::exit: 0 after the last, kSessionExitGoOn to leave the next seed to a
// new child, kSessionExitUnreadable when the document cannot be read.
void RunSessionChildren(const std::string& file, const TSessionOptions& options, TSessionTotals& totals,
                        const std::function<void(uint32_t first)>& child);

// The summary line; the program's exit status (1 when a session failed).
int ReportSessionTotals(const TSessionTotals& totals);

// In a child.  The fatal signals leave the crash's stack for the parent.
void CatchFatalSignals();
// The session is at the step (-1 before the first) doing this; with trace
// the step is written.
void SessionAt(uint32_t seed, int step, const std::string& doing, bool trace);
// The session ended: its line (what is empty when it passed), counted.
void SessionEnded(const std::string& file, uint32_t seed, TSessionFault fault, int step, const std::string& what,
                  const std::string& operation);
