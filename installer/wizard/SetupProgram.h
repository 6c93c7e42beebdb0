// The installer program from its command line to its exit code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace installer {

class TAttachedFiles;

// The program: reads the payload built in, runs the wizard (or the silent
// installation) and returns the exit code.  A damaged payload is refused
// with a message (silent: on the error output) and exit code 2 before
// anything is written.
int32_t RunInstaller(const std::vector<std::string>& arguments);
// The wizard or the silent installation over a payload already read, then
// the registry values and Install.log of a normal installation.
int32_t RunWizard(TAttachedFiles& files, const std::vector<std::string>& arguments);

}  // namespace installer
