/*
 * Runs sessions in forked children and turns the way each child ends into report lines and totals.
 * ParseSessionOptions must come first, because it maps the memory that parent and children share
 * through g_shared. RunSessionChildren clears that memory, forks, and polls the child; inside the
 * child, SessionAt and SessionEnded write progress and results there. When the child is gone, its
 * exit status decides whether to stop, go on with the next seed, or report a crash or hang,
 * described from the sanitizer's text or from the stack the signal handler left.
 * ReportSessionTotals then turns the gathered counts into the exit status.
 */
#include "tools/sessions/SessionChildren.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EditSession.h"

#if defined(__SANITIZE_ADDRESS__)
#define KST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test stands in an #if of its own: a preprocessor without __has_feature could not
// parse it in the #elif condition.
#define KST_SANITIZED 1
#endif
#endif

namespace {

// Bounds the handler's local array and both per-frame arrays in TShared, so a stack walk cannot
// write past the shared ones.
constexpr int kMaxFrames = 48;
// What a child tells its parent, in memory they share: the session it is
// in and what it does, the stack of a crash, and the counts of the
// sessions it finished.
struct TShared {
  uint32_t Seed;
  int32_t Step;
  // Grows with each SessionAt call; the parent compares only whether it changed, never its size.
  uint64_t Heartbeat;
  // Set once the session's line is written.
  uint32_t Finished;
  // Tells "seed 0 finished" from "nothing finished yet", since Finished is 0 in both cases.
  uint32_t FinishedAny;
  uint32_t Counts[4];  // by TSessionFault
  char Doing[512];
  // A crash: the signal, and per frame the module and the address in it.
  int32_t Signal;
  int32_t FrameCount;
  // Addresses relative to the module's load base, so they mean the same to addr2line wherever the
  // module was loaded.
  uintptr_t Offsets[kMaxFrames];
  char Modules[kMaxFrames][160];
};

// Null until ParseSessionOptions has mapped it. The functions here use it without a check, and a
// forked child finds the same pages at the same address.
TShared* g_shared = nullptr;

// Cuts text that is too long and always ends it with a zero; size must be at least 1. With the 512
// bytes of Doing, at most 511 bytes of text are kept.
void CopyText(char* to, size_t size, const std::string& text) {
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(to, text.data(), n);
  to[n] = 0;
}

// In the child: the stack of a fatal signal into the shared memory, then
// the signal's own ending.
[[maybe_unused]] void OnFatalSignal(int signal) {
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  g_shared->Signal = signal;
  // Frames that belong to no known module are dropped and the rest packed together, so kept can
  // end up smaller than count.
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    Dl_info info{};
    if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
    g_shared->Offsets[kept] = reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(info.dli_fbase);
    // Copies at most 159 characters; the last byte stays zero from the parent's memset before the
    // fork, which keeps a long path terminated.
    std::strncpy(g_shared->Modules[kept], info.dli_fname, sizeof g_shared->Modules[kept] - 1);
    ++kept;
  }
  // Stored after the loop, so the count covers just the entries filled in. The default action is
  // then restored and the signal raised again, so that the parent sees a death by signal and not a
  // normal exit.
  g_shared->FrameCount = kept;
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

const char* KindName(TSessionFault fault) {
  switch (fault) {
    case TSessionFault::ModelCheck: return "model check";
    case TSessionFault::InexactUndo: return "inexact undo";
    case TSessionFault::Exception: return "exception";
    default: return "";
  }
}

// One line: newlines and tabs spelled out.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
  return out;
}

// Runs a command and gives its standard output.
std::string Output(const std::vector<std::string>& args) {
  // Gives an empty string when the pipe or the fork fails or the command cannot be started. Only
  // standard output is caught; standard error goes where this process sends its own.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent's copy of the write end has to be closed, or the read loop would never see the end
  // of the output.
  close(pipeEnds[1]);
  std::string out;
  char buffer[4096];
  // Everything is read before waitpid: a command with more output than the pipe holds would
  // otherwise block while the parent waits for it.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return out;
}

// A source file named from the tree's top: the build's paths (of this
// tree or of another checkout whose objects a compiler cache handed over)
// made short.  Files outside the tree keep their full path.
std::string ShortPath(const std::string& path) {
  // The names of the tree's top folders, listed once per process. If the folder cannot be read the
  // list stays empty, and paths outside the known roots come back unshortened.
  static const std::vector<std::string> tops = [] {
    std::vector<std::string> names;
    std::error_code ec;
    const char* root = std::getenv("KST_SOURCE_DIR");
    for (const auto& entry : std::filesystem::directory_iterator(root && *root ? root : KST_SOURCE_TREE, ec))
      if (entry.is_directory(ec)) names.push_back(entry.path().filename().string());
    return names;
  }();
  const std::string normal = std::filesystem::path(path).lexically_normal().string();
  // Tries the built-in root first; the empty entry stands for KST_SOURCE_DIR, which is skipped
  // when it is unset or empty.
  for (const std::string& root : {std::string(KST_SOURCE_TREE) + "/", std::string()}) {
    const char* given = std::getenv("KST_SOURCE_DIR");
    const std::string prefix = root.empty() ? (given && *given ? std::string(given) + "/" : std::string()) : root;
    if (!prefix.empty() && normal.compare(0, prefix.size(), prefix) == 0) return normal.substr(prefix.size());
  }
  // No known root fits, so the earliest top folder inside the path marks the cut. With a top
  // folder "tools", "/other/copy/tools/sessions/A.cpp:12" becomes "tools/sessions/A.cpp:12".
  size_t best = std::string::npos;
  for (const std::string& top : tops) {
    if (normal.compare(0, top.size() + 1, top + "/") == 0) return normal;
    const size_t at = normal.find("/" + top + "/");
    if (at != std::string::npos && (best == std::string::npos || at < best)) best = at;
  }
  return best == std::string::npos ? normal : normal.substr(best + 1);
}

struct TFrame {
  std::string Function, Place;
  // True for a frame in the program's own file whose place ShortPath could make relative to the
  // tree.
  bool Ours = false;
};

// The crash's stack from the shared memory, each frame named by
// addr2line (inlined calls as frames of their own), one call per module.
// The frames of the handler itself are left out.
std::vector<TFrame> Symbolize(const TShared& shared) {
  // The parent can read its own link here, since the child is a fork that runs the same
  // executable.
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string executable = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  // Per module the frames' addresses; past the first (the handler's own,
  // then the signal's) every address is a return address, whose call lies
  // just before it.
  std::map<std::string, std::vector<int>> byModule;
  std::vector<std::string> modules(static_cast<size_t>(shared.FrameCount));
  std::vector<std::string> addresses(static_cast<size_t>(shared.FrameCount));
  for (int i = 0; i < shared.FrameCount; ++i) {
    // The program itself, by whatever name it was started.
    const bool program = std::string(shared.Modules[i]).find(".so") == std::string::npos;
    modules[i] = program && !executable.empty() ? executable : std::string(shared.Modules[i]);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%zx", static_cast<size_t>(shared.Offsets[i] - (i > 1 ? 1 : 0)));
    addresses[i] = hex;
    byModule[modules[i]].push_back(i);
  }
  // Indexed by the original frame number, so the stack's order survives the grouping by module.
  // One address can yield several frames when calls were inlined.
  std::vector<std::vector<TFrame>> named(static_cast<size_t>(shared.FrameCount));
  for (const auto& [module, indexes] : byModule) {
    std::vector<std::string> args = {"addr2line", "-a", "-C", "-f", "-i", "-e", module};
    for (int i : indexes) args.push_back(addresses[i]);
    std::istringstream lines(Output(args));
    std::string line;
    int current = -1;
    size_t next = 0;
    while (std::getline(lines, line)) {
      // With -a, addr2line prints each address before its results, and that line moves on to the
      // next frame asked for. What follows are pairs of lines, function then place, one pair per
      // inlined level.
      if (line.compare(0, 2, "0x") == 0 && next < indexes.size()) {
        current = indexes[next++];
        continue;
      }
      std::string place;
      if (current < 0 || !std::getline(lines, place)) break;
      TFrame frame;
      // Without a symbol the frame is named by module and address, as in "libx.so+0x1a2b"; an
      // unknown place is left empty.
      frame.Function = line == "??" ? module.substr(module.find_last_of('/') + 1) + "+" + addresses[current] : line;
      frame.Place = place.compare(0, 2, "??") == 0 ? std::string() : ShortPath(place);
      frame.Ours = module == executable && !frame.Place.empty() && frame.Place[0] != '/';
      named[current].push_back(frame);
    }
  }
  std::vector<TFrame> frames;
  for (const std::vector<TFrame>& group : named)
    for (const TFrame& f : group) {
      // Drops the handler's frame and whatever was gathered before it, so the list starts with
      // what lies beneath the handler.
      if (f.Function.find("OnFatalSignal") != std::string::npos) {
        frames.clear();
        continue;
      }
      frames.push_back(f);
    }
  return frames;
}

// A function's name without its arguments, return type and anonymous
// namespace.
std::string ShortName(std::string name) {
  // The anonymous namespace has to go first, because the cut at the first parenthesis would
  // otherwise remove the name itself. "void (anonymous namespace)::TFoo::Bar(int)" becomes "void
  // TFoo::Bar(int)", then "void TFoo::Bar", then "TFoo::Bar".
  for (size_t at; (at = name.find("(anonymous namespace)::")) != std::string::npos;) name.erase(at, 23);
  name = name.substr(0, name.find('('));
  if (const size_t space = name.rfind(' '); space != std::string::npos) name.erase(0, space + 1);
  return name;
}

// The first frames of our own code, innermost first.
std::string CrashSite(const std::vector<TFrame>& frames) {
  std::string site;
  int shown = 0;
  for (const TFrame& f : frames) {
    if (!f.Ours || shown == 3) continue;
    // The cut at " (" removes a note such as " (discriminator 3)" that addr2line may put after the
    // line number.
    site += (shown ? " < " : "") + ShortName(f.Function) + " (" + f.Place.substr(0, f.Place.find(" (")) + ")";
    ++shown;
  }
  return site.empty() ? "no frame of this program" : site;
}

// A sanitizer's report in the child's standard error: its first line and
// the first frames of this program.
std::string SanitizerSite(const std::string& report) {
  // Nothing counts as a frame until a headline has been found. Without one the result is empty,
  // and RunSessionChildren turns to the stack from the signal handler.
  std::istringstream lines(report);
  std::string line, kind, site;
  int shown = 0;
  while (std::getline(lines, line)) {
    if (kind.empty()) {
      if (const size_t at = line.find("ERROR: "); at != std::string::npos) kind = line.substr(at + 7);
      if (const size_t at = line.find(": runtime error: "); at != std::string::npos)
        kind = "runtime error at " + ShortPath(line.substr(0, at)) + ": " + line.substr(at + 17);
      if (kind.size() > 160) kind.resize(160);
      continue;
    }
    // "    #3 0x55d4 in Function(args) /path/file.cpp:12:3"
    const size_t hash = line.find('#'), in = line.find(" in ");
    if (hash == std::string::npos || in == std::string::npos || shown == 3) continue;
    const std::string rest = line.substr(in + 4);
    const size_t space = rest.rfind(' ');
    if (space == std::string::npos) continue;
    const std::string place = ShortPath(rest.substr(space + 1));
    // A path that is still absolute after ShortPath lies outside the tree, such as a system
    // library's source.
    if (place.empty() || place[0] == '/') continue;
    site += (shown ? " < " : "") + ShortName(rest.substr(0, space)) + " (" + place + ")";
    ++shown;
  }
  if (kind.empty()) return {};
  return kind + (site.empty() ? std::string() : " at " + site);
}

// A file that cannot be opened reads as empty.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// The parent: the document's sessions in children, a new one after each
// that dies.
void RunSessionChildren(const std::string& file, const TSessionOptions& options, TSessionTotals& totals,
                        const std::function<void(uint32_t first)>& child) {
  uint32_t next = options.First;
  const uint32_t end = options.First + options.Count;
  const std::string errors =
      (std::filesystem::temp_directory_path() / ("sessions-" + std::to_string(getpid()) + ".err")).string();
  while (next < end) {
    // Each child starts from zeroed memory, so the counts added to the totals below are this
    // child's alone and no old crash stack is left over.
    std::memset(g_shared, 0, sizeof *g_shared);
    g_shared->Seed = next;
    g_shared->Step = -1;
    // Unwritten output would be copied into the child by the fork and could then appear twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      std::exit(2);
    }
    if (pid == 0) {
      // The child's own messages (a sanitizer's report among them) are kept
      // for the parent, which shows them.
      if (FILE* kept = std::freopen(errors.c_str(), "w", stderr)) (void)kept;
      child(next);
      std::exit(0);
    }
    int status = 0;
    uint64_t beat = g_shared->Heartbeat;
    auto lastMove = std::chrono::steady_clock::now();
    bool hung = false;
    for (;;) {
      // Polls without blocking, so the same loop can watch the heartbeat. After a kill it keeps
      // going until waitpid has collected the child.
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (g_shared->Heartbeat != beat) {
        beat = g_shared->Heartbeat;
        lastMove = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - lastMove > std::chrono::seconds(options.Timeout)) {
        hung = true;
        kill(pid, SIGKILL);
      }
    }
    // Added however the child ended: with --shared it may have finished several sessions before
    // one crashed.
    for (int k = 0; k < 4; ++k) totals.Counts[k] += g_shared->Counts[k];
    const std::string childErrors = ReadFile(errors);
    std::remove(errors.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSessionExitUnreadable) {
      ++totals.Unreadable;
      return;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSessionExitGoOn) {
      // A child may have run more than one seed, so the next one follows the last it finished:
      // started at 1 and stopped after a failure at 5, it leaves 6.
      next = g_shared->Finished + 1;
      continue;
    }
    // The session that was running went wrong; the next one starts afresh.
    const uint32_t seed = g_shared->Seed;
    // The current seed already has its line, so the child failed while ending and not within a
    // session.
    const bool between = g_shared->FinishedAny && g_shared->Finished == seed;
    std::string what;
    if (hung) {
      what = "hang: no progress for " + std::to_string(options.Timeout) + " seconds";
      ++totals.Hangs;
    } else {
      std::string cause = WIFSIGNALED(status) ? std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                                    strsignal(WTERMSIG(status)) + ")"
                                              : "exit status " + std::to_string(WEXITSTATUS(status));
      std::string site = SanitizerSite(childErrors);
      // The handler's stack is used only when the child's messages held no sanitizer report.
      if (site.empty() && g_shared->FrameCount > 0) {
        const std::vector<TFrame> frames = Symbolize(*g_shared);
        site = CrashSite(frames);
        std::fprintf(stderr, "%s seed %u step %d: %s\n", file.c_str(), seed, g_shared->Step, cause.c_str());
        for (const TFrame& f : frames) std::fprintf(stderr, "    %s %s\n", f.Function.c_str(), f.Place.c_str());
      }
      what = "crash: " + cause + (site.empty() ? std::string() : " " + site);
      ++totals.Crashes;
    }
    if (!childErrors.empty()) {
      std::fprintf(stderr, "== %s seed %u: the child's messages\n%s", file.c_str(), seed, childErrors.c_str());
      std::fflush(stderr);
    }
    if (between) {
      // Every session had its line: the end of the child failed.
      std::printf("FAIL %s after seed %u: %s\n", file.c_str(), seed, OneLine(what).c_str());
    } else {
      std::printf("FAIL %s seed %u step %d: %s | %s\n", file.c_str(), seed, g_shared->Step, OneLine(what).c_str(),
                  g_shared->Doing);
    }
    std::fflush(stdout);
    // The seed that went wrong is not tried again, so the loop advances even if every child dies.
    next = seed + 1;
  }
}

// Must run in the child before its sessions. In a sanitized build it installs nothing, which
// leaves fatal signals to the sanitizer, whose report SanitizerSite reads.
void CatchFatalSignals() {
#ifndef KST_SANITIZED
  // The first stack walk loads what it needs: not inside the handler.
  void* warm[2];
  (void)backtrace(warm, 2);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(s, OnFatalSignal);
#endif
}

// Common options are tried first, then extra, then the word is refused if it starts with a dash or
// else taken as a file. An option missing its value, such as a final "--steps", matches no common
// branch and so reaches extra too.
bool ParseSessionOptions(int argc, char** argv, TSessionOptions& options, std::vector<std::string>& files,
                         const char* usage, const std::function<int(int i)>& extra) {
  bool right = true;
  for (int i = 1; i < argc && right; ++i) {
    const std::string a = argv[i];
    if (a == "--seeds" && i + 1 < argc) {
      // "5:10" sets First to 5 and Count to 10, which runs seeds 5 to 14; both numbers are
      // required.
      right = std::sscanf(argv[++i], "%u:%u", &options.First, &options.Count) == 2;
    } else if (a == "--steps" && i + 1 < argc) {
      options.Steps = std::atoi(argv[++i]);
      // atoi gives 0 for a word that is not a number, so this check refuses that as well.
      right = options.Steps >= 1;
    } else if (a == "--timeout" && i + 1 < argc) {
      options.Timeout = std::atoi(argv[++i]);
      right = options.Timeout >= 1;
    } else if (a == "--trace") {
      options.Trace = true;
    } else if (a == "--shared") {
      options.Shared = true;
    } else if (const int last = extra ? extra(i) : -1; last >= i) {
      i = last;
    } else if (!a.empty() && a[0] == '-') {
      right = false;
    } else {
      files.push_back(a);
    }
  }
  if (right && !files.empty()) {
    // Shared and anonymous, and mapped before any fork: what a child writes here is still readable
    // by the parent after the child has died.
    void* memory = mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      std::perror("mmap");
      std::exit(2);
    }
    g_shared = static_cast<TShared*>(memory);
    return true;
  }
  std::fprintf(stderr, "usage: %s\n", usage);
  return false;
}

int ReportSessionTotals(const TSessionTotals& totals) {
  const uint32_t clean = totals.Counts[static_cast<int>(TSessionFault::None)];
  // Takes indexes 1 to 3 as the failures, so TSessionFault::None has to keep the value 0. With 18
  // clean, 1 inexact undo and 1 crash it gives 2, and the summary counts 20 sessions.
  const uint32_t failed = totals.Counts[1] + totals.Counts[2] + totals.Counts[3] + totals.Crashes + totals.Hangs;
  std::printf(
      "sessions %u: clean %u, inexact undo %u, model check %u, exception %u, crash %u, hang %u; unreadable documents "
      "%u\n",
      clean + failed, clean, totals.Counts[static_cast<int>(TSessionFault::InexactUndo)],
      totals.Counts[static_cast<int>(TSessionFault::ModelCheck)],
      totals.Counts[static_cast<int>(TSessionFault::Exception)], totals.Crashes, totals.Hangs, totals.Unreadable);
  std::fflush(stdout);
  // An unreadable document also makes the exit status 1, though it is not counted as a session.
  return failed || totals.Unreadable ? 1 : 0;
}

void SessionAt(uint32_t seed, int step, const std::string& doing, bool trace) {
  g_shared->Seed = seed;
  g_shared->Step = step;
  // Restarts the parent's timeout, so a single step has to finish, or call this again, within
  // options.Timeout seconds.
  ++g_shared->Heartbeat;
  CopyText(g_shared->Doing, sizeof g_shared->Doing, doing);
  if (trace && step >= 0) {
    std::printf("  seed %u step %d: %s\n", seed, step, doing.c_str());
    std::fflush(stdout);
  }
}

// An empty what selects the "ok" line, while fault alone selects the counter, so a passed session
// has to come with TSessionFault::None.
void SessionEnded(const std::string& file, uint32_t seed, TSessionFault fault, int step, const std::string& what,
                  const std::string& operation) {
  if (what.empty()) {
    std::printf("ok %s seed %u\n", file.c_str(), seed);
  } else {
    std::printf("FAIL %s seed %u step %d: %s: %s | %s\n", file.c_str(), seed, step, KindName(fault),
                OneLine(what).c_str(), operation.empty() ? "-" : operation.c_str());
  }
  std::fflush(stdout);
  ++g_shared->Counts[static_cast<int>(fault)];
  // Set after the line is flushed; the parent reads it to choose the next seed and to see whether
  // a dying child's session was already reported.
  g_shared->Finished = seed;
  g_shared->FinishedAny = 1;
}
