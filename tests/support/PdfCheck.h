// Reading back a PDF file a test wrote, through poppler's pdfinfo and
// pdftotext (run with argument lists); tests skip when they are absent.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace pdfcheck {

inline bool HaveTool(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs the tool with the arguments; its standard output (empty on failure).
inline std::string Run(const std::vector<std::string>& args, const std::string& scratch) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(scratch, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  std::remove(scratch.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out.str() : std::string();
}

struct TPdfInfo {
  int Pages = -1;
  // Page sizes in points (width x height, rounded), page by page.
  std::vector<std::pair<int, int>> Sizes;
};

inline TPdfInfo Info(const std::string& pdf) {
  TPdfInfo info;
  const std::string out = Run({"pdfinfo", "-f", "1", "-l", "1000", pdf}, pdf + ".info.txt");
  std::stringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("Pages:", 0) == 0) info.Pages = std::atoi(line.c_str() + 6);
    const size_t size = line.find(" size: ");
    if (line.rfind("Page ", 0) == 0 && size != std::string::npos) {
      double w = 0, h = 0;
      if (std::sscanf(line.c_str() + size + 7, "%lf x %lf", &w, &h) == 2)
        info.Sizes.emplace_back(static_cast<int>(w + 0.5), static_cast<int>(h + 0.5));
    }
  }
  return info;
}

inline std::string Text(const std::string& pdf) {
  return Run({"pdftotext", "-layout", pdf, "-"}, pdf + ".text.txt");
}

}  // namespace pdfcheck
