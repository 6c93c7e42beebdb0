// The word processor's entry point.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/kdr/ProgramParts.h"
#include "foundation/startup/Startup.h"

// Registration comes first because RunProgram works with the hooks it fills; a standard exception
// from either ends with exit code 1.
int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  try {
    RegisterProgramParts();
    return RunProgram(arguments);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kdr: %s\n", e.what());
    return 1;
  }
}
