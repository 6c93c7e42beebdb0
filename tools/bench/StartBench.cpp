// The start benchmark: how soon the programs show a page of a document, and
// what a whole process costs, measured on processes started anew.
//
//   bench_start [--json] [--runs N] [--pages N] [--programs DIR]
//
// The programs are those of the build the benchmark belongs to, or with
// --programs those in DIR (kdr, render and bench_document, as copied from a
// build to compare with).
// Figures, each over --runs runs (7 by default, after one run not counted
// that fills the system's caches) with its median and spread (slowest less
// fastest run), ms unless named:
// - start_kdr_first_page: kdr started on a document of one line
//   (offscreen, with a home and folders of its own and the settings of a
//   user who ran it before, so that no first-run question waits), from just before the
//   process is made to the first page its document window paints;
//   start_kdr_first_page_cpu the processor time the process used until then
//   (the program's start probe reports both and ends it there);
// - start_render, start_render_cpu: tools/render painting the same document
//   into a PNG picture, the whole process, and its processor time (user and
//   system); start_render_faults its minor page faults (count);
// - render_last_page_mixed_N, render_last_page_mixed_N_cpu: tools/render
//   painting the last page of bench_document's mixed document of --pages
//   pages (500 by default), written by bench_document --write-documents:
//   opening, laying out every page and painting the last, the whole process.
// The system's load average is printed at the start and the end (load_start,
// load_end).
//
// Output: one line per figure, "name value unit"; with --json the same
// figures as one JSON object.  Exit status 0; 2 with a message on standard
// error when a program cannot be started or fails.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bench/BenchFigures.h"

namespace {

double MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "bench_start: %s\n", message.c_str());
  return 2;
}

// ---- Child processes

struct TProcessRun {
  bool Ended = false;  // ended by itself with status 0
  std::string Out;     // its standard output
  double StartMs = 0;  // monotonic clock just before the process was made
  double EndMs = 0;    // when it was seen to end
  double CpuMs = 0;    // user and system time
  long Faults = 0;     // minor page faults
};

// Runs the program with the arguments and the extra environment, standard
// output collected, standard error dropped; a process that has not ended
// after a minute is killed (a hang guard).
TProcessRun RunProcess(const std::string& program, std::vector<std::string> args,
                       const std::vector<std::pair<std::string, std::string>>& env) {
  TProcessRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  run.StartMs = MonotonicMs();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    dup2(fds[1], 1);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 2);
    }
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return run;
  }
  const double deadline = run.StartMs + 60000;
  char buffer[512];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    const int left = static_cast<int>(deadline - MonotonicMs());
    if (left <= 0 || poll(&p, 1, left) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    run.Out.append(buffer, static_cast<size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.EndMs = MonotonicMs();
  run.Ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.CpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  run.Faults = usage.ru_minflt;
  return run;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// A folder of its own below the parent, made private.
std::string MakeFolder(const std::string& parent, const std::string& name) {
  const std::string path = parent + "/" + name;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  chmod(path.c_str(), 0700);
  return path;
}

struct TOptions {
  int Runs = 7;
  int Pages = 500;
  std::string Kdr = KST_KDR_PROGRAM, Render = KST_RENDER_PROGRAM, BenchDocument = KST_BENCH_DOCUMENT_PROGRAM;
};

int Usage() { return Fail("usage: bench_start [--json] [--runs N] [--pages N] [--programs DIR]"); }

bool ParseCount(const std::string& text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

bool ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--json") {
      Json = true;
    } else if (a == "--runs" && hasValue) {
      if (!ParseCount(argv[++i], 1, 1000, o.Runs)) return false;
    } else if (a == "--pages" && hasValue) {
      if (!ParseCount(argv[++i], 1, 5000, o.Pages)) return false;
    } else if (a == "--programs" && hasValue) {
      const std::string folder = argv[++i];
      o.Kdr = folder + "/kdr";
      o.Render = folder + "/render";
      o.BenchDocument = folder + "/bench_document";
    } else {
      return false;
    }
  }
  return true;
}

// The page count bench_document printed for the document, 0 when missing.
int PagesPrinted(const std::string& out, const std::string& name) {
  std::istringstream in(out);
  std::string figure, unit;
  double value = 0;
  while (in >> figure >> value >> unit)
    if (figure == name + "_pages") return static_cast<int>(value);
  return 0;
}

int Run(const TOptions& o) {
  std::error_code error;
  std::string folder = (std::filesystem::temp_directory_path(error) / "kst-bench-start-XXXXXX").string();
  if (error || !mkdtemp(folder.data())) return Fail("cannot make a temporary folder");
  struct TRemove {
    std::string Folder;
    ~TRemove() {
      std::error_code ignored;
      std::filesystem::remove_all(Folder, ignored);
    }
  } remove{folder};

  // The programs' private home, folders and temporary folder: nothing is
  // handed to a copy that another user of the machine runs.
  const std::string home = MakeFolder(folder, "home");
  const std::vector<std::pair<std::string, std::string>> env{
      {"QT_QPA_PLATFORM", "offscreen"},
      {"HOME", home},
      {"XDG_CONFIG_HOME", MakeFolder(home, "config")},
      {"XDG_DATA_HOME", MakeFolder(home, "data")},
      {"XDG_STATE_HOME", MakeFolder(home, "state")},
      {"XDG_CACHE_HOME", MakeFolder(home, "cache")},
      {"XDG_RUNTIME_DIR", MakeFolder(home, "runtime")},
      {"TMPDIR", MakeFolder(home, "tmp")},
      {"KST_NO_AUDIO", "1"},
      {"KST_EXIT_AT_FIRST_PAGE", "1"},
  };

  Report("load_start", LoadAverage(), "load");
  const std::string small = folder + "/one-line.rtf";
  if (!WriteFile(small,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\f0\\fs24 "
                 "Kestrane opens a small document.\\par}\n"))
    return Fail("cannot write \"" + small + "\"");

  // kdr: the probe's line "first-page MONOTONIC_NS CPU_NS".
  const std::string settings = folder + "/settings.ini";
  if (!WriteFile(settings, "[General]\r\nRunCount=1\r\n")) return Fail("cannot write \"" + settings + "\"");
  std::vector<double> wall, cpu;
  for (int r = -1; r < o.Runs; ++r) {
    const TProcessRun run = RunProcess(o.Kdr, {"-sfn", settings, "-dss", small}, env);
    double at = 0, used = 0;
    if (!run.Ended || std::sscanf(run.Out.c_str(), "first-page %lf %lf", &at, &used) != 2)
      return Fail("kdr did not report its first page (" + run.Out + ")");
    if (r < 0) continue;
    wall.push_back(at / 1e6 - run.StartMs);
    cpu.push_back(used / 1e6);
  }
  ReportRuns("start_kdr_first_page", wall);
  ReportRuns("start_kdr_first_page_cpu", cpu);

  // render: the whole process.
  const std::string pictures = MakeFolder(folder, "pictures");
  auto renderRuns = [&](const std::string& name, const std::vector<std::string>& args) {
    std::vector<double> wall, cpu, faults;
    for (int r = -1; r < o.Runs; ++r) {
      const TProcessRun run = RunProcess(o.Render, args, env);
      if (!run.Ended) return false;
      if (r < 0) continue;
      wall.push_back(run.EndMs - run.StartMs);
      cpu.push_back(run.CpuMs);
      faults.push_back(static_cast<double>(run.Faults));
    }
    ReportRuns(name, wall);
    ReportRuns(name + "_cpu", cpu);
    ReportRuns(name + "_faults", faults, "count");
    return true;
  };
  if (!renderRuns("start_render", {small, pictures, "--pages", "1-1"})) return Fail("render failed on " + small);

  // The last page of the benchmark's mixed document.
  const std::string documents = MakeFolder(folder, "documents");
  const TProcessRun written = RunProcess(
      o.BenchDocument,
      {"--pages", std::to_string(o.Pages), "--kinds", "mixed", "--keep-documents", documents, "--write-documents"},
      env);
  const std::string name = "mixed_" + std::to_string(o.Pages);
  const int pages = PagesPrinted(written.Out, name);
  if (!written.Ended || pages <= 0) return Fail("bench_document did not write its documents");
  Report(name + "_pages", pages, "pages");
  const std::string last = std::to_string(pages) + "-" + std::to_string(pages);
  if (!renderRuns("render_last_page_" + name,
                  {documents + "/mixed-" + std::to_string(o.Pages) + ".rtf", pictures, "--pages", last}))
    return Fail("render failed on the " + name + " document");
  Report("load_end", LoadAverage(), "load");
  if (Json) WriteJson();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  return Run(options);
}
