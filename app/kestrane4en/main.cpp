// The installer's entry point.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "installer/wizard/SetupProgram.h"
#include "platform/input/App.h"

// The program name in argv[0] is not passed on. An exception derived from std::exception ends in a
// line on stderr and exit code 2.
int main(int argc, char** argv) {
  try {
    TApp app(argc, argv);
    app.Title = "Kestrane Word Processor - Setup";
    return installer::RunInstaller(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrane4en: %s\n", e.what());
    return 2;
  }
}
