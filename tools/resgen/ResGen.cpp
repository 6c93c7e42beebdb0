// kst_resgen <converter> <arguments...>
#include "tools/resgen/ResGen.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
// Runs the converter named by the first argument on the arguments after it and makes its return
// value the exit status. The converters lean on the helpers below: SourceError hands back a 1 to
// return, while file helpers throw, which main turns into a message and status 1.
const TResGenEntry kConverters[] = {
    {"texts", RunTexts, "texts <out header> <out source> <text files...>"},
    {"commands", RunCommands,
     "commands <out COMMANDS> <out COMMANDHINTS> <out COMMANDGROUPS> <out CommandIds.h> <Commands.txt> "
     "<CommandHints.txt> <CommandGroups.txt>"},
    {"menus", RunMenus, "menus <out folder> <menu texts...>"},
    {"hotkeys", RunHotKeys, "hotkeys <out file> <table text>"},
};
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  // An empty file makes this insertion set failbit on s, yet str() still gives the empty string.
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteIfChanged(const std::string& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  // An output that cannot be opened for reading, as on a first build, goes straight to the write.
  if (in) {
    std::ostringstream s;
    s << in.rdbuf();
    if (s.str() == content) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

int SourceError(const std::string& file, int line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, message.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc >= 2) {
    const std::string name = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& c : kConverters) {
      if (name == c.Name) {
        try {
          return c.Run(args);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "kst_resgen %s: %s\n", c.Name, e.what());
          return 1;
        }
      }
    }
  }
  // Reached without a name or with an unknown one; a converter's own 2 returns above without this
  // text.
  std::fprintf(stderr, "usage:\n");
  for (const auto& c : kConverters) std::fprintf(stderr, "  kst_resgen %s\n", c.Usage);
  return 2;
}
